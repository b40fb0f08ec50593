#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/x11/detect_prime.h"
#include "core/print_string.h"

// X11 headers define names (CursorShape, Status...) that clash with the engine's, so they come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace {

struct VendorPriority {
    const char* vendor;
    int priority;
};

const VendorPriority vendormap[] = {
    {"Advanced Micro Devices, Inc.", 30},
    {"AMD", 30},
    {"NVIDIA Corporation", 30},
    {"X.Org", 30},
    {"Intel Open Source Technology Center", 20},
    {"Intel", 20},
    {"nouveau", 10},
    {"Mesa Project", 0},
    {nullptr, 0},
};

// Makes a GL 3.3 context current on a hidden window; ends the child with
// status 1 when it cannot.
void create_probe_context() {
    static const int fb_attribs[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                     GLX_DOUBLEBUFFER, true, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                                     GLX_DEPTH_SIZE, 24, None};
    static const int ctx_attribs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                      GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                      GLX_CONTEXT_FLAGS_ARB, GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB, None};
    typedef GLXContext (*CreateContextAttribs)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

    Display* x11_display = XOpenDisplay(nullptr);
    if (!x11_display) quick_exit(1);
    CreateContextAttribs create = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (!create) quick_exit(1);
    int count = 0;
    GLXFBConfig* fbc = glXChooseFBConfig(x11_display, DefaultScreen(x11_display), fb_attribs, &count);
    if (!fbc || count == 0) quick_exit(1);
    GLXFBConfig config = fbc[0];
    XVisualInfo* vi = glXGetVisualFromFBConfig(x11_display, config);
    if (!vi) quick_exit(1);
    GLXContext context = create(x11_display, config, nullptr, true, ctx_attribs);
    if (!context) quick_exit(1);
    XSetWindowAttributes swa;
    swa.colormap = XCreateColormap(x11_display, RootWindow(x11_display, vi->screen), vi->visual, AllocNone);
    swa.border_pixel = 0;
    swa.event_mask = StructureNotifyMask;
    ::Window window = XCreateWindow(x11_display, RootWindow(x11_display, vi->screen), 0, 0, 10, 10, 0, vi->depth,
                                    InputOutput, vi->visual, CWBorderPixel | CWColormap | CWEventMask, &swa);
    if (!window) quick_exit(1);
    glXMakeCurrent(x11_display, window, context);
    XFree(vi);
}

int vendor_priority(const String& p_vendor, bool& r_found) {
    for (int i = 0; vendormap[i].vendor; i++) {
        if (p_vendor == vendormap[i].vendor) {
            r_found = true;
            return vendormap[i].priority;
        }
    }
    r_found = false;
    return 0;
}

} // namespace

int build_probe_message(const char* p_vendor, const char* p_renderer, char (&r_message)[GPU_PROBE_MESSAGE_MAX]) {
    size_t vendor_len = std::strlen(p_vendor) + 1;
    size_t renderer_len = std::strlen(p_renderer) + 1;
    size_t total = 0;
    for (size_t i = 0; i < vendor_len && total < GPU_PROBE_MESSAGE_MAX; i++) r_message[total++] = p_vendor[i];
    for (size_t i = 0; i < renderer_len && total < GPU_PROBE_MESSAGE_MAX; i++) r_message[total++] = p_renderer[i];
    return int(total);
}

void parse_probe_message(const char* p_message, int p_length, GPUProbe& r_probe) {
    if (p_length <= 0) return;
    int vendor_end = 0;
    while (vendor_end < p_length && p_message[vendor_end] != 0) vendor_end++;
    r_probe.vendor.parse_utf8(p_message, vendor_end);
    int renderer_start = vendor_end + 1;
    int renderer_end = renderer_start;
    while (renderer_end < p_length && p_message[renderer_end] != 0) renderer_end++;
    if (renderer_start <= p_length) r_probe.renderer.parse_utf8(p_message + renderer_start, renderer_end - renderer_start);
}

bool wait_for_probe_child(int p_pid, int p_timeout_ms) {
    int status = 0;
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(p_pid, &status, WNOHANG);
        if (r == p_pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) return false;
        if (waited >= p_timeout_ms) break;
        usleep(10000);
    }
    print_verbose("GPU probe did not answer in time; counting its GPU as unknown.");
    kill(p_pid, SIGKILL);
    waitpid(p_pid, &status, 0);
    return false;
}

GPUProbe probe_gpu_in_child(int p_index) {
    GPUProbe probe;
    int fdset[2];
    if (pipe(fdset) == -1) {
        print_verbose("Failed to pipe(), using default GPU");
        probe.setup_failed = true;
        return probe;
    }
    pid_t p = fork();
    if (p < 0) {
        close(fdset[0]);
        close(fdset[1]);
        probe.setup_failed = true;
        return probe;
    }
    if (p == 0) {
        close(fdset[0]);
        if (p_index == 1) setenv("DRI_PRIME", "1", 1);
        create_probe_context();
        const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        char message[GPU_PROBE_MESSAGE_MAX];
        int length = build_probe_message(vendor ? vendor : "", renderer ? renderer : "", message);
        if (write(fdset[1], message, size_t(length)) == -1) print_verbose("Couldn't write vendor/renderer string.");
        close(fdset[1]);
        // No exit handlers and no static destructors in the child.
        quick_exit(0);
    }
    close(fdset[1]);
    if (wait_for_probe_child(p, GPU_PROBE_TIMEOUT_MS)) {
        char message[GPU_PROBE_MESSAGE_MAX] = {};
        ssize_t n = read(fdset[0], message, GPU_PROBE_MESSAGE_MAX);
        if (n > 0) parse_probe_message(message, int(n), probe);
    }
    close(fdset[0]);
    return probe;
}

int detect_prime(GPUProbeFunc p_probe) {
    if (!p_probe) p_probe = probe_gpu_in_child;
    GPUProbe probes[2];
    int priorities[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        probes[i] = p_probe(i);
        if (probes[i].setup_failed) return 0;
    }
    if (probes[0].vendor == probes[1].vendor) {
        print_verbose("Only one GPU found, using default.");
        return 0;
    }
    // Probe 0 comes last and wins ties, so the default GPU is kept unless
    // the other one ranks strictly higher.
    int best = 0;
    int preferred = 0;
    for (int i = 1; i >= 0; --i) {
        bool found = false;
        int priority = vendor_priority(probes[i].vendor, found);
        if (!found) continue;
        priorities[i] = priority;
        if (priority >= best) {
            best = priority;
            preferred = i;
        }
    }
    print_verbose("Found renderers:");
    for (int i = 0; i < 2; ++i)
        print_verbose("Renderer " + itos(i) + ": " + probes[i].renderer + " with priority: " + itos(priorities[i]));
    print_verbose("Using renderer: " + probes[preferred].renderer);
    return preferred;
}
