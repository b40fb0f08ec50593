// Key and motion events sent with XTest, drained through the event thread
// and the per-frame pass into a counting main loop, beside a plain Xlib
// XNextEvent loop over the same events on a window of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/os/main_loop.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/string_name.h"
#include "platform/x11/os_x11.h"
#include "tests/support/xvfb_server.h"

#include <X11/extensions/XTest.h>

namespace {

// Each batch: motion, a down, a up, motion, b down, b up; alternating keys
// keep a release and the next press from pairing as auto-repeat, and a
// lone motion event is never folded with another.
constexpr int EVENTS_PER_BATCH = 600;
constexpr int BATCHES = 100000 / EVENTS_PER_BATCH + 1;

class CountingMainLoop : public MainLoop {
    ORVCLASS(CountingMainLoop, MainLoop);

public:
    int64_t events = 0;
    void input_event(const Ref<InputEvent>& p_event) override {
        (void)p_event;
        ++events;
    }
};

void send_batch(Display* p_display) {
    KeyCode a = XKeysymToKeycode(p_display, 'a');
    KeyCode b = XKeysymToKeycode(p_display, 'b');
    for (int i = 0; i < EVENTS_PER_BATCH / 6; ++i) {
        XTestFakeMotionEvent(p_display, 0, 10 + (i & 7), 10, CurrentTime);
        XTestFakeKeyEvent(p_display, a, True, CurrentTime);
        XTestFakeKeyEvent(p_display, a, False, CurrentTime);
        XTestFakeMotionEvent(p_display, 0, 20 + (i & 7), 20, CurrentTime);
        XTestFakeKeyEvent(p_display, b, True, CurrentTime);
        XTestFakeKeyEvent(p_display, b, False, CurrentTime);
    }
    XSync(p_display, False);
}

struct Setup {
    orvik::test::XvfbServer xvfb;
    bool ok = false;
    Setup() {
        static bool once = [] {
            MemoryPool::setup(65536);
            StringName::setup();
            return true;
        }();
        (void)once;
        ok = xvfb.start();
    }
};

} // namespace

static void BM_X11EventPumpToMainLoop(benchmark::State& state) {
    Setup setup;
    if (!setup.ok) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    ProjectSettings settings;
    std::unique_ptr<OS_X11> os = std::make_unique<OS_X11>();
    os->initialize_core();
    OS::VideoMode mode;
    mode.width = 64;
    mode.height = 48;
    if (os->initialize(mode, OS::VIDEO_DRIVER_GLES3, 2) != OK) {
        state.SkipWithError("the window did not open");
        return;
    }
    CountingMainLoop* loop = memnew(CountingMainLoop);
    os->set_main_loop(loop);
    Display* sender = XOpenDisplay(nullptr);
    XSetInputFocus(sender, os->get_x11_window(), RevertToParent, CurrentTime);
    XSync(sender, False);
    for (int i = 0; i < 50; ++i) os->process_xevents();

    int64_t total = 0;
    for (auto _ : state) {
        for (int batch = 0; batch < BATCHES; ++batch) {
            loop->events = 0;
            send_batch(sender);
            while (loop->events < EVENTS_PER_BATCH) os->process_xevents();
            total += loop->events;
        }
    }
    state.counters["events/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    XCloseDisplay(sender);
    os->finalize();
    os->finalize_core();
}
BENCHMARK(BM_X11EventPumpToMainLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_XlibNextEventPeer(benchmark::State& state) {
    Setup setup;
    if (!setup.ok) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | PointerMotionMask);
    XMapWindow(display, window);
    XSync(display, False);
    Display* sender = XOpenDisplay(nullptr);
    XSetInputFocus(sender, window, RevertToParent, CurrentTime);
    XSync(sender, False);

    int64_t total = 0;
    for (auto _ : state) {
        for (int batch = 0; batch < BATCHES; ++batch) {
            send_batch(sender);
            int seen = 0;
            while (seen < EVENTS_PER_BATCH) {
                XEvent ev;
                XNextEvent(display, &ev);
                if (ev.type == KeyPress || ev.type == KeyRelease || ev.type == MotionNotify) ++seen;
            }
            total += seen;
        }
    }
    state.counters["events/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    XCloseDisplay(sender);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
BENCHMARK(BM_XlibNextEventPeer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
