#pragma once

// The class database as scripts see it ("ClassDB"): class lists and
// inheritance, instancing by name, and a class's signals, properties,
// methods, constants and enums as script values.

#include "core/object.h"
#include "core/pool_vector.h"

class _ClassDB : public Object {
    ORVCLASS(_ClassDB, Object);

protected:
    static void _bind_methods();

public:
    PoolStringArray get_class_list() const;
    PoolStringArray get_inheriters_from_class(const StringName& p_class) const;
    StringName get_parent_class(const StringName& p_class) const;
    bool class_exists(const StringName& p_class) const;
    bool is_parent_class(const StringName& p_class, const StringName& p_inherits) const;
    bool can_instance(const StringName& p_class) const;
    // A new Reference comes back holding its first reference.
    Variant instance(const StringName& p_class) const;

    bool has_signal(StringName p_class, StringName p_signal) const;
    Dictionary get_signal(StringName p_class, StringName p_signal) const;
    Array get_signal_list(StringName p_class, bool p_no_inheritance = false) const;

    Array get_property_list(StringName p_class, bool p_no_inheritance = false) const;
    Variant get_property(Object* p_object, const StringName& p_property) const;
    Error set_property(Object* p_object, const StringName& p_property, const Variant& p_value) const;

    bool has_method(StringName p_class, StringName p_method, bool p_no_inheritance = false) const;
    // One dictionary per method, holding only its "name".
    Array get_method_list(StringName p_class, bool p_no_inheritance = false) const;

    PoolStringArray get_integer_constant_list(const StringName& p_class, bool p_no_inheritance = false) const;
    bool has_integer_constant(const StringName& p_class, const StringName& p_name) const;
    int get_integer_constant(const StringName& p_class, const StringName& p_name) const;

    bool has_enum(const StringName& p_class, const StringName& p_name, bool p_no_inheritance = false) const;
    PoolStringArray get_enum_list(const StringName& p_class, bool p_no_inheritance = false) const;
    PoolStringArray get_enum_constants(const StringName& p_class, const StringName& p_enum,
                                       bool p_no_inheritance = false) const;
    StringName get_integer_constant_enum(const StringName& p_class, const StringName& p_name,
                                         bool p_no_inheritance = false) const;

    StringName get_category(const StringName& p_node) const;
    bool is_class_enabled(StringName p_class) const;
};
