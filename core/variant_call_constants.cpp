// The named constants of the value types (Vector3.UP, Transform.FLIP_X,
// Color.aliceblue) and the queries on them.

#include <limits>

#include "core/variant_call.h"

namespace variant_call {

namespace {

void int_constant(Variant::Type p_type, const char* p_name, int p_value) {
    tables->constant_data[p_type].int_constants[StringName(p_name)] = p_value;
}

void value_constant(Variant::Type p_type, const char* p_name, const Variant& p_value) {
    tables->constant_data[p_type].value_constants[StringName(p_name)] = p_value;
}

} // namespace

void register_constants() {
    ERR_FAIL_NULL(tables);
    using V = Variant;
    // Each colour under its name exactly as the table holds it: lower case, one word.
    for (int i = 0; i < Color::get_named_color_count(); i++) {
        tables->constant_data[V::COLOR].value_constants[StringName(Color::get_named_color_name(i))] =
            Color::get_named_color(i);
    }

    const real_t inf = std::numeric_limits<real_t>::infinity();
    int_constant(V::VECTOR3, "AXIS_X", Vector3::AXIS_X);
    int_constant(V::VECTOR3, "AXIS_Y", Vector3::AXIS_Y);
    int_constant(V::VECTOR3, "AXIS_Z", Vector3::AXIS_Z);
    value_constant(V::VECTOR3, "ZERO", Vector3(0, 0, 0));
    value_constant(V::VECTOR3, "ONE", Vector3(1, 1, 1));
    value_constant(V::VECTOR3, "INF", Vector3(inf, inf, inf));
    value_constant(V::VECTOR3, "LEFT", Vector3(-1, 0, 0));
    value_constant(V::VECTOR3, "RIGHT", Vector3(1, 0, 0));
    value_constant(V::VECTOR3, "UP", Vector3(0, 1, 0));
    value_constant(V::VECTOR3, "DOWN", Vector3(0, -1, 0));
    value_constant(V::VECTOR3, "FORWARD", Vector3(0, 0, -1));
    value_constant(V::VECTOR3, "BACK", Vector3(0, 0, 1));

    // 2D screens grow downwards: UP is -y here, unlike Vector3.
    int_constant(V::VECTOR2, "AXIS_X", Vector2::AXIS_X);
    int_constant(V::VECTOR2, "AXIS_Y", Vector2::AXIS_Y);
    value_constant(V::VECTOR2, "ZERO", Vector2(0, 0));
    value_constant(V::VECTOR2, "ONE", Vector2(1, 1));
    value_constant(V::VECTOR2, "INF", Vector2(inf, inf));
    value_constant(V::VECTOR2, "LEFT", Vector2(-1, 0));
    value_constant(V::VECTOR2, "RIGHT", Vector2(1, 0));
    value_constant(V::VECTOR2, "UP", Vector2(0, -1));
    value_constant(V::VECTOR2, "DOWN", Vector2(0, 1));

    value_constant(V::TRANSFORM2D, "IDENTITY", Transform2D());
    value_constant(V::TRANSFORM2D, "FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0));
    value_constant(V::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0));

    value_constant(V::TRANSFORM, "IDENTITY", Transform());
    value_constant(V::TRANSFORM, "FLIP_X", Transform(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
    value_constant(V::TRANSFORM, "FLIP_Y", Transform(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0));
    value_constant(V::TRANSFORM, "FLIP_Z", Transform(1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0));

    value_constant(V::BASIS, "IDENTITY", Basis());
    value_constant(V::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1));
    value_constant(V::BASIS, "FLIP_Y", Basis(1, 0, 0, 0, -1, 0, 0, 0, 1));
    value_constant(V::BASIS, "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));

    value_constant(V::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
    value_constant(V::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
    value_constant(V::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

    value_constant(V::QUAT, "IDENTITY", Quat(0, 0, 0, 1));
}

} // namespace variant_call

#define VARIANT_CONSTANT_CHECK_TYPE(m_fn, m_ret)                                                             \
    if (unlikely(uint32_t(p_type) >= uint32_t(VARIANT_MAX))) {                                              \
        _err_print_index_error(m_fn, __FILE__, __LINE__, p_type, VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
        return m_ret;                                                                                        \
    }

void Variant::get_constants_for_type(Variant::Type p_type, List<StringName>* p_constants) {
    VARIANT_CONSTANT_CHECK_TYPE("get_constants_for_type", );
    ERR_FAIL_NULL(p_constants);
    if (!variant_call::tables) return;
    const variant_call::ConstantData& cd = variant_call::tables->constant_data[p_type];
    for (const Map<StringName, int>::Element* e = cd.int_constants.front(); e; e = e->next()) {
        p_constants->push_back(e->key());
    }
    for (const Map<StringName, Variant>::Element* e = cd.value_constants.front(); e; e = e->next()) {
        p_constants->push_back(e->key());
    }
}

bool Variant::has_constant(Variant::Type p_type, const StringName& p_value) {
    VARIANT_CONSTANT_CHECK_TYPE("has_constant", false);
    if (!variant_call::tables) return false;
    const variant_call::ConstantData& cd = variant_call::tables->constant_data[p_type];
    return cd.int_constants.find(p_value) || cd.value_constants.find(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName& p_value, bool* r_valid) {
    if (r_valid) *r_valid = false;
    VARIANT_CONSTANT_CHECK_TYPE("get_constant_value", int64_t(0));
    if (!variant_call::tables) return int64_t(-1);
    const variant_call::ConstantData& cd = variant_call::tables->constant_data[p_type];
    if (const Map<StringName, int>::Element* e = cd.int_constants.find(p_value)) {
        if (r_valid) *r_valid = true;
        return e->value();
    }
    if (const Map<StringName, Variant>::Element* e = cd.value_constants.find(p_value)) {
        if (r_valid) *r_valid = true;
        return e->value();
    }
    // Only the flag tells a miss from an integer constant of -1.
    return int64_t(-1);
}

#undef VARIANT_CONSTANT_CHECK_TYPE
