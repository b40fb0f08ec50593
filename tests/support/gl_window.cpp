#include "tests/support/gl_window.h"

#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace orvik::test {

bool GLWindow::open(int p_width, int p_height) {
    close();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error_ = "cannot open the X display";
        return false;
    }
    display_ = display;
    static const int attributes[] = {GLX_X_RENDERABLE, True,  GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                                     GLX_RGBA_BIT,     GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                     GLX_ALPHA_SIZE,   8,     GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) {
        error_ = "no fitting framebuffer configuration";
        return false;
    }
    GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes swa = {};
    swa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    colormap_ = swa.colormap;
    swa.event_mask = StructureNotifyMask;
    window_ = XCreateWindow(display, root, 0, 0, unsigned(p_width), unsigned(p_height), 0, visual->depth,
                            InputOutput, visual->visual, CWColormap | CWEventMask, &swa);
    XFree(visual);
    XMapWindow(display, Window(window_));
    XSync(display, False);

    static const int context_attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                             GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    GLXContext context = glXCreateContextAttribsARB(display, config, nullptr, True, context_attributes);
    if (!context) {
        error_ = "no OpenGL 3.3 core context";
        return false;
    }
    context_ = context;
    glXMakeCurrent(display, Window(window_), context);
    width_ = p_width;
    height_ = p_height;
    return true;
}

void GLWindow::swap() {
    if (display_ && window_) glXSwapBuffers(static_cast<Display*>(display_), Window(window_));
}

void GLWindow::close() {
    Display* display = static_cast<Display*>(display_);
    if (!display) return;
    glXMakeCurrent(display, None, nullptr);
    if (context_) glXDestroyContext(display, static_cast<GLXContext>(context_));
    if (window_) XDestroyWindow(display, Window(window_));
    if (colormap_) XFreeColormap(display, Colormap(colormap_));
    XCloseDisplay(display);
    display_ = nullptr;
    context_ = nullptr;
    window_ = 0;
    colormap_ = 0;
}

} // namespace orvik::test
