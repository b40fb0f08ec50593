#pragma once

// The engine's OS object on a Linux desktop with X11. It owns the display
// connection, the one top-level window with its GLX context, the rendering
// server, the input singleton, the audio drivers and the thread that moves
// X events off the connection into a queue that the run loop drains.

#include <atomic>

#include "core/local_vector.h"
#include "core/map.h"
#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "drivers/alsa/audio_driver_alsa.h"
#include "drivers/pulseaudio/audio_driver_pulseaudio.h"
#include "drivers/unix/os_unix.h"
#include "platform/x11/context_gl_x11.h"
#include "platform/x11/crash_handler_x11.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

class InputDefault;
class MainLoop;
class VisualServer;

class OS_X11 : public OS_Unix {
public:
    // XInput 2 state: the extension's opcode, the masks selected at start and
    // the raw pointer motion accumulated between core motion events.
    struct XInputState {
        int opcode = 0;
        unsigned char all_event_mask[5] = {};
        unsigned char all_master_event_mask[5] = {};
        Map<int, Vector2> touch_points;
        Vector2 touch_mouse_filter = Vector2(1e10f, 1e10f);
        Vector2 raw_motion;
        float pen_pressure = 0.0f;
        bool pen_pressure_known = false;
        bool pen_eraser = false;
        Vector2 pen_tilt;
    };

private:
    Atom delete_request_atom = 0;
    Atom dnd_enter_atom = 0;
    Atom dnd_position_atom = 0;
    Atom dnd_status_atom = 0;
    Atom dnd_copy_action_atom = 0;
    Atom dnd_drop_atom = 0;
    Atom dnd_finished_atom = 0;
    Atom dnd_selection_atom = 0;
    Atom dnd_wanted_type = 0;
    int dnd_peer_version = 0;

    ContextGL_X11* gl_context = nullptr;
    VisualServer* visual_server = nullptr;
    VideoMode active_video_mode;
    ::Window x11_window = 0;
    ::Window dnd_source = 0;
    MainLoop* main_loop = nullptr;
    Display* display_connection = nullptr;
    XIC input_context = nullptr;
    XIM input_method = nullptr;
    unsigned long input_style = 0;
    bool ime_active = false;
    Vector2 ime_position;

    Vector2 pointer_position;
    bool pointer_position_known = false;
    Point2i press_position = Point2i(-100, -100);
    uint64_t press_time_ms = 0;
    int press_button = -1;
    uint32_t held_buttons = 0;
    XInputState xinput_state;
    MouseMode mouse_mode = MOUSE_MODE_VISIBLE;
    Point2i capture_center;

    mutable Mutex event_queue_mutex;
    Thread event_thread;
    std::atomic<bool> event_thread_stop{false};
    LocalVector<XEvent> event_queue;

    bool window_minimized = false;
    bool window_focused = true;
    bool warp_pending = false;
    Cursor invisible_cursor = 0;
    InputDefault* input_handler = nullptr;
    AudioDriverALSA alsa_driver;
    AudioDriverPulseAudio pulseaudio_driver;
    CrashHandler crash_handler;
    int active_video_driver = VIDEO_DRIVER_GLES3;

    // XRandR's monitor functions, looked up at run time: older libraries lack them.
    typedef struct _xrr_monitor_info* (*XRRGetMonitorsFunc)(Display*, ::Window, Bool, int*);
    typedef void (*XRRFreeMonitorsFunc)(struct _xrr_monitor_info*);
    XRRGetMonitorsFunc randr_get_monitors = nullptr;
    XRRFreeMonitorsFunc randr_free_monitors = nullptr;
    void* randr_library = nullptr;
    Bool randr_present = False;
    void _load_randr();

    // Set-up steps of initialize.
    void _open_display_and_input_method_modifiers();
    Error _create_context_and_video_driver(int p_video_driver);
    void _apply_initial_window_state(const VideoMode& p_desired);
    void _select_window_events();
    void _create_input_context();
    void _create_invisible_cursor();
    void _setup_drag_and_drop();

    // The event thread and the per-frame pass.
    static void _poll_events_thread(void* p_os);
    void _poll_events();
    bool _wait_for_events() const;
    void _check_pending_events(LocalVector<XEvent>& r_events);
    static Bool _predicate_all_events(Display* p_display, XEvent* p_event, XPointer p_arg);

    void _handle_xinput_event(XGenericEventCookie* p_cookie);
    void _handle_mouse_button(XEvent& p_event);
    void _handle_mouse_motion(LocalVector<XEvent>& p_events, uint32_t& p_index);
    void _handle_focus_in();
    void _handle_focus_out();
    void _handle_client_message(const XClientMessageEvent& p_event);
    void _handle_drop_selection(const XSelectionEvent& p_event);
    void _send_dnd_finished(::Window p_target, bool p_accepted);
    void _grab_pointer();

    // Keyboard.
    void _handle_key_event(XKeyEvent* p_event, LocalVector<XEvent>& p_events, uint32_t& p_index, bool p_echo);
    static void xim_destroy_callback(XIM p_im, XPointer p_client_data, XPointer p_call_data);

    bool refresh_device_info();
    void flush_mouse_motion();
    String get_atom_name(Atom p_atom) const;

public:
    void initialize_core() override;
    Error initialize(const VideoMode& p_desired, int p_video_driver, int p_audio_driver) override;
    void set_main_loop(MainLoop* p_main_loop) override;
    void delete_main_loop() override;
    void finalize() override;
    bool _check_internal_feature_support(const String& p_feature) override;

public:
    static void get_key_modifier_state(unsigned int p_x11_state, Ref<InputEventWithModifiers> p_state);

    MainLoop* get_main_loop() const override { return main_loop; }
    String get_name() const override { return "X11"; }
    int get_current_video_driver() const override { return active_video_driver; }
    bool can_draw() const override { return !window_minimized; }

    void set_context(int p_context);
    void run();
    void process_xevents();
    void force_process_input();
    void _window_changed(XEvent* p_event);
    void update_real_mouse_position();

    void set_mouse_mode(MouseMode p_mode) override;
    MouseMode get_mouse_mode() const override { return mouse_mode; }
    void warp_mouse_position(const Point2& p_to) override;
    Point2 get_mouse_position() const override { return pointer_position; }
    int get_mouse_button_state() const override { return int(held_buttons); }
    int get_mouse_button_state(unsigned int p_x11_button, int p_x11_type);

    void set_window_title(const String& p_title) override;
    void set_video_mode(const VideoMode& p_video_mode, int p_screen = 0) override;
    VideoMode get_video_mode(int p_screen = 0) const override;
    void get_fullscreen_mode_list(List<VideoMode>* p_list, int p_screen = 0) const override;
    Size2 get_window_size() const override;
    bool is_window_focused() const override { return window_focused; }

    int keyboard_get_layout_count() const override;
    int keyboard_get_current_layout() const override;
    void keyboard_set_current_layout(int p_index) override;
    String keyboard_get_layout_name(int p_index) const override;
    String keyboard_get_layout_language(int p_index) const override;
    LatinKeyboardVariant get_latin_keyboard_variant() const override;
    uint32_t keyboard_get_scancode_from_physical(uint32_t p_scancode) const override;

    void set_ime_active(const bool p_active) override;
    void set_ime_position(const Point2& p_pos) override;

    bool is_offscreen_gl_available() const override;
    void set_offscreen_gl_current(bool p_current) override;
    void release_rendering_thread() override;
    void make_rendering_thread() override;
    void swap_buffers() override;
    void _set_use_vsync(bool p_enable) override;

    void disable_crash_handler() override { crash_handler.disable(); }
    bool is_disable_crash_handler() const override { return crash_handler.is_disabled(); }

    // The connection and window, for the tests and tools that drive this object.
    Display* get_display_connection() const { return display_connection; }
    ::Window get_x11_window() const { return x11_window; }

    OS_X11();
    ~OS_X11() override;
};
