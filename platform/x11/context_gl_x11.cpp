#include <string_view>

#include "platform/x11/context_gl_x11.h"
#include "core/error_macros.h"
#include "core/os/memory.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#include <epoxy/glx.h>

struct ContextGL_X11_Private {
    GLXContext glx_context = nullptr;
    GLXContext offscreen_context = nullptr;
};

namespace {

// Set by the handler installed while a context is created: some drivers
// answer an unsupported context request with an X error, not a null.
bool ctxErrorOccurred = false;

int ctxErrorHandler(Display* p_display, XErrorEvent* p_event) {
    (void)p_display;
    (void)p_event;
    ctxErrorOccurred = true;
    return 0;
}

// Keeps ctxErrorHandler installed for one scope and puts the previous
// handler back on every way out, so a failed attempt cannot leave X errors
// silenced for the rest of the run.
class ScopedContextErrorHandler {
    int (*previous)(Display*, XErrorEvent*);

public:
    ScopedContextErrorHandler() : previous(XSetErrorHandler(&ctxErrorHandler)) {}
    ~ScopedContextErrorHandler() { XSetErrorHandler(previous); }
};

const int visual_attribs[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, true,
                              GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 24, None};

const int visual_attribs_layered[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                      GLX_DOUBLEBUFFER, true, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                      GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, None};

const int context_attribs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                               GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, GLX_CONTEXT_FLAGS_ARB,
                               GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB, None};

typedef GLXContext (*CreateContextAttribsFunc)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// The swap-interval entry points, looked up once per process.
bool swap_setup = false;
PFNGLXSWAPINTERVALEXTPROC swap_interval_ext = nullptr;
int (*swap_interval_mesa)(unsigned int) = nullptr;
int (*swap_interval_sgi)(int) = nullptr;

// The first configuration with alpha, else the last one that has a render format.
bool choose_layered_config(Display* p_display, GLXFBConfig* p_configs, int p_count, GLXFBConfig& r_config,
                           XVisualInfo*& r_visual) {
    bool found = false;
    for (int i = 0; i < p_count; i++) {
        XVisualInfo* vi = glXGetVisualFromFBConfig(p_display, p_configs[i]);
        if (!vi) continue;
        XRenderPictFormat* format = XRenderFindVisualFormat(p_display, vi->visual);
        if (!format) {
            XFree(vi);
            continue;
        }
        if (found) XFree(r_visual);
        r_config = p_configs[i];
        r_visual = vi;
        found = true;
        if (format->direct.alphaMask > 0) break;
    }
    return found;
}

} // namespace

ContextGL_X11::ContextGL_X11(Display* p_display, ::Window& p_x11_window, const OS::VideoMode& p_mode,
                             ContextType p_type)
    : p(memnew(ContextGL_X11_Private)), display_connection(p_display), x11_window(p_x11_window),
      context_type(p_type) {
    (void)p_mode;
}

ContextGL_X11::~ContextGL_X11() {
    release_current();
    if (p->glx_context) glXDestroyContext(display_connection, p->glx_context);
    if (p->offscreen_context) glXDestroyContext(display_connection, p->offscreen_context);
    memdelete(p);
}

Error ContextGL_X11::initialize() {
    CreateContextAttribsFunc create_context_attribs = reinterpret_cast<CreateContextAttribsFunc>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    ERR_FAIL_COND_V(!create_context_attribs, ERR_UNCONFIGURED);

    XSetWindowAttributes swa;
    swa.event_mask = StructureNotifyMask;
    swa.border_pixel = 0;
    unsigned long valuemask = CWBorderPixel | CWColormap | CWEventMask;

    GLXFBConfig fbconfig = nullptr;
    XVisualInfo* vi = nullptr;
    int screen = DefaultScreen(display_connection);
    int fbcount = 0;
    if (OS::get_singleton()->_allow_layered) {
        GLXFBConfig* fbc = glXChooseFBConfig(display_connection, screen, visual_attribs_layered, &fbcount);
        ERR_FAIL_COND_V(!fbc, ERR_UNCONFIGURED);
        bool chosen = choose_layered_config(display_connection, fbc, fbcount, fbconfig, vi);
        XFree(fbc);
        ERR_FAIL_COND_V(!chosen || !fbconfig, ERR_UNCONFIGURED);
        swa.background_pixmap = None;
        swa.background_pixel = 0;
        swa.border_pixmap = None;
        valuemask |= CWBackPixel;
    } else {
        GLXFBConfig* fbc = glXChooseFBConfig(display_connection, screen, visual_attribs, &fbcount);
        ERR_FAIL_COND_V(!fbc, ERR_UNCONFIGURED);
        fbconfig = fbc[0];
        vi = glXGetVisualFromFBConfig(display_connection, fbconfig);
        XFree(fbc);
    }
    ERR_FAIL_COND_V(!vi, ERR_UNCONFIGURED);

    {
        ScopedContextErrorHandler error_guard;
        switch (context_type) {
            case LEGACY:
                p->glx_context = glXCreateContext(display_connection, vi, nullptr, GL_TRUE);
                if (!p->glx_context) XFree(vi);
                ERR_FAIL_COND_V(!p->glx_context, ERR_UNCONFIGURED);
                break;
            case ES2_CLASS:
                p->glx_context = glXCreateNewContext(display_connection, fbconfig, GLX_RGBA_TYPE, nullptr, true);
                if (!p->glx_context) XFree(vi);
                ERR_FAIL_COND_V(!p->glx_context, ERR_UNCONFIGURED);
                break;
            case ES3_CLASS:
                p->glx_context = create_context_attribs(display_connection, fbconfig, nullptr, true, context_attribs);
                XSync(display_connection, False);
                if (ctxErrorOccurred || !p->glx_context) XFree(vi);
                ERR_FAIL_COND_V(ctxErrorOccurred || !p->glx_context, ERR_UNCONFIGURED);
                p->offscreen_context =
                    create_context_attribs(display_connection, fbconfig, nullptr, true, context_attribs);
                break;
        }

        swa.colormap = XCreateColormap(display_connection, RootWindow(display_connection, vi->screen), vi->visual,
                                       AllocNone);
        OS::VideoMode mode = OS::get_singleton()->get_video_mode();
        x11_window = XCreateWindow(display_connection, RootWindow(display_connection, vi->screen), 0, 0,
                                   unsigned(mode.width), unsigned(mode.height), 0, vi->depth, InputOutput, vi->visual,
                                   valuemask, &swa);
        XStoreName(display_connection, x11_window, "Orvik Engine");
        if (!x11_window) XFree(vi);
        ERR_FAIL_COND_V(!x11_window, ERR_UNCONFIGURED);

        XClassHint* class_hint = XAllocClassHint();
        if (class_hint) {
            class_hint->res_name = const_cast<char*>("Orvik_Engine");
            class_hint->res_class = const_cast<char*>("Orvik");
            XSetClassHint(display_connection, x11_window, class_hint);
            XFree(class_hint);
        }
        if (!OS::get_singleton()->is_no_window_mode_enabled()) XMapWindow(display_connection, x11_window);
        XSync(display_connection, False);
    }

    glXMakeCurrent(display_connection, x11_window, p->glx_context);
    XFree(vi);
    return OK;
}

void ContextGL_X11::make_current() {
    glXMakeCurrent(display_connection, x11_window, p->glx_context);
}

void ContextGL_X11::release_current() {
    glXMakeCurrent(display_connection, None, nullptr);
}

void ContextGL_X11::make_offscreen_current() {
    glXMakeCurrent(display_connection, x11_window, p->offscreen_context);
}

void ContextGL_X11::release_offscreen_current() {
    glXMakeCurrent(display_connection, None, nullptr);
}

bool ContextGL_X11::is_offscreen_available() const {
    return p->offscreen_context != nullptr;
}

void ContextGL_X11::swap_buffers() {
    glXSwapBuffers(display_connection, x11_window);
}

int ContextGL_X11::get_window_width() {
    XWindowAttributes xwa;
    XGetWindowAttributes(display_connection, x11_window, &xwa);
    return xwa.width;
}

int ContextGL_X11::get_window_height() {
    XWindowAttributes xwa;
    XGetWindowAttributes(display_connection, x11_window, &xwa);
    return xwa.height;
}

void* ContextGL_X11::get_glx_context() {
    return p->glx_context;
}

void ContextGL_X11::set_use_vsync(bool p_use) {
    int interval = p_use ? 1 : 0;
    if (!swap_setup) {
        swap_setup = true;
        const char* extensions = glXQueryExtensionsString(display_connection, DefaultScreen(display_connection));
        std::string_view ext = extensions ? extensions : "";
        auto lookup = [](const char* p_name) {
            return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(p_name));
        };
        if (ext.find("GLX_EXT_swap_control") != std::string_view::npos)
            swap_interval_ext = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(lookup("glXSwapIntervalEXT"));
        if (ext.find("GLX_MESA_swap_control") != std::string_view::npos)
            swap_interval_mesa = reinterpret_cast<int (*)(unsigned int)>(lookup("glXSwapIntervalMESA"));
        if (ext.find("GLX_SGI_swap_control") != std::string_view::npos)
            swap_interval_sgi = reinterpret_cast<int (*)(int)>(lookup("glXSwapIntervalSGI"));
    }
    if (swap_interval_mesa)
        swap_interval_mesa(unsigned(interval));
    else if (swap_interval_sgi)
        swap_interval_sgi(interval);
    else if (swap_interval_ext)
        swap_interval_ext(display_connection, glXGetCurrentDrawable(), interval);
    else
        return;
    use_vsync = p_use;
}
