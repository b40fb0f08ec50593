#include "scene/audio/audio_stream_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/scene/audio/audio_player_fixture.h"

using namespace orvik::test;

namespace {

constexpr int MIX = 1024;
constexpr float SILENT = 0.0f;
// The server hands out 20 significant bits.
constexpr float QUANTUM = 2.0f / 1048575.0f;

// Frame i holds i on the left and -i on the right, so what is heard tells
// which frame of the clip was rendered.
Ref<AudioStreamSample> ramp_sample(int p_frames) {
    std::vector<std::pair<int16_t, int16_t>> frames(static_cast<size_t>(p_frames));
    for (int i = 0; i < p_frames; i++) frames[size_t(i)] = {int16_t(i), int16_t(-i)};
    return stereo16_sample(frames);
}

float ramp_value(int p_frame) {
    return float(double(p_frame) / 32767.0);
}

// 16384 / 32767: the level of constant_sample(n, 16384, 16384).
constexpr float HALF = 16384.0f / 32767.0f;

float db2linear(float p_db) {
    return std::exp(p_db * 0.115129255f);
}

// The gains of a block ramped from one level to another, as the player makes them.
std::vector<float> ramp_gains(float p_from_db, float p_to_db, int p_frames) {
    std::vector<float> gains;
    float g = db2linear(p_from_db);
    float step = (db2linear(p_to_db) - g) / float(p_frames);
    for (int i = 0; i < p_frames; i++, g += step) gains.push_back(g);
    return gains;
}

void expect_all(const std::vector<AudioFrame>& p_frames, int p_from, int p_to, float p_value,
                const char* p_what) {
    for (int i = p_from; i < p_to; i++) {
        ASSERT_NEAR(p_frames[size_t(i)].l, p_value, QUANTUM) << p_what << " frame " << i;
        ASSERT_NEAR(p_frames[size_t(i)].r, p_value, QUANTUM) << p_what << " frame " << i;
    }
}

using AudioStreamPlayerTest = AudioPlayerTest;

TEST_F(AudioStreamPlayerTest, ANewPlayerAndTheRequestsItRefuses) {
    AudioStreamPlayer* player = add_player(Ref<AudioStream>());
    EXPECT_EQ(String(player->get_bus()), "Master");
    EXPECT_EQ(player->get_playback_position(), 0.0f);
    EXPECT_FALSE(player->is_playing());
    EXPECT_TRUE(player->get_stream().is_null());
    EXPECT_TRUE(player->get_stream_playback().is_null());

    ReportCatcher catcher;
    for (float bad : {0.0f, -1.0f}) {
        catcher.clear();
        player->set_pitch_scale(bad);
        EXPECT_TRUE(catcher.has_error("Condition \"p_pitch_scale <= 0.0\" is true.")) << bad;
        EXPECT_EQ(player->get_pitch_scale(), 1.0f) << bad;
    }

    // Without a stream, play, seek and stop do nothing and nothing finishes.
    player->play(0.0f);
    player->seek(1.0f);
    player->stop();
    EXPECT_FALSE(player->is_playing());
    EXPECT_FALSE(player->call("_is_active").operator bool());
    EXPECT_EQ(player->get_playback_position(), 0.0f);
    expect_all(step(), 0, MIX, SILENT, "no stream");
    frame();
    EXPECT_TRUE(finished->names.empty());

    // The volume is stored as given; the range is an editor hint.
    player->set_volume_db(60.0f);
    EXPECT_EQ(player->get_volume_db(), 60.0f);
}

TEST_F(AudioStreamPlayerTest, ASixteenBitStereoSampleReachesTheMasterFrameForFrameAndFinishesOnce) {
    AudioStreamPlayer* player = add_player(ramp_sample(1500));
    ASSERT_TRUE(player->get_stream_playback().is_valid());
    player->play();
    EXPECT_TRUE(player->is_playing());

    std::vector<AudioFrame> first = step();
    for (int i = 0; i < MIX; i++) {
        ASSERT_NEAR(first[size_t(i)].l, ramp_value(i), QUANTUM) << i;
        ASSERT_NEAR(first[size_t(i)].r, -ramp_value(i), QUANTUM) << i;
    }
    frame();
    EXPECT_TRUE(finished->names.empty()) << "still playing";

    std::vector<AudioFrame> second = step();
    for (int i = 0; i < 1500 - MIX; i++) ASSERT_NEAR(second[size_t(i)].l, ramp_value(MIX + i), QUANTUM) << i;
    expect_all(second, 1500 - MIX, MIX, SILENT, "after the clip");

    frame();
    EXPECT_EQ(finished->names, std::vector<std::string>{"player"});
    EXPECT_FALSE(player->is_playing());
    step();
    frame();
    EXPECT_EQ(finished->names.size(), 1u) << "finished once per play";

    // Played again, the same clip sounds again from its start.
    player->play();
    EXPECT_NEAR(step()[10].l, ramp_value(10), QUANTUM);
}

TEST_F(AudioStreamPlayerTest, TheSoundGoesToTheNamedBusOrToTheMasterWhenNoBusHasTheName) {
    server->add_bus();
    server->set_bus_name(1, "Sfx");
    server->set_bus_volume_db(1, -6.0206f); // half the amplitude on its way to the master

    AudioStreamPlayer* player = add_player(constant_sample(44100, 16384, 16384));
    List<PropertyInfo> list;
    player->get_property_list(&list);
    String bus_hint;
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next()) {
        if (e->get().name == "bus") bus_hint = e->get().hint_string;
    }
    EXPECT_EQ(bus_hint, "Master,Sfx");

    struct Case {
        const char* bus;
        const char* reads_back;
        float level;
    };
    const Case cases[] = {
        {"Sfx", "Sfx", HALF * 0.5f}, {"Nowhere", "Master", HALF}, {"Master", "Master", HALF}};
    player->play();
    for (const Case& c : cases) {
        player->set_bus(c.bus);
        EXPECT_EQ(String(player->get_bus()), c.reads_back) << c.bus;
        std::vector<AudioFrame> out = step();
        EXPECT_NEAR(out[500].l, c.level, 1e-4f) << c.bus;
    }

    // A bus renamed under the player sends its sound back to the master.
    player->set_bus("Sfx");
    server->set_bus_name(1, "Music");
    EXPECT_EQ(String(player->get_bus()), "Master");
    EXPECT_NEAR(step()[500].l, HALF, 1e-4f);
}

TEST_F(AudioStreamPlayerTest, StopFadesOutOverAShortRampThenFallsSilentAndFinishes) {
    AudioStreamPlayer* player = add_player(constant_sample(44100, 16384, 16384));
    player->play();
    expect_all(step(), 0, MIX, HALF, "playing");

    player->stop();
    EXPECT_FALSE(player->is_playing()) << "at once";
    std::vector<AudioFrame> out = step();
    std::vector<float> fade = ramp_gains(0.0f, -80.0f, AudioStreamPlayer::SHORT_FADE_FRAMES);
    for (int i = 0; i < AudioStreamPlayer::SHORT_FADE_FRAMES; i++)
        ASSERT_NEAR(out[size_t(i)].l, HALF * fade[size_t(i)], QUANTUM) << i;
    expect_all(out, AudioStreamPlayer::SHORT_FADE_FRAMES, MIX, SILENT, "after the fade");

    frame();
    EXPECT_EQ(finished->names, std::vector<std::string>{"player"});

    // Stopping a player that is not active changes nothing.
    player->stop();
    EXPECT_FALSE(player->is_playing());
    expect_all(step(), 0, MIX, SILENT, "stopped");
}

TEST_F(AudioStreamPlayerTest, StopAndPlayWithinOneMixPeriod) {
    AudioStreamPlayer* player = add_player(ramp_sample(30000));

    // play then stop: the first step stops, the next one starts; no "finished".
    player->play(0.1f);
    player->stop();
    EXPECT_FALSE(player->is_playing());
    expect_all(step(), 0, MIX, SILENT, "deferred start");
    frame();
    std::vector<AudioFrame> started = step();
    EXPECT_NEAR(started[0].l, ramp_value(4410), QUANTUM);
    EXPECT_TRUE(player->is_playing());
    frame();
    EXPECT_TRUE(finished->names.empty());

    // stop then play: one step fades the old position out, stops and starts anew.
    player->stop();
    player->play(0.0f);
    EXPECT_FALSE(player->is_playing()) << "until the mix step carries it out";
    std::vector<AudioFrame> restarted = step();
    EXPECT_TRUE(player->is_playing());
    // Past the fade only the new start is heard, from its first frame at full level.
    for (int i = AudioStreamPlayer::SHORT_FADE_FRAMES; i < MIX; i++)
        ASSERT_NEAR(restarted[size_t(i)].l, ramp_value(i), QUANTUM) << i;
    // Under the fade the old position (frame 5434 on) fades away on top of it.
    float old_part = ramp_value(4410 + MIX) * db2linear(0.0f);
    EXPECT_NEAR(restarted[0].l, ramp_value(0) + old_part, QUANTUM);
    frame();
    EXPECT_TRUE(finished->names.empty());
}

TEST_F(AudioStreamPlayerTest, ReplacingTheStreamOfAPlayingPlayerLeavesAFadedTailAndFinishes) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        finished->names.clear();
        AudioStreamPlayer* player =
            add_player(constant_sample(44100, 16384, 16384), paused ? "paused" : "playing");
        player->play();
        step();
        if (paused) player->set_stream_paused(true);
        step();
        Ref<AudioStreamPlayback> old_playback = player->get_stream_playback();

        player->set_stream(constant_sample(44100, 8192, 8192));
        EXPECT_FALSE(player->call("_is_active").operator bool());
        EXPECT_FALSE(player->is_playing());
        EXPECT_NE(player->get_stream_playback(), old_playback);

        std::vector<AudioFrame> out = step();
        if (paused) {
            expect_all(out, 0, MIX, SILENT, "no tail while paused");
        } else {
            std::vector<float> fade = ramp_gains(0.0f, -80.0f, AudioStreamPlayer::STREAM_CHANGE_FADE_FRAMES);
            for (int i = 0; i < AudioStreamPlayer::STREAM_CHANGE_FADE_FRAMES; i++)
                ASSERT_NEAR(out[size_t(i)].l, HALF * fade[size_t(i)], QUANTUM) << i;
            expect_all(out, AudioStreamPlayer::STREAM_CHANGE_FADE_FRAMES, MIX, SILENT, "after the tail");
        }
        frame();
        EXPECT_EQ(finished->names.size(), 1u);
        root()->remove_child(player);
        memdelete(player);
    }
}

TEST_F(AudioStreamPlayerTest, AVolumeChangeRampsAcrossTheNextBlock) {
    AudioStreamPlayer* player = add_player(constant_sample(44100, 16384, 16384));
    player->play();
    expect_all(step(), 0, MIX, HALF, "0 dB");
    player->set_volume_db(-80.0f);
    std::vector<AudioFrame> ramp = step();
    std::vector<float> gains = ramp_gains(0.0f, -80.0f, MIX);
    for (int i = 0; i < MIX; i++) ASSERT_NEAR(ramp[size_t(i)].l, HALF * gains[size_t(i)], QUANTUM) << i;
    expect_all(step(), 0, MIX, HALF * 0.0001f, "-80 dB");
}

TEST_F(AudioStreamPlayerTest, MixTargetsChooseTheChannelPairsOfTheSpeakerMode) {
    struct Case {
        AudioDriver::SpeakerMode mode;
        int target;
        std::vector<int> heard; // the pairs that carry the sound
    };
    const Case cases[] = {
        {AudioDriver::SPEAKER_MODE_STEREO, AudioStreamPlayer::MIX_TARGET_CENTER, {0}},
        {AudioDriver::SPEAKER_MODE_STEREO, AudioStreamPlayer::MIX_TARGET_SURROUND, {0}},
        {AudioDriver::SPEAKER_SURROUND_71, AudioStreamPlayer::MIX_TARGET_SURROUND, {0, 1, 2, 3}},
        {AudioDriver::SPEAKER_SURROUND_51, AudioStreamPlayer::MIX_TARGET_SURROUND, {0, 1, 2}},
        {AudioDriver::SPEAKER_SURROUND_51, AudioStreamPlayer::MIX_TARGET_CENTER, {1}},
        {AudioDriver::SPEAKER_SURROUND_31, AudioStreamPlayer::MIX_TARGET_STEREO, {0}},
        {AudioDriver::SPEAKER_SURROUND_71, 5, {}},
    };
    AudioStreamPlayer* player = add_player(constant_sample(441000, 16384, 16384));
    player->play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + "/" + std::to_string(c.target));
        driver.mode = c.mode;
        player->set_mix_target(AudioStreamPlayer::MixTarget(c.target));
        EXPECT_EQ(int(player->get_mix_target()), c.target);
        step(); // the server takes up the new speaker mode
        for (int pair = 0; pair <= int(c.mode); pair++) {
            bool heard = std::find(c.heard.begin(), c.heard.end(), pair) != c.heard.end();
            std::vector<AudioFrame> out = step(pair);
            EXPECT_NEAR(out[700].l, heard ? HALF : SILENT, QUANTUM) << "pair " << pair;
        }
    }
    driver.mode = AudioDriver::SPEAKER_MODE_STEREO;
}

TEST_F(AudioStreamPlayerTest, PausingTheTreeFadesOutHoldsThePositionAndFadesBackIn) {
    AudioStreamPlayer* player = add_player(constant_sample(441000, 16384, 16384));
    player->play();
    step();
    tree->set_pause(true);
    EXPECT_TRUE(player->get_stream_paused());

    std::vector<AudioFrame> out = step();
    std::vector<float> fade = ramp_gains(0.0f, -80.0f, AudioStreamPlayer::SHORT_FADE_FRAMES);
    for (int i = 0; i < AudioStreamPlayer::SHORT_FADE_FRAMES; i++)
        ASSERT_NEAR(out[size_t(i)].l, HALF * fade[size_t(i)], QUANTUM) << i;
    expect_all(out, AudioStreamPlayer::SHORT_FADE_FRAMES, MIX, SILENT, "paused");
    float held = player->get_playback_position();
    expect_all(step(), 0, MIX, SILENT, "still paused");
    EXPECT_EQ(player->get_playback_position(), held);

    tree->set_pause(false);
    EXPECT_FALSE(player->get_stream_paused());
    std::vector<AudioFrame> back = step();
    std::vector<float> rise = ramp_gains(-80.0f, 0.0f, MIX);
    for (int i = 0; i < MIX; i++) ASSERT_NEAR(back[size_t(i)].l, HALF * rise[size_t(i)], QUANTUM) << i;

    // A node that processes while the tree is paused keeps playing.
    player->set_pause_mode(Node::PAUSE_MODE_PROCESS);
    tree->set_pause(true);
    EXPECT_FALSE(player->get_stream_paused());
    expect_all(step(), 0, MIX, HALF, "processing while paused");
    tree->set_pause(false);
}

TEST_F(AudioStreamPlayerTest, SeekOnAStoppedPlayerOnlyWaitsForPlay) {
    AudioStreamPlayer* player = add_player(ramp_sample(30000));
    player->seek(0.5f);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(player->get_playback_position(), 0.5f);
    expect_all(step(), 0, MIX, SILENT, "a seek alone");

    player->play(0.25f);
    EXPECT_EQ(player->get_playback_position(), 0.25f);
    EXPECT_NEAR(step()[0].l, ramp_value(11025), QUANTUM);
    EXPECT_NEAR(player->get_playback_position(), float(11025 + MIX) / 44100.0f, 1e-4f);

    // On a playing player a seek restarts the playback there at the next step.
    player->seek(0.5f);
    std::vector<AudioFrame> out = step();
    EXPECT_NEAR(out[500].l, ramp_value(22050 + 500), QUANTUM);
}

TEST_F(AudioStreamPlayerTest, ALoopingSampleNeverFinishesAndAutoplayStartsOnEnteringTheTree) {
    Ref<AudioStreamSample> loop = constant_sample(300, 16384, 16384);
    loop->set_loop_mode(AudioStreamSample::LOOP_FORWARD);
    loop->set_loop_end(299); // the loop end is the last frame played

    AudioStreamPlayer* player = memnew(AudioStreamPlayer);
    player->set_stream(loop);
    player->set_autoplay(true);
    EXPECT_TRUE(player->is_autoplay_enabled());
    root()->add_child(player);
    player->connect("finished", finished, "_finished", varray(String("loop")));
    EXPECT_TRUE(player->is_playing());
    for (int i = 0; i < 10; i++) {
        expect_all(step(), 0, MIX, HALF, "looping");
        frame();
    }
    EXPECT_TRUE(finished->names.empty());

    // Out of the tree the player is out of the mix; its settings stay.
    root()->remove_child(player);
    expect_all(step(), 0, MIX, SILENT, "out of the tree");
    EXPECT_TRUE(player->is_playing());
    memdelete(player);
    step();
}

TEST_F(AudioStreamPlayerTest, TheScriptInterfaceReachesThePlayer) {
    AudioStreamPlayer* player = add_player(constant_sample(44100, 16384, 16384));
    player->set("playing", true);
    EXPECT_TRUE(player->get("playing").operator bool());
    player->set("volume_db", -6.0f);
    player->set("pitch_scale", 2.0f);
    player->set("mix_target", 2);
    EXPECT_EQ(float(player->get("volume_db")), -6.0f);
    EXPECT_EQ(float(player->get("pitch_scale")), 2.0f);
    EXPECT_EQ(int(player->get("mix_target")), 2);
    EXPECT_EQ(int(ClassDB::get_integer_constant("AudioStreamPlayer", "MIX_TARGET_CENTER")), 2);
    EXPECT_TRUE(ClassDB::has_signal("AudioStreamPlayer", "finished"));
    player->call("play", 0.0f);
    player->call("stop");
    EXPECT_FALSE(player->is_playing());
    Variant::CallError error;
    player->call("play", nullptr, 0, error); // the start position defaults to 0
    EXPECT_EQ(error.error, Variant::CallError::CALL_OK);
    step();
    EXPECT_TRUE(player->is_playing());
    EXPECT_LT(player->get_playback_position(), 0.1f);
}

} // namespace
