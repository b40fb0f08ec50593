#include "core/class_db.h"

void ClassDB::add_property(const StringName& p_class, const PropertyInfo& p_pinfo, const StringName& p_setter,
                           const StringName& p_getter, int p_index) {
    {
        ReadLockGuard guard(lock);
        ERR_FAIL_COND(!classes.getptr(p_class));
    }
    // Either method may be bound later; the property is then set and read by name.
    MethodBind* mb_set = p_setter.empty() ? nullptr : get_method(p_class, p_setter);
    MethodBind* mb_get = p_getter.empty() ? nullptr : get_method(p_class, p_getter);

    WriteLockGuard guard(lock);
    ClassInfo* type = classes.getptr(p_class);
    ERR_FAIL_COND(!type);
    type->property_list.push_back(p_pinfo);
    PropertySetGet& psg = type->property_setget[StringName(p_pinfo.name)];
    psg.index = p_index;
    psg.setter = p_setter;
    psg.getter = p_getter;
    psg.setter_bind = mb_set;
    psg.getter_bind = mb_get;
    psg.type = p_pinfo.type;
}

void ClassDB::add_property_group(const StringName& p_class, const String& p_name, const String& p_prefix) {
    WriteLockGuard guard(lock);
    ClassInfo* type = classes.getptr(p_class);
    ERR_FAIL_COND(!type);
    type->property_list.push_back(
        PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, p_prefix, PROPERTY_USAGE_GROUP));
}

namespace {

// Climbs from the object's class; the records live until the registry is cleaned.
template <class F> auto find_in_chain(ClassDB::ClassInfo* p_type, F p_pick) -> decltype(p_pick(p_type)) {
    for (ClassDB::ClassInfo* type = p_type; type; type = type->inherits_ptr) {
        if (auto found = p_pick(type)) return found;
    }
    return nullptr;
}

} // namespace

bool ClassDB::set_property(Object* p_object, const StringName& p_property, const Variant& p_value,
                           bool* r_valid) {
    ERR_FAIL_NULL_V(p_object, false);
    ClassInfo* type = classes.getptr(p_object->get_class_name());
    const PropertySetGet* psg = find_in_chain(
        type, [&](ClassInfo* t) -> const PropertySetGet* { return t->property_setget.getptr(p_property); });
    if (!psg) return false;
    if (psg->setter.empty()) {
        if (r_valid) *r_valid = false;
        return true;
    }

    Variant index = psg->index;
    const Variant* args[2] = {&index, &p_value};
    const Variant** argptrs = psg->index >= 0 ? args : args + 1;
    int argcount = psg->index >= 0 ? 2 : 1;
    Variant::CallError ce;
    if (psg->setter_bind) {
        psg->setter_bind->call(p_object, argptrs, argcount, ce);
    } else {
        p_object->call(psg->setter, argptrs, argcount, ce);
    }
    if (r_valid) *r_valid = ce.error == Variant::CallError::CALL_OK;
    return true;
}

bool ClassDB::get_property(Object* p_object, const StringName& p_property, Variant& r_value) {
    ERR_FAIL_NULL_V(p_object, false);
    for (ClassInfo* type = classes.getptr(p_object->get_class_name()); type; type = type->inherits_ptr) {
        const PropertySetGet* psg = type->property_setget.getptr(p_property);
        if (psg) {
            if (psg->getter.empty()) return true; // write-only: the value stays as it was
            Variant::CallError ce;
            if (psg->index >= 0) {
                Variant index = psg->index;
                const Variant* args[1] = {&index};
                r_value = p_object->call(psg->getter, args, 1, ce);
            } else if (psg->getter_bind) {
                r_value = psg->getter_bind->call(p_object, nullptr, 0, ce);
            } else {
                r_value = p_object->call(psg->getter, nullptr, 0, ce);
            }
            return true;
        }
        const int* constant = type->constant_map.getptr(p_property);
        if (constant) {
            r_value = *constant;
            return true;
        }
    }
    return false;
}

int ClassDB::get_property_index(const StringName& p_class, const StringName& p_property, bool* r_is_valid) {
    const PropertySetGet* psg =
        find_in_chain(classes.getptr(p_class), [&](ClassInfo* t) -> const PropertySetGet* {
            return t->property_setget.getptr(p_property);
        });
    if (r_is_valid) *r_is_valid = psg != nullptr;
    return psg ? psg->index : -1;
}

Variant::Type ClassDB::get_property_type(const StringName& p_class, const StringName& p_property,
                                         bool* r_is_valid) {
    const PropertySetGet* psg =
        find_in_chain(classes.getptr(p_class), [&](ClassInfo* t) -> const PropertySetGet* {
            return t->property_setget.getptr(p_property);
        });
    if (r_is_valid) *r_is_valid = psg != nullptr;
    return psg ? psg->type : Variant::NIL;
}

StringName ClassDB::get_property_setter(const StringName& p_class, const StringName& p_property) {
    const PropertySetGet* psg =
        find_in_chain(classes.getptr(p_class), [&](ClassInfo* t) -> const PropertySetGet* {
            return t->property_setget.getptr(p_property);
        });
    return psg ? psg->setter : StringName();
}

StringName ClassDB::get_property_getter(const StringName& p_class, const StringName& p_property) {
    const PropertySetGet* psg =
        find_in_chain(classes.getptr(p_class), [&](ClassInfo* t) -> const PropertySetGet* {
            return t->property_setget.getptr(p_property);
        });
    return psg ? psg->getter : StringName();
}

bool ClassDB::has_property(const StringName& p_class, const StringName& p_property, bool p_no_inheritance) {
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        if (type->property_setget.has(p_property)) return true;
        if (p_no_inheritance) break;
    }
    return false;
}

void ClassDB::get_property_list(const StringName& p_class, List<PropertyInfo>* p_list, bool p_no_inheritance,
                                const Object* p_validator) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        for (const List<PropertyInfo>::Element* E = type->property_list.front(); E; E = E->next()) {
            PropertyInfo pi = E->get();
            if (p_validator) p_validator->_validate_property(pi);
            p_list->push_back(pi);
        }
        if (p_no_inheritance) break;
    }
}

// --- Default values ------------------------------------------------------------------------

void ClassDB::set_property_default_value(const StringName& p_class, const StringName& p_name,
                                         const Variant& p_default) {
    default_values[p_class][p_name] = p_default;
}

namespace {

void gather_defaults(Object* p_object, HashMap<StringName, Variant, StringName::Hasher>& r_table) {
    List<PropertyInfo> plist;
    p_object->get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        const PropertyInfo& pi = E->get();
        if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) continue;
        StringName name = pi.name;
        if (r_table.has(name)) continue; // a value placed by hand wins
        r_table[name] = p_object->get(name);
    }
}

} // namespace

Variant ClassDB::class_get_default_property_value(const StringName& p_class, const StringName& p_property,
                                                  bool* r_valid) {
    if (!default_values_cached.has(p_class)) {
        HashMap<StringName, Variant, StringName::Hasher>& table = default_values[p_class];
        // Engine singletons are consulted once the engine registry exists;
        // until then only classes that can be instanced give defaults.
        Object* obj = can_instance(p_class) ? instance(p_class) : nullptr;
        if (obj) {
            gather_defaults(obj, table);
            memdelete(obj);
        }
        default_values_cached.insert(p_class);
    }
    const HashMap<StringName, Variant, StringName::Hasher>* table = default_values.getptr(p_class);
    const Variant* value = table ? table->getptr(p_property) : nullptr;
    if (r_valid) *r_valid = value != nullptr;
    return value ? *value : Variant();
}

void ClassDB::cleanup_defaults() {
    default_values.clear();
    default_values_cached.clear();
}
