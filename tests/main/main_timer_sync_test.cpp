// The frame timer driven by a fake clock: steady physics step counts at
// display rates that are not multiples of the physics rate, recovery after a
// stall, the fixed-rate and minimum-step rules, and the refresh-rate
// estimator of the delta smoother.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/engine.h"
#include "main/main_timer_sync.h"
#include "tests/core/os/test_os.h"

namespace {

class MainTimerSyncTest : public ::testing::Test {
protected:
    Engine engine;
    MainTimerSync timer;
    uint64_t clock = 1000000;

    void SetUp() override {
        OS* os = &orvik::test::test_os();
        os->set_delta_smoothing(false);
        os->set_use_vsync(true);
        timer.init(clock);
        timer.set_fixed_fps(-1);
    }
    void TearDown() override { orvik::test::test_os().set_delta_smoothing(false); }

    MainFrameTime frame(uint64_t p_delta_usec, int p_physics_fps = 60) {
        clock += p_delta_usec;
        timer.set_cpu_ticks_usec(clock);
        return timer.advance(float(1.0 / p_physics_fps), p_physics_fps);
    }
};

TEST_F(MainTimerSyncTest, DisplayAt144HzRunsFivePhysicsStepsInEveryTwelveFrames) {
    std::vector<int> steps;
    for (int i = 0; i < 600; ++i) {
        // 1/144 s alternates between 6944 and 6945 us so the clock does not drift.
        const uint64_t delta = uint64_t((i + 1) * 1000000LL / 144 - i * 1000000LL / 144);
        MainFrameTime t = frame(delta);
        steps.push_back(t.physics_steps);
        EXPECT_GE(t.interpolation_fraction, 0.0f);
        EXPECT_LE(t.interpolation_fraction, 1.0f);
    }
    // After settling, every window of 12 frames holds exactly 5 steps, 0 or 1 each.
    for (size_t i = 100; i + 12 <= steps.size(); ++i) {
        int sum = 0;
        for (size_t j = i; j < i + 12; ++j) {
            ASSERT_GE(steps[j], 0);
            ASSERT_LE(steps[j], 1);
            sum += steps[j];
        }
        ASSERT_EQ(sum, 5) << "window at frame " << i;
    }
}

TEST_F(MainTimerSyncTest, AStallFollowsTheClockThenSettlesBackToOneStepPerFrame) {
    for (int i = 0; i < 120; ++i) EXPECT_EQ(frame(16667).physics_steps, 1) << i;
    MainFrameTime stall = frame(2000000);
    EXPECT_GE(stall.physics_steps, 118);
    EXPECT_LE(stall.physics_steps, 121);
    // The typical history was pulled to the recent sums.
    for (int i = 0; i < MainTimerSync::CONTROL_STEPS; ++i) {
        EXPECT_LE(timer.typical_step_sums[i], timer.recent_step_sums[i]) << i;
        EXPECT_GE(timer.typical_step_sums[i], timer.recent_step_sums[i] - 1) << i;
    }
    int settled_at = -1;
    for (int i = 0; i < 30; ++i) {
        if (frame(16667).physics_steps != 1) settled_at = -1;
        else if (settled_at < 0) settled_at = i;
    }
    ASSERT_GE(settled_at, 0);
    EXPECT_LE(settled_at, 5);
}

TEST_F(MainTimerSyncTest, AFixedRateIgnoresTheClockAndCarriesTheDeficit) {
    timer.set_fixed_fps(30);
    double requested = 0.0, returned = 0.0;
    const uint64_t deltas[] = {1, 500000, 0, 16667, 3000000, 7};
    for (int round = 0; round < 20; ++round)
        for (uint64_t d : deltas) {
            MainFrameTime t = frame(d);
            requested += 1.0 / 30.0;
            returned += t.idle_step;
        }
    EXPECT_NEAR(returned, requested - timer.idle_deficit, 1e-4);
    EXPECT_LE(std::abs(timer.idle_deficit), 0.5f / 60.0f + 1e-6f);
}

TEST_F(MainTimerSyncTest, ARateOfZeroOrBelowIsNoFixedRate) {
    for (int bad : {0, -5}) {
        MainTimerSync t;
        t.init(0);
        t.set_fixed_fps(bad);
        t.set_cpu_ticks_usec(16667);
        MainFrameTime ft = t.advance(1.0f / 60.0f, 60);
        EXPECT_NEAR(ft.idle_step, 0.016667f, 1e-4) << bad;
        EXPECT_EQ(ft.physics_steps, 1) << bad;
    }
}

TEST_F(MainTimerSyncTest, EqualClockValuesStillAdvanceAtLeastTheMinimumStep) {
    MainFrameTime first = frame(0);
    EXPECT_GE(first.idle_step, 0.000001f);
    timer.set_fixed_fps(60);
    // With a requested step of 1/60 s the floor is one eighth of it.
    for (int i = 0; i < 50; ++i) {
        MainFrameTime t = frame(0);
        EXPECT_GE(t.idle_step, float(1.0 / 60.0) * 0.125f - 1e-7f);
        EXPECT_GE(t.interpolation_fraction, 0.0f);
        EXPECT_LE(t.interpolation_fraction, 1.0f);
    }
}

TEST(MainFrameTimeTest, ClampIdleLetsTheMinimumWinWhenBoundsCross) {
    struct Case {
        float step, lo, hi, want;
    };
    const Case cases[] = {{0.5f, 0.1f, 0.9f, 0.5f}, {0.05f, 0.1f, 0.9f, 0.1f}, {0.95f, 0.1f, 0.9f, 0.9f},
                          {0.5f, 0.7f, 0.3f, 0.7f}, {0.8f, 0.7f, 0.3f, 0.3f}};
    for (const Case& c : cases) {
        MainFrameTime t;
        t.idle_step = c.step;
        t.clamp_idle(c.lo, c.hi);
        EXPECT_EQ(t.idle_step, c.want) << c.step << " " << c.lo << " " << c.hi;
    }
}

// --- Delta smoother ---------------------------------------------------------

class DeltaSmootherTest : public ::testing::Test {
protected:
    MainTimerSync::DeltaSmoother smoother;

    void SetUp() override {
        OS* os = &orvik::test::test_os();
        os->set_delta_smoothing(true);
        os->set_use_vsync(true);
    }
    void TearDown() override { orvik::test::test_os().set_delta_smoothing(false); }

    // Feeds one reading (60 equal deltas) straight to the estimator.
    void reading(int p_fps) {
        for (int i = 0; i < 60; ++i) smoother.update_refresh_rate_estimator(1000000 / p_fps);
    }
};

TEST_F(DeltaSmootherTest, SteadySixtyHertzBecomesReadyThenFrozenAndQuantises) {
    std::vector<int64_t> out;
    for (int frame = 1; frame <= 17000; ++frame) {
        out.push_back(smoother.smooth_delta(16667));
        if (frame == 60) {
            EXPECT_EQ(smoother.estimated_fps, 60);
        }
        if (frame == 179) {
            EXPECT_FALSE(smoother.estimate_ready);
        }
        if (frame == 180) {
            EXPECT_TRUE(smoother.estimate_ready);
            EXPECT_EQ(smoother.vsync_delta_usec, 16666);
        }
        if (frame == 1199) {
            EXPECT_FALSE(smoother.estimate_frozen);
        }
        if (frame == 1200) {
            EXPECT_TRUE(smoother.estimate_frozen);
        }
    }
    for (int i = 0; i < 179; ++i) ASSERT_EQ(out[i], 16667) << i;
    // From frame 180 on: whole refreshes; the leftover grows 1 us a frame
    // and, once it makes a whole refresh, one double refresh is handed out.
    int doubles = 0;
    for (size_t i = 179; i < out.size(); ++i) {
        ASSERT_TRUE(out[i] == 16666 || out[i] == 33332) << i << " " << out[i];
        doubles += out[i] == 33332;
    }
    EXPECT_EQ(doubles, 1);
}

TEST_F(DeltaSmootherTest, DeltasOverASecondAreNeitherSmoothedNorMeasured) {
    EXPECT_EQ(smoother.smooth_delta(1500000), 1500000);
    EXPECT_EQ(smoother.window_frame_count, 0u);
    EXPECT_EQ(smoother.reading_count, 0);
}

TEST_F(DeltaSmootherTest, WithoutSmoothingOrVsyncDeltasPassUnchanged) {
    OS* os = &orvik::test::test_os();
    os->set_use_vsync(false);
    EXPECT_EQ(smoother.smooth_delta(16667), 16667);
    os->set_use_vsync(true);
    os->set_delta_smoothing(false);
    EXPECT_EQ(smoother.smooth_delta(16667), 16667);
    EXPECT_EQ(smoother.window_frame_count, 0u);
}

TEST_F(DeltaSmootherTest, EstimatorRulesForReadings) {
    // A first reading below 50 does not start the estimate.
    reading(40);
    EXPECT_EQ(smoother.estimated_fps, 0);
    reading(60);
    EXPECT_EQ(smoother.estimated_fps, 60);
    EXPECT_EQ(smoother.hits_equal, 1);

    // Raising by one: more readings one above than max(equal, 1).
    smoother = {};
    reading(60);
    smoother.hits_equal = 0;
    reading(61);
    EXPECT_EQ(smoother.estimated_fps, 60);
    reading(61);
    EXPECT_EQ(smoother.estimated_fps, 61);

    // Lowering by one needs three readings one below.
    smoother = {};
    reading(60);
    smoother.hits_equal = 0;
    reading(59);
    reading(59);
    EXPECT_EQ(smoother.estimated_fps, 60);
    reading(59);
    EXPECT_EQ(smoother.estimated_fps, 59);

    // Far above: half the difference once they outnumber the equal readings.
    smoother = {};
    reading(60);
    reading(100);
    EXPECT_EQ(smoother.estimated_fps, 60);
    reading(100);
    EXPECT_EQ(smoother.estimated_fps, 80);
    EXPECT_EQ(smoother.hits_equal, 0);
    EXPECT_FALSE(smoother.estimate_ready);
}

TEST_F(DeltaSmootherTest, AWindowThatDisagreesWithTheEstimateStopsSmoothing) {
    for (int i = 0; i < 256; ++i) smoother.smooth_delta(16667);
    ASSERT_TRUE(smoother.estimate_ready);
    // A whole window at half the rate: the next window end refuses smoothing.
    for (int i = 0; i < 64; ++i) smoother.smooth_delta(33333);
    EXPECT_FALSE(smoother.smoothing_allowed);
    EXPECT_EQ(smoother.smooth_delta(33333), 33333);
}

} // namespace
