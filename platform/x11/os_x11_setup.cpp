// Opening the display and everything that hangs off it: GPU and GL driver
// choice, the window, the rendering server, event selection, text input,
// the invisible cursor, drag and drop, input and the event thread.
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "core/error_macros.h"
#include "core/os/file_access.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "drivers/gles3/rasterizer_gles3.h"
#include "main/input_default.h"
#include "platform/x11/detect_prime.h"
#include "platform/x11/os_x11.h"
#include "servers/visual/visual_server_raster.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Environment variables of the Bumblebee and primus wrappers, which choose
// the GPU themselves.
const char* const PRIME_WRAPPER_VARIABLES[] = {"PRIMUS_DISPLAY", "PRIMUS_libGLd", "PRIMUS_libGLa",
                                               "PRIMUS_libGL",   "PRIMUS_LOAD_GLOBAL", "BUMBLEBEE_SOCKET"};

bool custom_libgl_in_library_path(OS* p_os) {
    if (!p_os->has_environment("LD_LIBRARY_PATH") || p_os->has_environment("STEAM_RUNTIME_LIBRARY_PATH"))
        return false;
    Vector<String> libraries = p_os->get_environment("LD_LIBRARY_PATH").split(":", true);
    bool found = false;
    for (int i = 0; i < libraries.size(); ++i) {
        if (FileAccess::exists(libraries[i] + "/libGL.so.1") || FileAccess::exists(libraries[i] + "/libGL.so")) {
            print_verbose("Custom libGL override detected. Skipping GPU detection");
            found = true;
        }
    }
    return found;
}

void choose_discrete_gpu(OS* p_os) {
    if (p_os->has_environment("DRI_PRIME")) return;
    for (const char* variable : PRIME_WRAPPER_VARIABLES) {
        if (p_os->has_environment(variable)) {
            print_verbose("Optirun/primusrun detected. Skipping GPU detection");
            return;
        }
    }
    if (custom_libgl_in_library_path(p_os)) return;
    print_verbose("Detecting GPUs, set DRI_PRIME in the environment to override GPU detection logic.");
    if (detect_prime() == 1) {
        print_line("Found discrete GPU, setting DRI_PRIME=1 to use it.");
        print_line("Note: Set DRI_PRIME=0 in the environment to disable Orvik from using the discrete GPU.");
        p_os->set_environment("DRI_PRIME", "1");
    }
}

bool fallback_to_gles2_allowed() {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    return ps && ps->has_setting("rendering/quality/driver/fallback_to_gles2") &&
           bool(ps->get_setting("rendering/quality/driver/fallback_to_gles2"));
}

} // namespace

void OS_X11::_open_display_and_input_method_modifiers() {
    XAutoRepeatOn(display_connection);
    Bool xkb_dar = False;
    bool modifiers_set = false;
    if (XkbSetDetectableAutoRepeat(display_connection, True, &xkb_dar) && xkb_dar)
        modifiers_set = XSetLocaleModifiers("") != nullptr;
    if (!modifiers_set) {
        if (is_stdout_verbose()) WARN_PRINT("IME is disabled");
        XSetLocaleModifiers("@im=none");
        WARN_PRINT("Error setting locale modifiers");
    }
}

Error OS_X11::_create_context_and_video_driver(int p_video_driver) {
    const char* video_driver_alert =
        "Your video card driver does not support any of the supported OpenGL versions.\n"
        "Please update your drivers or if you have a very old or integrated GPU, upgrade it.\n"
        "If you have updated your graphics drivers recently, try rebooting.\n"
        "Alternatively, you can force software rendering by running Orvik with the `LIBGL_ALWAYS_SOFTWARE=1`\n"
        "environment variable set, but this will be very slow.";
    int driver = p_video_driver == VIDEO_DRIVER_GLES2 ? VIDEO_DRIVER_GLES2 : VIDEO_DRIVER_GLES3;
    while (true) {
        ContextGL_X11::ContextType type =
            driver == VIDEO_DRIVER_GLES2 ? ContextGL_X11::ES2_CLASS : ContextGL_X11::ES3_CLASS;
        gl_context = memnew(ContextGL_X11(display_connection, x11_window, active_video_mode, type));
        if (gl_context->initialize() == OK) break;
        memdelete(gl_context);
        gl_context = nullptr;
        if (driver == VIDEO_DRIVER_GLES2 || !fallback_to_gles2_allowed()) {
            alert(video_driver_alert, "Unable to initialize Video driver");
            return ERR_UNAVAILABLE;
        }
        driver = VIDEO_DRIVER_GLES2;
    }
    if (driver == VIDEO_DRIVER_GLES3) {
        if (RasterizerGLES3::is_viable() == OK) {
            RasterizerGLES3::register_config();
            RasterizerGLES3::make_current();
            active_video_driver = driver;
            return OK;
        }
        if (!fallback_to_gles2_allowed()) {
            alert(video_driver_alert, "Unable to initialize Video driver");
            return ERR_UNAVAILABLE;
        }
    }
    // The ES 2 class renderer is not part of this build, so a context that
    // cannot run the ES 3 class one has nothing left to draw with.
    alert(video_driver_alert, "Unable to initialize Video driver");
    return ERR_UNAVAILABLE;
}

void OS_X11::_apply_initial_window_state(const VideoMode& p_desired) {
    if (p_desired.borderless_window && !p_desired.maximized && !p_desired.fullscreen) {
        Atom property = XInternAtom(display_connection, "_MOTIF_WM_HINTS", True);
        if (property != None) {
            long hints[5] = {2, 0, 0, 0, 0}; // flags: decorations; decorations: none
            XChangeProperty(display_connection, x11_window, property, property, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(hints), 5);
        }
    }
    Atom net_wm_pid = XInternAtom(display_connection, "_NET_WM_PID", False);
    if (net_wm_pid != None) {
        long pid = get_process_id();
        XChangeProperty(display_connection, x11_window, net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
    }
    if (!p_desired.resizable && !p_desired.fullscreen) {
        XSizeHints* xsh = XAllocSizeHints();
        if (xsh) {
            xsh->flags = PMinSize | PMaxSize;
            XWindowAttributes xwa;
            XGetWindowAttributes(display_connection, x11_window, &xwa);
            xsh->min_width = xwa.width;
            xsh->max_width = xwa.width;
            xsh->min_height = xwa.height;
            xsh->max_height = xwa.height;
            XSetWMNormalHints(display_connection, x11_window, xsh);
            XFree(xsh);
        }
    }
}

void OS_X11::_select_window_events() {
    XSetWindowAttributes new_attr;
    new_attr.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                          LeaveWindowMask | PointerMotionMask | Button1MotionMask | Button2MotionMask |
                          Button3MotionMask | Button4MotionMask | Button5MotionMask | ButtonMotionMask |
                          KeymapStateMask | ExposureMask | VisibilityChangeMask | StructureNotifyMask |
                          SubstructureNotifyMask | SubstructureRedirectMask | FocusChangeMask | PropertyChangeMask |
                          ColormapChangeMask | OwnerGrabButtonMask;
    XChangeWindowAttributes(display_connection, x11_window, CWEventMask, &new_attr);

    XIEventMask all_event_mask;
    XISetMask(xinput_state.all_event_mask, XI_HierarchyChanged);
    all_event_mask.deviceid = XIAllDevices;
    all_event_mask.mask_len = sizeof(xinput_state.all_event_mask);
    all_event_mask.mask = xinput_state.all_event_mask;
    XIEventMask all_master_event_mask;
    XISetMask(xinput_state.all_master_event_mask, XI_DeviceChanged);
    XISetMask(xinput_state.all_master_event_mask, XI_RawMotion);
    all_master_event_mask.deviceid = XIAllMasterDevices;
    all_master_event_mask.mask_len = sizeof(xinput_state.all_master_event_mask);
    all_master_event_mask.mask = xinput_state.all_master_event_mask;
    XISelectEvents(display_connection, x11_window, &all_event_mask, 1);
    XISelectEvents(display_connection, DefaultRootWindow(display_connection), &all_master_event_mask, 1);
}

void OS_X11::_create_input_context() {
    if (input_method && input_style) {
        input_context = XCreateIC(input_method, XNInputStyle, input_style, XNClientWindow, x11_window, XNFocusWindow,
                                  x11_window, nullptr);
        if (input_context) {
            long im_event_mask = 0;
            if (XGetICValues(input_context, XNFilterEvents, &im_event_mask, nullptr) != nullptr) {
                WARN_PRINT("XGetICValues couldn't obtain XNFilterEvents value");
                XDestroyIC(input_context);
                input_context = nullptr;
            } else {
                XWindowAttributes xwa;
                XGetWindowAttributes(display_connection, x11_window, &xwa);
                XSetWindowAttributes new_attr;
                new_attr.event_mask = xwa.your_event_mask | im_event_mask;
                XChangeWindowAttributes(display_connection, x11_window, CWEventMask, &new_attr);
                XUnsetICFocus(input_context);
            }
        }
    } else {
        input_context = nullptr;
    }
    if (!input_context) WARN_PRINT("XCreateIC couldn't create xic");
}

void OS_X11::_create_invisible_cursor() {
    Pixmap cursormask = XCreatePixmap(display_connection, RootWindow(display_connection, DefaultScreen(display_connection)), 1, 1, 1);
    XGCValues xgc;
    xgc.function = GXclear;
    GC gc = XCreateGC(display_connection, cursormask, GCFunction, &xgc);
    XFillRectangle(display_connection, cursormask, gc, 0, 0, 1, 1);
    XColor col = {};
    invisible_cursor = XCreatePixmapCursor(display_connection, cursormask, cursormask, &col, &col, 0, 0);
    XFreePixmap(display_connection, cursormask);
    XFreeGC(display_connection, gc);
    if (invisible_cursor == None) ERR_PRINT("FAILED CREATING CURSOR");
}

void OS_X11::_setup_drag_and_drop() {
    Atom xdnd_aware = XInternAtom(display_connection, "XdndAware", False);
    Atom version = 5;
    XChangeProperty(display_connection, x11_window, xdnd_aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    dnd_enter_atom = XInternAtom(display_connection, "XdndEnter", False);
    dnd_position_atom = XInternAtom(display_connection, "XdndPosition", False);
    dnd_status_atom = XInternAtom(display_connection, "XdndStatus", False);
    dnd_copy_action_atom = XInternAtom(display_connection, "XdndActionCopy", False);
    dnd_drop_atom = XInternAtom(display_connection, "XdndDrop", False);
    dnd_finished_atom = XInternAtom(display_connection, "XdndFinished", False);
    dnd_selection_atom = XInternAtom(display_connection, "XdndSelection", False);
    dnd_wanted_type = None;
}

void OS_X11::_load_randr() {
    int event_base = 0, error_base = 0;
    randr_present = XRRQueryExtension(display_connection, &event_base, &error_base);
    randr_library = dlopen("libXrandr.so.2", RTLD_LAZY);
    if (!randr_library) {
        std::string first_error = dlerror();
        randr_library = dlopen("libXrandr.so.3", RTLD_LAZY);
        if (!randr_library) fprintf(stderr, "could not load libXrandr.so.2, Error: %s\n", first_error.c_str());
        // Only the first library is asked for its monitor functions.
        return;
    }
    int major = 0, minor = 0;
    XRRQueryVersion(display_connection, &major, &minor);
    if (major * 256 + minor <= 260) return;
    randr_get_monitors = reinterpret_cast<XRRGetMonitorsFunc>(dlsym(randr_library, "XRRGetMonitors"));
    if (!randr_get_monitors) {
        fprintf(stderr, "could not find symbol XRRGetMonitors\nError: %s\n", dlerror());
        return;
    }
    randr_free_monitors = reinterpret_cast<XRRFreeMonitorsFunc>(dlsym(randr_library, "XRRFreeMonitors"));
    if (!randr_free_monitors) {
        fprintf(stderr, "could not find XRRFreeMonitors\nError: %s\n", dlerror());
        randr_get_monitors = nullptr;
    }
}

bool OS_X11::refresh_device_info() {
    int event_base = 0, error_base = 0;
    if (!XQueryExtension(display_connection, "XInputExtension", &xinput_state.opcode, &event_base, &error_base)) {
        print_verbose("XInput extension not available, please upgrade your distribution.");
        return false;
    }
    int xi_major = 2, xi_minor = 2;
    if (XIQueryVersion(display_connection, &xi_major, &xi_minor) != Success) {
        print_verbose("XInput 2 not available, please upgrade your distribution.");
        return false;
    }
    // Touch input needs 2.2.
    if (xi_major < 2 || (xi_major == 2 && xi_minor < 2)) {
        print_verbose("XInput 2.2 or later required.");
        return false;
    }
    return true;
}

Error OS_X11::initialize(const VideoMode& p_desired, int p_video_driver, int p_audio_driver) {
    x11_window = 0;
    press_position = Point2i(-100, -100);
    press_time_ms = 0;
    press_button = -1;
    held_buttons = 0;
    active_video_mode = p_desired;
    pointer_position_known = false;
    main_loop = nullptr;
    dnd_peer_version = 0;

    XInitThreads();
    display_connection = XOpenDisplay(nullptr);
    if (!display_connection) {
        ERR_PRINT("X11 Display is not available");
        return ERR_UNAVAILABLE;
    }
    _open_display_and_input_method_modifiers();
    _load_randr();

    if (!refresh_device_info()) {
        alert("Your system does not support XInput 2.\nPlease upgrade your distribution.",
              "Unable to initialize XInput");
        return ERR_UNAVAILABLE;
    }

    input_method = XOpenIM(display_connection, nullptr, nullptr, nullptr);
    if (!input_method) {
        WARN_PRINT("XOpenIM failed");
        input_style = 0;
    } else {
        ::XIMCallback im_destroy_callback;
        im_destroy_callback.client_data = reinterpret_cast<::XPointer>(this);
        im_destroy_callback.callback = reinterpret_cast<::XIMProc>(&xim_destroy_callback);
        if (XSetIMValues(input_method, XNDestroyCallback, &im_destroy_callback, nullptr) != nullptr)
            WARN_PRINT("Error setting XIM destroy callback");
        ::XIMStyles* xim_styles = nullptr;
        input_style = 0;
        if (XGetIMValues(input_method, XNQueryInputStyle, &xim_styles, nullptr) != nullptr || !xim_styles) {
            fprintf(stderr, "Input method doesn't support any styles\n");
        }
        if (xim_styles) {
            for (int i = 0; i < xim_styles->count_styles; i++) {
                if (xim_styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) {
                    input_style = xim_styles->supported_styles[i];
                    break;
                }
            }
            XFree(xim_styles);
        }
    }

    choose_discrete_gpu(this);

    Error err = _create_context_and_video_driver(p_video_driver);
    if (err != OK) return err;
    gl_context->set_use_vsync(active_video_mode.use_vsync);

    visual_server = memnew(VisualServerRaster);
    if (_render_thread_mode != RENDER_THREAD_UNSAFE)
        print_verbose("The render thread wrapper is not part of this build; the rendering server runs unwrapped.");

    _apply_initial_window_state(p_desired);
    active_video_mode.maximized = false;
    active_video_mode.fullscreen = false;
    active_video_mode.always_on_top = false;

    ERR_FAIL_COND_V(!visual_server, ERR_UNAVAILABLE);
    ERR_FAIL_COND_V(x11_window == 0, ERR_UNAVAILABLE);

    _select_window_events();
    XStoreName(display_connection, x11_window, "Orvik");
    delete_request_atom = XInternAtom(display_connection, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_connection, x11_window, &delete_request_atom, 1);
    ime_active = false;
    ime_position = Vector2();
    _create_input_context();
    _create_invisible_cursor();
    _setup_drag_and_drop();

    visual_server->init();
    AudioDriverManager::initialize(p_audio_driver);

    input_handler = memnew(InputDefault);
    window_focused = true;

    // ConfigureNotify events that came before the event thread starts.
    while (XPending(display_connection) > 0) {
        XEvent ev;
        XNextEvent(display_connection, &ev);
        if (ev.type == ConfigureNotify) _window_changed(&ev);
    }

    event_thread_stop.store(false);
    event_thread.start(&OS_X11::_poll_events_thread, this);
    update_real_mouse_position();
    return OK;
}
