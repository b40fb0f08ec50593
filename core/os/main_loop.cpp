#include "core/os/main_loop.h"

#include "core/class_db.h"
#include "core/script_language.h"

// Calls a method of the script instance with the arguments up to the first
// Nil one; a script without the method answers Nil.
static Variant forward(ScriptInstance* p_instance, const char* p_method, const Variant& p_arg1 = Variant(),
                       const Variant& p_arg2 = Variant()) {
    const Variant* args[2] = {&p_arg1, &p_arg2};
    int argc = 0;
    while (argc < 2 && args[argc]->get_type() != Variant::NIL) argc++;
    Variant::CallError ce;
    Variant ret = p_instance->call(p_method, args, argc, ce);
    return ce.error == Variant::CallError::CALL_OK ? ret : Variant();
}

void MainLoop::input_event(const Ref<InputEvent>& p_event) {
    // A null event makes a call without arguments.
    Variant event = p_event.is_valid() ? Variant(p_event.ptr()) : Variant();
    if (get_script_instance()) forward(get_script_instance(), "_input_event", event);
}

void MainLoop::input_text(const String& p_text) {
    if (get_script_instance()) forward(get_script_instance(), "_input_text", p_text);
}

void MainLoop::init() {
    if (!init_script.is_null()) set_script(init_script);
    if (get_script_instance()) forward(get_script_instance(), "_initialize");
}

bool MainLoop::iteration(float p_time) {
    if (!get_script_instance()) return false;
    return forward(get_script_instance(), "_iteration", p_time);
}

bool MainLoop::idle(float p_time) {
    if (!get_script_instance()) return false;
    return forward(get_script_instance(), "_idle", p_time);
}

void MainLoop::finish() {
    if (!get_script_instance()) return;
    forward(get_script_instance(), "_finalize");
    set_script(RefPtr());
    // An instance attached without a script goes too, so a second finish
    // calls nothing.
    if (get_script_instance()) set_script_instance(nullptr);
}

void MainLoop::drop_files(const Vector<String>& p_files, int p_from_screen) {
    if (get_script_instance()) forward(get_script_instance(), "_drop_files", p_files, p_from_screen);
}

void MainLoop::global_menu_action(const Variant& p_id, const Variant& p_meta) {
    if (get_script_instance()) forward(get_script_instance(), "_global_menu_action", p_id, p_meta);
}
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
