#include "core/bind/core_bind_thread.h"

#include "core/class_db.h"
#include "core/script_language.h"

namespace {

// The target method's parameter and default counts: from the first script
// in the target's chain that has it, else from its native class.
void thread_method_arity(Object* p_target, const StringName& p_method, int& r_args, int& r_defaults) {
    r_args = 0;
    r_defaults = 0;
    Ref<Script> script = p_target->get_script();
    for (; script.is_valid(); script = script->get_base_script()) {
        if (!script->has_method(p_method)) continue;
        const MethodInfo info = script->get_method_info(p_method);
        r_args = info.arguments.size();
        r_defaults = info.default_arguments.size();
        return;
    }
    if (MethodBind* method = ClassDB::get_method(p_target->get_class_name(), p_method)) {
        r_args = method->get_argument_count();
        r_defaults = method->get_default_argument_count();
    }
}

String thread_call_reason(const Variant::CallError& p_ce) {
    switch (p_ce.error) {
    case Variant::CallError::CALL_ERROR_INVALID_METHOD:
        return "Method Not Found";
    case Variant::CallError::CALL_ERROR_INVALID_ARGUMENT:
        return "Invalid Argument #" + itos(p_ce.argument);
    case Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
        return "Too Many Arguments";
    case Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
        return "Too Few Arguments";
    default:
        return "";
    }
}

} // namespace

void _Thread::_start_func(void* ud) {
    Ref<_Thread>* holder = static_cast<Ref<_Thread>*>(ud);
    Ref<_Thread> t = *holder;
    memdelete(holder);

    Object* target = ObjectDB::get_instance(t->target_instance_id);
    if (!target) {
        t->active.store(false);
        ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.",
                             t->target_method, t->get_id()));
    }

    const Variant* arg[1] = {&t->userdata};
    int argc = 0;
    if (arg[0]->get_type() != Variant::NIL) {
        argc = 1;
    } else {
        int args = 0;
        int defaults = 0;
        thread_method_arity(target, t->target_method, args, defaults);
        if (args > MAX(defaults, 0)) argc = 1;
    }

    Thread::set_name(t->target_method);

    Variant::CallError ce;
    t->ret = target->call(t->target_method, arg, argc, ce);
    t->active.store(false);
    if (ce.error != Variant::CallError::CALL_OK) {
        ERR_FAIL_MSG("Could not call function '" + String(t->target_method) + "' to start thread " +
                     t->get_id() + ": " + thread_call_reason(ce) + ".");
    }
}

Error _Thread::start(Object* p_instance, const StringName& p_method, const Variant& p_userdata,
                     Priority p_priority) {
    ERR_FAIL_COND_V_MSG(is_active(), ERR_ALREADY_IN_USE, "Thread already started.");
    ERR_FAIL_COND_V(!p_instance, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(p_method == StringName(), ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(!p_instance->has_method(p_method), ERR_INVALID_PARAMETER);
    ERR_FAIL_INDEX_V(uint32_t(p_priority), uint32_t(PRIORITY_MAX), ERR_INVALID_PARAMETER);

    ret = Variant();
    target_method = p_method;
    target_instance_id = p_instance->get_instance_id();
    userdata = p_userdata;
    active.store(true);

    Ref<_Thread>* ud = memnew(Ref<_Thread>(this));
    Thread::Settings s;
    s.priority = Thread::Priority(p_priority);
    thread.start(_start_func, ud, s);
    return OK;
}

String _Thread::get_id() const {
    return itos(int64_t(thread.get_id()));
}

bool _Thread::is_active() const {
    return thread.is_started();
}

bool _Thread::is_alive() const {
    return active.load();
}

Variant _Thread::wait_to_finish() {
    ERR_FAIL_COND_V_MSG(!is_active(), Variant(), "Thread must have been started to wait for its completion.");
    thread.wait_to_finish();
    Variant r = ret;
    target_method = StringName();
    target_instance_id = 0;
    userdata = Variant();
    return r;
}

_Thread::~_Thread() {
    if (is_active()) ERR_PRINT("Reference to a Thread object was lost while the thread is still running...");
}

void _Thread::_bind_methods() {
    ClassDB::bind_method("start", &_Thread::start, Variant(), PRIORITY_NORMAL);
    ClassDB::bind_method("get_id", &_Thread::get_id);
    ClassDB::bind_method("is_active", &_Thread::is_active);
    ClassDB::bind_method("is_alive", &_Thread::is_alive);
    ClassDB::bind_method("wait_to_finish", &_Thread::wait_to_finish);

    BIND_CONSTANT(PRIORITY_LOW);
    BIND_CONSTANT(PRIORITY_NORMAL);
    BIND_CONSTANT(PRIORITY_HIGH);
}
