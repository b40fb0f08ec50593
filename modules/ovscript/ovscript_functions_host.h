#pragma once

// What the built-ins need of the language object and its scripts: the
// debugger's call stack (print_stack, get_stack, print_debug) and the class
// tree and member slots of scripts (inst2dict, dict2inst). The language
// object implements it and hands itself to OVScriptFunctions::set_host, so
// the built-ins stay one small file family that does not reach into the
// script and instance classes themselves.

#include "core/list.h"
#include "core/pair.h"
#include "core/reference.h"
#include "core/script_language.h"
#include "core/string_name.h"
#include "core/variant.h"

class OVScriptFunctionsHost {
public:
    // The language object: its debugger stack levels, innermost first, and
    // the language an instance must answer to count as one of its own.
    virtual ScriptLanguage* get_language() = 0;

    // The class of a script instance of this language when that script is a
    // class of this language, else null.
    virtual Script* get_instance_class(ScriptInstance* p_instance) = 0;
    // Whether a loaded script is a class of this language.
    virtual bool is_language_class(Script* p_script) = 0;
    // The class that declares an inner class; null for a file's own class.
    virtual Script* get_owner_class(Script* p_class) = 0;
    // The declared name of an inner class.
    virtual StringName get_class_name(Script* p_class) = 0;
    // The inner class of that name, or null; the lookup adds no entry.
    virtual Script* get_inner_class(Script* p_class, const StringName& p_name) = 0;
    // The member variables of a class, inherited ones included, as name and
    // slot, in the order of the class's member map.
    virtual void get_member_slots(Script* p_class, List<Pair<StringName, int>>* r_slots) = 0;
    // The value in a member slot of an instance of this language.
    virtual Variant get_member(ScriptInstance* p_instance, int p_slot) = 0;
    // A new instance made as script code's `new` with no arguments; failures
    // are left in r_error.
    virtual Variant instance_new(Script* p_class, Variant::CallError& r_error) = 0;
    // Stores straight into a member slot of the instance an object carries:
    // no setter runs and no type is checked.
    virtual void set_member(Object* p_object, int p_slot, const Variant& p_value) = 0;

    virtual ~OVScriptFunctionsHost() = default;
};
