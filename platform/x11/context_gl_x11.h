#pragma once

// The GLX context of the engine's window, and the window itself: its visual
// has to come from the chosen framebuffer configuration. An ES 3 class
// context (OpenGL 3.3 core, forward compatible) also gets a second,
// unshared context for a worker thread.

#include "core/error_list.h"
#include "core/os/os.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/Xlib.h>

struct ContextGL_X11_Private;

class ContextGL_X11 {
public:
    enum ContextType {
        LEGACY,
        ES2_CLASS,
        ES3_CLASS,
    };

private:
    ContextGL_X11_Private* p;
    Display* display_connection;
    ::Window& x11_window;
    bool use_vsync = false;
    ContextType context_type;

public:
    ContextGL_X11(Display* p_display, ::Window& p_x11_window, const OS::VideoMode& p_mode, ContextType p_type);
    ~ContextGL_X11();
    ContextGL_X11(const ContextGL_X11&) = delete;
    ContextGL_X11& operator=(const ContextGL_X11&) = delete;

    // Chooses the framebuffer configuration, creates the context(s) and the
    // window, maps it and makes the context current; ERR_UNCONFIGURED on
    // failure (reported).
    Error initialize();

    void make_current();
    void release_current();
    void make_offscreen_current();
    void release_offscreen_current();
    bool is_offscreen_available() const;
    void swap_buffers();
    int get_window_width();
    int get_window_height();
    void* get_glx_context();

    void set_use_vsync(bool p_use);
    bool is_using_vsync() const { return use_vsync; }
};
