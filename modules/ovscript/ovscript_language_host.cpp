#include "modules/ovscript/ovscript_language_host.h"

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_language.h"

ScriptLanguage* OVScriptLanguageHost::get_language() { return OVScriptLanguage::get_singleton(); }

Script* OVScriptLanguageHost::get_instance_class(ScriptInstance* p_instance) {
    if (!p_instance || p_instance->get_language() != OVScriptLanguage::get_singleton()) return nullptr;
    return Object::cast_to<OVScript>(p_instance->get_script().ptr());
}

bool OVScriptLanguageHost::is_language_class(Script* p_script) { return Object::cast_to<OVScript>(p_script); }

Script* OVScriptLanguageHost::get_owner_class(Script* p_class) {
    OVScript* script = Object::cast_to<OVScript>(p_class);
    return script ? script->get_owner_class() : nullptr;
}

StringName OVScriptLanguageHost::get_class_name(Script* p_class) {
    OVScript* script = Object::cast_to<OVScript>(p_class);
    return script ? StringName(script->get_declared_name()) : StringName();
}

Script* OVScriptLanguageHost::get_inner_class(Script* p_class, const StringName& p_name) {
    OVScript* script = Object::cast_to<OVScript>(p_class);
    if (!script) return nullptr;
    const Map<StringName, Ref<OVScript>>::Element* e = script->get_subclasses().find(p_name);
    return e ? e->get().ptr() : nullptr;
}

void OVScriptLanguageHost::get_member_slots(Script* p_class, List<Pair<StringName, int>>* r_slots) {
    OVScript* script = Object::cast_to<OVScript>(p_class);
    if (!script) return;
    const Map<StringName, OVScript::MemberInfo>& indices = script->debug_get_member_indices();
    for (const Map<StringName, OVScript::MemberInfo>::Element* e = indices.front(); e; e = e->next())
        r_slots->push_back(Pair<StringName, int>(e->key(), e->get().index));
}

Variant OVScriptLanguageHost::get_member(ScriptInstance* p_instance, int p_slot) {
    if (!get_instance_class(p_instance)) return Variant();
    // A slot beyond an instance made before a reload that kept state reads as nil.
    const Variant* value = static_cast<OVScriptInstance*>(p_instance)->member_at(p_slot);
    return value ? *value : Variant();
}

Variant OVScriptLanguageHost::instance_new(Script* p_class, Variant::CallError& r_error) {
    OVScript* script = Object::cast_to<OVScript>(p_class);
    if (!script) {
        r_error.error = Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL;
        return Variant();
    }
    return script->_new(nullptr, 0, r_error);
}

void OVScriptLanguageHost::set_member(Object* p_object, int p_slot, const Variant& p_value) {
    if (!p_object) return;
    ScriptInstance* instance = p_object->get_script_instance();
    if (!get_instance_class(instance)) return;
    if (Variant* slot = static_cast<OVScriptInstance*>(instance)->member_at(p_slot)) *slot = p_value;
}
