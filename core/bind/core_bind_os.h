#pragma once

// The script face of the operating-system singleton ("OS"): forwards to the
// engine's OS object, plus the date dictionaries, process launching, delays
// and the resource reports, which have bodies of their own.

#include "core/object.h"
#include "core/os/os.h"
#include "core/pool_vector.h"
#include "core/type_info.h"

class _OS : public Object {
    ORVCLASS(_OS, Object);

    inline static _OS* singleton = nullptr;

protected:
    static void _bind_methods();

public:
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

    enum Weekday {
        DAY_SUNDAY,
        DAY_MONDAY,
        DAY_TUESDAY,
        DAY_WEDNESDAY,
        DAY_THURSDAY,
        DAY_FRIDAY,
        DAY_SATURDAY,
    };

    enum Month {
        MONTH_JANUARY = 1,
        MONTH_FEBRUARY,
        MONTH_MARCH,
        MONTH_APRIL,
        MONTH_MAY,
        MONTH_JUNE,
        MONTH_JULY,
        MONTH_AUGUST,
        MONTH_SEPTEMBER,
        MONTH_OCTOBER,
        MONTH_NOVEMBER,
        MONTH_DECEMBER,
    };

    enum HandleType {
        APPLICATION_HANDLE,
        DISPLAY_HANDLE,
        WINDOW_HANDLE,
        WINDOW_VIEW,
        OPENGL_CONTEXT,
    };

    enum ScreenOrientation {
        SCREEN_ORIENTATION_LANDSCAPE,
        SCREEN_ORIENTATION_PORTRAIT,
        SCREEN_ORIENTATION_REVERSE_LANDSCAPE,
        SCREEN_ORIENTATION_REVERSE_PORTRAIT,
        SCREEN_ORIENTATION_SENSOR_LANDSCAPE,
        SCREEN_ORIENTATION_SENSOR_PORTRAIT,
        SCREEN_ORIENTATION_SENSOR,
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

    static _OS* get_singleton() { return singleton; }

    // Clipboard and global menu.
    void set_clipboard(const String& p_text);
    String get_clipboard() const;
    bool has_clipboard() const;
    void global_menu_add_item(const String& p_menu, const String& p_label, const Variant& p_signal,
                              const Variant& p_meta);
    void global_menu_add_separator(const String& p_menu);
    void global_menu_remove_item(const String& p_menu, int p_idx);
    void global_menu_clear(const String& p_menu);

    // Drivers.
    int get_video_driver_count() const;
    String get_video_driver_name(VideoDriver p_driver) const;
    VideoDriver get_current_video_driver() const;
    int get_audio_driver_count() const;
    String get_audio_driver_name(int p_driver) const;
    PoolStringArray get_connected_midi_inputs();
    void open_midi_inputs();
    void close_midi_inputs();
    int get_tablet_driver_count() const;
    String get_tablet_driver_name(int p_driver) const;
    String get_current_tablet_driver() const;
    void set_current_tablet_driver(const String& p_driver);

    // Screens and window.
    int get_screen_count() const;
    int get_current_screen() const;
    void set_current_screen(int p_screen);
    Point2 get_screen_position(int p_screen = -1) const;
    Size2 get_screen_size(int p_screen = -1) const;
    int get_screen_dpi(int p_screen = -1) const;
    float get_screen_scale(int p_screen = -1) const;
    float get_screen_max_scale() const;
    float get_screen_refresh_rate(int p_screen = -1) const;
    Point2 get_window_position() const;
    void set_window_position(const Point2& p_position);
    Size2 get_max_window_size() const;
    Size2 get_min_window_size() const;
    Size2 get_window_size() const;
    Size2 get_real_window_size() const;
    Rect2 get_window_safe_area() const;
    Array get_display_cutouts() const;
    void set_max_window_size(const Size2& p_size);
    void set_min_window_size(const Size2& p_size);
    void set_window_size(const Size2& p_size);
    void set_window_fullscreen(bool p_enabled);
    bool is_window_fullscreen() const;
    void set_window_resizable(bool p_enabled);
    bool is_window_resizable() const;
    void set_window_minimized(bool p_enabled);
    bool is_window_minimized() const;
    void set_window_maximized(bool p_enabled);
    bool is_window_maximized() const;
    void set_window_always_on_top(bool p_enabled);
    bool is_window_always_on_top() const;
    bool is_window_focused() const;
    void request_attention();
    void center_window();
    void move_window_to_foreground();
    int64_t get_native_handle(HandleType p_handle_type);
    void set_borderless_window(bool p_borderless);
    bool get_borderless_window() const;
    bool get_window_per_pixel_transparency_enabled() const;
    void set_window_per_pixel_transparency_enabled(bool p_enabled);
    void set_window_title(const String& p_title);
    void set_window_mouse_passthrough(const PoolVector2Array& p_region);
    void set_native_icon(const String& p_filename);
    bool is_ok_left_and_cancel_right() const;

    // Input method, orientation, virtual keyboard.
    void set_ime_active(bool p_active);
    void set_ime_position(const Point2& p_pos);
    Point2 get_ime_selection() const;
    String get_ime_text() const;
    void set_screen_orientation(ScreenOrientation p_orientation);
    ScreenOrientation get_screen_orientation() const;
    void set_keep_screen_on(bool p_enabled);
    bool is_keep_screen_on() const;
    bool has_virtual_keyboard() const;
    void show_virtual_keyboard(const String& p_existing_text = "", bool p_multiline = false);
    void hide_virtual_keyboard();
    int get_virtual_keyboard_height();

    // Frame pacing.
    void set_low_processor_usage_mode(bool p_enabled);
    bool is_in_low_processor_usage_mode() const;
    void set_low_processor_usage_mode_sleep_usec(int p_usec);
    int get_low_processor_usage_mode_sleep_usec() const;
    void set_use_vsync(bool p_enable);
    bool is_vsync_enabled() const;
    void set_vsync_via_compositor(bool p_enable);
    bool is_vsync_via_compositor_enabled() const;
    void set_delta_smoothing(bool p_enabled);
    bool is_delta_smoothing_enabled() const;
    bool can_draw() const;

    // Processes, environment, command line.
    int get_processor_count() const;
    String get_processor_name() const;
    String get_executable_path() const;
    // Arguments reach the program one by one, with no shell between.
    int execute(const String& p_path, const PoolStringArray& p_arguments, bool p_blocking = true,
                Array p_output = Array(), bool p_read_stderr = false, bool p_open_console = false);
    Error kill(int p_pid);
    Error shell_open(String p_uri);
    bool is_process_running(int p_pid) const;
    int get_process_id() const;
    String get_environment(const String& p_var) const;
    bool set_environment(const String& p_var, const String& p_value) const;
    bool has_environment(const String& p_var) const;
    PoolStringArray get_cmdline_args();
    void delay_usec(int p_usec) const;
    void delay_msec(int p_msec) const;

    // Dates and times.
    Dictionary get_datetime(bool p_utc = false) const;
    Dictionary get_date(bool p_utc = false) const;
    Dictionary get_time(bool p_utc = false) const;
    Dictionary get_time_zone_info() const;
    uint64_t get_unix_time() const;
    // Constant time for any 64-bit count; the year is a full 64-bit value.
    Dictionary get_datetime_from_unix_time(int64_t p_unix_time_val) const;
    // 0 with a report for an empty or invalid dictionary.
    int64_t get_unix_time_from_datetime(Dictionary p_datetime) const;
    uint64_t get_system_time_secs() const;
    uint64_t get_system_time_msecs() const;
    uint64_t get_ticks_msec() const;
    uint64_t get_ticks_usec() const;
    uint32_t get_splash_tick_msec() const;

    // Locale and keys.
    String get_locale() const;
    String get_locale_language() const;
    String get_latin_keyboard_variant() const;
    int keyboard_get_layout_count() const;
    int keyboard_get_current_layout() const;
    void keyboard_set_current_layout(int p_index);
    String keyboard_get_layout_language(int p_index) const;
    String keyboard_get_layout_name(int p_index) const;
    uint32_t keyboard_get_scancode_from_physical(uint32_t p_scancode) const;
    String get_scancode_string(uint32_t p_code) const;
    bool is_scancode_unicode(uint32_t p_unicode) const;
    int find_scancode_from_string(const String& p_code) const;

    // System facts.
    String get_name() const;
    String get_model_name() const;
    String get_unique_id() const;
    bool has_feature(const String& p_feature) const;
    bool is_debug_build() const;
    bool is_stdout_verbose() const;
    bool can_use_threads() const;
    bool is_userfs_persistent() const;
    PowerState get_power_state();
    int get_power_seconds_left();
    int get_power_percent_left();

    // Directories.
    String get_user_data_dir() const;
    String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
    String get_config_dir() const;
    String get_data_dir() const;
    String get_cache_dir() const;
    Error move_to_trash(const String& p_path) const;
    void set_use_file_access_save_and_swap(bool p_enable);

    // Memory and resource reports.
    uint64_t get_static_memory_usage() const;
    uint64_t get_static_memory_peak_usage() const;
    uint64_t get_dynamic_memory_usage() const;
    void print_resources_in_use(bool p_short = false);
    void print_all_resources(const String& p_to_file = "");
    void print_all_textures_by_size();
    void print_resources_by_type(const Vector<String>& p_types);
    void dump_memory_to_file(const String& p_file);
    void dump_resources_to_file(const String& p_file);

    // Permissions and native video.
    bool request_permission(const String& p_name);
    bool request_permissions();
    PoolStringArray get_granted_permissions() const;
    Error native_video_play(String p_path, float p_volume, String p_audio_track, String p_subtitle_track);
    bool native_video_is_playing();
    void native_video_pause();
    void native_video_unpause();
    void native_video_stop();

    // Threads.
    Error set_thread_name(const String& p_name);
    uint64_t get_thread_caller_id() const;
    uint64_t get_main_thread_id() const;

    // Exit code, messages, forced stop.
    int get_exit_code() const;
    // Outside 0..125 warns and stores the code all the same.
    void set_exit_code(int p_code);
    void alert(const String& p_alert, const String& p_title = "Alert!");
    void crash(const String& p_message);

    // Not for scripts.
    Point2 get_mouse_position() const;
    int get_mouse_button_state() const;
    Array get_fullscreen_mode_list(int p_screen = 0) const;

    _OS();
    ~_OS() override;
};

VARIANT_ENUM_CAST(_OS::VideoDriver)
VARIANT_ENUM_CAST(_OS::PowerState)
VARIANT_ENUM_CAST(_OS::HandleType)
VARIANT_ENUM_CAST(_OS::ScreenOrientation)
VARIANT_ENUM_CAST(_OS::SystemDir)
