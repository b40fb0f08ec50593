// The plain forwarders of the script OS singleton: each calls the OS
// object's operation of the same name and hands the result back.

#include "core/bind/core_bind_os.h"

#include <csignal>
#include <cstdio>

#include "core/os/file_access.h"
#include "core/os/keyboard.h"
#include "core/os/thread.h"
#include "core/singleton_slot.h"

namespace {

OS* os_singleton() {
    return OS::get_singleton();
}

} // namespace

_OS::_OS() {
    singleton_claim(singleton, this);
}

// Gives the slot back so that nothing reaches a deleted object through it.
_OS::~_OS() {
    singleton_release(singleton, this);
}

// --- Clipboard and global menu --------------------------------------------------------

void _OS::set_clipboard(const String& p_text) {
    os_singleton()->set_clipboard(p_text);
}
String _OS::get_clipboard() const {
    return os_singleton()->get_clipboard();
}
bool _OS::has_clipboard() const {
    return os_singleton()->has_clipboard();
}

void _OS::global_menu_add_item(const String& p_menu, const String& p_label, const Variant& p_signal,
                               const Variant& p_meta) {
    os_singleton()->global_menu_add_item(p_menu, p_label, p_signal, p_meta);
}
void _OS::global_menu_add_separator(const String& p_menu) {
    os_singleton()->global_menu_add_separator(p_menu);
}
void _OS::global_menu_remove_item(const String& p_menu, int p_idx) {
    os_singleton()->global_menu_remove_item(p_menu, p_idx);
}
void _OS::global_menu_clear(const String& p_menu) {
    os_singleton()->global_menu_clear(p_menu);
}

// --- Drivers --------------------------------------------------------------------------

int _OS::get_video_driver_count() const {
    return os_singleton()->get_video_driver_count();
}
String _OS::get_video_driver_name(VideoDriver p_driver) const {
    return os_singleton()->get_video_driver_name(int(p_driver));
}
_OS::VideoDriver _OS::get_current_video_driver() const {
    return VideoDriver(os_singleton()->get_current_video_driver());
}
int _OS::get_audio_driver_count() const {
    return os_singleton()->get_audio_driver_count();
}
String _OS::get_audio_driver_name(int p_driver) const {
    return os_singleton()->get_audio_driver_name(p_driver);
}
PoolStringArray _OS::get_connected_midi_inputs() {
    return os_singleton()->get_connected_midi_inputs();
}
void _OS::open_midi_inputs() {
    os_singleton()->open_midi_inputs();
}
void _OS::close_midi_inputs() {
    os_singleton()->close_midi_inputs();
}
int _OS::get_tablet_driver_count() const {
    return os_singleton()->get_tablet_driver_count();
}
String _OS::get_tablet_driver_name(int p_driver) const {
    return os_singleton()->get_tablet_driver_name(p_driver);
}
String _OS::get_current_tablet_driver() const {
    return os_singleton()->get_current_tablet_driver();
}
void _OS::set_current_tablet_driver(const String& p_driver) {
    os_singleton()->set_current_tablet_driver(p_driver);
}

// --- Screens and window ---------------------------------------------------------------

int _OS::get_screen_count() const {
    return os_singleton()->get_screen_count();
}
int _OS::get_current_screen() const {
    return os_singleton()->get_current_screen();
}
void _OS::set_current_screen(int p_screen) {
    os_singleton()->set_current_screen(p_screen);
}
Point2 _OS::get_screen_position(int p_screen) const {
    return os_singleton()->get_screen_position(p_screen);
}
Size2 _OS::get_screen_size(int p_screen) const {
    return os_singleton()->get_screen_size(p_screen);
}
int _OS::get_screen_dpi(int p_screen) const {
    return os_singleton()->get_screen_dpi(p_screen);
}
float _OS::get_screen_scale(int p_screen) const {
    return os_singleton()->get_screen_scale(p_screen);
}
float _OS::get_screen_max_scale() const {
    return os_singleton()->get_screen_max_scale();
}
float _OS::get_screen_refresh_rate(int p_screen) const {
    return os_singleton()->get_screen_refresh_rate(p_screen);
}
Point2 _OS::get_window_position() const {
    return os_singleton()->get_window_position();
}
void _OS::set_window_position(const Point2& p_position) {
    os_singleton()->set_window_position(p_position);
}
Size2 _OS::get_max_window_size() const {
    return os_singleton()->get_max_window_size();
}
Size2 _OS::get_min_window_size() const {
    return os_singleton()->get_min_window_size();
}
Size2 _OS::get_window_size() const {
    return os_singleton()->get_window_size();
}
Size2 _OS::get_real_window_size() const {
    return os_singleton()->get_real_window_size();
}
Rect2 _OS::get_window_safe_area() const {
    return os_singleton()->get_window_safe_area();
}
Array _OS::get_display_cutouts() const {
    return os_singleton()->get_display_cutouts();
}
void _OS::set_max_window_size(const Size2& p_size) {
    os_singleton()->set_max_window_size(p_size);
}
void _OS::set_min_window_size(const Size2& p_size) {
    os_singleton()->set_min_window_size(p_size);
}
void _OS::set_window_size(const Size2& p_size) {
    os_singleton()->set_window_size(p_size);
}
void _OS::set_window_fullscreen(bool p_enabled) {
    os_singleton()->set_window_fullscreen(p_enabled);
}
bool _OS::is_window_fullscreen() const {
    return os_singleton()->is_window_fullscreen();
}
void _OS::set_window_resizable(bool p_enabled) {
    os_singleton()->set_window_resizable(p_enabled);
}
bool _OS::is_window_resizable() const {
    return os_singleton()->is_window_resizable();
}
void _OS::set_window_minimized(bool p_enabled) {
    os_singleton()->set_window_minimized(p_enabled);
}
bool _OS::is_window_minimized() const {
    return os_singleton()->is_window_minimized();
}
void _OS::set_window_maximized(bool p_enabled) {
    os_singleton()->set_window_maximized(p_enabled);
}
bool _OS::is_window_maximized() const {
    return os_singleton()->is_window_maximized();
}
void _OS::set_window_always_on_top(bool p_enabled) {
    os_singleton()->set_window_always_on_top(p_enabled);
}
bool _OS::is_window_always_on_top() const {
    return os_singleton()->is_window_always_on_top();
}
bool _OS::is_window_focused() const {
    return os_singleton()->is_window_focused();
}
void _OS::request_attention() {
    os_singleton()->request_attention();
}
void _OS::center_window() {
    os_singleton()->center_window();
}
void _OS::move_window_to_foreground() {
    os_singleton()->move_window_to_foreground();
}
int64_t _OS::get_native_handle(HandleType p_handle_type) {
    return int64_t(reinterpret_cast<intptr_t>(os_singleton()->get_native_handle(int(p_handle_type))));
}
void _OS::set_borderless_window(bool p_borderless) {
    os_singleton()->set_borderless_window(p_borderless);
}
bool _OS::get_borderless_window() const {
    return os_singleton()->get_borderless_window();
}
bool _OS::get_window_per_pixel_transparency_enabled() const {
    return os_singleton()->get_window_per_pixel_transparency_enabled();
}
void _OS::set_window_per_pixel_transparency_enabled(bool p_enabled) {
    os_singleton()->set_window_per_pixel_transparency_enabled(p_enabled);
}
void _OS::set_window_title(const String& p_title) {
    os_singleton()->set_window_title(p_title);
}
void _OS::set_window_mouse_passthrough(const PoolVector2Array& p_region) {
    os_singleton()->set_window_mouse_passthrough(p_region);
}
void _OS::set_native_icon(const String& p_filename) {
    os_singleton()->set_native_icon(p_filename);
}
bool _OS::is_ok_left_and_cancel_right() const {
    return os_singleton()->get_swap_ok_cancel();
}

// --- Input method, orientation, virtual keyboard ----------------------------------------

void _OS::set_ime_active(bool p_active) {
    os_singleton()->set_ime_active(p_active);
}
void _OS::set_ime_position(const Point2& p_pos) {
    os_singleton()->set_ime_position(p_pos);
}
Point2 _OS::get_ime_selection() const {
    return os_singleton()->get_ime_selection();
}
String _OS::get_ime_text() const {
    return os_singleton()->get_ime_text();
}
void _OS::set_screen_orientation(ScreenOrientation p_orientation) {
    os_singleton()->set_screen_orientation(OS::ScreenOrientation(p_orientation));
}
_OS::ScreenOrientation _OS::get_screen_orientation() const {
    return ScreenOrientation(os_singleton()->get_screen_orientation());
}
void _OS::set_keep_screen_on(bool p_enabled) {
    os_singleton()->set_keep_screen_on(p_enabled);
}
bool _OS::is_keep_screen_on() const {
    return os_singleton()->is_keep_screen_on();
}
bool _OS::has_virtual_keyboard() const {
    return os_singleton()->has_virtual_keyboard();
}
void _OS::show_virtual_keyboard(const String& p_existing_text, bool p_multiline) {
    os_singleton()->show_virtual_keyboard(p_existing_text, Rect2(), p_multiline, -1, -1, -1);
}
void _OS::hide_virtual_keyboard() {
    os_singleton()->hide_virtual_keyboard();
}
int _OS::get_virtual_keyboard_height() {
    return os_singleton()->get_virtual_keyboard_height();
}

// --- Frame pacing ---------------------------------------------------------------------

void _OS::set_low_processor_usage_mode(bool p_enabled) {
    os_singleton()->set_low_processor_usage_mode(p_enabled);
}
bool _OS::is_in_low_processor_usage_mode() const {
    return os_singleton()->is_in_low_processor_usage_mode();
}
void _OS::set_low_processor_usage_mode_sleep_usec(int p_usec) {
    os_singleton()->set_low_processor_usage_mode_sleep_usec(p_usec);
}
int _OS::get_low_processor_usage_mode_sleep_usec() const {
    return os_singleton()->get_low_processor_usage_mode_sleep_usec();
}
void _OS::set_use_vsync(bool p_enable) {
    os_singleton()->set_use_vsync(p_enable);
}
bool _OS::is_vsync_enabled() const {
    return os_singleton()->is_vsync_enabled();
}
void _OS::set_vsync_via_compositor(bool p_enable) {
    os_singleton()->set_vsync_via_compositor(p_enable);
}
bool _OS::is_vsync_via_compositor_enabled() const {
    return os_singleton()->is_vsync_via_compositor_enabled();
}
void _OS::set_delta_smoothing(bool p_enabled) {
    os_singleton()->set_delta_smoothing(p_enabled);
}
bool _OS::is_delta_smoothing_enabled() const {
    return os_singleton()->is_delta_smoothing_enabled();
}
bool _OS::can_draw() const {
    return os_singleton()->can_draw();
}

// --- Processes and environment ----------------------------------------------------------

int _OS::get_processor_count() const {
    return os_singleton()->get_processor_count();
}
String _OS::get_processor_name() const {
    return os_singleton()->get_processor_name();
}
String _OS::get_executable_path() const {
    return os_singleton()->get_executable_path();
}
Error _OS::kill(int p_pid) {
    return os_singleton()->kill(int64_t(p_pid));
}
bool _OS::is_process_running(int p_pid) const {
    return os_singleton()->is_process_running(int64_t(p_pid));
}
int _OS::get_process_id() const {
    return os_singleton()->get_process_id();
}
String _OS::get_environment(const String& p_var) const {
    return os_singleton()->get_environment(p_var);
}
bool _OS::set_environment(const String& p_var, const String& p_value) const {
    return os_singleton()->set_environment(p_var, p_value);
}
bool _OS::has_environment(const String& p_var) const {
    return os_singleton()->has_environment(p_var);
}

// --- Clock counters ---------------------------------------------------------------------

uint64_t _OS::get_unix_time() const {
    return os_singleton()->get_unix_time();
}
uint64_t _OS::get_system_time_secs() const {
    return os_singleton()->get_system_time_secs();
}
uint64_t _OS::get_system_time_msecs() const {
    return os_singleton()->get_system_time_msecs();
}
uint64_t _OS::get_ticks_msec() const {
    return uint64_t(os_singleton()->get_ticks_msec());
}
uint64_t _OS::get_ticks_usec() const {
    return os_singleton()->get_ticks_usec();
}
uint32_t _OS::get_splash_tick_msec() const {
    return uint32_t(os_singleton()->get_splash_tick_msec());
}

// --- Locale and keys --------------------------------------------------------------------

String _OS::get_locale() const {
    return os_singleton()->get_locale();
}
String _OS::get_locale_language() const {
    return os_singleton()->get_locale_language();
}
int _OS::keyboard_get_layout_count() const {
    return os_singleton()->keyboard_get_layout_count();
}
int _OS::keyboard_get_current_layout() const {
    return os_singleton()->keyboard_get_current_layout();
}
void _OS::keyboard_set_current_layout(int p_index) {
    os_singleton()->keyboard_set_current_layout(p_index);
}
String _OS::keyboard_get_layout_language(int p_index) const {
    return os_singleton()->keyboard_get_layout_language(p_index);
}
String _OS::keyboard_get_layout_name(int p_index) const {
    return os_singleton()->keyboard_get_layout_name(p_index);
}
uint32_t _OS::keyboard_get_scancode_from_physical(uint32_t p_scancode) const {
    return os_singleton()->keyboard_get_scancode_from_physical(p_scancode);
}
String _OS::get_scancode_string(uint32_t p_code) const {
    return keycode_get_string(p_code);
}
bool _OS::is_scancode_unicode(uint32_t p_unicode) const {
    return keycode_has_unicode(p_unicode);
}
int _OS::find_scancode_from_string(const String& p_code) const {
    return find_keycode(p_code);
}

// --- System facts -----------------------------------------------------------------------

String _OS::get_name() const {
    return os_singleton()->get_name();
}
String _OS::get_model_name() const {
    return os_singleton()->get_model_name();
}
String _OS::get_unique_id() const {
    return os_singleton()->get_unique_id();
}
bool _OS::has_feature(const String& p_feature) const {
    return os_singleton()->has_feature(p_feature);
}
bool _OS::is_debug_build() const {
    return false;
}
bool _OS::is_stdout_verbose() const {
    return os_singleton()->is_stdout_verbose();
}
bool _OS::can_use_threads() const {
    return os_singleton()->can_use_threads();
}
bool _OS::is_userfs_persistent() const {
    return os_singleton()->is_userfs_persistent();
}
_OS::PowerState _OS::get_power_state() {
    return PowerState(os_singleton()->get_power_state());
}
int _OS::get_power_seconds_left() {
    return os_singleton()->get_power_seconds_left();
}
int _OS::get_power_percent_left() {
    return os_singleton()->get_power_percent_left();
}

// --- Directories ------------------------------------------------------------------------

String _OS::get_user_data_dir() const {
    return os_singleton()->get_user_data_dir();
}
String _OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
    return os_singleton()->get_system_dir(OS::SystemDir(p_dir), p_shared_storage);
}
String _OS::get_config_dir() const {
    return os_singleton()->get_config_path();
}
String _OS::get_data_dir() const {
    return os_singleton()->get_data_path();
}
String _OS::get_cache_dir() const {
    return os_singleton()->get_cache_path();
}
Error _OS::move_to_trash(const String& p_path) const {
    return os_singleton()->move_to_trash(p_path);
}
void _OS::set_use_file_access_save_and_swap(bool p_enable) {
    FileAccess::backup_save = p_enable;
}

// --- Memory -----------------------------------------------------------------------------

uint64_t _OS::get_static_memory_usage() const {
    return os_singleton()->get_static_memory_usage();
}
uint64_t _OS::get_static_memory_peak_usage() const {
    return os_singleton()->get_static_memory_peak_usage();
}
uint64_t _OS::get_dynamic_memory_usage() const {
    return os_singleton()->get_dynamic_memory_usage();
}
void _OS::print_resources_in_use(bool p_short) {
    os_singleton()->print_resources_in_use(p_short);
}

// --- Permissions and native video ---------------------------------------------------------

bool _OS::request_permission(const String& p_name) {
    return os_singleton()->request_permission(p_name);
}
bool _OS::request_permissions() {
    return os_singleton()->request_permissions();
}
PoolStringArray _OS::get_granted_permissions() const {
    const Vector<String> granted = os_singleton()->get_granted_permissions();
    PoolStringArray out;
    for (int i = 0; i < granted.size(); i++) out.push_back(granted[i]);
    return out;
}
Error _OS::native_video_play(String p_path, float p_volume, String p_audio_track, String p_subtitle_track) {
    return os_singleton()->native_video_play(p_path, p_volume, p_audio_track, p_subtitle_track);
}
bool _OS::native_video_is_playing() {
    return os_singleton()->native_video_is_playing();
}
void _OS::native_video_pause() {
    os_singleton()->native_video_pause();
}
void _OS::native_video_unpause() {
    os_singleton()->native_video_unpause();
}
void _OS::native_video_stop() {
    os_singleton()->native_video_stop();
}

// --- Threads ----------------------------------------------------------------------------

Error _OS::set_thread_name(const String& p_name) {
    return Thread::set_name(p_name);
}
uint64_t _OS::get_thread_caller_id() const {
    return uint64_t(Thread::get_caller_id());
}
uint64_t _OS::get_main_thread_id() const {
    return uint64_t(Thread::main_thread_id);
}

// --- Exit code, messages, forced stop -----------------------------------------------------

int _OS::get_exit_code() const {
    return os_singleton()->get_exit_code();
}

void _OS::set_exit_code(int p_code) {
    if (uint32_t(p_code) > 125) {
        WARN_PRINT("For portability reasons, the exit code should be set between 0 and 125 (inclusive).");
    }
    os_singleton()->set_exit_code(p_code);
}

void _OS::alert(const String& p_alert, const String& p_title) {
    os_singleton()->alert(p_alert, p_title);
}

void _OS::crash(const String& p_message) {
    _err_print_error("crash", __FILE__, __LINE__, "FATAL: Method failed.", p_message);
    fflush(stdout);
    // Stop at once: the orderly shutdown must not run after a forced stop.
    raise(SIGTRAP);
    abort();
}

// --- Not for scripts ----------------------------------------------------------------------

Point2 _OS::get_mouse_position() const {
    return os_singleton()->get_mouse_position();
}
int _OS::get_mouse_button_state() const {
    return os_singleton()->get_mouse_button_state();
}

Array _OS::get_fullscreen_mode_list(int p_screen) const {
    List<OS::VideoMode> modes;
    os_singleton()->get_fullscreen_mode_list(&modes, p_screen);
    Array out;
    for (const List<OS::VideoMode>::Element* E = modes.front(); E; E = E->next()) {
        out.push_back(Vector2(E->get().width, E->get().height));
    }
    return out;
}
