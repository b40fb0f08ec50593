#include "core/bind/core_bind_classdb.h"

#include "core/class_db.h"
#include "core/reference.h"

namespace {

template <class T> PoolStringArray classdb_names(const List<T>& p_list) {
    PoolStringArray ret;
    ret.resize(p_list.size());
    PoolStringArray::Write w = ret.write();
    int idx = 0;
    for (const typename List<T>::Element* E = p_list.front(); E; E = E->next()) w[idx++] = E->get();
    return ret;
}

} // namespace

PoolStringArray _ClassDB::get_class_list() const {
    List<StringName> classes;
    ClassDB::get_class_list(&classes);
    return classdb_names(classes);
}

PoolStringArray _ClassDB::get_inheriters_from_class(const StringName& p_class) const {
    List<StringName> classes;
    ClassDB::get_inheriters_from_class(p_class, &classes);
    return classdb_names(classes);
}

StringName _ClassDB::get_parent_class(const StringName& p_class) const {
    return ClassDB::get_parent_class(p_class);
}

bool _ClassDB::class_exists(const StringName& p_class) const {
    return ClassDB::class_exists(p_class);
}

bool _ClassDB::is_parent_class(const StringName& p_class, const StringName& p_inherits) const {
    return ClassDB::is_parent_class(p_class, p_inherits);
}

bool _ClassDB::can_instance(const StringName& p_class) const {
    return ClassDB::can_instance(p_class);
}

Variant _ClassDB::instance(const StringName& p_class) const {
    Object* obj = ClassDB::instance(p_class);
    if (!obj) return Variant();
    if (Reference* r = Object::cast_to<Reference>(obj)) return Variant(Ref<Reference>(r));
    return Variant(obj);
}

bool _ClassDB::has_signal(StringName p_class, StringName p_signal) const {
    return ClassDB::has_signal(p_class, p_signal);
}

Dictionary _ClassDB::get_signal(StringName p_class, StringName p_signal) const {
    MethodInfo signal;
    if (!ClassDB::get_signal(p_class, p_signal, &signal)) return Dictionary();
    return signal.operator Dictionary();
}

Array _ClassDB::get_signal_list(StringName p_class, bool p_no_inheritance) const {
    List<MethodInfo> signals;
    ClassDB::get_signal_list(p_class, &signals, p_no_inheritance);
    Array ret;
    for (const List<MethodInfo>::Element* E = signals.front(); E; E = E->next()) {
        ret.push_back(E->get().operator Dictionary());
    }
    return ret;
}

Array _ClassDB::get_property_list(StringName p_class, bool p_no_inheritance) const {
    List<PropertyInfo> plist;
    ClassDB::get_property_list(p_class, &plist, p_no_inheritance);
    Array ret;
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        ret.push_back(E->get().operator Dictionary());
    }
    return ret;
}

Variant _ClassDB::get_property(Object* p_object, const StringName& p_property) const {
    Variant ret;
    ClassDB::get_property(p_object, p_property, ret);
    return ret;
}

Error _ClassDB::set_property(Object* p_object, const StringName& p_property, const Variant& p_value) const {
    bool valid = false;
    if (!ClassDB::set_property(p_object, p_property, p_value, &valid)) return ERR_UNAVAILABLE;
    return valid ? OK : ERR_INVALID_DATA;
}

bool _ClassDB::has_method(StringName p_class, StringName p_method, bool p_no_inheritance) const {
    return ClassDB::has_method(p_class, p_method, p_no_inheritance);
}

Array _ClassDB::get_method_list(StringName p_class, bool p_no_inheritance) const {
    List<MethodInfo> methods;
    ClassDB::get_method_list(p_class, &methods, p_no_inheritance);
    Array ret;
    for (const List<MethodInfo>::Element* E = methods.front(); E; E = E->next()) {
        Dictionary method;
        method["name"] = E->get().name;
        ret.push_back(method);
    }
    return ret;
}

PoolStringArray _ClassDB::get_integer_constant_list(const StringName& p_class, bool p_no_inheritance) const {
    List<String> constants;
    ClassDB::get_integer_constant_list(p_class, &constants, p_no_inheritance);
    return classdb_names(constants);
}

bool _ClassDB::has_integer_constant(const StringName& p_class, const StringName& p_name) const {
    bool success = false;
    ClassDB::get_integer_constant(p_class, p_name, &success);
    return success;
}

int _ClassDB::get_integer_constant(const StringName& p_class, const StringName& p_name) const {
    bool found = false;
    const int c = ClassDB::get_integer_constant(p_class, p_name, &found);
    ERR_FAIL_COND_V(!found, 0);
    return c;
}

bool _ClassDB::has_enum(const StringName& p_class, const StringName& p_name, bool p_no_inheritance) const {
    return ClassDB::has_enum(p_class, p_name, p_no_inheritance);
}

PoolStringArray _ClassDB::get_enum_list(const StringName& p_class, bool p_no_inheritance) const {
    List<StringName> enums;
    ClassDB::get_enum_list(p_class, &enums, p_no_inheritance);
    return classdb_names(enums);
}

PoolStringArray _ClassDB::get_enum_constants(const StringName& p_class, const StringName& p_enum,
                                             bool p_no_inheritance) const {
    List<StringName> constants;
    ClassDB::get_enum_constants(p_class, p_enum, &constants, p_no_inheritance);
    return classdb_names(constants);
}

StringName _ClassDB::get_integer_constant_enum(const StringName& p_class, const StringName& p_name,
                                               bool p_no_inheritance) const {
    return ClassDB::get_integer_constant_enum(p_class, p_name, p_no_inheritance);
}

StringName _ClassDB::get_category(const StringName& p_node) const {
    return ClassDB::get_category(p_node);
}

bool _ClassDB::is_class_enabled(StringName p_class) const {
    return ClassDB::is_class_enabled(p_class);
}

void _ClassDB::_bind_methods() {
    typedef _ClassDB C;
    ClassDB::bind_method("get_class_list", &C::get_class_list);
    ClassDB::bind_method("get_inheriters_from_class", &C::get_inheriters_from_class);
    ClassDB::bind_method("get_parent_class", &C::get_parent_class);
    ClassDB::bind_method("class_exists", &C::class_exists);
    ClassDB::bind_method("is_parent_class", &C::is_parent_class);
    ClassDB::bind_method("can_instance", &C::can_instance);
    ClassDB::bind_method("instance", &C::instance);
    ClassDB::bind_method("class_has_signal", &C::has_signal);
    ClassDB::bind_method("class_get_signal", &C::get_signal);
    ClassDB::bind_method("class_get_signal_list", &C::get_signal_list, false);
    ClassDB::bind_method("class_get_property_list", &C::get_property_list, false);
    ClassDB::bind_method("class_get_property", &C::get_property);
    ClassDB::bind_method("class_set_property", &C::set_property);
    ClassDB::bind_method("class_has_method", &C::has_method, false);
    ClassDB::bind_method("class_get_method_list", &C::get_method_list, false);
    ClassDB::bind_method("class_get_integer_constant_list", &C::get_integer_constant_list, false);
    ClassDB::bind_method("class_has_integer_constant", &C::has_integer_constant);
    ClassDB::bind_method("class_get_integer_constant", &C::get_integer_constant);
    ClassDB::bind_method("class_has_enum", &C::has_enum, false);
    ClassDB::bind_method("class_get_enum_list", &C::get_enum_list, false);
    ClassDB::bind_method("class_get_enum_constants", &C::get_enum_constants, false);
    ClassDB::bind_method("class_get_integer_constant_enum", &C::get_integer_constant_enum, false);
    ClassDB::bind_method("class_get_category", &C::get_category);
    ClassDB::bind_method("is_class_enabled", &C::is_class_enabled);
}
