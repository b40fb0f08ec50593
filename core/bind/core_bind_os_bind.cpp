// The script OS singleton's registration: its methods with their defaults,
// its properties with their registered defaults, and its constants.

#include "core/bind/core_bind_os.h"

#include <utility>

#include "core/class_db.h"

void _OS::_bind_methods() {
    typedef _OS C;
    ClassDB::bind_method("set_clipboard", &C::set_clipboard);
    ClassDB::bind_method("get_clipboard", &C::get_clipboard);
    ClassDB::bind_method("has_clipboard", &C::has_clipboard);
    ClassDB::bind_method("global_menu_add_item", &C::global_menu_add_item);
    ClassDB::bind_method("global_menu_add_separator", &C::global_menu_add_separator);
    ClassDB::bind_method("global_menu_remove_item", &C::global_menu_remove_item);
    ClassDB::bind_method("global_menu_clear", &C::global_menu_clear);

    ClassDB::bind_method("get_video_driver_count", &C::get_video_driver_count);
    ClassDB::bind_method("get_video_driver_name", &C::get_video_driver_name);
    ClassDB::bind_method("get_current_video_driver", &C::get_current_video_driver);
    ClassDB::bind_method("get_audio_driver_count", &C::get_audio_driver_count);
    ClassDB::bind_method("get_audio_driver_name", &C::get_audio_driver_name);
    ClassDB::bind_method("get_connected_midi_inputs", &C::get_connected_midi_inputs);
    ClassDB::bind_method("open_midi_inputs", &C::open_midi_inputs);
    ClassDB::bind_method("close_midi_inputs", &C::close_midi_inputs);
    ClassDB::bind_method("get_tablet_driver_count", &C::get_tablet_driver_count);
    ClassDB::bind_method("get_tablet_driver_name", &C::get_tablet_driver_name);
    ClassDB::bind_method("get_current_tablet_driver", &C::get_current_tablet_driver);
    ClassDB::bind_method("set_current_tablet_driver", &C::set_current_tablet_driver);

    ClassDB::bind_method("get_screen_count", &C::get_screen_count);
    ClassDB::bind_method("get_current_screen", &C::get_current_screen);
    ClassDB::bind_method("set_current_screen", &C::set_current_screen);
    ClassDB::bind_method("get_screen_position", &C::get_screen_position, -1);
    ClassDB::bind_method("get_screen_size", &C::get_screen_size, -1);
    ClassDB::bind_method("get_screen_dpi", &C::get_screen_dpi, -1);
    ClassDB::bind_method("get_screen_scale", &C::get_screen_scale, -1);
    ClassDB::bind_method("get_screen_max_scale", &C::get_screen_max_scale);
    ClassDB::bind_method("get_screen_refresh_rate", &C::get_screen_refresh_rate, -1);
    ClassDB::bind_method("get_window_position", &C::get_window_position);
    ClassDB::bind_method("set_window_position", &C::set_window_position);
    ClassDB::bind_method("get_window_size", &C::get_window_size);
    ClassDB::bind_method("get_max_window_size", &C::get_max_window_size);
    ClassDB::bind_method("get_min_window_size", &C::get_min_window_size);
    ClassDB::bind_method("set_max_window_size", &C::set_max_window_size);
    ClassDB::bind_method("set_min_window_size", &C::set_min_window_size);
    ClassDB::bind_method("set_window_size", &C::set_window_size);
    ClassDB::bind_method("get_window_safe_area", &C::get_window_safe_area);
    ClassDB::bind_method("get_display_cutouts", &C::get_display_cutouts);
    ClassDB::bind_method("set_window_fullscreen", &C::set_window_fullscreen);
    ClassDB::bind_method("is_window_fullscreen", &C::is_window_fullscreen);
    ClassDB::bind_method("set_window_resizable", &C::set_window_resizable);
    ClassDB::bind_method("is_window_resizable", &C::is_window_resizable);
    ClassDB::bind_method("set_window_minimized", &C::set_window_minimized);
    ClassDB::bind_method("is_window_minimized", &C::is_window_minimized);
    ClassDB::bind_method("set_window_maximized", &C::set_window_maximized);
    ClassDB::bind_method("is_window_maximized", &C::is_window_maximized);
    ClassDB::bind_method("set_window_always_on_top", &C::set_window_always_on_top);
    ClassDB::bind_method("is_window_always_on_top", &C::is_window_always_on_top);
    ClassDB::bind_method("is_window_focused", &C::is_window_focused);
    ClassDB::bind_method("request_attention", &C::request_attention);
    ClassDB::bind_method("get_real_window_size", &C::get_real_window_size);
    ClassDB::bind_method("center_window", &C::center_window);
    ClassDB::bind_method("move_window_to_foreground", &C::move_window_to_foreground);
    ClassDB::bind_method("get_native_handle", &C::get_native_handle);
    ClassDB::bind_method("set_borderless_window", &C::set_borderless_window);
    ClassDB::bind_method("get_borderless_window", &C::get_borderless_window);
    ClassDB::bind_method("get_window_per_pixel_transparency_enabled",
                         &C::get_window_per_pixel_transparency_enabled);
    ClassDB::bind_method("set_window_per_pixel_transparency_enabled",
                         &C::set_window_per_pixel_transparency_enabled);
    ClassDB::bind_method("set_window_title", &C::set_window_title);
    ClassDB::bind_method("set_window_mouse_passthrough", &C::set_window_mouse_passthrough);
    ClassDB::bind_method("set_native_icon", &C::set_native_icon);
    ClassDB::bind_method("is_ok_left_and_cancel_right", &C::is_ok_left_and_cancel_right);

    ClassDB::bind_method("set_ime_active", &C::set_ime_active);
    ClassDB::bind_method("set_ime_position", &C::set_ime_position);
    ClassDB::bind_method("get_ime_selection", &C::get_ime_selection);
    ClassDB::bind_method("get_ime_text", &C::get_ime_text);
    ClassDB::bind_method("set_screen_orientation", &C::set_screen_orientation);
    ClassDB::bind_method("get_screen_orientation", &C::get_screen_orientation);
    ClassDB::bind_method("set_keep_screen_on", &C::set_keep_screen_on);
    ClassDB::bind_method("is_keep_screen_on", &C::is_keep_screen_on);
    ClassDB::bind_method("has_virtual_keyboard", &C::has_virtual_keyboard);
    ClassDB::bind_method("show_virtual_keyboard", &C::show_virtual_keyboard, "", false);
    ClassDB::bind_method("hide_virtual_keyboard", &C::hide_virtual_keyboard);
    ClassDB::bind_method("get_virtual_keyboard_height", &C::get_virtual_keyboard_height);

    ClassDB::bind_method("set_low_processor_usage_mode", &C::set_low_processor_usage_mode);
    ClassDB::bind_method("is_in_low_processor_usage_mode", &C::is_in_low_processor_usage_mode);
    ClassDB::bind_method("set_low_processor_usage_mode_sleep_usec",
                         &C::set_low_processor_usage_mode_sleep_usec);
    ClassDB::bind_method("get_low_processor_usage_mode_sleep_usec",
                         &C::get_low_processor_usage_mode_sleep_usec);
    ClassDB::bind_method("set_use_vsync", &C::set_use_vsync);
    ClassDB::bind_method("is_vsync_enabled", &C::is_vsync_enabled);
    ClassDB::bind_method("set_vsync_via_compositor", &C::set_vsync_via_compositor);
    ClassDB::bind_method("is_vsync_via_compositor_enabled", &C::is_vsync_via_compositor_enabled);
    ClassDB::bind_method("set_delta_smoothing", &C::set_delta_smoothing);
    ClassDB::bind_method("is_delta_smoothing_enabled", &C::is_delta_smoothing_enabled);
    ClassDB::bind_method("can_draw", &C::can_draw);

    ClassDB::bind_method("get_processor_count", &C::get_processor_count);
    ClassDB::bind_method("get_processor_name", &C::get_processor_name);
    ClassDB::bind_method("get_executable_path", &C::get_executable_path);
    ClassDB::bind_method("execute", &C::execute, true, Array(), false, false);
    ClassDB::bind_method("kill", &C::kill);
    ClassDB::bind_method("shell_open", &C::shell_open);
    ClassDB::bind_method("is_process_running", &C::is_process_running);
    ClassDB::bind_method("get_process_id", &C::get_process_id);
    ClassDB::bind_method("get_environment", &C::get_environment);
    ClassDB::bind_method("set_environment", &C::set_environment);
    ClassDB::bind_method("has_environment", &C::has_environment);
    ClassDB::bind_method("get_cmdline_args", &C::get_cmdline_args);
    ClassDB::bind_method("delay_usec", &C::delay_usec);
    ClassDB::bind_method("delay_msec", &C::delay_msec);

    ClassDB::bind_method("get_datetime", &C::get_datetime, false);
    ClassDB::bind_method("get_date", &C::get_date, false);
    ClassDB::bind_method("get_time", &C::get_time, false);
    ClassDB::bind_method("get_time_zone_info", &C::get_time_zone_info);
    ClassDB::bind_method("get_unix_time", &C::get_unix_time);
    ClassDB::bind_method("get_datetime_from_unix_time", &C::get_datetime_from_unix_time);
    ClassDB::bind_method("get_unix_time_from_datetime", &C::get_unix_time_from_datetime);
    ClassDB::bind_method("get_system_time_secs", &C::get_system_time_secs);
    ClassDB::bind_method("get_system_time_msecs", &C::get_system_time_msecs);
    ClassDB::bind_method("get_ticks_msec", &C::get_ticks_msec);
    ClassDB::bind_method("get_ticks_usec", &C::get_ticks_usec);
    ClassDB::bind_method("get_splash_tick_msec", &C::get_splash_tick_msec);

    ClassDB::bind_method("get_locale", &C::get_locale);
    ClassDB::bind_method("get_locale_language", &C::get_locale_language);
    ClassDB::bind_method("get_latin_keyboard_variant", &C::get_latin_keyboard_variant);
    ClassDB::bind_method("keyboard_get_layout_count", &C::keyboard_get_layout_count);
    ClassDB::bind_method("keyboard_get_current_layout", &C::keyboard_get_current_layout);
    ClassDB::bind_method("keyboard_set_current_layout", &C::keyboard_set_current_layout);
    ClassDB::bind_method("keyboard_get_layout_language", &C::keyboard_get_layout_language);
    ClassDB::bind_method("keyboard_get_layout_name", &C::keyboard_get_layout_name);
    ClassDB::bind_method("keyboard_get_scancode_from_physical", &C::keyboard_get_scancode_from_physical);
    ClassDB::bind_method("get_scancode_string", &C::get_scancode_string);
    ClassDB::bind_method("is_scancode_unicode", &C::is_scancode_unicode);
    ClassDB::bind_method("find_scancode_from_string", &C::find_scancode_from_string);

    ClassDB::bind_method("get_name", &C::get_name);
    ClassDB::bind_method("get_model_name", &C::get_model_name);
    ClassDB::bind_method("get_unique_id", &C::get_unique_id);
    ClassDB::bind_method("has_feature", &C::has_feature);
    ClassDB::bind_method("is_debug_build", &C::is_debug_build);
    ClassDB::bind_method("is_stdout_verbose", &C::is_stdout_verbose);
    ClassDB::bind_method("can_use_threads", &C::can_use_threads);
    ClassDB::bind_method("is_userfs_persistent", &C::is_userfs_persistent);
    ClassDB::bind_method("get_power_state", &C::get_power_state);
    ClassDB::bind_method("get_power_seconds_left", &C::get_power_seconds_left);
    ClassDB::bind_method("get_power_percent_left", &C::get_power_percent_left);

    ClassDB::bind_method("get_user_data_dir", &C::get_user_data_dir);
    ClassDB::bind_method("get_system_dir", &C::get_system_dir, true);
    ClassDB::bind_method("get_config_dir", &C::get_config_dir);
    ClassDB::bind_method("get_data_dir", &C::get_data_dir);
    ClassDB::bind_method("get_cache_dir", &C::get_cache_dir);
    ClassDB::bind_method("move_to_trash", &C::move_to_trash);
    ClassDB::bind_method("set_use_file_access_save_and_swap", &C::set_use_file_access_save_and_swap);

    ClassDB::bind_method("get_static_memory_usage", &C::get_static_memory_usage);
    ClassDB::bind_method("get_static_memory_peak_usage", &C::get_static_memory_peak_usage);
    ClassDB::bind_method("get_dynamic_memory_usage", &C::get_dynamic_memory_usage);
    ClassDB::bind_method("print_resources_in_use", &C::print_resources_in_use, false);
    ClassDB::bind_method("print_all_resources", &C::print_all_resources, "");
    ClassDB::bind_method("print_all_textures_by_size", &C::print_all_textures_by_size);
    ClassDB::bind_method("print_resources_by_type", &C::print_resources_by_type);
    ClassDB::bind_method("dump_memory_to_file", &C::dump_memory_to_file);
    ClassDB::bind_method("dump_resources_to_file", &C::dump_resources_to_file);

    ClassDB::bind_method("request_permission", &C::request_permission);
    ClassDB::bind_method("request_permissions", &C::request_permissions);
    ClassDB::bind_method("get_granted_permissions", &C::get_granted_permissions);

    ClassDB::bind_method("native_video_play", &C::native_video_play);
    ClassDB::bind_method("native_video_is_playing", &C::native_video_is_playing);
    ClassDB::bind_method("native_video_pause", &C::native_video_pause);
    ClassDB::bind_method("native_video_unpause", &C::native_video_unpause);
    ClassDB::bind_method("native_video_stop", &C::native_video_stop);

    ClassDB::bind_method("set_thread_name", &C::set_thread_name);
    ClassDB::bind_method("get_thread_caller_id", &C::get_thread_caller_id);
    ClassDB::bind_method("get_main_thread_id", &C::get_main_thread_id);

    ClassDB::bind_method("get_exit_code", &C::get_exit_code);
    ClassDB::bind_method("set_exit_code", &C::set_exit_code);
    ClassDB::bind_method("alert", &C::alert, "Alert!");
    ClassDB::bind_method("crash", &C::crash);

    const StringName cls = get_class_static();
    struct Prop {
        Variant::Type type;
        const char* name;
        const char* setter;
        const char* getter;
    };
    const Prop props[] = {
        {Variant::STRING, "tablet_driver", "set_current_tablet_driver", "get_current_tablet_driver"},
        {Variant::STRING, "clipboard", "set_clipboard", "get_clipboard"},
        {Variant::INT, "current_screen", "set_current_screen", "get_current_screen"},
        {Variant::INT, "exit_code", "set_exit_code", "get_exit_code"},
        {Variant::BOOL, "vsync_enabled", "set_use_vsync", "is_vsync_enabled"},
        {Variant::BOOL, "vsync_via_compositor", "set_vsync_via_compositor",
         "is_vsync_via_compositor_enabled"},
        {Variant::BOOL, "delta_smoothing", "set_delta_smoothing", "is_delta_smoothing_enabled"},
        {Variant::BOOL, "low_processor_usage_mode", "set_low_processor_usage_mode",
         "is_in_low_processor_usage_mode"},
        {Variant::INT, "low_processor_usage_mode_sleep_usec", "set_low_processor_usage_mode_sleep_usec",
         "get_low_processor_usage_mode_sleep_usec"},
        {Variant::BOOL, "keep_screen_on", "set_keep_screen_on", "is_keep_screen_on"},
        {Variant::VECTOR2, "min_window_size", "set_min_window_size", "get_min_window_size"},
        {Variant::VECTOR2, "max_window_size", "set_max_window_size", "get_max_window_size"},
    };
    for (const Prop& p : props) ClassDB::add_property(cls, PropertyInfo(p.type, p.name), p.setter, p.getter);
    ClassDB::add_property(
        cls,
        PropertyInfo(Variant::INT, "screen_orientation", PROPERTY_HINT_ENUM,
                     "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,"
                     "Sensor Portrait,Sensor"),
        "set_screen_orientation", "get_screen_orientation");
    ClassDB::add_property_group(cls, "Window", "window_");
    const Prop window_props[] = {
        {Variant::BOOL, "window_borderless", "set_borderless_window", "get_borderless_window"},
        {Variant::BOOL, "window_per_pixel_transparency_enabled", "set_window_per_pixel_transparency_enabled",
         "get_window_per_pixel_transparency_enabled"},
        {Variant::BOOL, "window_fullscreen", "set_window_fullscreen", "is_window_fullscreen"},
        {Variant::BOOL, "window_maximized", "set_window_maximized", "is_window_maximized"},
        {Variant::BOOL, "window_minimized", "set_window_minimized", "is_window_minimized"},
        {Variant::BOOL, "window_resizable", "set_window_resizable", "is_window_resizable"},
        {Variant::VECTOR2, "window_position", "set_window_position", "get_window_position"},
        {Variant::VECTOR2, "window_size", "set_window_size", "get_window_size"},
    };
    for (const Prop& p : window_props)
        ClassDB::add_property(cls, PropertyInfo(p.type, p.name), p.setter, p.getter);

    // They describe the interface; nothing applies them to the OS.
    const std::pair<const char*, Variant> defaults[] = {
        {"clipboard", ""},
        {"current_screen", 0},
        {"tablet_driver", ""},
        {"exit_code", 0},
        {"vsync_enabled", true},
        {"vsync_via_compositor", false},
        {"low_processor_usage_mode", false},
        {"low_processor_usage_mode_sleep_usec", 6900},
        {"keep_screen_on", true},
        {"min_window_size", Vector2()},
        {"max_window_size", Vector2()},
        {"screen_orientation", 0},
        {"window_borderless", false},
        {"window_per_pixel_transparency_enabled", false},
        {"window_fullscreen", false},
        {"window_maximized", false},
        {"window_minimized", false},
        {"window_resizable", true},
        {"window_position", Vector2()},
        {"window_size", Vector2()},
    };
    for (const auto& d : defaults) ClassDB::set_property_default_value(cls, d.first, d.second);

    BIND_CONSTANT(VIDEO_DRIVER_GLES2);
    BIND_CONSTANT(VIDEO_DRIVER_GLES3);
    BIND_CONSTANT(DAY_SUNDAY);
    BIND_CONSTANT(DAY_MONDAY);
    BIND_CONSTANT(DAY_TUESDAY);
    BIND_CONSTANT(DAY_WEDNESDAY);
    BIND_CONSTANT(DAY_THURSDAY);
    BIND_CONSTANT(DAY_FRIDAY);
    BIND_CONSTANT(DAY_SATURDAY);
    BIND_CONSTANT(MONTH_JANUARY);
    BIND_CONSTANT(MONTH_FEBRUARY);
    BIND_CONSTANT(MONTH_MARCH);
    BIND_CONSTANT(MONTH_APRIL);
    BIND_CONSTANT(MONTH_MAY);
    BIND_CONSTANT(MONTH_JUNE);
    BIND_CONSTANT(MONTH_JULY);
    BIND_CONSTANT(MONTH_AUGUST);
    BIND_CONSTANT(MONTH_SEPTEMBER);
    BIND_CONSTANT(MONTH_OCTOBER);
    BIND_CONSTANT(MONTH_NOVEMBER);
    BIND_CONSTANT(MONTH_DECEMBER);
    BIND_CONSTANT(APPLICATION_HANDLE);
    BIND_CONSTANT(DISPLAY_HANDLE);
    BIND_CONSTANT(WINDOW_HANDLE);
    BIND_CONSTANT(WINDOW_VIEW);
    BIND_CONSTANT(OPENGL_CONTEXT);
    BIND_CONSTANT(SCREEN_ORIENTATION_LANDSCAPE);
    BIND_CONSTANT(SCREEN_ORIENTATION_PORTRAIT);
    BIND_CONSTANT(SCREEN_ORIENTATION_REVERSE_LANDSCAPE);
    BIND_CONSTANT(SCREEN_ORIENTATION_REVERSE_PORTRAIT);
    BIND_CONSTANT(SCREEN_ORIENTATION_SENSOR_LANDSCAPE);
    BIND_CONSTANT(SCREEN_ORIENTATION_SENSOR_PORTRAIT);
    BIND_CONSTANT(SCREEN_ORIENTATION_SENSOR);
    BIND_CONSTANT(SYSTEM_DIR_DESKTOP);
    BIND_CONSTANT(SYSTEM_DIR_DCIM);
    BIND_CONSTANT(SYSTEM_DIR_DOCUMENTS);
    BIND_CONSTANT(SYSTEM_DIR_DOWNLOADS);
    BIND_CONSTANT(SYSTEM_DIR_MOVIES);
    BIND_CONSTANT(SYSTEM_DIR_MUSIC);
    BIND_CONSTANT(SYSTEM_DIR_PICTURES);
    BIND_CONSTANT(SYSTEM_DIR_RINGTONES);
    BIND_CONSTANT(POWERSTATE_UNKNOWN);
    BIND_CONSTANT(POWERSTATE_ON_BATTERY);
    BIND_CONSTANT(POWERSTATE_NO_BATTERY);
    BIND_CONSTANT(POWERSTATE_CHARGING);
    BIND_CONSTANT(POWERSTATE_CHARGED);
}
