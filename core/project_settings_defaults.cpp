// The engine's core settings with their defaults and editor hints, defined
// by the store's constructor before any project file is read, so that they
// take the first built-in orders.

#include "core/engine.h"
#include "core/io/compression.h"
#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "core/project_settings.h"

namespace {

// Joypad buttons of the default actions, as scripts see them (JOY_*).
enum DefaultJoyButton {
    DEFAULT_JOY_BUTTON_0 = 0,
    DEFAULT_JOY_BUTTON_1 = 1,
    DEFAULT_JOY_BUTTON_3 = 3,
    DEFAULT_JOY_DPAD_UP = 12,
    DEFAULT_JOY_DPAD_DOWN = 13,
    DEFAULT_JOY_DPAD_LEFT = 14,
    DEFAULT_JOY_DPAD_RIGHT = 15,
};

// One event of a default action: a key (with Shift or not) or a joypad button.
struct DefaultActionEvent {
    bool joypad = false;
    uint32_t code = 0;
    bool shift = false;
};

struct DefaultAction {
    const char* name;
    std::initializer_list<DefaultActionEvent> events;
};

DefaultActionEvent key_event(uint32_t p_code, bool p_shift = false) {
    return {false, p_code, p_shift};
}

DefaultActionEvent joy_event(uint32_t p_button) {
    return {true, p_button, false};
}

Variant default_action_value(const DefaultAction& p_action) {
    Array events;
    for (const DefaultActionEvent& e : p_action.events) {
        if (e.joypad) {
            Ref<InputEventJoypadButton> joy;
            joy.instance();
            joy->set_button_index(int(e.code));
            events.push_back(joy);
        } else {
            Ref<InputEventKey> key;
            key.instance();
            key->set_scancode(e.code);
            if (e.shift) key->set_shift(true);
            events.push_back(key);
        }
    }
    Dictionary action;
    action["deadzone"] = 0.5;
    action["events"] = events;
    return action;
}

PropertyInfo default_hint(Variant::Type p_type, const String& p_key, PropertyHint p_hint,
                          const String& p_hint_string = String()) {
    return PropertyInfo(p_type, p_key, p_hint, p_hint_string, PROPERTY_USAGE_DEFAULT);
}

} // namespace

void ProjectSettings::_define_input_actions() {
    const DefaultAction actions[] = {
        {"input/ui_accept",
         {key_event(KEY_ENTER), key_event(KEY_KP_ENTER), key_event(KEY_SPACE), joy_event(DEFAULT_JOY_BUTTON_0)}},
        {"input/ui_select", {key_event(KEY_SPACE), joy_event(DEFAULT_JOY_BUTTON_3)}},
        {"input/ui_cancel", {key_event(KEY_ESCAPE), joy_event(DEFAULT_JOY_BUTTON_1)}},
        {"input/ui_focus_next", {key_event(KEY_TAB)}},
        {"input/ui_focus_prev", {key_event(KEY_TAB, true)}},
        {"input/ui_left", {key_event(KEY_LEFT), joy_event(DEFAULT_JOY_DPAD_LEFT)}},
        {"input/ui_right", {key_event(KEY_RIGHT), joy_event(DEFAULT_JOY_DPAD_RIGHT)}},
        {"input/ui_up", {key_event(KEY_UP), joy_event(DEFAULT_JOY_DPAD_UP)}},
        {"input/ui_down", {key_event(KEY_DOWN), joy_event(DEFAULT_JOY_DPAD_DOWN)}},
        {"input/ui_page_up", {key_event(KEY_PAGEUP)}},
        {"input/ui_page_down", {key_event(KEY_PAGEDOWN)}},
        {"input/ui_home", {key_event(KEY_HOME)}},
        {"input/ui_end", {key_event(KEY_END)}},
    };
    for (const DefaultAction& action : actions) _GLOBAL_DEF(action.name, default_action_value(action));
}

void ProjectSettings::_define_defaults() {
    // Hints of settings defined right here and known to exist go in directly.
    auto hint = [this](Variant::Type p_type, const char* p_key, PropertyHint p_hint, const char* p_text = "") {
        custom_property_info[StringName(p_key)] = default_hint(p_type, p_key, p_hint, p_text);
    };
    auto checked_hint = [this](Variant::Type p_type, const char* p_key, PropertyHint p_hint, const char* p_text) {
        set_custom_property_info(p_key, default_hint(p_type, p_key, p_hint, p_text));
    };

    _GLOBAL_DEF("application/config/name", "");
    _GLOBAL_DEF("application/config/description", "");
    hint(Variant::STRING, "application/config/description", PROPERTY_HINT_MULTILINE_TEXT);
    _GLOBAL_DEF("application/run/main_scene", "");
    hint(Variant::STRING, "application/run/main_scene", PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res");
    _GLOBAL_DEF("application/run/disable_stdout", false);
    _GLOBAL_DEF("application/run/disable_stderr", false);
    _GLOBAL_DEF("application/config/use_hidden_project_data_directory", true, true);
    _GLOBAL_DEF("application/config/use_custom_user_dir", false);
    _GLOBAL_DEF("application/config/custom_user_dir_name", "");
    _GLOBAL_DEF("application/config/project_settings_override", "");

    _GLOBAL_DEF("display/window/size/width", 1024);
    checked_hint(Variant::INT, "display/window/size/width", PROPERTY_HINT_RANGE, "0,7680,1,or_greater");
    _GLOBAL_DEF("display/window/size/height", 600);
    checked_hint(Variant::INT, "display/window/size/height", PROPERTY_HINT_RANGE, "0,4320,1,or_greater");
    _GLOBAL_DEF("display/window/size/resizable", true);
    _GLOBAL_DEF("display/window/size/borderless", false);
    _GLOBAL_DEF("display/window/size/fullscreen", false);
    _GLOBAL_DEF("display/window/size/always_on_top", false);
    _GLOBAL_DEF("display/window/size/test_width", 0);
    checked_hint(Variant::INT, "display/window/size/test_width", PROPERTY_HINT_RANGE, "0,7680,1,or_greater");
    _GLOBAL_DEF("display/window/size/test_height", 0);
    checked_hint(Variant::INT, "display/window/size/test_height", PROPERTY_HINT_RANGE, "0,4320,1,or_greater");

    _GLOBAL_DEF("audio/default_bus_layout", "res://default_bus_layout.tres");
    hint(Variant::STRING, "audio/default_bus_layout", PROPERTY_HINT_FILE, "*.tres");

    PoolStringArray extensions;
    extensions.push_back("ov");
    Engine* engine = Engine::get_singleton();
    if (engine && engine->has_singleton("OrvikSharp")) extensions.push_back("cs");
    extensions.push_back("ovshader");
    extensions.push_back("shader");

    _GLOBAL_DEF("editor/main_run_args", "");
    _GLOBAL_DEF("editor/scene_naming", 0);
    checked_hint(Variant::INT, "editor/scene_naming", PROPERTY_HINT_ENUM, "Auto,PascalCase,snake_case");
    _GLOBAL_DEF("editor/search_in_file_extensions", extensions);
    hint(Variant::POOL_STRING_ARRAY, "editor/search_in_file_extensions", PROPERTY_HINT_NONE);
    _GLOBAL_DEF("editor/script_templates_search_path", "res://script_templates");
    hint(Variant::STRING, "editor/script_templates_search_path", PROPERTY_HINT_DIR);
    _GLOBAL_DEF("editor/version_control_autoload_on_startup", false);
    _GLOBAL_DEF("editor/version_control_plugin_name", "");

    _define_input_actions();

    // Hints of settings that start-up and the servers define later.
    hint(Variant::STRING, "display/window/handheld/orientation", PROPERTY_HINT_ENUM,
         "landscape,portrait,reverse_landscape,reverse_portrait,sensor_landscape,sensor_portrait,sensor");
    hint(Variant::INT, "rendering/threads/thread_model", PROPERTY_HINT_ENUM, "Single-Unsafe,Single-Safe,Multi-Threaded");
    hint(Variant::INT, "physics/2d/thread_model", PROPERTY_HINT_ENUM, "Single-Unsafe,Single-Safe,Multi-Threaded");
    hint(Variant::INT, "rendering/quality/intended_usage/framebuffer_allocation", PROPERTY_HINT_ENUM,
         "2D,2D Without Sampling,3D,3D Without Effects");

    _GLOBAL_DEF("physics/3d/smooth_trimesh_collision", false);
    _GLOBAL_DEF("rendering/quality/filters/sharpen_intensity", 0.0);
    hint(Variant::REAL, "rendering/quality/filters/sharpen_intensity", PROPERTY_HINT_RANGE, "0,1");
    _GLOBAL_DEF("debug/settings/profiler/max_functions", 16384);
    hint(Variant::INT, "debug/settings/profiler/max_functions", PROPERTY_HINT_RANGE, "128,65535,1");

    // The compression module's current parameters are the defaults; start-up
    // copies the loaded values back once the project is read.
    _GLOBAL_DEF("compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching);
    hint(Variant::BOOL, "compression/formats/zstd/long_distance_matching", PROPERTY_HINT_NONE);
    _GLOBAL_DEF("compression/formats/zstd/compression_level", Compression::zstd_level);
    hint(Variant::INT, "compression/formats/zstd/compression_level", PROPERTY_HINT_RANGE, "1,22,1");
    _GLOBAL_DEF("compression/formats/zstd/window_log_size", Compression::zstd_window_log_size);
    hint(Variant::INT, "compression/formats/zstd/window_log_size", PROPERTY_HINT_RANGE, "10,30,1");
    _GLOBAL_DEF("compression/formats/zlib/compression_level", Compression::zlib_level);
    hint(Variant::INT, "compression/formats/zlib/compression_level", PROPERTY_HINT_RANGE, "-1,9,1");
    _GLOBAL_DEF("compression/formats/gzip/compression_level", Compression::gzip_level);
    hint(Variant::INT, "compression/formats/gzip/compression_level", PROPERTY_HINT_RANGE, "-1,9,1");

    _GLOBAL_DEF("android/modules", "");
}

Vector<String> ProjectSettings::get_optimizer_presets() const {
    List<PropertyInfo> list;
    get_property_list(&list);
    Vector<String> names;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
        if (!E->get().name.begins_with("optimizer_presets/")) continue;
        names.push_back(E->get().name.get_slicec('/', 1));
    }
    names.sort();
    return names;
}
