#pragma once

// The engine's abstract platform object, one per process. The platform layer
// derives from it; the base keeps the switches that start-up and the platform
// write, paces frames, prints through its loggers and answers a default for
// every optional platform operation.

#include <cstdarg>
#include <cstdint>

#include "core/array.h"
#include "core/error_list.h"
#include "core/io/logger.h"
#include "core/list.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/os/mutex.h"
#include "core/ustring.h"
#include "core/variant.h"
#include "core/vector.h"

class MainLoop;

class OS {
    static OS* singleton;
    static uint64_t target_ticks;

    String _execpath;
    List<String> _cmdline;
    bool _keep_screen_on = true;
    bool low_processor_usage_mode = false;
    int low_processor_usage_mode_sleep_usec = 10000;
    bool _update_vital_only = false;
    bool _update_pending = false;
    bool _verbose_stdout = false;
    bool _debug_stdout = false;
    String _local_clipboard;
    String _primary_clipboard;
    bool _no_window = false;
    int _exit_code = 0;
    bool _custom_exit_code = false;
    int _orientation = 0;
    bool _delta_smoothing_enabled = false;
    bool restart_on_exit = false;
    List<String> restart_commandline;
    bool (*has_server_feature_callback)(const String& p_feature) = nullptr;

protected:
    CompositeLogger* _logger = nullptr;
    bool _vsync_enabled = true;
    bool _vsync_via_compositor = false;

    void _set_logger(CompositeLogger* p_logger);

public:
    // Written directly by start-up and the platform.
    uint64_t _splash_tick_msec = 0;
    bool _allow_hidpi = false;
    bool _allow_layered = false;
    int _render_thread_mode = 1;
    float _default_refresh_rate = -1.0f;

    // Installed by a threaded renderer so that a vertical-sync change reaches its thread.
    static void (*switch_vsync_function)(bool p_enabled);

    enum ScreenOrientation {
        SCREEN_LANDSCAPE,
        SCREEN_PORTRAIT,
        SCREEN_REVERSE_LANDSCAPE,
        SCREEN_REVERSE_PORTRAIT,
        SCREEN_SENSOR_LANDSCAPE,
        SCREEN_SENSOR_PORTRAIT,
        SCREEN_SENSOR,
    };

    enum SystemDir {
        SYSTEM_DIR_DESKTOP,
        SYSTEM_DIR_DCIM,
        SYSTEM_DIR_DOCUMENTS,
        SYSTEM_DIR_DOWNLOADS,
        SYSTEM_DIR_MOVIES,
        SYSTEM_DIR_MUSIC,
        SYSTEM_DIR_PICTURES,
        SYSTEM_DIR_RINGTONES,
    };

    enum VideoDriver {
        VIDEO_DRIVER_GLES3,
        VIDEO_DRIVER_GLES2,
    };

    enum PowerState {
        POWERSTATE_UNKNOWN,
        POWERSTATE_ON_BATTERY,
        POWERSTATE_NO_BATTERY,
        POWERSTATE_CHARGING,
        POWERSTATE_CHARGED,
    };

    enum HandleType {
        APPLICATION_HANDLE,
        DISPLAY_HANDLE,
        WINDOW_HANDLE,
        WINDOW_VIEW,
        OPENGL_CONTEXT,
    };

    enum LatinKeyboardVariant {
        LATIN_KEYBOARD_QWERTY,
        LATIN_KEYBOARD_QWERTZ,
        LATIN_KEYBOARD_AZERTY,
        LATIN_KEYBOARD_QZERTY,
        LATIN_KEYBOARD_DVORAK,
        LATIN_KEYBOARD_NEO,
        LATIN_KEYBOARD_COLEMAK,
    };

    enum RenderThreadMode {
        RENDER_THREAD_UNSAFE,
        RENDER_THREAD_SAFE,
        RENDER_SEPARATE_THREAD,
    };

    // The input singleton's values.
    enum MouseMode {
        MOUSE_MODE_VISIBLE,
        MOUSE_MODE_HIDDEN,
        MOUSE_MODE_CAPTURED,
        MOUSE_MODE_CONFINED,
    };

    enum CursorShape {
        CURSOR_ARROW,
        CURSOR_IBEAM,
        CURSOR_POINTING_HAND,
        CURSOR_CROSS,
        CURSOR_WAIT,
        CURSOR_BUSY,
        CURSOR_DRAG,
        CURSOR_CAN_DROP,
        CURSOR_FORBIDDEN,
        CURSOR_VSIZE,
        CURSOR_HSIZE,
        CURSOR_BDIAGSIZE,
        CURSOR_FDIAGSIZE,
        CURSOR_MOVE,
        CURSOR_VSPLIT,
        CURSOR_HSPLIT,
        CURSOR_HELP,
        CURSOR_MAX
    };

    struct VideoMode {
        int width = 1024;
        int height = 600;
        bool fullscreen = false;
        bool resizable = true;
        bool borderless_window = false;
        bool maximized = false;
        bool always_on_top = false;
        bool use_vsync = false;
        bool vsync_via_compositor = false;
        bool layered = false;
    };

    struct DateRecord {
        int year = 0;
        int month = 1;
        int day = 1;
        int weekday = 0;
        bool dst = false;
    };

    struct TimeRecord {
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    struct ZoneRecord {
        int bias = 0;
        String name;
    };

    static OS* get_singleton();

    // --- Printing --------------------------------------------------------

    void print_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                     const char* p_rationale, Logger::ErrorType p_type = Logger::ERR_ERROR);
    void print(const char* p_format, ...) __attribute__((format(printf, 2, 3)));
    void printerr(const char* p_format, ...) __attribute__((format(printf, 2, 3)));
    void add_logger(Logger* p_logger);

    // --- Set-up and the main loop (the platform supplies these) ----------

    virtual void initialize_core() = 0;
    virtual Error initialize(const VideoMode& p_desired, int p_video_driver, int p_audio_driver) = 0;
    virtual void set_main_loop(MainLoop* p_main_loop) = 0;
    virtual void delete_main_loop() = 0;
    virtual void finalize() = 0;
    virtual void finalize_core() = 0;
    virtual MainLoop* get_main_loop() const = 0;

    virtual void set_cmdline(const char* p_execpath, const List<String>& p_args);
    virtual bool _check_internal_feature_support(const String& p_feature) = 0;

    virtual void global_menu_add_item(const String& p_menu, const String& p_label, const Variant& p_signal,
                                      const Variant& p_meta) {
        (void)p_menu, (void)p_label, (void)p_signal, (void)p_meta;
    }
    virtual void global_menu_add_separator(const String& p_menu) { (void)p_menu; }
    virtual void global_menu_remove_item(const String& p_menu, int p_idx) { (void)p_menu, (void)p_idx; }
    virtual void global_menu_clear(const String& p_menu) { (void)p_menu; }

    // --- Console, clipboard, mouse and window ----------------------------

    virtual void alert(const String& p_alert, const String& p_title = "ALERT!") = 0;
    virtual String get_stdin_string(bool p_block = true) = 0;

    virtual void set_mouse_mode(MouseMode p_mode) { (void)p_mode; }
    virtual MouseMode get_mouse_mode() const { return MOUSE_MODE_VISIBLE; }
    virtual void warp_mouse_position(const Point2& p_to) { (void)p_to; }
    virtual Point2 get_mouse_position() const = 0;
    virtual int get_mouse_button_state() const = 0;
    virtual void set_window_title(const String& p_title) = 0;
    virtual void set_window_mouse_passthrough(const PoolVector2Array& p_region) { (void)p_region; }

    virtual void set_clipboard(const String& p_text) { _local_clipboard = p_text; }
    virtual String get_clipboard() const { return _local_clipboard; }
    virtual bool has_clipboard() const { return !get_clipboard().empty(); }
    virtual void set_clipboard_primary(const String& p_text) { _primary_clipboard = p_text; }
    virtual String get_clipboard_primary() const { return _primary_clipboard; }

    virtual void set_video_mode(const VideoMode& p_video_mode, int p_screen = 0) = 0;
    virtual VideoMode get_video_mode(int p_screen = 0) const = 0;
    virtual void get_fullscreen_mode_list(List<VideoMode>* p_list, int p_screen = 0) const = 0;

    virtual int get_video_driver_count() const { return 2; }
    virtual const char* get_video_driver_name(int p_driver) const {
        return p_driver == 1 ? "GLES2" : "GLES3";
    }
    virtual int get_current_video_driver() const = 0;
    virtual bool is_offscreen_gl_available() const { return false; }
    virtual void set_offscreen_gl_current(bool p_current) { (void)p_current; }

    virtual int get_tablet_driver_count() const { return 0; }
    virtual String get_tablet_driver_name(int p_driver) const {
        (void)p_driver;
        return String();
    }
    virtual String get_current_tablet_driver() const { return String(); }
    virtual void set_current_tablet_driver(const String& p_driver) { (void)p_driver; }

    virtual int get_screen_count() const { return 1; }
    virtual int get_current_screen() const { return 0; }
    virtual void set_current_screen(int p_screen) { (void)p_screen; }
    virtual Point2 get_screen_position(int p_screen = -1) const {
        (void)p_screen;
        return Point2();
    }
    virtual Size2 get_screen_size(int p_screen = -1) const {
        (void)p_screen;
        return get_window_size();
    }
    virtual int get_screen_dpi(int p_screen = -1) const {
        (void)p_screen;
        return 72;
    }
    virtual float get_screen_scale(int p_screen = -1) const {
        (void)p_screen;
        return 1.0f;
    }
    virtual float get_screen_max_scale() const { return 1.0f; }
    virtual float get_screen_refresh_rate(int p_screen = -1) const {
        (void)p_screen;
        return _default_refresh_rate;
    }
    virtual Point2 get_window_position() const { return Point2(); }
    virtual void set_window_position(const Point2& p_position) { (void)p_position; }
    virtual Size2 get_max_window_size() const { return Size2(); }
    virtual Size2 get_min_window_size() const { return Size2(); }
    virtual Size2 get_window_size() const = 0;
    virtual Size2 get_real_window_size() const { return get_window_size(); }
    virtual void set_min_window_size(const Size2 p_size) { (void)p_size; }
    virtual void set_max_window_size(const Size2 p_size) { (void)p_size; }
    virtual void set_window_size(const Size2 p_size) { (void)p_size; }
    virtual void set_window_fullscreen(bool p_enabled) { (void)p_enabled; }
    virtual bool is_window_fullscreen() const { return true; }
    virtual void set_window_resizable(bool p_enabled) { (void)p_enabled; }
    virtual bool is_window_resizable() const { return false; }
    virtual void set_window_minimized(bool p_enabled) { (void)p_enabled; }
    virtual bool is_window_minimized() const { return false; }
    virtual void set_window_maximized(bool p_enabled) { (void)p_enabled; }
    virtual bool is_window_maximized() const { return true; }
    virtual void set_window_always_on_top(bool p_enabled) { (void)p_enabled; }
    virtual bool is_window_always_on_top() const { return false; }
    virtual bool is_window_focused() const { return true; }
    virtual void request_attention() {}
    virtual void center_window();
    virtual void* get_native_handle(int p_handle_type) {
        (void)p_handle_type;
        return nullptr;
    }
    virtual Rect2 get_window_safe_area() const { return Rect2(Point2(), get_window_size()); }
    virtual Array get_display_cutouts() const { return Array(); }

    virtual void set_borderless_window(bool p_borderless) { (void)p_borderless; }
    virtual bool get_borderless_window() { return false; }
    virtual bool get_window_per_pixel_transparency_enabled() const { return false; }
    virtual void set_window_per_pixel_transparency_enabled(bool p_enabled) { (void)p_enabled; }
    virtual void set_ime_active(const bool p_active) { (void)p_active; }
    virtual void set_ime_position(const Point2& p_pos) { (void)p_pos; }
    virtual Point2 get_ime_selection() const { return Point2(); }
    virtual String get_ime_text() const { return String(); }

    // --- Dynamic libraries, processes and the environment ----------------

    virtual Error open_dynamic_library(const String p_path, void*& p_library_handle,
                                       bool p_also_set_library_path = false) {
        (void)p_path, (void)p_library_handle, (void)p_also_set_library_path;
        return ERR_UNAVAILABLE;
    }
    virtual Error close_dynamic_library(void* p_library_handle) {
        (void)p_library_handle;
        return ERR_UNAVAILABLE;
    }
    virtual Error get_dynamic_library_symbol_handle(void* p_library_handle, const String p_name,
                                                    void*& p_symbol_handle, bool p_optional = false) {
        (void)p_library_handle, (void)p_name, (void)p_symbol_handle, (void)p_optional;
        return ERR_UNAVAILABLE;
    }

    virtual void set_keep_screen_on(bool p_enabled) { _keep_screen_on = p_enabled; }
    virtual bool is_keep_screen_on() const { return _keep_screen_on; }
    virtual void set_low_processor_usage_mode(bool p_enabled) { low_processor_usage_mode = p_enabled; }
    virtual bool is_in_low_processor_usage_mode() const { return low_processor_usage_mode; }
    virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) {
        low_processor_usage_mode_sleep_usec = p_usec;
    }
    virtual int get_low_processor_usage_mode_sleep_usec() const {
        return low_processor_usage_mode_sleep_usec;
    }
    virtual void set_update_vital_only(bool p_enabled) { _update_vital_only = p_enabled; }
    virtual void set_update_pending(bool p_pending) { _update_pending = p_pending; }
    virtual bool is_update_pending(bool p_include_redraws = false) const {
        (void)p_include_redraws;
        return true;
    }

    virtual String get_executable_path() const { return _execpath; }
    virtual Error execute(const String& p_path, const List<String>& p_arguments, bool p_blocking,
                          int64_t* r_child_id = nullptr, String* r_pipe = nullptr, int* r_exitcode = nullptr,
                          bool read_stderr = false, Mutex* p_pipe_mutex = nullptr,
                          bool p_open_console = false) = 0;
    virtual Error kill(const int64_t& p_pid) = 0;
    virtual int get_process_id() const { return -1; }
    virtual bool is_process_running(const int64_t& p_pid) const = 0;
    virtual void vibrate_handheld(int p_duration_ms = 500);
    virtual Error shell_open(String p_uri) {
        (void)p_uri;
        return ERR_UNAVAILABLE;
    }
    virtual Error set_cwd(const String& p_cwd) {
        (void)p_cwd;
        return ERR_CANT_OPEN;
    }
    virtual bool has_environment(const String& p_var) const = 0;
    virtual String get_environment(const String& p_var) const = 0;
    virtual bool set_environment(const String& p_var, const String& p_value) const = 0;

    virtual String get_name() const = 0;
    virtual List<String> get_cmdline_args() const { return _cmdline; }
    virtual String get_model_name() const { return "GenericDevice"; }

    virtual void yield() {}

    // --- Time ------------------------------------------------------------

    virtual DateRecord get_date(bool p_utc = false) const = 0;
    virtual TimeRecord get_time(bool p_utc = false) const = 0;
    virtual ZoneRecord get_time_zone_info() const = 0;
    virtual String get_iso_date_time(bool p_utc = false) const;
    virtual uint64_t get_unix_time() const { return 0; }
    virtual uint64_t get_system_time_secs() const { return 0; }
    virtual uint64_t get_system_time_msecs() const { return 0; }
    virtual double get_subsecond_unix_time() const { return 0.0; }

    virtual void delay_usec(uint32_t p_usec) const = 0;
    virtual void add_frame_delay(bool p_can_draw);
    virtual uint64_t get_ticks_usec() const = 0;
    uint32_t get_ticks_msec() const;
    uint64_t get_splash_tick_msec() const { return _splash_tick_msec; }

    virtual bool can_draw() const = 0;
    virtual bool is_userfs_persistent() const { return true; }
    virtual void disable_crash_handler() {}
    virtual bool is_disable_crash_handler() const { return false; }
    virtual void initialize_debugging() {}

    virtual bool has_virtual_keyboard() const { return false; }
    virtual void show_virtual_keyboard(const String& p_existing_text, const Rect2& p_screen_rect = Rect2(),
                                       bool p_multiline = false, int p_max_input_length = -1,
                                       int p_cursor_start = -1, int p_cursor_end = -1) {
        (void)p_existing_text, (void)p_screen_rect, (void)p_multiline, (void)p_max_input_length;
        (void)p_cursor_start, (void)p_cursor_end;
    }
    virtual void hide_virtual_keyboard() {}
    virtual int get_virtual_keyboard_height() const { return 0; }
    virtual uint32_t keyboard_get_scancode_from_physical(uint32_t p_scancode) const { return p_scancode; }

    virtual void set_cursor_shape(CursorShape p_shape) { (void)p_shape; }
    virtual CursorShape get_cursor_shape() const { return CURSOR_ARROW; }
    virtual bool get_swap_ok_cancel() { return false; }
    virtual void dump_memory_to_file(const char* p_file) { (void)p_file; }
    // Through the resource cache's dump: into the file, or printed (shortly when asked).
    virtual void dump_resources_to_file(const char* p_file);
    virtual void print_resources_in_use(bool p_short = false);

    // The audio driver registry's count and names; defined with the registry
    // in the servers library.
    int get_audio_driver_count() const;
    const char* get_audio_driver_name(int p_driver) const;

    // Forwarded to the MIDI driver when the platform has one, else reported.
    virtual PoolStringArray get_connected_midi_inputs();
    virtual void open_midi_inputs();
    virtual void close_midi_inputs();
    // Lists every live resource as "text - name - path", into the file when
    // one is given, else through print_line.
    virtual void print_all_resources(String p_to_file = "");

    virtual uint64_t get_static_memory_usage() const;
    virtual uint64_t get_static_memory_peak_usage() const;
    virtual uint64_t get_dynamic_memory_usage() const;
    virtual uint64_t get_free_static_memory() const;

    virtual String get_locale() const { return "en"; }
    String get_locale_language() const;
    virtual uint64_t get_embedded_pck_offset() const { return 0; }

    virtual String get_orvik_dir_name() const;
    virtual String get_data_path() const { return "."; }
    virtual String get_config_path() const { return "."; }
    virtual String get_cache_path() const { return "."; }
    virtual String get_bundle_resource_dir() const { return "."; }
    virtual String get_bundle_icon_path() const { return String(); }
    virtual String get_user_data_dir() const { return "."; }
    virtual String get_resource_dir() const;
    virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const {
        (void)p_dir, (void)p_shared_storage;
        return ".";
    }
    virtual Error move_to_trash(const String& p_path) {
        (void)p_path;
        return FAILED;
    }

    virtual void set_no_window_mode(bool p_enable) { _no_window = p_enable; }
    virtual bool is_no_window_mode_enabled() const { return _no_window; }
    virtual void set_screen_orientation(ScreenOrientation p_orientation) { _orientation = p_orientation; }
    virtual ScreenOrientation get_screen_orientation() const { return ScreenOrientation(_orientation); }
    virtual void enable_for_stealing_focus(int64_t p_pid) { (void)p_pid; }
    virtual void move_window_to_foreground() {}
    virtual void debug_break() {}
    virtual void release_rendering_thread() {}
    virtual void make_rendering_thread() {}
    virtual void swap_buffers() {}
    virtual void set_native_icon(const String& p_filename) { (void)p_filename; }

    virtual int get_exit_code() const { return _exit_code; }
    virtual void set_exit_code(int p_code) {
        _exit_code = p_code;
        _custom_exit_code = true;
    }
    virtual bool is_custom_exit_code() { return _custom_exit_code; }

    virtual int get_processor_count() const { return 1; }
    virtual String get_processor_name() const { return String(); }
    virtual int get_default_thread_pool_size() const { return get_processor_count(); }
    virtual String get_unique_id() const;

    virtual Error native_video_play(String p_path, float p_volume, String p_audio_track,
                                    String p_subtitle_track) {
        (void)p_path, (void)p_volume, (void)p_audio_track, (void)p_subtitle_track;
        return FAILED;
    }
    virtual bool native_video_is_playing() const { return false; }
    virtual void native_video_pause() {}
    virtual void native_video_unpause() {}
    virtual void native_video_stop() {}
    virtual bool can_use_threads() const { return true; }
    // A dialog with buttons; the chosen button's index, counted from 0, is
    // passed to the target's callback on the next message queue flush.
    virtual Error dialog_show(String p_title, String p_description, Vector<String> p_buttons, Object* p_obj,
                              String p_callback);
    // A text query; the target's callback gets true and the text on the next
    // message queue flush.
    virtual Error dialog_input_text(String p_title, String p_description, String p_partial, Object* p_obj,
                                    String p_callback);

    // The console form of a dialog: prints the title, the description and the
    // buttons labelled from 1, and reads typed numbers until one names a
    // button. Returns the chosen button's index, counted from 0.
    int console_dialog_choose(const String& p_title, const String& p_description,
                              const Vector<String>& p_buttons);
    // The console form of a text query: the typed answer, or the partial text
    // when the answer is empty.
    String console_dialog_input(const String& p_title, const String& p_description, const String& p_partial);

    virtual LatinKeyboardVariant get_latin_keyboard_variant() const { return LATIN_KEYBOARD_QWERTY; }
    virtual int keyboard_get_layout_count() const { return 0; }
    virtual int keyboard_get_current_layout() const { return -1; }
    virtual void keyboard_set_current_layout(int p_index) { (void)p_index; }
    virtual String keyboard_get_layout_language(int p_index) const {
        (void)p_index;
        return String();
    }
    virtual String keyboard_get_layout_name(int p_index) const {
        (void)p_index;
        return String();
    }

    virtual bool is_joy_known(int p_device) {
        (void)p_device;
        return true;
    }
    virtual String get_joy_guid(int p_device) const {
        (void)p_device;
        return "Default Joypad";
    }
    virtual void set_context(int p_context) { (void)p_context; }
    virtual void _set_use_vsync(bool p_enable) { (void)p_enable; }

    virtual PowerState get_power_state() { return POWERSTATE_UNKNOWN; }
    virtual int get_power_seconds_left() { return -1; }
    virtual int get_power_percent_left() { return -1; }
    virtual void force_process_input() {}
    virtual bool request_permission(const String& p_name) {
        (void)p_name;
        return true;
    }
    virtual bool request_permissions() { return true; }
    virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
    virtual void process_and_drop_events() {}

    // --- Non-virtual switches and helpers --------------------------------

    bool is_stdout_verbose() const { return _verbose_stdout; }
    bool is_stdout_debug_enabled() const { return _debug_stdout; }
    void set_stdout_verbose(bool p_enabled) { _verbose_stdout = p_enabled; }
    void set_stdout_debug(bool p_enabled) { _debug_stdout = p_enabled; }

    bool has_feature(const String& p_feature);
    void set_has_server_feature_callback(bool (*p_callback)(const String& p_feature)) {
        has_server_feature_callback = p_callback;
    }

    String get_safe_dir_name(const String& p_dir_name, bool p_allow_dir_separator = false) const;
    void ensure_user_data_dir();
    static ScreenOrientation get_screen_orientation_from_string(const String& p_orientation);

    void set_use_vsync(bool p_enable);
    bool is_vsync_enabled() const { return _vsync_enabled; }
    void set_vsync_via_compositor(bool p_enable) { _vsync_via_compositor = p_enable; }
    bool is_vsync_via_compositor_enabled() const { return _vsync_via_compositor; }
    void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
    bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }

    void set_restart_on_exit(bool p_restart, const List<String>& p_restart_arguments);
    bool is_restart_on_exit_set() const { return restart_on_exit; }
    List<String> get_restart_on_exit_arguments() const { return restart_commandline; }

    // The frame pacing target, in ticks; exposed for the frame loop's tests.
    static uint64_t get_frame_target_ticks() { return target_ticks; }
    static void reset_frame_target_ticks() { target_ticks = 0; }

    OS();
    virtual ~OS();
    OS(const OS&) = delete;
    OS& operator=(const OS&) = delete;
};
