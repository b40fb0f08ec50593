#pragma once

// The object the platform's run loop drives: init once, then per frame
// iteration for each fixed step (and iteration_end after it) and idle once,
// with input events, text, dropped files and global menu actions passed in
// between, and finish at the end. The scene tree derives from it. A main
// loop whose project gives it a script hands each callback on to that
// script under a fixed name ("_initialize", "_idle", ...); without a
// script the base does nothing and never asks to quit.

#include "core/object.h"
#include "core/os/input_event.h"
#include "core/ref_ptr.h"
#include "core/ustring.h"
#include "core/vector.h"

class MainLoop : public Object {
    ORVCLASS(MainLoop, Object);

    RefPtr init_script;

protected:
    static void _bind_methods();

public:
    enum {
        NOTIFICATION_WM_MOUSE_ENTER = 1002,
        NOTIFICATION_WM_MOUSE_EXIT = 1003,
        NOTIFICATION_WM_FOCUS_IN = 1004,
        NOTIFICATION_WM_FOCUS_OUT = 1005,
        NOTIFICATION_WM_QUIT_REQUEST = 1006,
        NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
        NOTIFICATION_WM_UNFOCUS_REQUEST = 1008,
        NOTIFICATION_OS_MEMORY_WARNING = 1009,
        NOTIFICATION_TRANSLATION_CHANGED = 1010,
        NOTIFICATION_WM_ABOUT = 1011,
        NOTIFICATION_CRASH = 1012,
        NOTIFICATION_OS_IME_UPDATE = 1013,
        NOTIFICATION_APP_RESUMED = 1014,
        NOTIFICATION_APP_PAUSED = 1015,
    };

    virtual void input_event(const Ref<InputEvent>& p_event);
    virtual void input_text(const String& p_text);
    // Attaches the init script, if any, then runs the script's "_initialize".
    virtual void init();
    // True asks the run loop to end.
    virtual bool iteration(float p_time);
    virtual void iteration_end() {}
    virtual bool idle(float p_time);
    // Runs the script's "_finalize" and detaches the script.
    virtual void finish();
    virtual void drop_files(const Vector<String>& p_files, int p_from_screen = 0);
    virtual void global_menu_action(const Variant& p_id, const Variant& p_meta);

    // The script that init attaches (start-up sets it for a script main loop).
    void set_init_script(const RefPtr& p_init_script) { init_script = p_init_script; }

    MainLoop() = default;
    ~MainLoop() override = default;
};
