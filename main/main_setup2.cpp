// The second set-up phase: the OS opens the window with its rendering and
// audio back ends, the servers are created, every server, scene and module
// class is registered and the theme initialised, the splash and input
// settings are applied, and the physics and navigation servers come up.

#include "main/main.h"

#include "core/class_db.h"
#include "core/engine.h"
#include "core/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/os/input.h"
#include "core/os/thread.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "core/register_core_types.h"
#include "core/script_debugger.h"
#include "core/script_language.h"
#include "core/translation.h"
#include "drivers/register_driver_types.h"
#include "main/boot_splash.h"
#include "main/input_default.h"
#include "main/main_help.h"
#include "main/main_state.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "servers/arvr_server.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/register_server_types.h"
#include "servers/visual/visual_server.h"
#include "servers/visual/visual_server_callbacks.h"

bool Main::agile_input_event_flushing = false;

namespace {

void main_setup2_file_hint(const char* p_name, const char* p_filter) {
    ProjectSettings::get_singleton()->set_custom_property_info(
        p_name, PropertyInfo(Variant::STRING, p_name, PROPERTY_HINT_FILE, p_filter, PROPERTY_USAGE_DEFAULT));
}

void main_setup2_banner(MainState& s) {
    print_line("Orvik Engine v" + get_full_version_string() + " - https://orvik.invalid");
    if (bool(ProjectSettings::get_singleton()->get_setting("debug/settings/stdout/print_fps")) || s.args.print_fps) {
        print_line(OS::get_singleton()->is_vsync_enabled()
                       ? "Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate."
                       : "Requested V-Sync mode: Disabled");
    }
    OS* os = OS::get_singleton();
    if (os->get_environment("USER") == "root" && !os->has_environment("ORVIK_SILENCE_ROOT_WARNING")) {
        WARN_PRINT("Started the engine as `root`/superuser. This is a security risk, and subsystems like audio may "
                   "not work correctly.\nSet the environment variable `ORVIK_SILENCE_ROOT_WARNING` to 1 to silence "
                   "this warning.");
    }
}

void main_setup2_window_and_servers(MainState& s) {
    OS* os = OS::get_singleton();
    if (s.args.init_use_custom_pos) os->set_window_position(s.args.init_custom_pos);
    s.audio_server = memnew(AudioServer);
    s.audio_server->init();
    s.arvr_server = memnew(ARVRServer);
    VisualServer::get_singleton()->set_render_loop_enabled(!s.args.disable_render_loop);
    register_core_singletons();
    if (!s.args.init_windowed) {
        if (s.args.init_maximized)
            os->set_window_maximized(true);
        else if (s.args.init_fullscreen)
            os->set_window_fullscreen(true);
    }
    if (s.args.init_always_on_top) os->set_window_always_on_top(true);
    register_server_types();
}

// The splash settings are read and the splash shown at once: the project's
// image, a bare background when images are off, or the built-in splash.
void main_setup2_splash() {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    const bool show_image = GLOBAL_DEF("application/boot_splash/show_image", true);
    const String image_path = String(GLOBAL_DEF("application/boot_splash/image", String())).strip_edges();
    const bool fullsize = GLOBAL_DEF("application/boot_splash/fullsize", true);
    const bool use_filter = GLOBAL_DEF("application/boot_splash/use_filter", true);
    main_setup2_file_hint("application/boot_splash/image", "*.png");

    Ref<Image> splash;
    if (show_image && !image_path.empty()) {
        splash.instance();
        if (ImageLoader::load_image(image_path, splash) != OK) {
            ERR_PRINT("Non-existing or invalid boot splash at '" + image_path + "'. Loading default splash.");
            splash.unref();
        }
    } else if (!show_image) {
        splash.instance();
        splash->create(1, 1, false, Image::FORMAT_RGBA8);
        splash->set_pixel(0, 0, Color(0, 0, 0, 0));
    }
    const Color bg = GLOBAL_DEF("application/boot_splash/bg_color", Color(0.14f, 0.14f, 0.14f, 1.0f));
    VisualServer* vs = VisualServer::get_singleton();
    if (splash.is_valid()) {
        OS::get_singleton()->_splash_tick_msec = OS::get_singleton()->get_ticks_msec();
        vs->set_boot_image(splash, bg, fullsize, use_filter);
    } else {
        Ref<Image> builtin = memnew(Image(boot_splash_png, int(boot_splash_png_size)));
        vs->set_default_clear_color(bg);
        vs->set_boot_image(builtin, bg, false, true);
    }
    vs->set_default_clear_color(ps->get_setting("rendering/environment/default_clear_color"));
}

void main_setup2_input() {
    InputDefault* id = Object::cast_to<InputDefault>(Input::get_singleton());
    if (!id) return;
    Main::agile_input_event_flushing = GLOBAL_DEF("input_devices/buffering/agile_event_flushing", false);
    GLOBAL_DEF("input_devices/pointing/emulate_touch_from_mouse", false);
    GLOBAL_DEF("input_devices/pointing/emulate_mouse_from_touch", true);
}

void main_setup2_translations(MainState& s) {
    s.translation_server->setup();
    if (!s.args.locale.empty()) s.translation_server->set_locale(s.args.locale);
    s.translation_server->load_translations();
    ResourceLoader::load_translation_remaps();
    ResourceLoader::load_path_remaps();
}

void main_setup2_cursor_settings() {
    GLOBAL_DEF("display/mouse_cursor/custom_image", String());
    GLOBAL_DEF("display/mouse_cursor/custom_image_hotspot", Vector2());
    GLOBAL_DEF("display/mouse_cursor/tooltip_position_offset", Vector2(10, 10));
    main_setup2_file_hint("display/mouse_cursor/custom_image", "*.png,*.webp");
}

} // namespace

Error Main::setup2(uint64_t p_main_thread_id_override) {
    MainState& s = main_state();
    main_setup2_banner(s);
    if (p_main_thread_id_override) Thread::main_thread_id = p_main_thread_id_override;
    // The banner and its lines come before the window: they report requests.

    OS* os = OS::get_singleton();
    const Error err = os->initialize(s.args.video_mode, s.video_driver_idx, s.audio_driver_idx);
    if (err != OK) return err;
    print_line(" ");

    main_setup2_window_and_servers(s);

    const Color clear = GLOBAL_DEF("rendering/environment/default_clear_color", Color(0.3f, 0.3f, 0.3f, 1.0f));
    VisualServer::get_singleton()->set_default_clear_color(clear);
    main_setup2_splash();

    GLOBAL_DEF("application/config/icon", String());
    main_setup2_file_hint("application/config/icon", "*.png,*.webp,*.svg");
    GLOBAL_DEF("application/config/macos_native_icon", String());
    main_setup2_file_hint("application/config/macos_native_icon", "*.icns");
    GLOBAL_DEF("application/config/windows_native_icon", String());
    main_setup2_file_hint("application/config/windows_native_icon", "*.ico");

    main_setup2_input();
    main_setup2_translations(s);
    // Every loader of the core, the scene layer and the modules exists
    // before the theme loads the project's custom theme and font.
    register_scene_types();
    register_module_types();
    initialize_theme();
    main_setup2_cursor_settings();

    s.camera_server = CameraServer::create();
    main_initialize_physics(s);
    main_initialize_navigation_server(s);
    register_server_singletons();
    register_driver_types();
    ScriptServer::init_languages();
    if (AudioServer::get_singleton()) AudioServer::get_singleton()->load_default_bus_layout();

    if (s.args.use_debug_profiler && s.script_debugger) s.script_debugger->profiling_start();
    s.visual_server_callbacks = new VisualServerCallbacks;
    VisualServer::get_singleton()->callbacks_register(s.visual_server_callbacks);
    s.start_success = true;

    ClassDB::set_current_api(ClassDB::API_NONE);
    print_verbose("CORE API HASH: " + uitos(ClassDB::get_api_hash(ClassDB::API_CORE)));
    print_verbose("EDITOR API HASH: " + uitos(ClassDB::get_api_hash(ClassDB::API_EDITOR)));
    return OK;
}
