#pragma once

// Opens the engine's X11 OS object on a private Xvfb display: a small
// window with its GL context, the raster server and the input singleton,
// with a main loop that records what reaches it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "platform/x11/os_x11.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

namespace orvik::test {

class RecordingMainLoop : public MainLoop {
    ORVCLASS(RecordingMainLoop, MainLoop);

public:
    std::vector<Ref<InputEvent>> events;
    std::vector<int> notifications;
    std::vector<std::vector<std::string>> drops;
    int idle_frames = 0;
    // Frames to run before asking to quit; -1 never.
    int quit_after = -1;
    bool quit_on_close_request = false;
    bool quit_requested = false;

    void input_event(const Ref<InputEvent>& p_event) override { events.push_back(p_event); }
    bool idle(float p_time) override {
        (void)p_time;
        ++idle_frames;
        if (quit_after >= 0 && idle_frames >= quit_after) return true;
        return quit_requested;
    }
    void drop_files(const Vector<String>& p_files, int p_from_screen) override {
        (void)p_from_screen;
        std::vector<std::string> list;
        for (int i = 0; i < p_files.size(); ++i) list.push_back(p_files[i].utf8().get_data());
        drops.push_back(list);
    }

    template <class T> std::vector<Ref<T>> events_of() const {
        std::vector<Ref<T>> out;
        for (const Ref<InputEvent>& e : events) {
            Ref<T> t = e;
            if (t.is_valid()) out.push_back(t);
        }
        return out;
    }

protected:
    void _notification(int p_what) {
        notifications.push_back(p_what);
        if (p_what == NOTIFICATION_WM_QUIT_REQUEST && quit_on_close_request) quit_requested = true;
    }
};

class X11OSTest : public ::testing::Test {
protected:
    XvfbServer xvfb;
    std::unique_ptr<ProjectSettings> settings;
    std::unique_ptr<OS_X11> os;
    RecordingMainLoop* loop = nullptr;

    static OS::VideoMode small_mode() {
        OS::VideoMode mode;
        mode.width = 64;
        mode.height = 48;
        return mode;
    }

    void SetUp() override {
        ensure_variant_setup();
        if (!xvfb.start()) GTEST_SKIP() << xvfb.error();
        settings = std::make_unique<ProjectSettings>();
        os = std::make_unique<OS_X11>();
        os->initialize_core();
    }

    // Opens the window; the main loop is attached when asked.
    void open(const OS::VideoMode& p_mode = small_mode(), bool p_with_loop = true) {
        ASSERT_EQ(os->initialize(p_mode, OS::VIDEO_DRIVER_GLES3, 0), OK);
        if (p_with_loop) {
            loop = memnew(RecordingMainLoop);
            os->set_main_loop(loop);
        }
    }

    void TearDown() override {
        if (os) {
            if (os->get_display_connection()) os->finalize();
            os->finalize_core();
            os.reset();
        }
        settings.reset();
        xvfb.stop();
    }

    std::string window_id() const { return std::to_string(os->get_x11_window()); }

    // Runs event passes until the condition holds or two seconds pass.
    bool pump_until(const std::function<bool()>& p_done) {
        for (int i = 0; i < 200; ++i) {
            os->process_xevents();
            if (p_done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Gives the window the keyboard focus and waits for the focus-in.
    void focus_window() {
        XSetInputFocus(os->get_display_connection(), os->get_x11_window(), RevertToParent, CurrentTime);
        XFlush(os->get_display_connection());
        // The window starts out counted as focused, so wait for the focus-in itself.
        pump_until([&] {
            return !loop || std::find(loop->notifications.begin(), loop->notifications.end(),
                                      int(MainLoop::NOTIFICATION_WM_FOCUS_IN)) != loop->notifications.end();
        });
        os->process_xevents();
    }
};

} // namespace orvik::test
