#pragma once

// The language's answers to the built-in functions: its debugger stack and
// the class tree and member slots of its scripts, for the stack built-ins
// and the instance dictionaries. Module registration installs one.

#include "modules/ovscript/ovscript_functions_host.h"

class OVScriptLanguageHost : public OVScriptFunctionsHost {
public:
    ScriptLanguage* get_language() override;
    Script* get_instance_class(ScriptInstance* p_instance) override;
    bool is_language_class(Script* p_script) override;
    Script* get_owner_class(Script* p_class) override;
    StringName get_class_name(Script* p_class) override;
    Script* get_inner_class(Script* p_class, const StringName& p_name) override;
    void get_member_slots(Script* p_class, List<Pair<StringName, int>>* r_slots) override;
    Variant get_member(ScriptInstance* p_instance, int p_slot) override;
    Variant instance_new(Script* p_class, Variant::CallError& r_error) override;
    void set_member(Object* p_object, int p_slot, const Variant& p_value) override;
};
