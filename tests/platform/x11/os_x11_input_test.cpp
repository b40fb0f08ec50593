#include "tests/platform/x11/x11_os_fixture.h"

#include "core/os/input.h"
#include "core/os/keyboard.h"
#include "tests/support/child_process.h"
#include "tests/support/openbox_session.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

std::vector<Ref<InputEventKey>> keys_of(const RecordingMainLoop* p_loop) {
    return p_loop->events_of<InputEventKey>();
}

// Puts events at the front of the connection's queue, in the given order,
// as if the server had just sent them.
void put_back_events(Display* p_display, std::vector<XEvent> p_events) {
    for (auto it = p_events.rbegin(); it != p_events.rend(); ++it) XPutBackEvent(p_display, &*it);
}

XEvent key_event(OS_X11* p_os, int p_type, unsigned p_keycode, Time p_time, unsigned p_state = 0) {
    XEvent ev = {};
    ev.xkey.type = p_type;
    ev.xkey.display = p_os->get_display_connection();
    ev.xkey.window = p_os->get_x11_window();
    ev.xkey.root = DefaultRootWindow(p_os->get_display_connection());
    ev.xkey.keycode = p_keycode;
    ev.xkey.time = p_time;
    ev.xkey.state = p_state;
    ev.xkey.same_screen = True;
    return ev;
}

XEvent motion_event(OS_X11* p_os, int p_x, int p_y) {
    XEvent ev = {};
    ev.xmotion.type = MotionNotify;
    ev.xmotion.display = p_os->get_display_connection();
    ev.xmotion.window = p_os->get_x11_window();
    ev.xmotion.x = p_x;
    ev.xmotion.y = p_y;
    ev.xmotion.same_screen = True;
    return ev;
}

constexpr unsigned X_KEYCODE_A = 38;

} // namespace

TEST_F(X11OSTest, XdotoolKeysArriveWithLogicalKeyCharacterAndModifiers) {
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool missing";
    open();
    focus_window();
    ASSERT_EQ(run_command("xdotool key --delay 20 shift+a shift+Tab"), 0);
    ASSERT_TRUE(pump_until([&] { return keys_of(loop).size() >= 8; }));

    std::vector<Ref<InputEventKey>> keys = keys_of(loop);
    auto find = [&](uint32_t p_scancode, bool p_pressed) -> Ref<InputEventKey> {
        for (const Ref<InputEventKey>& k : keys)
            if (k->get_scancode() == p_scancode && k->is_pressed() == p_pressed) return k;
        return Ref<InputEventKey>();
    };
    EXPECT_EQ(keys[0]->get_scancode(), uint32_t(KEY_SHIFT));
    Ref<InputEventKey> a = find(KEY_A, true);
    ASSERT_TRUE(a.is_valid());
    EXPECT_EQ(a->get_physical_scancode(), uint32_t(KEY_A));
    EXPECT_EQ(a->get_unicode(), uint32_t('A'));
    EXPECT_TRUE(a->get_shift());
    EXPECT_FALSE(a->is_echo());
    Ref<InputEventKey> shift_up = find(KEY_SHIFT, false);
    ASSERT_TRUE(shift_up.is_valid());
    EXPECT_FALSE(shift_up->get_shift()) << "a modifier's own release clears its flag";
    // Shift+Tab is ISO_Left_Tab: reported as Tab with shift.
    Ref<InputEventKey> tab = find(KEY_TAB, true);
    ASSERT_TRUE(tab.is_valid());
    EXPECT_TRUE(tab->get_shift());
}

TEST_F(X11OSTest, AutoRepeatReleaseAndPressWithinFourMillisecondsBecomeOneEcho) {
    open();
    Display* d = os->get_display_connection();
    struct Case {
        Time gap;
        size_t events;
        bool echo;
    };
    // Below 5 ms the pair is X's auto-repeat; at 5 ms they are two real events.
    for (Case c : {Case{4, 1, true}, Case{5, 2, false}}) {
        loop->events.clear();
        put_back_events(d, {key_event(os.get(), KeyPress, X_KEYCODE_A, 1000)});
        os->process_xevents();
        loop->events.clear();
        put_back_events(d, {key_event(os.get(), KeyRelease, X_KEYCODE_A, 2000),
                            key_event(os.get(), KeyPress, X_KEYCODE_A, 2000 + c.gap)});
        os->process_xevents();
        std::vector<Ref<InputEventKey>> keys = keys_of(loop);
        ASSERT_EQ(keys.size(), c.events) << "gap " << c.gap;
        EXPECT_TRUE(keys.back()->is_pressed());
        EXPECT_EQ(keys.back()->is_echo(), true) << "a press of a held key is an echo either way";
        if (c.events == 2) EXPECT_FALSE(keys[0]->is_pressed());
        put_back_events(d, {key_event(os.get(), KeyRelease, X_KEYCODE_A, 3000)});
        os->process_xevents();
    }
}

TEST_F(X11OSTest, UnmappedKeycodeArrivesAsUnknownKey) {
    open();
    // Keycode 200 has no entry in the physical table and, on Xvfb, no keysym.
    put_back_events(os->get_display_connection(), {key_event(os.get(), KeyPress, 200, 10)});
    os->process_xevents();
    std::vector<Ref<InputEventKey>> keys = keys_of(loop);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]->get_physical_scancode(), uint32_t(KEY_UNKNOWN));
    EXPECT_EQ(keys[0]->get_scancode(), uint32_t(KEY_UNKNOWN));
}

TEST_F(X11OSTest, ARunOfMotionEventsGivesOneMotionAtTheLastPosition) {
    open();
    std::vector<XEvent> run;
    for (int i = 0; i < 10; ++i) run.push_back(motion_event(os.get(), 5 + i, 7 + i));
    put_back_events(os->get_display_connection(), run);
    os->process_xevents();
    std::vector<Ref<InputEventMouseMotion>> motions = loop->events_of<InputEventMouseMotion>();
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0]->get_position(), Vector2(14, 16));
    EXPECT_EQ(os->get_mouse_position(), Vector2(14, 16));
}

TEST_F(X11OSTest, XdotoolClicksSwapMiddleAndRightAndTwoQuickClicksMakeADoubleClick) {
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool missing";
    open();
    focus_window();
    std::string move = "xdotool mousemove --window " + window_id() + " 10 12 ";
    ASSERT_EQ(run_command(move + "click 3 click 2 click 4"), 0);
    ASSERT_TRUE(pump_until([&] { return loop->events_of<InputEventMouseButton>().size() >= 6; }));
    std::vector<Ref<InputEventMouseButton>> buttons = loop->events_of<InputEventMouseButton>();
    EXPECT_EQ(buttons[0]->get_button_index(), 2);
    EXPECT_EQ(buttons[0]->get_button_mask(), 1 << 1);
    EXPECT_TRUE(buttons[0]->is_pressed());
    EXPECT_EQ(buttons[0]->get_position(), Vector2(10, 12));
    EXPECT_EQ(buttons[2]->get_button_index(), 3);
    EXPECT_EQ(buttons[4]->get_button_index(), 4);
    EXPECT_FALSE(buttons[4]->is_doubleclick());

    loop->events.clear();
    ASSERT_EQ(run_command("xdotool click --repeat 3 --delay 60 1"), 0);
    ASSERT_TRUE(pump_until([&] { return loop->events_of<InputEventMouseButton>().size() >= 6; }));
    buttons = loop->events_of<InputEventMouseButton>();
    EXPECT_FALSE(buttons[0]->is_doubleclick());
    EXPECT_TRUE(buttons[2]->is_doubleclick());
    EXPECT_FALSE(buttons[4]->is_doubleclick()) << "a double click starts the count again";
}

TEST_F(X11OSTest, CloseRequestReachesTheMainLoopAndEndsTheRun) {
    if (!have_program("openbox")) GTEST_SKIP() << "openbox missing";
    // The window manager names the protocol atom before the window announces it.
    OpenboxSession window_manager;
    ASSERT_TRUE(window_manager.start());
    open();
    loop->quit_on_close_request = true;
    // A run that never hears the request still ends, and the test fails below.
    loop->quit_after = 3000;
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = os->get_x11_window();
    ev.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(other, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, os->get_x11_window(), False, NoEventMask, &ev);
    XFlush(other);
    XCloseDisplay(other);
    os->run();
    EXPECT_TRUE(loop->quit_requested);
    EXPECT_LT(loop->idle_frames, 3000);
}

TEST_F(X11OSTest, FocusChangesNotifyTheMainLoopAndReleaseHeldKeys) {
    open();
    focus_window();
    EXPECT_NE(std::find(loop->notifications.begin(), loop->notifications.end(),
                        int(MainLoop::NOTIFICATION_WM_FOCUS_IN)),
              loop->notifications.end());
    put_back_events(os->get_display_connection(), {key_event(os.get(), KeyPress, X_KEYCODE_A, 10)});
    os->process_xevents();
    EXPECT_TRUE(Input::get_singleton()->is_key_pressed(KEY_A));
    XSetInputFocus(os->get_display_connection(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(os->get_display_connection());
    ASSERT_TRUE(pump_until([&] { return !os->is_window_focused(); }));
    EXPECT_EQ(loop->notifications.back(), int(MainLoop::NOTIFICATION_WM_FOCUS_OUT));
    EXPECT_FALSE(Input::get_singleton()->is_key_pressed(KEY_A));
}
