#include "servers/audio/audio_driver_dummy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/project_settings.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

TEST(AudioDriverDummy, BufferIsTheNearestPowerOfTwoAndNeverTiny) {
    struct Case {
        uint32_t latency_ms, rate, frames, pause_usec;
    };
    const Case cases[] = {
        {15, 44100, 512, 11609},  // 661 frames: nearer to 512
        {15, 48000, 512, 10666},  // 720
        {50, 44100, 2048, 46439}, // 2205
        {16, 48000, 1024, 21333}, // 768, a tie: the higher one
        {0, 44100, 64, 1451},     // no latency would mix in a busy loop
        {1, 8000, 64, 8000},      // 8 frames
        {4000000, 192000, 65536, 341333}, // capped
    };
    for (const Case& c : cases) {
        uint32_t frames = AudioDriverDummy::buffer_frames_for(c.latency_ms, c.rate);
        EXPECT_EQ(frames, c.frames) << c.latency_ms << " ms at " << c.rate;
        EXPECT_EQ(AudioDriverDummy::pause_usec_for(frames, c.rate), c.pause_usec) << c.latency_ms;
    }
}

class AudioDriverDummyTest : public ::testing::Test {
protected:
    std::unique_ptr<ProjectSettings> settings;
    AudioDriverDummy driver;
    void SetUp() override {
        orvik::test::ensure_variant_setup();
        orvik::test::test_os();
        settings = std::make_unique<ProjectSettings>();
    }
    void TearDown() override { driver.finish(); }
    // Waits up to a second for the thread to have mixed.
    bool wait_for_mix() {
        for (int i = 0; i < 100 && driver.get_last_mix_frames() == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return driver.get_last_mix_frames() != 0;
    }
};

TEST_F(AudioDriverDummyTest, MixesOnlyAfterStartAndStopsAtFinish) {
    settings->set_setting("audio/mix_rate", 48000);
    settings->set_setting("audio/output_latency", 5); // 240 frames: 256, a 5 ms pause
    ASSERT_EQ(driver.init(), OK);
    EXPECT_EQ(driver.get_mix_rate(), 48000);
    EXPECT_EQ(driver.get_buffer_frame_count(), 256u);
    EXPECT_EQ(driver.get_speaker_mode(), AudioDriver::SPEAKER_MODE_STEREO);
    EXPECT_STREQ(driver.get_name(), "Dummy");
    EXPECT_EQ(String(driver.get_device()), "Default");
    EXPECT_EQ(driver.get_device_list().size(), 1);
    EXPECT_EQ(driver.capture_start(), FAILED);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(driver.get_last_mix_frames(), 0u); // the thread sleeps until start
    driver.start();
    ASSERT_TRUE(wait_for_mix());
    EXPECT_EQ(driver.get_last_mix_frames(), 256u);
    // A pass every 256 / 48000 s: the next one is due within that, the last one was at most that long ago.
    double since = driver.get_time_since_last_mix(), to_next = driver.get_time_to_next_mix();
    EXPECT_GE(since, 0.0);
    EXPECT_LE(to_next, 256.0 / 48000.0);
    EXPECT_NEAR(since + to_next, 256.0 / 48000.0, 1e-3);
    // The lock excludes a pass: the mix time does not move while it is held.
    driver.lock();
    uint64_t held = driver.get_last_mix_time();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver.get_last_mix_time(), held);
    driver.unlock();

    driver.finish();
    uint64_t after = driver.get_last_mix_time();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver.get_last_mix_time(), after);
    driver.finish(); // twice, and on a driver never started: nothing to do
    AudioDriverDummy never;
    never.finish();
}

TEST_F(AudioDriverDummyTest, AnUnusableRateFallsBackWithOneWarning) {
    settings->set_setting("audio/mix_rate", 0);
    settings->set_setting("audio/output_latency", 0);
    orvik::test::ReportCatcher catcher;
    ASSERT_EQ(driver.init(), OK);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(driver.get_mix_rate(), 44100);
    EXPECT_EQ(driver.get_buffer_frame_count(), AudioDriverDummy::MIN_BUFFER_FRAMES);
    driver.start();
    EXPECT_TRUE(wait_for_mix());
}

} // namespace
