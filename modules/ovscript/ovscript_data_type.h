#pragma once

// The run-time form of a declared type (members, parameters, return
// values), and the value that stands for one engine class inside scripts.

#include "core/property_info.h"
#include "core/reference.h"
#include "core/script_language.h"
#include "core/string_name.h"
#include "core/variant.h"

struct OVScriptDataType {
    enum Kind {
        UNINITIALIZED,
        BUILTIN,
        NATIVE,
        SCRIPT,
        OVSCRIPT,
    };

    bool has_type = false;
    Kind kind = UNINITIALIZED;
    Variant::Type builtin_type = Variant::NIL;
    StringName native_type;
    // The checks read the plain pointer; the counted one only keeps the
    // script alive (it is cleared when a script refers to itself).
    Script* script_type = nullptr;
    Ref<Script> script_type_ref;

    // Whether p_variant satisfies the type. Implicit conversion matters only
    // for built-in types: the strict conversion table decides then.
    bool is_type(const Variant& p_variant, bool p_allow_implicit_conversion = false) const;
    operator PropertyInfo() const;
};

class OVScriptNativeClass : public Reference {
    ORVCLASS(OVScriptNativeClass, Reference);

    StringName name;

protected:
    bool _get(const StringName& p_name, Variant& r_ret) const;
    static void _bind_methods();

public:
    const StringName& get_name() const { return name; }
    Variant _new();
    Object* instance();
    explicit OVScriptNativeClass(const StringName& p_name = StringName());
};
