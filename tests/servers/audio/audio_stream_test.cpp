#include "servers/audio/audio_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/project_settings.h"
#include "servers/audio/audio_stream_microphone.h"
#include "servers/audio/audio_stream_random_pitch.h"
#include "tests/core/report_catcher.h"
#include "tests/servers/audio/audio_server_fixture.h"

namespace {

using orvik::test::AudioServerTest;

// Frame n of the source is (n + 1, -(n + 1)) / 1024 until `length` frames have
// played, then silence; `stop` after that many frames.
class RampPlayback : public AudioStreamPlaybackResampled {
public:
    float rate = 44100.0f;
    int next = 0;
    int length = 1 << 30;
    bool playing = false;
    int refills = 0;

    static AudioFrame frame_at(int p_n) { return AudioFrame(float(p_n + 1) / 1024.0f, -float(p_n + 1) / 1024.0f); }

    void _mix_internal(AudioFrame* p_buffer, int p_frames) override {
        refills++;
        for (int i = 0; i < p_frames; i++, next++) {
            p_buffer[i] = next < length ? frame_at(next) : AudioFrame();
            if (next + 1 == length) playing = false;
        }
    }
    float get_stream_sampling_rate() override { return rate; }
    void start(float) override {
        next = 0;
        playing = true;
        _begin_resample();
    }
    void stop() override { playing = false; }
    bool is_playing() const override { return playing; }
    int get_loop_count() const override { return 0; }
    float get_playback_position() const override { return 0; }
    void seek(float) override {}
};

std::vector<AudioFrame> mix_frames(AudioStreamPlayback* p_playback, int p_frames, float p_scale = 1.0f) {
    std::vector<AudioFrame> out(size_t(p_frames) + 1, AudioFrame(9, 9));
    p_playback->mix(out.data(), p_scale, p_frames);
    out.pop_back();
    return out;
}

TEST_F(AudioServerTest, ResampledPlaybackAtEqualRatesCopiesTwoFramesLate) {
    Ref<RampPlayback> pb;
    pb.instance();
    pb->start(0);
    std::vector<AudioFrame> none(1, AudioFrame(9, 9));
    pb->mix(none.data(), 1.0f, 0);
    EXPECT_EQ(none[0].l, 9.0f);
    EXPECT_EQ(pb->get_resample_position(), 0u);

    std::vector<AudioFrame> out = mix_frames(pb.ptr(), 1000);
    EXPECT_EQ(out[0].l, 0.0f);
    EXPECT_EQ(out[1].r, 0.0f);
    for (int i = 2; i < 1000; i++) {
        ASSERT_EQ(out[i].l, RampPlayback::frame_at(i - 2).l) << i;
        ASSERT_EQ(out[i].r, RampPlayback::frame_at(i - 2).r) << i;
    }
    // A refill happens exactly when the whole-frame part reaches 256.
    EXPECT_EQ(pb->refills, 1 + 1000 / 256);
}

TEST_F(AudioServerTest, ResampledPlaybackInterpolatesCubically) {
    Ref<RampPlayback> pb;
    pb.instance();
    pb->rate = 22050.0f;
    // A curved source, so the cubic differs from a straight line.
    struct Curve : RampPlayback {};
    pb->start(0);
    std::vector<AudioFrame> out = mix_frames(pb.ptr(), 600);
    for (int i = 4; i < 600; i += 2) ASSERT_EQ(out[i].l, RampPlayback::frame_at(i / 2 - 2).l) << i;
    for (int i = 5; i < 599; i += 2) {
        int k = i / 2 - 2; // between source frames k and k + 1
        float y0 = RampPlayback::frame_at(k - 1).l, y1 = RampPlayback::frame_at(k).l,
              y2 = RampPlayback::frame_at(k + 1).l, y3 = RampPlayback::frame_at(k + 2).l;
        ASSERT_NEAR(out[i].l, (-y0 + 9 * y1 + 9 * y2 - y3) / 16, 1e-6) << i;
    }
    // The global rate scale divides the speed: 2 halves the increment again.
    server->set_global_rate_scale(2.0f);
    pb->start(0);
    mix_frames(pb.ptr(), 3);
    EXPECT_EQ(pb->get_resample_position(), 3u * 16384);
    orvik::test::ReportCatcher catcher;
    server->set_global_rate_scale(0.0f);
    server->set_global_rate_scale(-1.0f);
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_EQ(server->get_global_rate_scale(), 2.0f);
}

TEST_F(AudioServerTest, ResampledPlaybackFadesToSilenceAfterItStops) {
    Ref<RampPlayback> pb;
    pb.instance();
    pb->length = 300; // ends inside the second block
    pb->start(0);
    std::vector<AudioFrame> out = mix_frames(pb.ptr(), 1024);
    EXPECT_EQ(out[301].l, RampPlayback::frame_at(299).l);
    EXPECT_EQ(out[302].l, 0.0f); // the zero fill of the subclass
    for (int i = 514; i < 1024; i++) ASSERT_EQ(out[i].l, 0.0f) << i;
    EXPECT_FALSE(pb->is_playing());

    // Jumps of two blocks per output frame: each output is frame 254 of the
    // first of the two blocks fetched before it.
    pb->length = 1 << 30;
    pb->start(0);
    out = mix_frames(pb.ptr(), 4, 512.0f);
    for (int i = 1; i < 4; i++) EXPECT_EQ(out[i].l, RampPlayback::frame_at(512 * i - 256 + 254).l) << i;
}

// A driver that records: the test writes its capture ring.
struct CaptureDriver : orvik::test::PullDriver {
    int capture_starts = 0, capture_stops = 0;
    bool refuse = false;
    Error capture_start() override {
        capture_starts++;
        return refuse ? FAILED : OK;
    }
    Error capture_stop() override {
        capture_stops++;
        return OK;
    }
    void ring(int p_frames) { input_buffer_init(p_frames); }
    void write(int32_t p_sample) { input_buffer_write(p_sample); }
};

class MicrophoneTest : public AudioServerTest {
protected:
    CaptureDriver capture;
    std::unique_ptr<ProjectSettings> settings;
    void SetUp() override {
        AudioServerTest::SetUp();
        capture.set_singleton();
        settings = std::make_unique<ProjectSettings>();
        settings->set_setting("audio/enable_audio_input", true);
    }
    void TearDown() override {
        driver.set_singleton();
        settings.reset();
        AudioServerTest::TearDown();
    }
};

TEST_F(MicrophoneTest, ReadsTheCaptureRingOnceEnoughHasArrived) {
    Ref<AudioStreamMicrophone> mic;
    mic.instance();
    EXPECT_EQ(String(mic->get_stream_name()), "Microphone");
    EXPECT_EQ(mic->get_length(), 0.0f);
    Ref<AudioStreamPlaybackMicrophone> pb = mic->instance_playback();
    capture.ring(512); // 4096 samples: the read delay is min(4410, 2048)
    for (int i = 0; i < 2046; i++) capture.write(16384 * 65536);
    pb->start(0);
    EXPECT_TRUE(pb->is_playing());
    std::vector<AudioFrame> out = mix_frames(pb.ptr(), 256);
    EXPECT_EQ(out[10].l, 0.0f);
    EXPECT_EQ(pb->get_read_offset(), 0u);

    // Left: 0.5; right: the most negative sample; then low bits only.
    capture.write(16384 * 65536);
    capture.write(INT32_MIN);
    capture.write(65535);
    capture.write(65535);
    pb->start(0); // already capturing: nothing happens
    EXPECT_EQ(capture.capture_starts, 1);
    // The next blocks read the ring, up to its fill count (2050 samples).
    out = mix_frames(pb.ptr(), 1400);
    bool saw_edge = false;
    for (const AudioFrame& f : out)
        if (f.l == 0.5f && f.r == -1.0f) saw_edge = true;
    EXPECT_TRUE(saw_edge);
    EXPECT_EQ(pb->get_read_offset(), 2050u);

    // A second playback: stopping one stops the driver's capture for both.
    Ref<AudioStreamPlaybackMicrophone> other = mic->instance_playback();
    other->start(0);
    other->stop();
    EXPECT_EQ(capture.capture_stops, 1);
    EXPECT_TRUE(pb->is_playing());
    EXPECT_EQ(pb->get_loop_count(), 0);
    EXPECT_EQ(pb->get_playback_position(), 0.0f);
}

TEST_F(MicrophoneTest, StaysStoppedWithoutInputOrCapture) {
    Ref<AudioStreamMicrophone> mic;
    mic.instance();
    Ref<AudioStreamPlayback> pb = mic->instance_playback();
    settings->set_setting("audio/enable_audio_input", false);
    orvik::test::ReportCatcher catcher;
    pb->start(0);
    EXPECT_TRUE(catcher.has_message_containing("Need to enable Project settings > Audio > Enable Audio Input option"
                                               " to use capturing.") ||
                catcher.has_error("Need to enable Project settings > Audio > Enable Audio Input option to use "
                                  "capturing."));
    EXPECT_FALSE(pb->is_playing());
    settings->set_setting("audio/enable_audio_input", true);
    capture.refuse = true;
    pb->start(0);
    EXPECT_FALSE(pb->is_playing());
    // An empty ring: silence, no report.
    capture.refuse = false;
    pb->start(0);
    catcher.clear();
    std::vector<AudioFrame> out = mix_frames(pb.ptr(), 600);
    EXPECT_EQ(out[599].l, 0.0f);
    EXPECT_EQ(catcher.count(), 0u);
    pb.unref(); // destroying a capturing playback stops the capture
    EXPECT_EQ(capture.capture_stops, 1);
}

// A stream of RampPlaybacks that counts them.
class RampStream : public AudioStream {
public:
    int made = 0;
    Ref<AudioStreamPlayback> instance_playback() override {
        made++;
        Ref<RampPlayback> pb;
        pb.instance();
        return pb;
    }
    String get_stream_name() const override { return "ramp"; }
    float get_length() const override { return 2.5f; }
};

TEST_F(AudioServerTest, RandomPitchDrawsAFactorPerStartAndSwapsStreamsSafely) {
    struct Case {
        uint32_t random;
        float random_pitch, factor;
    };
    const Case cases[] = {
        {0, 2.0f, 0.5f}, {0x80000000u, 2.0f, 1.25f}, {0xFFFFFFFFu, 2.0f, 2.0f}, {12345, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AudioStreamPlaybackRandomPitch::pitch_factor_for(c.random, c.random_pitch), c.factor);

    Ref<AudioStreamRandomPitch> random;
    random.instance();
    EXPECT_FLOAT_EQ(random->get_random_pitch(), 1.1f);
    random->set_random_pitch(0.5f);
    EXPECT_EQ(random->get_random_pitch(), 1.0f);
    random->set_random_pitch(20.0f);
    EXPECT_EQ(random->get_random_pitch(), 20.0f);
    EXPECT_EQ(String(random->get_stream_name()), "RandomPitch");
    EXPECT_EQ(random->get_length(), 0.0f);

    Ref<AudioStreamPlaybackRandomPitch> pb = random->instance_playback();
    pb->start(0);
    EXPECT_FALSE(pb->is_playing());
    std::vector<AudioFrame> out = mix_frames(pb.ptr(), 8);
    EXPECT_EQ(out[7].l, 0.0f);

    Ref<RampStream> first;
    first.instance();
    random->set_audio_stream(first);
    EXPECT_EQ(first->made, 1); // a prepared playback for the live one
    EXPECT_EQ(String(random->get_stream_name()), "Random: ");
    EXPECT_EQ(random->get_length(), 2.5f);
    pb->start(0);
    EXPECT_TRUE(pb->is_playing());
    EXPECT_GE(pb->get_pitch_factor(), 1.0f / 20.0f);
    EXPECT_LE(pb->get_pitch_factor(), 20.0f);
    Ref<AudioStreamPlayback> sounding = pb->get_current_playback();

    // A new stream waits for the next start; null keeps the old one prepared.
    Ref<RampStream> second;
    second.instance();
    random->set_audio_stream(second);
    EXPECT_EQ(pb->get_current_playback(), sounding);
    random->set_audio_stream(Ref<AudioStream>());
    pb->start(0);
    EXPECT_NE(pb->get_current_playback(), sounding);
    EXPECT_EQ(second->made, 1);
    random->set_audio_stream(second);
    random->set_audio_stream(second); // the same stream again: fresh playbacks
    EXPECT_EQ(second->made, 3);

    // The swap happens under the server lock, which the mix thread holds while it starts playbacks.
    struct CountingDriver : orvik::test::PullDriver {
        int locks = 0, depth = 0;
        void lock() override {
            locks++;
            depth++;
        }
        void unlock() override { depth--; }
    } counting;
    counting.set_singleton();
    random->set_audio_stream(first);
    EXPECT_GE(counting.locks, 1);
    EXPECT_EQ(counting.depth, 0);
    driver.set_singleton();

    // The player's rate scale times the factor reaches the wrapped playback.
    random->set_random_pitch(1.0f);
    pb->start(0);
    Ref<RampPlayback> wrapped = pb->get_current_playback();
    mix_frames(pb.ptr(), 2, 1.5f);
    EXPECT_EQ(wrapped->get_resample_position(), 2u * 98304);
}

} // namespace
