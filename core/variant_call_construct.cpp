// Building values by type: the default value, a copy or conversion from one
// argument, and the registered constructors from several.

#include "core/property_info.h"
#include "core/variant_call.h"

namespace variant_call {

namespace {

float fa(const Variant** p_args, int p_idx) { return p_args[p_idx]->operator float(); }
Vector2 v2a(const Variant** p_args, int p_idx) { return p_args[p_idx]->operator Vector2(); }
Vector3 v3a(const Variant** p_args, int p_idx) { return p_args[p_idx]->operator Vector3(); }

Variant Vector2_init1(const Variant** p_args) { return Vector2(fa(p_args, 0), fa(p_args, 1)); }

Variant Rect2_init1(const Variant** p_args) { return Rect2(v2a(p_args, 0), v2a(p_args, 1)); }

Variant Rect2_init2(const Variant** p_args) {
    return Rect2(fa(p_args, 0), fa(p_args, 1), fa(p_args, 2), fa(p_args, 3));
}

Variant Transform2D_init2(const Variant** p_args) { return Transform2D(fa(p_args, 0), v2a(p_args, 1)); }

Variant Transform2D_init3(const Variant** p_args) {
    return Transform2D(v2a(p_args, 0), v2a(p_args, 1), v2a(p_args, 2));
}

Variant Vector3_init1(const Variant** p_args) {
    return Vector3(fa(p_args, 0), fa(p_args, 1), fa(p_args, 2));
}

Variant Plane_init1(const Variant** p_args) {
    return Plane(fa(p_args, 0), fa(p_args, 1), fa(p_args, 2), fa(p_args, 3));
}

// The plane through three points; collinear or coincident points have no
// normal and give the all-zero plane.
Variant Plane_init2(const Variant** p_args) {
    const Vector3 v1 = v3a(p_args, 0);
    const Vector3 v2 = v3a(p_args, 1);
    const Vector3 v3 = v3a(p_args, 2);
    Vector3 normal = (v1 - v3).cross(v1 - v2);
    const real_t l2 = normal.length_squared();
    normal = l2 == 0 ? Vector3() : normal / Math::sqrt(l2);
    return Plane(normal, normal.dot(v1));
}

Variant Plane_init3(const Variant** p_args) { return Plane(v3a(p_args, 0), fa(p_args, 1)); }

Variant Quat_init1(const Variant** p_args) {
    return Quat(fa(p_args, 0), fa(p_args, 1), fa(p_args, 2), fa(p_args, 3));
}

Variant Quat_init2(const Variant** p_args) { return Quat(v3a(p_args, 0), fa(p_args, 1)); }

Variant Quat_init3(const Variant** p_args) { return Quat(v3a(p_args, 0)); }

Variant Color_init1(const Variant** p_args) {
    return Color(fa(p_args, 0), fa(p_args, 1), fa(p_args, 2), fa(p_args, 3));
}

Variant Color_init2(const Variant** p_args) {
    return Color(fa(p_args, 0), fa(p_args, 1), fa(p_args, 2), 1.0f);
}

Variant AABB_init1(const Variant** p_args) { return ::AABB(v3a(p_args, 0), v3a(p_args, 1)); }

Variant Basis_init1(const Variant** p_args) {
    return Basis(v3a(p_args, 0), v3a(p_args, 1), v3a(p_args, 2));
}

Variant Basis_init2(const Variant** p_args) { return Basis(v3a(p_args, 0), fa(p_args, 1)); }

Variant Transform_init1(const Variant** p_args) {
    return Transform(Basis(v3a(p_args, 0), v3a(p_args, 1), v3a(p_args, 2)), v3a(p_args, 3));
}

Variant Transform_init2(const Variant** p_args) {
    return Transform(p_args[0]->operator Basis(), v3a(p_args, 1));
}

Variant default_value(Variant::Type p_type) {
    switch (p_type) {
        case Variant::BOOL: return false;
        case Variant::INT: return int64_t(0);
        case Variant::REAL: return 0.0;
        case Variant::STRING: return String();
        case Variant::VECTOR2: return Vector2();
        case Variant::RECT2: return Rect2();
        case Variant::VECTOR3: return Vector3();
        case Variant::TRANSFORM2D: return Transform2D();
        case Variant::PLANE: return Plane();
        case Variant::QUAT: return Quat();
        case Variant::AABB: return ::AABB();
        case Variant::BASIS: return Basis();
        case Variant::TRANSFORM: return Transform();
        case Variant::COLOR: return Color();
        case Variant::NODE_PATH: return NodePath();
        case Variant::RID: return ::RID();
        case Variant::OBJECT: return static_cast<Object*>(nullptr);
        case Variant::DICTIONARY: return Dictionary();
        case Variant::ARRAY: return Array();
        case Variant::POOL_BYTE_ARRAY: return PoolByteArray();
        case Variant::POOL_INT_ARRAY: return PoolIntArray();
        case Variant::POOL_REAL_ARRAY: return PoolRealArray();
        case Variant::POOL_STRING_ARRAY: return PoolStringArray();
        case Variant::POOL_VECTOR2_ARRAY: return PoolVector2Array();
        case Variant::POOL_VECTOR3_ARRAY: return PoolVector3Array();
        case Variant::POOL_COLOR_ARRAY: return PoolColorArray();
        default: return Variant();
    }
}

// One argument made into the type by its conversion operator; a Color reads
// a String as an HTML code and any other value as 0xRRGGBBAA.
Variant convert_value(Variant::Type p_type, const Variant& p_from) {
    switch (p_type) {
        case Variant::BOOL: return p_from.operator bool();
        case Variant::INT: return p_from.operator int64_t();
        case Variant::REAL: return p_from.operator double();
        case Variant::STRING: return p_from.operator String();
        case Variant::VECTOR2: return p_from.operator Vector2();
        case Variant::RECT2: return p_from.operator Rect2();
        case Variant::VECTOR3: return p_from.operator Vector3();
        case Variant::TRANSFORM2D: return p_from.operator Transform2D();
        case Variant::PLANE: return p_from.operator Plane();
        case Variant::QUAT: return p_from.operator Quat();
        case Variant::AABB: return p_from.operator ::AABB();
        case Variant::BASIS: return p_from.operator Basis();
        case Variant::TRANSFORM: return p_from.operator Transform();
        case Variant::COLOR:
            if (p_from.get_type() == Variant::STRING) return Color::html(p_from.operator String());
            return Color::hex(p_from.operator unsigned int());
        case Variant::NODE_PATH: return p_from.operator NodePath();
        case Variant::RID: return p_from.operator ::RID();
        case Variant::OBJECT: return p_from.operator Object*();
        case Variant::DICTIONARY: return p_from.operator Dictionary();
        case Variant::ARRAY: return p_from.operator Array();
        case Variant::POOL_BYTE_ARRAY: return p_from.operator PoolByteArray();
        case Variant::POOL_INT_ARRAY: return p_from.operator PoolIntArray();
        case Variant::POOL_REAL_ARRAY: return p_from.operator PoolRealArray();
        case Variant::POOL_STRING_ARRAY: return p_from.operator PoolStringArray();
        case Variant::POOL_VECTOR2_ARRAY: return p_from.operator PoolVector2Array();
        case Variant::POOL_VECTOR3_ARRAY: return p_from.operator PoolVector3Array();
        case Variant::POOL_COLOR_ARRAY: return p_from.operator PoolColorArray();
        default: return Variant();
    }
}

} // namespace

void add_constructor(ConstructAdapter p_adapter, Variant::Type p_type, std::initializer_list<Arg> p_args) {
    ERR_FAIL_NULL(tables);
    ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
    ConstructData cd;
    cd.adapter = p_adapter;
    for (const Arg& a : p_args) {
        if (!a.name || !a.name[0]) break;
        cd.argument_names.push_back(a.name);
        cd.argument_types.push_back(a.type);
    }
    cd.argument_count = cd.argument_types.size();
    tables->construct_funcs[p_type].constructor_list.push_back(cd);
}

void register_constructors() {
    using V = Variant;
    add_constructor(Vector2_init1, V::VECTOR2, {{"x", V::REAL}, {"y", V::REAL}});
    add_constructor(Rect2_init1, V::RECT2, {{"position", V::VECTOR2}, {"size", V::VECTOR2}});
    add_constructor(Rect2_init2, V::RECT2, {{"x", V::REAL}, {"y", V::REAL}, {"width", V::REAL}, {"height", V::REAL}});
    add_constructor(Transform2D_init2, V::TRANSFORM2D, {{"rotation", V::REAL}, {"position", V::VECTOR2}});
    add_constructor(Transform2D_init3, V::TRANSFORM2D,
                    {{"x_axis", V::VECTOR2}, {"y_axis", V::VECTOR2}, {"origin", V::VECTOR2}});
    add_constructor(Vector3_init1, V::VECTOR3, {{"x", V::REAL}, {"y", V::REAL}, {"z", V::REAL}});
    add_constructor(Plane_init1, V::PLANE, {{"a", V::REAL}, {"b", V::REAL}, {"c", V::REAL}, {"d", V::REAL}});
    add_constructor(Plane_init2, V::PLANE, {{"v1", V::VECTOR3}, {"v2", V::VECTOR3}, {"v3", V::VECTOR3}});
    add_constructor(Plane_init3, V::PLANE, {{"normal", V::VECTOR3}, {"d", V::REAL}});
    add_constructor(Quat_init1, V::QUAT, {{"x", V::REAL}, {"y", V::REAL}, {"z", V::REAL}, {"w", V::REAL}});
    add_constructor(Quat_init2, V::QUAT, {{"axis", V::VECTOR3}, {"angle", V::REAL}});
    add_constructor(Quat_init3, V::QUAT, {{"euler", V::VECTOR3}});
    add_constructor(Color_init1, V::COLOR, {{"r", V::REAL}, {"g", V::REAL}, {"b", V::REAL}, {"a", V::REAL}});
    add_constructor(Color_init2, V::COLOR, {{"r", V::REAL}, {"g", V::REAL}, {"b", V::REAL}});
    add_constructor(AABB_init1, V::AABB, {{"position", V::VECTOR3}, {"size", V::VECTOR3}});
    add_constructor(Basis_init1, V::BASIS, {{"x_axis", V::VECTOR3}, {"y_axis", V::VECTOR3}, {"z_axis", V::VECTOR3}});
    add_constructor(Basis_init2, V::BASIS, {{"axis", V::VECTOR3}, {"angle", V::REAL}});
    add_constructor(Transform_init1, V::TRANSFORM,
                    {{"x_axis", V::VECTOR3}, {"y_axis", V::VECTOR3}, {"z_axis", V::VECTOR3}, {"origin", V::VECTOR3}});
    add_constructor(Transform_init2, V::TRANSFORM, {{"basis", V::BASIS}, {"origin", V::VECTOR3}});
}

} // namespace variant_call

Variant Variant::construct(Variant::Type p_type, const Variant** p_args, int p_argcount, CallError& r_error,
                           bool p_strict) {
    r_error.error = CallError::CALL_ERROR_INVALID_METHOD;
    if (unlikely(uint32_t(p_type) >= uint32_t(VARIANT_MAX))) {
        _err_print_index_error("construct", __FILE__, __LINE__, p_type, VARIANT_MAX, "p_type", "VARIANT_MAX");
        return Variant();
    }
    r_error.error = CallError::CALL_OK;
    if (p_argcount == 0) return variant_call::default_value(p_type);
    if (p_argcount < 0) {
        r_error.error = CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
    if (p_argcount == 1) {
        const Variant& from = *p_args[0];
        if (from.get_type() == p_type) return from;
        if (!p_strict || can_convert(from.get_type(), p_type)) return variant_call::convert_value(p_type, from);
    }
    if (variant_call::tables) {
        const List<variant_call::ConstructData>& list = variant_call::tables->construct_funcs[p_type].constructor_list;
        for (const List<variant_call::ConstructData>::Element* e = list.front(); e; e = e->next()) {
            const variant_call::ConstructData& cd = e->get();
            if (cd.argument_count != p_argcount) continue;
            const Variant::Type* types = cd.argument_types.ptr();
            for (int i = 0; i < cd.argument_count; i++) {
                const Variant::Type from = p_args[i]->get_type();
                if (from != types[i] && !can_convert(from, types[i])) {
                    r_error.error = CallError::CALL_ERROR_INVALID_ARGUMENT;
                    r_error.argument = i;
                    r_error.expected = types[i];
                    return Variant();
                }
            }
            return cd.adapter(p_args);
        }
    }
    r_error.error = CallError::CALL_ERROR_INVALID_METHOD;
    return Variant();
}

void Variant::get_constructor_list(Variant::Type p_type, List<MethodInfo>* p_list) {
    if (unlikely(uint32_t(p_type) >= uint32_t(VARIANT_MAX))) {
        _err_print_index_error("get_constructor_list", __FILE__, __LINE__, p_type, VARIANT_MAX, "p_type",
                               "VARIANT_MAX");
        return;
    }
    const String type_name = get_type_name(p_type);
    if (variant_call::tables) {
        const List<variant_call::ConstructData>& list = variant_call::tables->construct_funcs[p_type].constructor_list;
        for (const List<variant_call::ConstructData>::Element* e = list.front(); e; e = e->next()) {
            const variant_call::ConstructData& cd = e->get();
            MethodInfo mi;
            mi.name = type_name;
            mi.return_value.type = p_type;
            for (int i = 0; i < cd.argument_count; i++) {
                PropertyInfo pi;
                pi.name = cd.argument_names[i];
                pi.type = cd.argument_types[i];
                mi.arguments.push_back(pi);
            }
            p_list->push_back(mi);
        }
    }
    for (int i = 0; i < VARIANT_MAX; i++) {
        if (i == p_type || !can_convert(Variant::Type(i), p_type)) continue;
        MethodInfo mi;
        mi.name = type_name;
        mi.return_value.type = p_type;
        PropertyInfo pi;
        pi.name = "from";
        pi.type = Variant::Type(i);
        mi.arguments.push_back(pi);
        p_list->push_back(mi);
    }
}
