// The settings that govern the window, the drivers, the render thread, the
// physics rate and the frame pacing: registered once the project is loaded
// and applied to the start-up state, the OS object and the engine. A
// command-line choice wins over the setting, which is then often left
// unregistered in that run.

#include "core/engine.h"
#include "core/error_macros.h"
#include "core/project_settings.h"
#include "main/main_state.h"

namespace {

Variant main_settings_get(const char* p_name) {
    return ProjectSettings::get_singleton()->get_setting(p_name);
}

void main_settings_hint(const String& p_name, Variant::Type p_type, PropertyHint p_hint, const String& p_text) {
    ProjectSettings::get_singleton()->set_custom_property_info(
        p_name, PropertyInfo(p_type, p_name, p_hint, p_text, PROPERTY_USAGE_DEFAULT));
}

int main_settings_driver_index(const String& p_name, int p_count, const char* (OS::*p_get)(int) const) {
    OS* os = OS::get_singleton();
    for (int i = 0; i < p_count; ++i)
        if (p_name == (os->*p_get)(i)) return i;
    return -1;
}

void main_settings_window(MainState& r_state) {
    OS::VideoMode& vm = r_state.args.video_mode;
    if (!r_state.args.forced_resolution) {
        vm.width = int(main_settings_get("display/window/size/width"));
        vm.height = int(main_settings_get("display/window/size/height"));
        ProjectSettings* ps = ProjectSettings::get_singleton();
        if (ps->has_setting("display/window/size/test_width") && ps->has_setting("display/window/size/test_height")) {
            const int tw = int(main_settings_get("display/window/size/test_width"));
            const int th = int(main_settings_get("display/window/size/test_height"));
            if (tw > 0) vm.width = tw;
            if (th > 0) vm.height = th;
        }
    }
    vm.resizable = bool(main_settings_get("display/window/size/resizable"));
    vm.borderless_window = bool(main_settings_get("display/window/size/borderless"));
    vm.fullscreen = bool(main_settings_get("display/window/size/fullscreen"));
    vm.always_on_top = bool(main_settings_get("display/window/size/always_on_top"));
}

void main_settings_display(MainState& r_state) {
    OS* os = OS::get_singleton();
    MainArgs& a = r_state.args;
    if (!a.force_lowdpi) os->_allow_hidpi = bool(GLOBAL_DEF("display/window/dpi/allow_hidpi", false));

    a.video_mode.use_vsync = bool(_GLOBAL_DEF("display/window/vsync/use_vsync", true, true));
    os->set_use_vsync(a.video_mode.use_vsync);
    if (!a.compositor_override)
        a.video_mode.vsync_via_compositor = bool(GLOBAL_DEF("display/window/vsync/vsync_via_compositor", false));
    os->set_vsync_via_compositor(a.video_mode.vsync_via_compositor);

    if (a.tablet_driver.empty())
        a.tablet_driver = String(_GLOBAL_DEF("display/window/tablet_driver", os->get_tablet_driver_name(0), true, true));
    for (int i = 0; i < os->get_tablet_driver_count(); ++i) {
        if (os->get_tablet_driver_name(i) == a.tablet_driver) {
            os->set_current_tablet_driver(a.tablet_driver);
            break;
        }
    }
    if (a.tablet_driver.empty()) os->set_current_tablet_driver(os->get_tablet_driver_name(0));

    os->_allow_layered = bool(GLOBAL_DEF("display/window/per_pixel_transparency/allowed", false));
    a.video_mode.layered = bool(GLOBAL_DEF("display/window/per_pixel_transparency/enabled", false));

    GLOBAL_DEF("rendering/quality/intended_usage/framebuffer_allocation", 2);
    GLOBAL_DEF("rendering/quality/intended_usage/framebuffer_allocation.mobile", 3);
    Engine::get_singleton()->_gpu_pixel_snap =
        bool(_GLOBAL_DEF_ALIAS("rendering/2d/snapping/use_gpu_pixel_snap", "rendering/quality/2d/use_pixel_snap", false));
    os->set_keep_screen_on(bool(GLOBAL_DEF("display/window/energy_saving/keep_screen_on", true)));
}

void main_settings_drivers(MainState& r_state) {
    OS* os = OS::get_singleton();
    MainArgs& a = r_state.args;
    if (a.render_thread_mode == -1) a.render_thread_mode = int(GLOBAL_DEF("rendering/threads/thread_model", 1));
    GLOBAL_DEF("rendering/threads/thread_safe_bvh", false);
    if (a.render_thread_mode >= 0 && a.render_thread_mode < 3) os->_render_thread_mode = a.render_thread_mode;

    // A driver this build lacks starts the first one, silently.
    r_state.video_driver_idx =
        main_settings_driver_index(a.video_driver, os->get_video_driver_count(), &OS::get_video_driver_name);
    if (r_state.video_driver_idx < 0) r_state.video_driver_idx = 0;

    if (a.audio_driver.empty())
        a.audio_driver = String(_GLOBAL_DEF("audio/driver", os->get_audio_driver_name(0), true, true));
    r_state.audio_driver_idx =
        main_settings_driver_index(a.audio_driver, os->get_audio_driver_count(), &OS::get_audio_driver_name);
    if (r_state.audio_driver_idx < 0) r_state.audio_driver_idx = 0;
}

int main_settings_orientation(const String& p_name) {
    static const char* const names[] = {"landscape",       "portrait",        "reverse_landscape", "reverse_portrait",
                                        "sensor_landscape", "sensor_portrait", "sensor"};
    for (int i = 0; i < 7; ++i)
        if (p_name == names[i]) return i;
    return 0;
}

void main_settings_rates(MainState& r_state) {
    OS* os = OS::get_singleton();
    Engine* engine = Engine::get_singleton();
    int physics_fps = int(GLOBAL_DEF("physics/common/physics_fps", 60));
    main_settings_hint("physics/common/physics_fps", Variant::INT, PROPERTY_HINT_RANGE, "1,1000,1");
    // Every frame divides by the rate: a project below 1 runs at 1.
    if (physics_fps < 1) {
        WARN_PRINT("physics/common/physics_fps is below 1; physics runs at 1 step per second.");
        physics_fps = 1;
    }
    engine->set_iterations_per_second(physics_fps);
    engine->set_physics_jitter_fix(float(GLOBAL_DEF("physics/common/physics_jitter_fix", 0.5)));
    engine->set_target_fps(int(GLOBAL_DEF("debug/settings/fps/force_fps", 0)));
    main_settings_hint("debug/settings/fps/force_fps", Variant::INT, PROPERTY_HINT_RANGE, "0,1000,1");

    GLOBAL_DEF("physics/common/enable_pause_aware_picking", false);
    GLOBAL_DEF("gui/common/drop_mouse_on_gui_input_disabled", false);
    GLOBAL_DEF("debug/settings/stdout/print_fps", false);
    const bool verbose = bool(GLOBAL_DEF("debug/settings/stdout/verbose_stdout", false));
    GLOBAL_DEF("debug/settings/physics_interpolation/enable_warnings", true);
    if (!os->is_stdout_verbose()) os->set_stdout_verbose(verbose);

    if (r_state.args.frame_delay == 0) {
        r_state.args.frame_delay = int(GLOBAL_DEF("application/run/frame_delay_msec", 0));
        main_settings_hint("application/run/frame_delay_msec", Variant::INT, PROPERTY_HINT_RANGE, "0,100,1,or_greater");
        // A negative delay would be read as weeks per frame.
        if (r_state.args.frame_delay < 0) {
            WARN_PRINT("application/run/frame_delay_msec is negative; frames are not delayed.");
            r_state.args.frame_delay = 0;
        }
    }

    os->set_low_processor_usage_mode(bool(GLOBAL_DEF("application/run/low_processor_mode", false)));
    os->set_low_processor_usage_mode_sleep_usec(int(GLOBAL_DEF("application/run/low_processor_mode_sleep_usec", 6900)));
    main_settings_hint("application/run/low_processor_mode_sleep_usec", Variant::INT, PROPERTY_HINT_RANGE,
                       "0,33200,1,or_greater");
    r_state.delta_sync_after_draw = bool(GLOBAL_DEF("application/run/delta_sync_after_draw", false));
    const bool smoothing = bool(GLOBAL_DEF("application/run/delta_smoothing", true));
    if (!r_state.args.delta_smoothing_override) os->set_delta_smoothing(smoothing);

    GLOBAL_DEF("display/window/ios/hide_home_indicator", true);
    GLOBAL_DEF("input_devices/pointing/ios/touch_delay", 0.15);
    main_settings_hint("input_devices/pointing/ios/touch_delay", Variant::REAL, PROPERTY_HINT_RANGE, "0,1,0.001");

    engine->set_frame_delay(uint32_t(r_state.args.frame_delay));
}

} // namespace

void main_apply_startup_settings(MainState& r_state) {
    MainArgs& a = r_state.args;
    const Variant driver = _GLOBAL_DEF("rendering/quality/driver/driver_name", "GLES3", true);
    main_settings_hint("rendering/quality/driver/driver_name", Variant::STRING, PROPERTY_HINT_ENUM, "GLES2,GLES3");
    if (a.video_driver.empty()) a.video_driver = String(driver);
    GLOBAL_DEF("rendering/quality/driver/fallback_to_gles2", false);
    GLOBAL_DEF("rendering/2d/options/use_nvidia_rect_flicker_workaround", false);

    main_settings_window(r_state);
    main_settings_display(r_state);
    main_settings_drivers(r_state);
    OS::get_singleton()->set_screen_orientation(OS::ScreenOrientation(
        main_settings_orientation(String(GLOBAL_DEF("display/window/handheld/orientation", "landscape")))));
    main_settings_rates(r_state);
}
