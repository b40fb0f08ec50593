// The function record's accessors and the debug map of locals; the state
// object of a suspended call.

#include "modules/ovscript/ovscript_function.h"

#include "core/class_db.h"
#include "modules/ovscript/ovscript_language.h"

OVScriptFunction::OVScriptFunction() { name = "<anonymous>"; }

OVScriptFunction::~OVScriptFunction() {}

Variant OVScriptFunction::get_constant(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, constants.size(), "<errconst>");
    return constants[p_idx];
}

StringName OVScriptFunction::get_global_name(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, global_names.size(), "<errgname>");
    return global_names[p_idx];
}

int OVScriptFunction::get_default_argument_addr(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, default_arguments.size(), -1);
    return default_arguments[p_idx];
}

OVScriptDataType OVScriptFunction::get_argument_type(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, argument_types.size(), OVScriptDataType());
    return argument_types[p_idx];
}

void OVScriptFunction::debug_get_stack_member_state(int p_line, List<Pair<StringName, int>>* r_stackvars) const {
    // Replays the scope records written before the line: each live name
    // keeps the slots it was bound to (innermost last) and the order of its
    // first declaration while it stayed alive.
    struct Live {
        int order = 0;
        Vector<int> slots;
    };
    Map<StringName, Live> sdmap;
    int order = 0;
    for (const List<StackDebug>::Element* e = stack_debug.front(); e; e = e->next()) {
        const StackDebug& sd = e->get();
        if (sd.line >= p_line) break;
        if (sd.added) {
            if (Map<StringName, Live>::Element* live = sdmap.find(sd.identifier)) {
                live->get().slots.push_back(sd.slot);
            } else {
                Live entry;
                entry.order = order++;
                entry.slots.push_back(sd.slot);
                sdmap.insert(sd.identifier, entry);
            }
        } else {
            Map<StringName, Live>::Element* live = sdmap.find(sd.identifier);
            ERR_CONTINUE(!live);
            live->get().slots.resize(live->get().slots.size() - 1);
            if (live->get().slots.empty()) sdmap.erase(sd.identifier);
        }
    }
    struct Sorted {
        int order;
        StringName name;
        int slot;
        bool operator<(const Sorted& p_other) const { return order < p_other.order; }
    };
    Vector<Sorted> sorted;
    for (const Map<StringName, Live>::Element* e = sdmap.front(); e; e = e->next())
        sorted.push_back(Sorted{e->get().order, e->key(), e->get().slots[e->get().slots.size() - 1]});
    sorted.sort();
    for (int i = 0; i < sorted.size(); i++)
        r_stackvars->push_back(Pair<StringName, int>(sorted[i].name, sorted[i].slot));
}

// --- OVScriptFunctionState -------------------------------------------------------------

OVScriptFunctionState::OVScriptFunctionState() : script_link(this), instance_link(this) {}

OVScriptFunctionState::~OVScriptFunctionState() {
    _clear_stack();
    if (OVScriptLanguage* language = OVScriptLanguage::get_singleton()) {
        MutexGuard guard(language->lock);
        if (script_link.is_listed() && state.script) state.script->pending_func_states.remove(&script_link);
        if (instance_link.is_listed() && state.instance) state.instance->pending_func_states.remove(&instance_link);
    }
}

void OVScriptFunctionState::_clear_stack() {
    if (state.stack_size) {
        Variant* stack = reinterpret_cast<Variant*>(state.stack.ptrw());
        for (int i = 0; i < state.stack_size; i++) stack[i].~Variant();
        state.stack_size = 0;
    }
}

bool OVScriptFunctionState::is_valid(bool p_extended_check) const {
    if (!function) return false;
    if (!p_extended_check) return true;
    MutexGuard guard(OVScriptLanguage::get_singleton()->lock);
    if (!script_link.is_listed()) return false;
    if (state.instance && !instance_link.is_listed()) return false;
    return true;
}

Variant OVScriptFunctionState::resume(const Variant& p_arg) {
    ERR_FAIL_COND_V(!function, Variant());
    {
        MutexGuard guard(OVScriptLanguage::get_singleton()->lock);
        if (!script_link.is_listed() || (state.instance && !instance_link.is_listed())) return Variant();
        state.script->pending_func_states.remove(&script_link);
        if (state.instance && instance_link.is_listed()) state.instance->pending_func_states.remove(&instance_link);
    }
    // Held through the call: a signal connection may hold the only other count.
    Ref<OVScriptFunctionState> keep(this);
    state.result = p_arg;
    Variant::CallError err;
    Variant ret = function->call(nullptr, nullptr, 0, err, &state);

    bool completed = true;
    if (ret.is_ref()) {
        OVScriptFunctionState* gdfs = Object::cast_to<OVScriptFunctionState>(ret.operator Object*());
        if (gdfs && gdfs->function == function) {
            completed = false;
            gdfs->origin_state = origin_state.is_valid() ? origin_state : Ref<OVScriptFunctionState>(this);
        }
    }
    function = nullptr;
    state.result = Variant();
    if (completed) {
        OVScriptFunctionState* target = origin_state.is_valid() ? origin_state.ptr() : this;
        target->emit_signal("completed", ret);
    }
    return ret;
}

Variant OVScriptFunctionState::_signal_callback(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_OK;
    if (p_argcount == 0) {
        r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.argument = 1;
        return Variant();
    }
    Variant arg;
    if (p_argcount == 2) {
        arg = *p_args[0];
    } else if (p_argcount > 2) {
        Array extra_args;
        for (int i = 0; i < p_argcount - 1; i++) extra_args.push_back(*p_args[i]);
        arg = extra_args;
    }
    Ref<OVScriptFunctionState> self = *p_args[p_argcount - 1];
    if (self.is_null()) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = p_argcount - 1;
        r_error.expected = Variant::OBJECT;
        return Variant();
    }
    return resume(arg);
}

void OVScriptFunctionState::_bind_methods() {
    ClassDB::bind_method("resume", &OVScriptFunctionState::resume, Variant());
    ClassDB::bind_method("is_valid", &OVScriptFunctionState::is_valid, false);
    MethodInfo info;
    info.name = "_signal_callback";
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "_signal_callback", &OVScriptFunctionState::_signal_callback,
                                info);
    ClassDB::add_signal("OVScriptFunctionState",
                        MethodInfo("completed", PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, "",
                                                             PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE)));
}
