// An object's script and script instance. The object owns the instance:
// whatever replaces it destroys the old one first.

#include "core/object.h"
#include "core/object_core_names.h"
#include "core/script_language.h"

void Object::set_script(const RefPtr& p_script) {
    if (_script == p_script) return;
    if (_script_instance) {
        // Cleared first: the instance's destructor may still look at its owner.
        ScriptInstance* old = _script_instance;
        _script_instance = nullptr;
        memdelete(old);
    }
    _script = p_script;
    // A script that cannot make instances leaves the object with a script
    // and no instance.
    Script* script = Object::cast_to<Script>(static_cast<Object*>(_script.get()));
    if (script && script->can_instance()) _script_instance = script->instance_create(this);
    emit_signal(object_names::script_changed());
}

void Object::set_script_instance(ScriptInstance* p_instance) {
    if (_script_instance == p_instance) return;
    if (_script_instance) {
        ScriptInstance* old = _script_instance;
        _script_instance = nullptr;
        memdelete(old);
    }
    _script_instance = p_instance;
    _script = p_instance ? p_instance->get_script().get_ref_ptr() : RefPtr();
}

void Object::set_script_and_instance(const RefPtr& p_script, ScriptInstance* p_instance) {
    // Named as the checks report them.
    ScriptInstance* const script_instance = _script_instance;
    const RefPtr& script = _script;
    ERR_FAIL_COND(p_script.is_null());
    ERR_FAIL_COND(!p_instance);
    ERR_FAIL_COND(script_instance != nullptr || !script.is_null());
    _script = p_script;
    _script_instance = p_instance;
}

namespace {

const Script* script_of(const RefPtr& p_script) {
    return Object::cast_to<Script>(static_cast<const Object*>(p_script.get()));
}

} // namespace

bool Object::_script_has_signal(const StringName& p_signal) const {
    const Script* script = script_of(_script);
    return script && script->has_script_signal(p_signal);
}

void Object::_script_signal_list(List<MethodInfo>* p_signals) const {
    const Script* script = script_of(_script);
    if (script) script->get_script_signal_list(p_signals);
}
