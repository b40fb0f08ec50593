#include "scene/resources/audio_stream_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/servers/audio/audio_server_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::AudioServerTest;

PoolVector<uint8_t> sample_bytes(const void* p_data, size_t p_size) {
    PoolVector<uint8_t> out;
    out.resize(int(p_size));
    if (p_size) memcpy(out.write().ptr(), p_data, p_size);
    return out;
}

// A 16-bit mono clip whose frame n holds the value n, so the output tells
// which frame was rendered.
Ref<AudioStreamSample> index_clip(int p_frames) {
    std::vector<int16_t> v(static_cast<size_t>(p_frames));
    for (int i = 0; i < p_frames; i++) v[size_t(i)] = int16_t(i);
    Ref<AudioStreamSample> s;
    s.instance();
    s->set_format(AudioStreamSample::FORMAT_16_BITS);
    s->set_data(sample_bytes(v.data(), v.size() * 2));
    return s;
}

std::vector<AudioFrame> mix_sample(const Ref<AudioStreamPlayback>& p_pb, int p_frames, float p_pitch = 1.0f) {
    std::vector<AudioFrame> out(size_t(p_frames), AudioFrame(9, 9));
    p_pb->mix(out.data(), p_pitch, p_frames);
    return out;
}

std::vector<int> rendered_frames(const std::vector<AudioFrame>& p_out) {
    std::vector<int> idx;
    for (const AudioFrame& f : p_out) idx.push_back(int(std::lround(double(f.l) * 32767.0)));
    return idx;
}

std::vector<int> range_of(int p_from, int p_to) { // inclusive, either direction
    std::vector<int> v;
    for (int i = p_from;; i += p_from <= p_to ? 1 : -1) {
        v.push_back(i);
        if (i == p_to) break;
    }
    return v;
}

std::vector<int> concat(std::initializer_list<std::vector<int>> p_parts) {
    std::vector<int> v;
    for (const std::vector<int>& p : p_parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST_F(AudioServerTest, SixteenBitStereoPlaysExactlyThenStops) {
    const int16_t pcm[] = {100, -100, 32767, -32768, -5, 7};
    Ref<AudioStreamSample> s;
    s.instance();
    s->set_format(AudioStreamSample::FORMAT_16_BITS);
    s->set_stereo(true);
    s->set_data(sample_bytes(pcm, sizeof(pcm)));
    EXPECT_EQ(server->audio_data_get_total_memory_usage(), sizeof(pcm) + 32);
    Ref<AudioStreamPlaybackSample> pb = s->instance_playback();
    pb->start(0);
    std::vector<AudioFrame> none = mix_sample(pb, 0);
    EXPECT_TRUE(pb->is_playing());
    EXPECT_EQ(pb->get_position(), 0);

    std::vector<AudioFrame> out = mix_sample(pb, 8);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(out[size_t(i)].l, float(pcm[2 * i] / 32767.0)) << i;
        EXPECT_EQ(out[size_t(i)].r, float(pcm[2 * i + 1] / 32767.0)) << i;
    }
    EXPECT_LT(out[1].r, -1.0f); // 32767, not 32768
    EXPECT_EQ(out[3].l, 0.0f);  // the end position reads the padding
    EXPECT_EQ(out[7].r, 0.0f);
    EXPECT_FALSE(pb->is_playing());

    // The same bytes back, and the block is freed with the sample.
    PoolVector<uint8_t> back = s->get_data();
    ASSERT_EQ(back.size(), int(sizeof(pcm)));
    EXPECT_EQ(memcmp(back.read().ptr(), pcm, sizeof(pcm)), 0);
    pb.unref();
    s.unref();
    EXPECT_EQ(server->audio_data_get_total_memory_usage(), 0u);
}

TEST_F(AudioServerTest, HalfRateInterpolatesInTheSixteenBitDomain) {
    const int8_t pcm8[] = {0, 1, -128, 127};
    Ref<AudioStreamSample> s;
    s.instance();
    s->set_data(sample_bytes(pcm8, sizeof(pcm8))); // 8-bit mono by default
    s->set_mix_rate(22050);
    Ref<AudioStreamPlayback> pb = s->instance_playback();
    pb->start(0);
    std::vector<int> got;
    for (const AudioFrame& f : mix_sample(pb, 7)) got.push_back(int(std::lround(double(f.l) * 32767.0)));
    // Every second frame is a midpoint, rounded toward minus infinity.
    EXPECT_EQ(got, (std::vector<int>{0, 128, 256, (256 - 32768) >> 1, -32768, (-32768 + 32512) >> 1, 32512}));
    EXPECT_FLOAT_EQ(s->get_length(), 4.0f / 22050.0f);
}

TEST_F(AudioServerTest, LoopModesVisitTheFramesInTheirOrder) {
    struct Case {
        const char* name;
        AudioStreamSample::LoopMode mode;
        int begin, end, frames;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"forward", AudioStreamSample::LOOP_FORWARD, 100, 200, 401,
         concat({range_of(0, 200), range_of(101, 200), range_of(101, 200)})},
        {"ping-pong", AudioStreamSample::LOOP_PING_PONG, 100, 200, 401,
         concat({range_of(0, 200), range_of(199, 100), range_of(101, 200)})},
        {"backward", AudioStreamSample::LOOP_BACKWARD, 100, 300, 301,
         concat({range_of(200, 100), range_of(299, 100)})},
        // Loop points outside the data are confined to it.
        {"end past the data", AudioStreamSample::LOOP_FORWARD, 490, 9000, 30,
         concat({range_of(0, 29)})},
        {"negative begin", AudioStreamSample::LOOP_BACKWARD, -40, 3, 8,
         concat({{0}, range_of(2, 0), range_of(2, 0), {2}})},
        {"empty range", AudioStreamSample::LOOP_FORWARD, 300, 300, 3, concat({range_of(0, 2)})},
    };
    for (const Case& c : cases) {
        Ref<AudioStreamSample> s = index_clip(500);
        s->set_loop_mode(c.mode);
        s->set_loop_begin(c.begin);
        s->set_loop_end(c.end);
        Ref<AudioStreamPlayback> pb = s->instance_playback();
        pb->start(0);
        std::vector<int> got = rendered_frames(mix_sample(pb, c.frames));
        EXPECT_EQ(got, c.expected) << c.name;
    }

    // A loop end beyond the data wraps at the end of the data.
    Ref<AudioStreamSample> s = index_clip(50);
    s->set_loop_mode(AudioStreamSample::LOOP_FORWARD);
    s->set_loop_begin(10);
    s->set_loop_end(1000);
    Ref<AudioStreamPlayback> pb = s->instance_playback();
    pb->start(0);
    std::vector<int> got = rendered_frames(mix_sample(pb, 60));
    EXPECT_EQ(got[49], 49);
    EXPECT_EQ(got[50], 0); // the end position reads the padding, then the loop
    EXPECT_EQ(got[51], 11);
    EXPECT_TRUE(pb->is_playing());

    // A format outside the three plays silence and ends.
    s->set_format(AudioStreamSample::Format(7));
    got = rendered_frames(mix_sample(pb, 4));
    EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(pb->is_playing());
}

TEST_F(AudioServerTest, SeekingClampsIntoTheClip) {
    Ref<AudioStreamSample> s = index_clip(44100); // one second
    Ref<AudioStreamPlaybackSample> pb = s->instance_playback();
    struct Case {
        float time;
        int64_t frame;
    };
    const Case cases[] = {{-1.0f, 0}, {0.5f, 22050}, {1.0f, 44055}, {7.0f, 44055}, {NAN, 0}};
    for (const Case& c : cases) {
        pb->seek(c.time);
        EXPECT_EQ(pb->get_position() >> 13, c.frame) << c.time;
    }
    pb->start(0.25f);
    EXPECT_FLOAT_EQ(pb->get_playback_position(), 0.25f);
    orvik::test::ReportCatcher catcher;
    s->set_mix_rate(0);
    EXPECT_TRUE(catcher.has_error("Condition \"p_hz == 0\" is true."));
    EXPECT_EQ(s->get_mix_rate(), 44100);

    // IMA-ADPCM always starts at 0 and does not seek.
    s->set_format(AudioStreamSample::FORMAT_IMA_ADPCM);
    EXPECT_FLOAT_EQ(s->get_length(), 4.0f); // 88200 bytes, two frames each
    pb->start(1.5f);
    EXPECT_EQ(pb->get_position(), 0);
    pb->seek(1.0f);
    EXPECT_EQ(pb->get_position(), 0);
}

TEST_F(AudioServerTest, ImaAdpcmMatchesSoxAndLoopsIdentically) {
    orvik::test::TempDir dir;
    std::string ima = (dir / "tone.ima").string(), raw = (dir / "tone.raw").string();
    ASSERT_EQ(orvik::test::run_command("sox -n -t ima -r 44100 -c 1 " + ima + " synth 2048s sine 440 vol 0.5 2>/dev/null"),
              0);
    ASSERT_EQ(orvik::test::run_command("sox -t ima -r 44100 -c 1 " + ima + " -t s16 " + raw), 0);
    std::string coded = orvik::test::read_file(ima), decoded = orvik::test::read_file(raw);
    ASSERT_FALSE(coded.empty());
    // sox puts the first sample of a byte in its high nibble; ours is the low one.
    for (char& c : coded) c = char(((uint8_t(c) & 0x0F) << 4) | (uint8_t(c) >> 4));
    Ref<AudioStreamSample> s;
    s.instance();
    s->set_format(AudioStreamSample::FORMAT_IMA_ADPCM);
    s->set_data(sample_bytes(coded.data(), coded.size()));
    int frames = int(s->get_frame_count());
    ASSERT_EQ(size_t(frames) * 2, decoded.size());
    Ref<AudioStreamPlayback> pb = s->instance_playback();
    pb->start(0);
    std::vector<AudioFrame> out = mix_sample(pb, frames);
    // sox forms its differences exactly rather than by shifts: close, never far.
    double worst = 0;
    for (int i = 0; i < frames; i++) {
        int16_t ref;
        memcpy(&ref, decoded.data() + 2 * i, 2);
        worst = std::fmax(worst, std::fabs(double(out[size_t(i)].l) * 32767.0 - ref));
    }
    EXPECT_LT(worst, 64.0);
    // The first code is 7, from a zero predictor at step 7: 0 + 1 + 3 + 7 by shifts (sox: 13).
    EXPECT_EQ(std::lround(double(out[0].l) * 32767.0), 11);

    // Any enabled loop plays forward from the state saved at the loop begin.
    s->set_loop_mode(AudioStreamSample::LOOP_PING_PONG);
    s->set_loop_begin(100);
    s->set_loop_end(600);
    pb->start(0);
    std::vector<AudioFrame> looped = mix_sample(pb, 1502);
    for (int i = 0; i < 400; i++) {
        ASSERT_EQ(looped[size_t(100 + i)].l, looped[size_t(601 + i)].l) << i;
        ASSERT_EQ(looped[size_t(601 + i)].l, looped[size_t(1102 + i)].l) << i;
    }
}

TEST_F(AudioServerTest, WavExportWritesTheHeaderAndPcm) {
    orvik::test::TempDir dir;
    std::vector<uint8_t> pcm16(1000);
    for (size_t i = 0; i < pcm16.size(); i++) pcm16[i] = uint8_t(i * 37);
    Ref<AudioStreamSample> s;
    s.instance();
    s->set_format(AudioStreamSample::FORMAT_16_BITS);
    s->set_stereo(true);
    s->set_mix_rate(22050);
    s->set_data(sample_bytes(pcm16.data(), pcm16.size()));
    std::string path = (dir / "out").string();
    ASSERT_EQ(s->save_to_wav(String::utf8(path.c_str())), OK);
    std::string file = orvik::test::read_file(path + ".wav");
    ASSERT_EQ(file.size(), 1044u);
    uint32_t u32[3];
    uint16_t u16[4];
    memcpy(&u32[0], file.data() + 4, 4);
    memcpy(&u16[0], file.data() + 20, 4);
    memcpy(&u32[1], file.data() + 24, 8);
    memcpy(&u16[2], file.data() + 32, 4);
    memcpy(&u32[0], file.data() + 4, 4);
    EXPECT_EQ(file.substr(0, 4) + file.substr(8, 8) + file.substr(36, 4), "RIFFWAVEfmt data");
    EXPECT_EQ(u32[0], 1036u);
    EXPECT_EQ(u16[0], 1);
    EXPECT_EQ(u16[1], 2);
    EXPECT_EQ(u32[1], 22050u);
    EXPECT_EQ(u32[2], 88200u);
    EXPECT_EQ(u16[2], 4);
    EXPECT_EQ(u16[3], 16);
    EXPECT_EQ(memcmp(file.data() + 44, pcm16.data(), pcm16.size()), 0);
    // Python's wave module reads it back.
    EXPECT_EQ(orvik::test::run_command("/usr/bin/python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                                       "sys.exit(0 if (w.getnchannels(),w.getsampwidth(),w.getframerate(),"
                                       "w.getnframes())==(2,2,22050,250) else 1)\" " +
                                       path + ".wav"),
              0);

    // 8-bit samples become unsigned; a path ending in ".wav" is kept, ".WAV" is not.
    const int8_t pcm8[] = {0, 127, -128};
    s->set_format(AudioStreamSample::FORMAT_8_BITS);
    s->set_stereo(false);
    s->set_data(sample_bytes(pcm8, 3));
    ASSERT_EQ(s->save_to_wav(String::utf8((dir / "eight.wav").string().c_str())), OK);
    file = orvik::test::read_file(dir / "eight.wav");
    EXPECT_EQ(file.substr(44), std::string("\x80\xff\x00", 3));
    ASSERT_EQ(s->save_to_wav(String::utf8((dir / "upper.WAV").string().c_str())), OK);
    EXPECT_FALSE(orvik::test::read_file(dir / "upper.WAV.wav").empty());

    // No data: a 44-byte file.
    s->set_data(PoolVector<uint8_t>());
    ASSERT_EQ(s->save_to_wav(String::utf8((dir / "empty").string().c_str())), OK);
    EXPECT_EQ(orvik::test::read_file(dir / "empty.wav").size(), 44u);

    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(s->save_to_wav(String::utf8((dir / "missing" / "x").string().c_str())), ERR_FILE_CANT_WRITE);
    s->set_format(AudioStreamSample::FORMAT_IMA_ADPCM);
    EXPECT_EQ(s->save_to_wav(String::utf8((dir / "adpcm").string().c_str())), ERR_UNAVAILABLE);
    EXPECT_TRUE(orvik::test::read_file(dir / "adpcm.wav").empty());
    EXPECT_EQ(catcher.count(), 2u);
}

} // namespace
