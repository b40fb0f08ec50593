#include "modules/ovscript/ovscript_data_type.h"

#include "core/class_db.h"
#include "core/object.h"

// The object a value holds, or null for a non-object, a null object and an
// object already freed (its tracker is cleared, so the pointer reads null).
static Object* ovscript_live_object(const Variant& p_variant) {
    if (p_variant.get_type() != Variant::OBJECT || p_variant.is_invalid_object()) return nullptr;
    return p_variant.operator Object*();
}

bool OVScriptDataType::is_type(const Variant& p_variant, bool p_allow_implicit_conversion) const {
    if (!has_type) return true;
    switch (kind) {
        case BUILTIN: {
            const Variant::Type var_type = p_variant.get_type();
            if (var_type == builtin_type) return true;
            return p_allow_implicit_conversion && Variant::can_convert_strict(var_type, builtin_type);
        }
        case NATIVE: {
            if (p_variant.get_type() == Variant::NIL) return true;
            // A freed object is refused like a null one: its class cannot be read.
            Object* obj = ovscript_live_object(p_variant);
            if (!obj) return false;
            const StringName obj_class = obj->get_class_name();
            if (ClassDB::is_parent_class(obj_class, native_type)) return true;
            return ClassDB::is_parent_class(obj_class, StringName("_" + String(native_type)));
        }
        case SCRIPT:
        case OVSCRIPT: {
            if (p_variant.get_type() == Variant::NIL) return true;
            Object* obj = ovscript_live_object(p_variant);
            if (!obj || !obj->get_script_instance()) return false;
            Ref<Script> base = obj->get_script_instance()->get_script();
            while (base.is_valid()) {
                if (base.ptr() == script_type) return true;
                base = base->get_base_script();
            }
            return false;
        }
        case UNINITIALIZED:
            break;
    }
    return false;
}

OVScriptDataType::operator PropertyInfo() const {
    PropertyInfo info;
    if (!has_type) {
        info.type = Variant::NIL;
        info.usage |= PROPERTY_USAGE_ANY_TYPE;
        return info;
    }
    switch (kind) {
        case BUILTIN:
            info.type = builtin_type;
            break;
        case NATIVE:
            info.type = Variant::OBJECT;
            info.class_name = native_type;
            break;
        case SCRIPT:
        case OVSCRIPT:
            info.type = Variant::OBJECT;
            info.class_name = script_type ? script_type->get_instance_base_type() : StringName();
            break;
        case UNINITIALIZED:
            break;
    }
    return info;
}

// --- OVScriptNativeClass ----------------------------------------------------------

OVScriptNativeClass::OVScriptNativeClass(const StringName& p_name) : name(p_name) {}

bool OVScriptNativeClass::_get(const StringName& p_name, Variant& r_ret) const {
    bool ok = false;
    const int value = ClassDB::get_integer_constant(name, p_name, &ok);
    if (!ok) return false;
    r_ret = value;
    return true;
}

Object* OVScriptNativeClass::instance() { return ClassDB::instance(name); }

Variant OVScriptNativeClass::_new() {
    Object* obj = instance();
    ERR_FAIL_COND_V_MSG(!obj, Variant(), "Class type: '" + String(name) + "' is not instantiable.");
    // A Reference becomes counted by the value; any other object is the caller's.
    return Variant(obj);
}

void OVScriptNativeClass::_bind_methods() { ClassDB::bind_method("new", &OVScriptNativeClass::_new); }
