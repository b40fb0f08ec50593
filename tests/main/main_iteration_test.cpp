// The frame loop with a fake clock: the physics step cap and its shortened
// idle step, fixed rates, a quit during a physics step, --quit, and the
// once-a-second statistics line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/main/main_frame_fixture.h"

namespace orvik::test {
namespace {

using MainIterationTest = MainFrameTest;

TEST_F(MainIterationTest, TwentyDueStepsRunEightAndShortenTheIdleStep) {
    const float slice = 1.0f / 60.0f;
    EXPECT_FALSE(frame_after(333334));
    EXPECT_EQ(loop->iterations, 8);
    EXPECT_EQ(loop->iteration_ends, 8);
    ASSERT_EQ(loop->idle_steps.size(), 1u);
    // The engine keeps the uncapped step (the timer allows it half a slice
    // of jitter); the main loop gets it less one slice per dropped step.
    const float uncapped = Engine::get_singleton()->get_frame_step();
    EXPECT_NEAR(uncapped, 20 * slice, 0.5f * slice + 1e-5f);
    const float dropped = (uncapped - loop->idle_steps[0]) / slice;
    EXPECT_NEAR(dropped, std::round(dropped), 1e-3);
    EXPECT_GE(std::lround(dropped), 11);
    EXPECT_LE(std::lround(dropped), 12);
    EXPECT_EQ(Engine::get_singleton()->get_physics_frames(), 8u);
}

TEST_F(MainIterationTest, AFixedRateRunsEveryDueStepAndIgnoresQuit) {
    main_state().args.fixed_fps = 3;
    main_state().args.auto_quit = true;
    EXPECT_FALSE(frame_after(1));
    EXPECT_GE(loop->iterations, 19);
    EXPECT_EQ(loop->idle_steps[0], Engine::get_singleton()->get_frame_step());
}

TEST_F(MainIterationTest, AutoQuitEndsAfterTheFrame) {
    main_state().args.auto_quit = true;
    EXPECT_TRUE(frame_after(16667));
    EXPECT_EQ(loop->idle_steps.size(), 1u);
}

TEST_F(MainIterationTest, AQuitDuringPhysicsSkipsTheRestButStillRunsIdle) {
    loop->quit_at_iteration = 2;
    EXPECT_TRUE(frame_after(5 * 16667));
    EXPECT_EQ(loop->iterations, 2);
    EXPECT_EQ(loop->iteration_ends, 1);
    EXPECT_EQ(loop->idle_steps.size(), 1u);
    EXPECT_FALSE(Engine::get_singleton()->is_in_physics_frame());
}

TEST_F(MainIterationTest, TimeScaleScalesEveryStepButNotTheCount) {
    Engine::get_singleton()->set_time_scale(0.0f);
    frame_after(3 * 16667);
    Engine::get_singleton()->set_time_scale(1.0f);
    EXPECT_EQ(loop->iterations, 3);
    for (float s : loop->physics_steps) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(loop->idle_steps[0], 0.0f);
}

TEST_F(MainIterationTest, PrintFpsStaysQuietForThreeSecondsThenPrintsEachSecond) {
    main_state().args.print_fps = true;
    ::testing::internal::CaptureStdout();
    // Five and a half seconds at a steady 60 frames per second.
    for (int i = 0; i < 330; ++i) frame_after(i % 3 == 2 ? 16666 : 16667);
    const std::string out = ::testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = out.find("Project FPS: "); at != std::string::npos; at = out.find("Project FPS: ", at + 1)) ++lines;
    // Start-up's five seconds made the first (hidden) report; five more
    // seconds make two more hidden ones and three printed.
    EXPECT_EQ(lines, 3u) << out;
    EXPECT_NE(out.find("Project FPS: 60 (16.66 mspf)\n"), std::string::npos) << out;
    EXPECT_EQ(Engine::get_singleton()->get_frames_per_second(), 60.0f);
}

} // namespace
} // namespace orvik::test
