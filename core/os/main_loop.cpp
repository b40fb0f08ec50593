#include "core/os/main_loop.h"

#include "core/class_db.h"

void MainLoop::_bind_methods() {
    ClassDB::bind_method("input_event", &MainLoop::input_event);
    ClassDB::bind_method("input_text", &MainLoop::input_text);
    ClassDB::bind_method("init", &MainLoop::init);
    ClassDB::bind_method("iteration", &MainLoop::iteration);
    ClassDB::bind_method("idle", &MainLoop::idle);
    ClassDB::bind_method("finish", &MainLoop::finish);

    // Platforms that ask the user for permissions answer through this; this
    // one never does.
    ClassDB::add_signal("MainLoop", MethodInfo("on_request_permissions_result",
                                               PropertyInfo(Variant::STRING, "permission"),
                                               PropertyInfo(Variant::BOOL, "granted")));

    BIND_CONSTANT(NOTIFICATION_WM_MOUSE_ENTER);
    BIND_CONSTANT(NOTIFICATION_WM_MOUSE_EXIT);
    BIND_CONSTANT(NOTIFICATION_WM_FOCUS_IN);
    BIND_CONSTANT(NOTIFICATION_WM_FOCUS_OUT);
    BIND_CONSTANT(NOTIFICATION_WM_QUIT_REQUEST);
    BIND_CONSTANT(NOTIFICATION_WM_GO_BACK_REQUEST);
    BIND_CONSTANT(NOTIFICATION_WM_UNFOCUS_REQUEST);
    BIND_CONSTANT(NOTIFICATION_OS_MEMORY_WARNING);
    BIND_CONSTANT(NOTIFICATION_TRANSLATION_CHANGED);
    BIND_CONSTANT(NOTIFICATION_WM_ABOUT);
    BIND_CONSTANT(NOTIFICATION_CRASH);
    BIND_CONSTANT(NOTIFICATION_OS_IME_UPDATE);
    BIND_CONSTANT(NOTIFICATION_APP_RESUMED);
    BIND_CONSTANT(NOTIFICATION_APP_PAUSED);
}
