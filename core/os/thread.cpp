#include "core/os/thread.h"

#include <functional>
#include <system_error>

#include "core/error_macros.h"
#include "core/script_language.h"
#include "core/ustring.h"

Thread::SetNameFunc Thread::set_name_func = nullptr;
Thread::SetPriorityFunc Thread::set_priority_func = nullptr;
Thread::InitFunc Thread::init_func = nullptr;
Thread::TermFunc Thread::term_func = nullptr;

const Thread::ID Thread::UNASSIGNED_ID = Thread::_thread_id_hash(std::thread::id());
Thread::ID Thread::main_thread_id = Thread::_thread_id_hash(std::this_thread::get_id());

static thread_local Thread::ID caller_id = 0;
static thread_local bool caller_id_cached = false;

Thread::ID Thread::_thread_id_hash(const std::thread::id& p_id) {
    return std::hash<std::thread::id>()(p_id);
}

void Thread::_set_platform_funcs(SetNameFunc p_set_name_func, SetPriorityFunc p_set_priority_func,
                                 InitFunc p_init_func, TermFunc p_term_func) {
    set_name_func = p_set_name_func;
    set_priority_func = p_set_priority_func;
    init_func = p_init_func;
    term_func = p_term_func;
}

Error Thread::set_name(const String& p_name) {
    if (set_name_func) return set_name_func(p_name);
    return ERR_UNAVAILABLE;
}

Thread::ID Thread::get_caller_id() {
    if (likely(caller_id_cached)) return caller_id;
    caller_id = _thread_id_hash(std::this_thread::get_id());
    caller_id_cached = true;
    return caller_id;
}

void Thread::callback(Thread* p_self, Settings p_settings, Callback p_callback, void* p_userdata,
                      std::future<void> p_started) {
    (void)p_self;
    p_started.wait();
    caller_id = _thread_id_hash(std::this_thread::get_id());
    caller_id_cached = true;
    if (set_priority_func) set_priority_func(p_settings.priority);
    if (init_func) init_func();
    ScriptServer::thread_enter();
    p_callback(p_userdata);
    ScriptServer::thread_exit();
    if (term_func) term_func();
}

void Thread::start(Callback p_callback, void* p_user, const Settings& p_settings) {
    if (id != UNASSIGNED_ID) {
        // The old thread runs on unowned.
        native_thread.detach();
        id = UNASSIGNED_ID;
    }
    std::promise<void> started;
    std::thread new_thread;
    try {
        new_thread = std::thread(&Thread::callback, this, p_settings, p_callback, p_user, started.get_future());
    } catch (const std::system_error& e) {
        // The system refused a new thread (no memory for its stack, too many
        // threads): the Thread stays not started.
        ERR_FAIL_MSG(String("Can't create a thread: ") + e.what());
    }
    id = _thread_id_hash(new_thread.get_id());
    native_thread.swap(new_thread);
    started.set_value();
}

void Thread::start(Callback p_callback, void* p_user) {
    start(p_callback, p_user, Settings());
}

void Thread::wait_to_finish() {
    if (id == UNASSIGNED_ID) return;
    ERR_FAIL_COND_MSG(id == get_caller_id(), "A Thread can't wait for itself to finish.");
    native_thread.join();
    native_thread = std::thread();
    id = UNASSIGNED_ID;
}

Thread::~Thread() {
    if (id != UNASSIGNED_ID) native_thread.detach();
}
