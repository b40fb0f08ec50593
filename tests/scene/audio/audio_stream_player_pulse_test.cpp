// End to end: a 16-bit stereo sample played by an AudioStreamPlayer in the
// scene tree goes through the audio server's mix and the PulseAudio driver
// to a real null sink, whose monitor a recorder captures.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "drivers/pulseaudio/audio_driver_pulseaudio.h"
#include "scene/audio/audio_stream_player.h"
#include "tests/scene/audio/audio_player_fixture.h"
#include "tests/support/pulse_server.h"
#include "tests/support/tone_check.h"

using namespace orvik::test;

namespace {

class AudioStreamPlayerPulseTest : public SceneTreeTest {
protected:
    PulseServer pulse;
    AudioDriverPulseAudio driver;
    AudioServer* server = nullptr;

    void SetUp() override {
        SceneTreeTest::SetUp();
        ensure_audio_scene_setup();
        ProjectSettings::get_singleton()->set_setting("audio/mix_rate", 44100);
        ProjectSettings::get_singleton()->set_setting("audio/output_latency", 15);
    }
    // Starts the sound server, the driver and, on it, the audio server.
    bool start() {
        if (!pulse.start()) return false;
        if (driver.init() != OK) return false;
        driver.set_singleton();
        server = memnew(AudioServer);
        server->init(); // starts the driver's mix thread
        return true;
    }
    void TearDown() override {
        SceneTreeTest::TearDown();
        if (server) {
            server->finish();
            memdelete(server);
        }
        driver.finish();
        AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1)->set_singleton();
    }
};

TEST_F(AudioStreamPlayerPulseTest, ASinePlayedByAPlayerReachesTheNullSinkAtItsLevel) {
    if (!start()) GTEST_SKIP() << "no PulseAudio server: " << pulse.error();
    // Three seconds of a 1 kHz sine at half scale, looped. The loop end is
    // the last frame played and the wrap lands one past the loop begin, so
    // the clip's last frame repeats its first: seamless.
    Ref<AudioStreamSample> sine = sine_sample(132301, 1000.0, 0.5);
    sine->set_loop_mode(AudioStreamSample::LOOP_FORWARD);
    sine->set_loop_end(132300);
    AudioStreamPlayer* player = memnew(AudioStreamPlayer);
    player->set_stream(sine);
    player->set_volume_db(-6.0206f); // half again: 0.25 reaches the sink
    root()->add_child(player);

    ASSERT_TRUE(pulse.start_capture());
    player->play();
    // Until the server has mixed a second and a half, however long a loaded machine takes.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server->get_mix_frames() < 66150 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server->get_mix_frames(), 66150u) << "the driver never mixed";
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // what is queued reaches the sink
    pulse.stop_capture();
    EXPECT_TRUE(player->is_playing());

    std::vector<float> left, right;
    const std::vector<int16_t>& captured = pulse.captured();
    for (size_t i = 0; i + 1 < captured.size(); i += 2) {
        left.push_back(float(captured[i]) / 32768.0f);
        right.push_back(float(captured[i + 1]) / 32768.0f);
    }
    ASSERT_GT(left.size(), size_t(22050)) << "less than half a second captured";
    for (const std::vector<float>* side : {&left, &right}) {
        SineMatch match = match_sine(loudest_window(*side, 1000.0, 44100.0, 4410), 1000.0, 44100.0);
        EXPECT_GT(match.correlation, 0.99) << "not a clean 1 kHz sine";
        EXPECT_NEAR(match.gain, 0.25, 0.01) << "the sine is at the wrong level";
    }
}

} // namespace
