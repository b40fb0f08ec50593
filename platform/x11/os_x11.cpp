#include <dlfcn.h>

#include "platform/x11/os_x11.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "main/input_default.h"
#include "servers/audio/audio_driver.h"
#include "main/main.h"
#include "servers/visual/visual_server.h"

OS_X11::OS_X11() {
    active_video_mode = VideoMode();
    // With the dummy driver kept last: 0 PulseAudio, 1 ALSA, 2 dummy.
    AudioDriverManager::add_driver(&pulseaudio_driver);
    AudioDriverManager::add_driver(&alsa_driver);
}

OS_X11::~OS_X11() {
    // The drivers are members: the registry must not outlive them holding
    // their addresses, or the next OS object would reach freed memory.
    AudioDriverManager::remove_driver(&alsa_driver);
    AudioDriverManager::remove_driver(&pulseaudio_driver);
}

void OS_X11::initialize_core() {
    crash_handler.initialize();
    OS_Unix::initialize_core();
}

void OS_X11::set_main_loop(MainLoop* p_main_loop) {
    main_loop = p_main_loop;
    input_handler->set_main_loop(p_main_loop);
}

void OS_X11::delete_main_loop() {
    if (main_loop) memdelete(main_loop);
    main_loop = nullptr;
}

void OS_X11::finalize() {
    event_thread_stop.store(true);
    if (event_thread.is_started()) event_thread.wait_to_finish();

    if (main_loop) memdelete(main_loop);
    main_loop = nullptr;

    xinput_state.touch_points.clear();
    if (input_handler) memdelete(input_handler);
    input_handler = nullptr;

    // The audio server finishes its driver during clean-up; a driver still
    // running here (no audio server took it over) is stopped before the
    // connection it may report through goes away. Finishing twice is harmless.
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->finish();

    if (visual_server) {
        visual_server->finish();
        memdelete(visual_server);
        visual_server = nullptr;
    }

    if (randr_library) dlclose(randr_library);
    randr_library = nullptr;

    if (x11_window) {
        if (!is_no_window_mode_enabled()) XUnmapWindow(display_connection, x11_window);
        XDestroyWindow(display_connection, x11_window);
    }
    if (gl_context) memdelete(gl_context);
    gl_context = nullptr;
    if (invisible_cursor) XFreeCursor(display_connection, invisible_cursor);
    invisible_cursor = 0;
    if (input_context) XDestroyIC(input_context);
    input_context = nullptr;
    if (input_method) XCloseIM(input_method);
    input_method = nullptr;
    if (display_connection) XCloseDisplay(display_connection);
    display_connection = nullptr;
    x11_window = 0;
}

void OS_X11::run() {
    if (!main_loop) return;
    main_loop->init();
    while (true) {
        process_xevents();
        if (Main::iteration()) break;
    }
    main_loop->finish();
}

void OS_X11::force_process_input() {
    process_xevents();
}

void OS_X11::set_context(int p_context) {
    XClassHint* class_hint = XAllocClassHint();
    if (!class_hint) return;
    CharString name_str;
    switch (p_context) {
        case 0:
            name_str = "Orvik_Editor";
            break;
        case 1:
            name_str = "Orvik_ProjectList";
            break;
        case 2:
            name_str = "Orvik_Engine";
            break;
        default:
            break;
    }
    CharString class_str;
    if (p_context == 2) {
        String config_name;
        if (ProjectSettings::get_singleton())
            config_name = ProjectSettings::get_singleton()->get_setting("application/config/name");
        class_str = config_name.empty() ? CharString("Orvik_Engine") : config_name.utf8();
    } else {
        class_str = "Orvik";
    }
    class_hint->res_class = class_str.ptrw();
    class_hint->res_name = name_str.ptrw();
    XSetClassHint(display_connection, x11_window, class_hint);
    XFree(class_hint);
}

bool OS_X11::_check_internal_feature_support(const String& p_feature) {
    return p_feature == "pc" || p_feature == "primary_clipboard";
}

void OS_X11::set_window_title(const String& p_title) {
    XStoreName(display_connection, x11_window, p_title.utf8().get_data());
    Atom utf8_string = XInternAtom(display_connection, "UTF8_STRING", False);
    Atom net_wm_name = XInternAtom(display_connection, "_NET_WM_NAME", False);
    CharString title = p_title.utf8();
    XChangeProperty(display_connection, x11_window, net_wm_name, utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.get_data()), int(title.length()));
}

void OS_X11::set_video_mode(const VideoMode& p_video_mode, int p_screen) {
    (void)p_video_mode;
    (void)p_screen;
}

OS::VideoMode OS_X11::get_video_mode(int p_screen) const {
    (void)p_screen;
    return active_video_mode;
}

void OS_X11::get_fullscreen_mode_list(List<VideoMode>* p_list, int p_screen) const {
    (void)p_list;
    (void)p_screen;
}

Size2 OS_X11::get_window_size() const {
    return Size2(float(active_video_mode.width), float(active_video_mode.height));
}

bool OS_X11::is_offscreen_gl_available() const {
    return gl_context && gl_context->is_offscreen_available();
}

void OS_X11::set_offscreen_gl_current(bool p_current) {
    if (!gl_context) return;
    if (p_current)
        gl_context->make_offscreen_current();
    else
        gl_context->release_offscreen_current();
}

void OS_X11::release_rendering_thread() {
    if (gl_context) gl_context->release_current();
}

void OS_X11::make_rendering_thread() {
    if (gl_context) gl_context->make_current();
}

void OS_X11::swap_buffers() {
    if (gl_context) gl_context->swap_buffers();
}

void OS_X11::_set_use_vsync(bool p_enable) {
    if (gl_context) gl_context->set_use_vsync(p_enable);
}

String OS_X11::get_atom_name(Atom p_atom) const {
    char* name = XGetAtomName(display_connection, p_atom);
    if (!name) return String();
    String ret;
    ret.parse_utf8(name);
    XFree(name);
    return ret;
}
