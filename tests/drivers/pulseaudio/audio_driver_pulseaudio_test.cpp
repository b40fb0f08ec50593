#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/project_settings.h"
#include "drivers/pulseaudio/audio_driver_pulseaudio.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"
#include "tests/support/pulse_server.h"
#include "tests/support/tone_check.h"
#include "tests/support/xvfb_server.h"

using namespace orvik::test;

namespace {

struct SineSource {
    double frequency = 1000.0;
    double rate = 44100.0;
    uint64_t frame = 0;
    // Frames handed to the driver so far, read by the test thread.
    std::atomic<uint64_t> mixed{0};

    static void mix(void* p_user, int p_frames, float* p_buffer, int p_channels) {
        SineSource* s = static_cast<SineSource*>(p_user);
        for (int f = 0; f < p_frames; ++f, ++s->frame) {
            float v = float(0.5 * std::sin(2.0 * M_PI * s->frequency * double(s->frame) / s->rate));
            for (int c = 0; c < p_channels; ++c) p_buffer[f * p_channels + c] = v;
        }
        s->mixed.store(s->frame);
    }
};

class PulseAudioDriverTest : public VariantTestBase {
protected:
    PulseServer server;
    std::unique_ptr<ProjectSettings> settings;

    void SetUp() override {
        VariantTestBase::SetUp();
        test_os();
        settings = std::make_unique<ProjectSettings>();
        settings->set_setting("audio/mix_rate", 44100);
        settings->set_setting("audio/output_latency", 15);
    }
    void TearDown() override { AudioDriver::set_mix_func(nullptr, nullptr); }

    bool start_server() {
        if (!server.start()) return false;
        return true;
    }
};

std::vector<float> left_channel(const std::vector<int16_t>& p_stereo, size_t p_skip_frames) {
    std::vector<float> out;
    for (size_t i = p_skip_frames * 2; i + 1 < p_stereo.size(); i += 2) out.push_back(float(p_stereo[i]) / 32768.0f);
    return out;
}

// Waits until the condition holds or the time is up.
template <class F> bool wait_for(F p_done, std::chrono::milliseconds p_limit) {
    auto until = std::chrono::steady_clock::now() + p_limit;
    while (!p_done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

TEST(PulseLatencyFrames, RateTimesLatencyInSixtyFourBitsAtLeastOneFrame) {
    struct Case {
        unsigned int rate;
        int64_t latency_ms;
        unsigned int frames;
    };
    const Case cases[] = {
        {44100, 15, 512}, {48000, 15, 512}, {44100, 0, 1}, {8000, 0, 1},
        // 100000 ms x 96000 Hz overflows 32 bits.
        {96000, 100000, 8388608}, {44100, -5, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(pulse_latency_frames(c.rate, c.latency_ms), c.frames) << c.rate << " " << c.latency_ms;
}

TEST_F(PulseAudioDriverTest, PlaysASineThatTheSinkMonitorHears) {
    if (!start_server()) GTEST_SKIP() << server.error();
    SineSource sine;
    AudioDriver::set_mix_func(&SineSource::mix, &sine);
    AudioDriverPulseAudio driver;
    ASSERT_EQ(driver.init(), OK);
    EXPECT_EQ(driver.get_mix_rate(), 44100);
    EXPECT_EQ(driver.get_latency_frames(), 512u);
    EXPECT_EQ(driver.get_speaker_mode(), AudioDriver::SPEAKER_MODE_STEREO);
    ASSERT_TRUE(server.start_capture());
    driver.start();
    // Capture until the stream has run for a second and a half of sound,
    // however long a loaded machine takes for that.
    EXPECT_TRUE(wait_for([&] { return sine.mixed.load() >= 66150; }, std::chrono::seconds(20)))
        << "the driver never asked for the sound";
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // what is queued reaches the sink
    server.stop_capture();
    EXPECT_GT(driver.get_latency(), 0.0f);
    driver.finish();

    ASSERT_GT(server.captured().size(), size_t(44100)) << "less than half a second captured";
    // A loaded machine may starve the stream for a while: judge 100 ms of it.
    std::vector<float> window = loudest_window(left_channel(server.captured(), 0), 1000.0, 44100.0, 4410);
    // A sine of amplitude 0.5 measures 0.25; the sink passes it unchanged.
    double at_tone = tone_strength(window, 1000.0, 44100.0);
    double off_tone = tone_strength(window, 1500.0, 44100.0);
    EXPECT_NEAR(at_tone, 0.25, 0.03) << "the sine is missing or at the wrong level";
    EXPECT_LT(off_tone, at_tone / 20.0) << "the capture is not a clean sine";
}

TEST_F(PulseAudioDriverTest, SilenceUntilStartedAndDeviceListsNameTheSink) {
    if (!start_server()) GTEST_SKIP() << server.error();
    SineSource sine;
    AudioDriver::set_mix_func(&SineSource::mix, &sine);
    AudioDriverPulseAudio driver;
    ASSERT_EQ(driver.init(), OK);
    Array sinks = driver.get_device_list();
    EXPECT_EQ(String(sinks[0]), "Default");
    EXPECT_NE(sinks.find(String(PulseServer::SINK)), -1);
    EXPECT_EQ(driver.capture_get_device(), "");
    ASSERT_TRUE(server.start_capture());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    server.stop_capture();
    driver.finish();
    std::vector<float> left = left_channel(server.captured(), 0);
    EXPECT_LT(tone_strength(left, 1000.0, 44100.0), 0.01);
}

TEST_F(PulseAudioDriverTest, RequestedUnknownDeviceFallsBackToDefault) {
    if (!start_server()) GTEST_SKIP() << server.error();
    AudioDriverPulseAudio driver;
    ASSERT_EQ(driver.init(), OK);
    driver.set_device("no_such_sink");
    for (int i = 0; i < 100 && driver.get_device() != "Default"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(driver.get_device(), "Default");
    driver.finish();
}

TEST_F(PulseAudioDriverTest, ServerThatVanishesMidRunHangsNothing) {
    if (!start_server()) GTEST_SKIP() << server.error();
    AudioDriverPulseAudio driver;
    ASSERT_EQ(driver.init(), OK);
    driver.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string server_address = server.server();
    server.stop();
    ScopedEnv keep("PULSE_SERVER", &server_address);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto started = std::chrono::steady_clock::now();
    Array sinks = driver.get_device_list();
    driver.get_latency();
    driver.finish();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(String(sinks[0]), "Default");
}

TEST_F(PulseAudioDriverTest, NoServerMeansCantOpenAndAZeroRateFallsBack) {
    std::string nowhere = "unix:/nonexistent/orvik-pulse-socket";
    ScopedEnv env("PULSE_SERVER", &nowhere);
    AudioDriverPulseAudio driver;
    settings->set_setting("audio/mix_rate", 0);
    ReportCatcher catcher;
    EXPECT_EQ(driver.init(), ERR_CANT_OPEN);
    EXPECT_EQ(driver.get_mix_rate(), 44100);
    EXPECT_TRUE(catcher.has_message_containing("not a usable rate") || catcher.has_error("PulseAudio: audio/mix_rate 0 is not a usable rate; using 44100."));
    driver.finish();
}
