#include "scene/property_utils.h"

#include <cmath>

#include "core/class_db.h"
#include "core/script_language.h"

namespace {

// A freed or null object stands for nothing.
Variant property_value_or_nil(const Variant& p_value) {
    if (p_value.get_type() == Variant::OBJECT && !static_cast<Object*>(p_value)) return Variant();
    return p_value;
}

// The name of an indexed entry: its last "/" is followed by digits only.
bool property_is_indexed(const String& p_name) {
    const int slash = p_name.rfind("/");
    if (slash < 0 || slash + 1 >= p_name.length()) return false;
    for (int i = slash + 1; i < p_name.length(); i++) {
        if (p_name[i] < '0' || p_name[i] > '9') return false;
    }
    return true;
}

} // namespace

bool PropertyUtils::is_property_value_different(const Variant& p_a, const Variant& p_b) {
    if (p_a.get_type() == Variant::REAL && p_b.get_type() == Variant::REAL) {
        const float a = float(double(p_a));
        const float b = float(double(p_b));
        if (a == b) return false;
        // NaN compares false here, so it is always different.
        const float tolerance = std::fmax(1e-5f, 1e-5f * std::fabs(a));
        return !(std::fabs(a - b) < tolerance);
    }
    return !property_value_or_nil(p_a).deep_equal(property_value_or_nil(p_b), 0);
}

Variant PropertyUtils::get_property_default_value(const Object* p_object, const StringName& p_property,
                                                  bool* r_is_valid, bool* r_is_class_default) {
    if (r_is_valid) *r_is_valid = false;
    if (r_is_class_default) *r_is_class_default = false;
    ERR_FAIL_NULL_V(p_object, Variant());

    Ref<Script> script = p_object->get_script();
    if (script.is_valid()) {
        Variant value;
        if (script->get_property_default_value(p_property, value)) {
            if (r_is_valid) *r_is_valid = true;
            return value;
        }
    }

    if (r_is_class_default) *r_is_class_default = true;
    bool found = false;
    const Variant value = ClassDB::class_get_default_property_value(p_object->get_class_name(), p_property, &found);
    if (found) {
        if (r_is_valid) *r_is_valid = true;
        return value;
    }
    if (r_is_valid) *r_is_valid = property_is_indexed(p_property);
    return Variant();
}
