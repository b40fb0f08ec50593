// The start-up settings applied after the project loaded: window size and
// flags, command-line choices that win over settings, drivers, render
// thread, orientation, frame delay, verbosity, delta smoothing, and the
// mended lower bounds of the physics rate and the frame delay.

#include <gtest/gtest.h>

#include "core/engine.h"
#include "main/main_state.h"
#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"

namespace orvik::test {
namespace {

class MainSettingsTest : public ProjectSettingsTestBase {
protected:
    Engine engine;
    MainState state;
    OS* os = nullptr;

    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        os = &test_os();
        os->set_stdout_verbose(false);
        os->set_delta_smoothing(false);
        os->_render_thread_mode = 1;
    }
    void TearDown() override {
        os->set_stdout_verbose(false);
        os->set_delta_smoothing(false);
        os->set_use_vsync(true);
        os->set_low_processor_usage_mode(false);
        os->_render_thread_mode = 1;
        ProjectSettingsTestBase::TearDown();
    }
    void apply() { main_apply_startup_settings(state); }
};

TEST_F(MainSettingsTest, AProjectWithoutWindowSettingsGetsTheDefaultWindow) {
    apply();
    const OS::VideoMode& vm = state.args.video_mode;
    EXPECT_EQ(vm.width, 1024);
    EXPECT_EQ(vm.height, 600);
    EXPECT_TRUE(vm.resizable);
    EXPECT_FALSE(vm.borderless_window);
    EXPECT_FALSE(vm.fullscreen);
    EXPECT_FALSE(vm.always_on_top);
    EXPECT_TRUE(vm.use_vsync);
    EXPECT_FALSE(vm.vsync_via_compositor);
    EXPECT_FALSE(vm.layered);
    EXPECT_EQ(state.video_driver_idx, 0);
    EXPECT_EQ(state.args.video_driver, String("GLES3"));
    EXPECT_EQ(Engine::get_singleton()->get_iterations_per_second(), 60);
    EXPECT_TRUE(os->is_delta_smoothing_enabled());
    EXPECT_TRUE(ps->has_setting("application/run/delta_smoothing"));
}

TEST_F(MainSettingsTest, WindowSizeFromSettingsTestSizesAndTheCommandLine) {
    struct Case {
        int width, height, test_width, test_height;
        bool forced;
        int want_width, want_height;
    };
    const Case cases[] = {
        {1024, 600, 800, 0, false, 800, 600},
        {1024, 600, 0, 700, false, 1024, 700},
        {1920, 1080, 800, 500, true, 640, 480},
        {1280, 720, 0, 0, false, 1280, 720},
    };
    for (const Case& c : cases) {
        state = MainState();
        write("display/window/size/width", c.width);
        write("display/window/size/height", c.height);
        write("display/window/size/test_width", c.test_width);
        write("display/window/size/test_height", c.test_height);
        if (c.forced) {
            state.args.video_mode.width = 640;
            state.args.video_mode.height = 480;
            state.args.forced_resolution = true;
        }
        apply();
        EXPECT_EQ(state.args.video_mode.width, c.want_width) << c.width << "x" << c.height;
        EXPECT_EQ(state.args.video_mode.height, c.want_height) << c.width << "x" << c.height;
    }
}

TEST_F(MainSettingsTest, CommandLineChoicesWinAndLeaveTheSettingUnregistered) {
    write("rendering/quality/driver/driver_name", "Vulkan");
    state.args.render_thread_mode = 2;
    state.args.frame_delay = 20;
    write("application/run/frame_delay_msec", 5);
    state.args.delta_smoothing_override = true;
    os->set_stdout_verbose(true);
    apply();
    // A driver this build lacks starts the first one, silently.
    EXPECT_EQ(state.video_driver_idx, 0);
    EXPECT_EQ(os->_render_thread_mode, 2);
    EXPECT_FALSE(ps->has_setting("rendering/threads/thread_model"));
    EXPECT_EQ(Engine::get_singleton()->get_frame_delay(), 20u);
    EXPECT_FALSE(os->is_delta_smoothing_enabled());
    EXPECT_TRUE(os->is_stdout_verbose());
}

TEST_F(MainSettingsTest, ProjectValuesAppliedAndOutOfRangeOnesIgnored) {
    write("rendering/threads/thread_model", 5);
    write("display/window/handheld/orientation", "sideways");
    write("application/run/frame_delay_msec", 12);
    write("debug/settings/stdout/verbose_stdout", true);
    write("display/window/vsync/use_vsync", false);
    write("application/run/low_processor_mode", true);
    apply();
    EXPECT_EQ(os->_render_thread_mode, 1);
    EXPECT_EQ(int(os->get_screen_orientation()), 0);
    EXPECT_EQ(Engine::get_singleton()->get_frame_delay(), 12u);
    EXPECT_TRUE(os->is_stdout_verbose());
    EXPECT_FALSE(os->is_vsync_enabled());
    EXPECT_FALSE(state.args.video_mode.use_vsync);
    EXPECT_TRUE(os->is_in_low_processor_usage_mode());
}

TEST_F(MainSettingsTest, OrientationNamesSelectTheirNumber) {
    const char* names[] = {"landscape",        "portrait",        "reverse_landscape", "reverse_portrait",
                           "sensor_landscape", "sensor_portrait", "sensor"};
    for (int i = 0; i < 7; ++i) {
        write("display/window/handheld/orientation", names[i]);
        apply();
        EXPECT_EQ(int(os->get_screen_orientation()), i) << names[i];
    }
}

TEST_F(MainSettingsTest, PhysicsRatesBelowOneAndNegativeDelaysAreRefusedWithOneWarning) {
    for (int fps : {0, -30}) {
        ReportCatcher catcher;
        write("physics/common/physics_fps", fps);
        write("application/run/frame_delay_msec", -40);
        state = MainState();
        apply();
        EXPECT_EQ(Engine::get_singleton()->get_iterations_per_second(), 1) << fps;
        EXPECT_EQ(Engine::get_singleton()->get_frame_delay(), 0u) << fps;
        EXPECT_EQ(catcher.count(), 2u) << fps;
        EXPECT_TRUE(catcher.mentions("physics_fps")) << fps;
    }
}

} // namespace
} // namespace orvik::test
