// The instance of a script on one object: member values, and the walks of
// the script chain for properties, calls and notifications.

#include "core/core_string_names.h"
#include "core/sort_array.h"
#include "modules/ovscript/ovscript_language.h"

OVScriptInstance::~OVScriptInstance() {
    OVScriptLanguage* language = OVScriptLanguage::get_singleton();
    if (!language) return;
    MutexGuard guard(language->lock);
    while (SelfList<OVScriptFunctionState>* e = pending_func_states.first()) {
        // Unlink first: clearing the stack can free the state.
        pending_func_states.remove(e);
        e->object()->_clear_stack();
    }
    if (script.is_valid() && owner) script->instances.erase(owner);
}

bool OVScriptInstance::set(const StringName& p_name, const Variant& p_value) {
    if (const Map<StringName, OVScript::MemberInfo>::Element* e = script->member_indices.find(p_name)) {
        const OVScript::MemberInfo& member = e->get();
        if (member.setter != StringName()) {
            const Variant* val = &p_value;
            Variant::CallError err;
            call(member.setter, &val, 1, err);
            return err.error == Variant::CallError::CALL_OK;
        }
        // A member added by a reload that kept this instance's state has no
        // slot here: the name is not handled.
        Variant* slot = member_at(member.index);
        if (!slot) return false;
        if (member.data_type.is_type(p_value)) {
            *slot = p_value;
            return true;
        }
        Variant::CallError err;
        const Variant* val = &p_value;
        Variant converted = Variant::construct(member.data_type.builtin_type, &val, 1, err, true);
        if (err.error != Variant::CallError::CALL_OK) return false;
        *slot = converted;
        return true;
    }

    const StringName& set_name = OVScriptLanguage::get_singleton()->strings._set;
    for (OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(set_name);
        if (!e) continue;
        const Variant name = p_name;
        const Variant* args[2] = {&name, &p_value};
        Variant::CallError err;
        const Variant ret = e->get()->call(this, args, 2, err);
        if (err.error == Variant::CallError::CALL_OK && ret.get_type() == Variant::BOOL && bool(ret)) return true;
    }
    return false;
}

bool OVScriptInstance::get(const StringName& p_name, Variant& r_ret) const {
    if (const Map<StringName, OVScript::MemberInfo>::Element* e = script->member_indices.find(p_name)) {
        const OVScript::MemberInfo& member = e->get();
        if (member.getter != StringName()) {
            Variant::CallError err;
            r_ret = const_cast<OVScriptInstance*>(this)->call(member.getter, nullptr, 0, err);
            if (err.error == Variant::CallError::CALL_OK) return true;
        }
        if (member.index < 0 || member.index >= members.size()) return false;
        r_ret = members[member.index];
        return true;
    }
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (const Map<StringName, Variant>::Element* e = sptr->constants.find(p_name)) {
            r_ret = e->get();
            return true;
        }
    }
    const StringName& get_name = OVScriptLanguage::get_singleton()->strings._get;
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(get_name);
        if (!e) continue;
        const Variant name = p_name;
        const Variant* args[1] = {&name};
        Variant::CallError err;
        Variant ret = e->get()->call(const_cast<OVScriptInstance*>(this), args, 1, err);
        if (err.error == Variant::CallError::CALL_OK && ret.get_type() != Variant::NIL) {
            r_ret = ret;
            return true;
        }
    }
    return false;
}

Variant::Type OVScriptInstance::get_property_type(const StringName& p_name, bool* r_is_valid) const {
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (const Map<StringName, PropertyInfo>::Element* e = sptr->member_info.find(p_name)) {
            if (r_is_valid) *r_is_valid = true;
            return e->get().type;
        }
    }
    if (r_is_valid) *r_is_valid = false;
    return Variant::NIL;
}

// The entries of one level's property-list callback; false when the result
// is not an array (the whole list is then abandoned).
static bool ovscript_callback_properties(const Variant& p_ret, List<PropertyInfo>& r_props) {
    if (p_ret.get_type() != Variant::ARRAY) {
        ERR_FAIL_V_MSG(false, "Wrong type for _get_property_list, must be an array of dictionaries.");
    }
    const Array arr = p_ret;
    for (int i = 0; i < arr.size(); i++) {
        const Dictionary d = arr[i];
        ERR_CONTINUE(!d.has("name"));
        ERR_CONTINUE(!d.has("type"));
        PropertyInfo pinfo;
        pinfo.type = Variant::Type(d["type"].operator int());
        ERR_CONTINUE(pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX);
        pinfo.name = d["name"];
        ERR_CONTINUE(pinfo.name.empty());
        if (d.has("hint")) pinfo.hint = PropertyHint(d["hint"].operator int());
        if (d.has("hint_string")) pinfo.hint_string = d["hint_string"];
        if (d.has("usage")) pinfo.usage = d["usage"];
        r_props.push_back(pinfo);
    }
    return true;
}

struct OVScriptInstanceMemberSort {
    int index;
    StringName name;
    bool operator<(const OVScriptInstanceMemberSort& p_other) const { return index < p_other.index; }
};

void OVScriptInstance::get_property_list(List<PropertyInfo>* p_properties) const {
    List<PropertyInfo> props;
    const StringName& list_name = OVScriptLanguage::get_singleton()->strings._get_property_list;
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(list_name)) {
            Variant::CallError err;
            const Variant ret = e->get()->call(const_cast<OVScriptInstance*>(this), nullptr, 0, err);
            if (err.error == Variant::CallError::CALL_OK && !ovscript_callback_properties(ret, props)) return;
        }
        Vector<OVScriptInstanceMemberSort> msort;
        for (const Map<StringName, PropertyInfo>::Element* e = sptr->member_info.front(); e; e = e->next()) {
            const Map<StringName, OVScript::MemberInfo>::Element* mi = sptr->member_indices.find(e->key());
            ERR_CONTINUE(!mi);
            msort.push_back(OVScriptInstanceMemberSort{mi->get().index, e->key()});
        }
        msort.sort();
        msort.invert();
        for (int i = 0; i < msort.size(); i++) props.push_front(sptr->member_info[msort[i].name]);
    }
    for (const List<PropertyInfo>::Element* e = props.front(); e; e = e->next()) p_properties->push_back(e->get());
}

void OVScriptInstance::get_method_list(List<MethodInfo>* p_list) const {
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        for (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.front(); e;
             e = e->next()) {
            MethodInfo mi;
            mi.name = e->key();
            mi.flags |= METHOD_FLAG_FROM_SCRIPT;
            for (int i = 0; i < e->get()->get_argument_count(); i++)
                mi.arguments.push_back(PropertyInfo(Variant::NIL, "arg" + itos(i)));
            p_list->push_back(mi);
        }
    }
}

bool OVScriptInstance::has_method(const StringName& p_method) const {
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (sptr->member_functions.has(p_method)) return true;
    }
    return false;
}

Variant OVScriptInstance::call(const StringName& p_method, const Variant** p_args, int p_argcount,
                               Variant::CallError& r_error) {
    for (OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(p_method))
            return e->get()->call(this, p_args, p_argcount, r_error);
    }
    r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
    return Variant();
}

void OVScriptInstance::call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount) {
    for (OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(p_method)) {
            Variant::CallError err;
            e->get()->call(this, p_args, p_argcount, err);
        }
    }
}

static void ovscript_call_reversed(OVScriptInstance* p_instance, OVScript* sptr, const StringName& p_method,
                                   const Variant** p_args, int p_argcount) {
    if (!sptr) return;
    ovscript_call_reversed(p_instance, sptr->get_base().ptr(), p_method, p_args, p_argcount);
    if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->debug_get_member_functions().find(p_method)) {
        Variant::CallError err;
        e->get()->call(p_instance, p_args, p_argcount, err);
    }
}

void OVScriptInstance::call_multilevel_reversed(const StringName& p_method, const Variant** p_args,
                                                int p_argcount) {
    ovscript_call_reversed(this, script.ptr(), p_method, p_args, p_argcount);
}

void OVScriptInstance::notification(int p_notification) {
    const Variant value = p_notification;
    const Variant* args[1] = {&value};
    const StringName& name = OVScriptLanguage::get_singleton()->strings._notification;
    for (OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(name)) {
            Variant::CallError err;
            e->get()->call(this, args, 1, err);
        }
    }
}

String OVScriptInstance::to_string(bool* r_valid) {
    if (has_method(CoreStringNames::get_singleton()->_to_string)) {
        Variant::CallError err;
        const Variant ret = call(CoreStringNames::get_singleton()->_to_string, nullptr, 0, err);
        if (err.error == Variant::CallError::CALL_OK) {
            if (ret.get_type() != Variant::STRING) {
                if (r_valid) *r_valid = false;
                ERR_FAIL_V_MSG(String(), "Wrong type for " + String(CoreStringNames::get_singleton()->_to_string) +
                                             ", must be a String.");
            }
            if (r_valid) *r_valid = true;
            return ret.operator String();
        }
    }
    if (r_valid) *r_valid = false;
    return String();
}

Ref<Script> OVScriptInstance::get_script() const { return script; }

ScriptLanguage* OVScriptInstance::get_language() { return OVScriptLanguage::get_singleton(); }

MultiplayerAPI::RPCMode OVScriptInstance::get_rpc_mode(const StringName& p_method) const {
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(p_method);
        if (e && e->get()->get_rpc_mode() != 0) return MultiplayerAPI::RPCMode(e->get()->get_rpc_mode());
    }
    return MultiplayerAPI::RPC_MODE_DISABLED;
}

MultiplayerAPI::RPCMode OVScriptInstance::get_rset_mode(const StringName& p_variable) const {
    for (const OVScript* sptr = script.ptr(); sptr; sptr = sptr->_base) {
        const Map<StringName, OVScript::MemberInfo>::Element* e = sptr->member_indices.find(p_variable);
        if (e && e->get().rpc_mode != 0) return MultiplayerAPI::RPCMode(e->get().rpc_mode);
    }
    return MultiplayerAPI::RPC_MODE_DISABLED;
}
