#pragma once

// The frame loop in process: the test OS with a fake clock, a main loop
// that records its calls, fresh settings and start-up state, and the frame
// loop's statistics reset.

#include <gtest/gtest.h>

#include <vector>

#include "core/engine.h"
#include "core/os/main_loop.h"
#include "main/main.h"
#include "main/main_state.h"
#include "tests/core/project_settings_support.h"

struct MainTestAccess {
    static void reset() {
        Main::iterating = 0;
        Main::force_redraw_requested = false;
        Main::frame = 0;
        Main::frames = 0;
        Main::last_ticks = 0;
        Main::hide_print_fps_attempts = 3;
        Main::agile_input_event_flushing = false;
    }
    static uint64_t last_ticks() { return Main::last_ticks; }
};

namespace orvik::test {

class CountingMainLoop : public MainLoop {
    ORVCLASS(CountingMainLoop, MainLoop);

public:
    int iterations = 0;
    int iteration_ends = 0;
    std::vector<float> idle_steps;
    std::vector<float> physics_steps;
    // The physics step (1-based, counted over the run) that asks to quit; 0 never.
    int quit_at_iteration = 0;

    bool iteration(float p_time) override {
        physics_steps.push_back(p_time);
        return ++iterations == quit_at_iteration;
    }
    void iteration_end() override { ++iteration_ends; }
    bool idle(float p_time) override {
        idle_steps.push_back(p_time);
        return false;
    }
};

class MainFrameTest : public ProjectSettingsTestBase {
protected:
    Engine engine;
    CountingMainLoop* loop = nullptr;

    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        TestOS& os = test_os();
        os.fake_clock = true;
        os.fake_ticks = 5000000;
        loop = memnew(CountingMainLoop);
        os.main_loop = loop;
        main_state() = MainState();
        main_state().main_timer_sync.init(os.fake_ticks);
        MainTestAccess::reset();
        // The first frame measures from the last one; start it here.
        Main::iteration();
        loop->iterations = 0;
        loop->iteration_ends = 0;
        loop->idle_steps.clear();
        loop->physics_steps.clear();
    }
    void TearDown() override {
        TestOS& os = test_os();
        os.main_loop = nullptr;
        os.fake_clock = false;
        memdelete(loop);
        main_state() = MainState();
        ProjectSettingsTestBase::TearDown();
    }

    bool frame_after(uint64_t p_usec) {
        test_os().fake_ticks += p_usec;
        return Main::iteration();
    }
};

} // namespace orvik::test
