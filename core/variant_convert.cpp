// Conversions out of a Variant: the two conversion tables and one operator
// per target type. No conversion fails: a source that does not convert
// gives the target's default.

#include <cmath>

#include "core/core_string_names.h"
#include "core/io/ip_address.h"
#include "core/object.h"
#include "core/variant.h"
#include "core/variant_writer.h"

namespace {

struct ConvertRule {
    Variant::Type target;
    std::initializer_list<Variant::Type> lenient;
    std::initializer_list<Variant::Type> strict;
};

bool type_in(Variant::Type p_type, std::initializer_list<Variant::Type> p_list) {
    for (Variant::Type t : p_list) {
        if (t == p_type) return true;
    }
    return false;
}

#define POOL_KINDS                                                                                            \
    Variant::POOL_BYTE_ARRAY, Variant::POOL_INT_ARRAY, Variant::POOL_STRING_ARRAY, Variant::POOL_REAL_ARRAY, \
        Variant::POOL_COLOR_ARRAY, Variant::POOL_VECTOR2_ARRAY, Variant::POOL_VECTOR3_ARRAY

bool convert_allowed(Variant::Type p_from, Variant::Type p_to, bool p_strict) {
    if (p_from == p_to) return true;
    if (p_to == Variant::NIL) return true;
    if (p_from == Variant::NIL) return p_to == Variant::OBJECT;
    if (unsigned(p_to) >= unsigned(Variant::VARIANT_MAX)) return false;
    using V = Variant;
    switch (p_to) {
        case V::BOOL: return p_strict ? type_in(p_from, {V::INT, V::REAL}) : type_in(p_from, {V::INT, V::REAL, V::STRING});
        case V::INT: return p_strict ? type_in(p_from, {V::BOOL, V::REAL}) : type_in(p_from, {V::BOOL, V::REAL, V::STRING});
        case V::REAL: return p_strict ? type_in(p_from, {V::BOOL, V::INT}) : type_in(p_from, {V::BOOL, V::INT, V::STRING});
        case V::STRING: return p_strict ? p_from == V::NODE_PATH : p_from != V::OBJECT;
        case V::TRANSFORM2D: return p_from == V::TRANSFORM;
        case V::QUAT: return p_from == V::BASIS;
        case V::BASIS: return type_in(p_from, {V::QUAT, V::VECTOR3});
        case V::TRANSFORM: return type_in(p_from, {V::TRANSFORM2D, V::QUAT, V::BASIS});
        case V::COLOR: return type_in(p_from, {V::STRING, V::INT});
        case V::NODE_PATH: return p_from == V::STRING;
        case V::RID: return p_from == V::OBJECT;
        case V::ARRAY: return type_in(p_from, {POOL_KINDS});
        case V::POOL_BYTE_ARRAY:
        case V::POOL_INT_ARRAY:
        case V::POOL_REAL_ARRAY:
        case V::POOL_STRING_ARRAY:
        case V::POOL_VECTOR2_ARRAY:
        case V::POOL_VECTOR3_ARRAY:
        case V::POOL_COLOR_ARRAY: return p_from == V::ARRAY;
        default: return false;
    }
}

#undef POOL_KINDS

// Truncation toward zero of a double into an integer type. A value outside
// the target's range saturates at its end and NaN gives 0, rather than an
// undefined conversion.
template <class I>
I truncate_real(double p_value) {
    constexpr double lo = double(std::numeric_limits<I>::min());
    constexpr double hi = double(std::numeric_limits<I>::max());
    if (std::isnan(p_value)) return 0;
    if (p_value <= lo) return std::numeric_limits<I>::min();
    if (p_value >= hi) return std::numeric_limits<I>::max();
    return I(p_value);
}

} // namespace

bool Variant::can_convert(Type p_from, Type p_to) { return convert_allowed(p_from, p_to, false); }

bool Variant::can_convert_strict(Type p_from, Type p_to) { return convert_allowed(p_from, p_to, true); }

// --- Integers and floats ----------------------------------------------------------

Variant::operator int64_t() const {
    switch (type) {
        case BOOL: return _data._bool ? 1 : 0;
        case INT: return _data._int;
        case REAL: return truncate_real<int64_t>(_data._real);
        case STRING: return _get<String>()->to_int64();
        default: return 0;
    }
}

Variant::operator signed int() const {
    switch (type) {
        case BOOL: return _data._bool ? 1 : 0;
        case INT: return int(uint32_t(uint64_t(_data._int)));
        case REAL: return truncate_real<int32_t>(_data._real);
        case STRING: return _get<String>()->to_int();
        default: return 0;
    }
}

Variant::operator unsigned int() const {
    switch (type) {
        case BOOL: return _data._bool ? 1 : 0;
        case INT: return uint32_t(uint64_t(_data._int));
        case REAL: return uint32_t(uint64_t(truncate_real<int64_t>(_data._real)));
        case STRING: return uint32_t(_get<String>()->to_int());
        default: return 0;
    }
}

Variant::operator uint64_t() const {
    switch (type) {
        case BOOL: return _data._bool ? 1 : 0;
        case INT: return uint64_t(_data._int);
        case REAL:
            // Values from 2^63 up convert exactly; negative ones go through the signed form.
            if (_data._real >= 9223372036854775808.0) return truncate_real<uint64_t>(_data._real);
            return uint64_t(truncate_real<int64_t>(_data._real));
        case STRING: return uint64_t(int64_t(_get<String>()->to_int()));
        default: return 0;
    }
}

Variant::operator signed short() const { return int16_t(uint16_t(uint32_t(operator signed int()))); }
Variant::operator unsigned short() const { return uint16_t(uint32_t(operator signed int())); }
Variant::operator signed char() const { return int8_t(uint8_t(uint32_t(operator signed int()))); }
Variant::operator unsigned char() const { return uint8_t(uint32_t(operator signed int())); }
Variant::operator wchar_t() const { return wchar_t(operator unsigned int()); }
// The layout enumerations read as 32-bit integers.
Variant::operator Orientation() const { return Orientation(operator signed int()); }
Variant::operator Margin() const { return Margin(operator signed int()); }

Variant::operator double() const {
    switch (type) {
        case BOOL: return _data._bool ? 1.0 : 0.0;
        case INT: return double(_data._int);
        case REAL: return _data._real;
        case STRING: return _get<String>()->to_double();
        default: return 0.0;
    }
}

Variant::operator float() const {
    switch (type) {
        case BOOL: return _data._bool ? 1.0f : 0.0f;
        case INT: return float(_data._int);
        case REAL: return float(_data._real);
        case STRING: return float(_get<String>()->to_double());
        default: return 0.0f;
    }
}

// --- Names and paths ------------------------------------------------------------------

Variant::operator StringName() const {
    if (type == NODE_PATH) {
        const NodePath& np = *_get<NodePath>();
        if (np.get_name_count() == 1 && np.get_subname_count() == 0) return np.get_name(0);
        return StringName(String(np));
    }
    return StringName(operator String());
}

Variant::operator NodePath() const {
    if (type == NODE_PATH) return *_get<NodePath>();
    if (type == STRING) return NodePath(*_get<String>());
    return NodePath();
}

// --- Math values ------------------------------------------------------------------------

Variant::operator Vector2() const {
    if (type == VECTOR2) return *_get<Vector2>();
    if (type == VECTOR3) return Vector2(_get<Vector3>()->x, _get<Vector3>()->y);
    return Vector2();
}

Variant::operator Rect2() const { return type == RECT2 ? *_get<Rect2>() : Rect2(); }

Variant::operator Vector3() const {
    if (type == VECTOR3) return *_get<Vector3>();
    if (type == VECTOR2) return Vector3(_get<Vector2>()->x, _get<Vector2>()->y, 0.0f);
    return Vector3();
}

Variant::operator Plane() const { return type == PLANE ? *_get<Plane>() : Plane(); }

Variant::operator ::AABB() const { return type == AABB ? *_data._aabb : ::AABB(); }

Variant::operator Quat() const {
    if (type == QUAT) return *_get<Quat>();
    if (type == BASIS) return _data._basis->get_quat();
    if (type == TRANSFORM) return _data._transform->basis.get_quat();
    return Quat();
}

Variant::operator Basis() const {
    switch (type) {
        case BASIS: return *_data._basis;
        case QUAT: {
            Basis b;
            b.set_quat(*_get<Quat>());
            return b;
        }
        case VECTOR3: {
            Basis b;
            b.set_euler_yxz(*_get<Vector3>());
            return b;
        }
        case TRANSFORM: return _data._transform->basis;
        default: return Basis();
    }
}

Variant::operator Transform() const {
    switch (type) {
        case TRANSFORM: return *_data._transform;
        case BASIS: return Transform(*_data._basis, Vector3());
        case QUAT: {
            Basis b;
            b.set_quat(*_get<Quat>());
            return Transform(b, Vector3());
        }
        case TRANSFORM2D: {
            const ::Transform2D& t = *_data._transform2d;
            Transform m;
            m.basis.elements[0] = Vector3(t.elements[0].x, t.elements[1].x, 0);
            m.basis.elements[1] = Vector3(t.elements[0].y, t.elements[1].y, 0);
            m.basis.elements[2] = Vector3(0, 0, 1);
            m.origin = Vector3(t.elements[2].x, t.elements[2].y, 0);
            return m;
        }
        default: return Transform();
    }
}

Variant::operator Transform2D() const {
    if (type == TRANSFORM2D) return *_data._transform2d;
    if (type == TRANSFORM) {
        const Transform& t = *_data._transform;
        ::Transform2D m;
        m.elements[0] = Vector2(t.basis.elements[0].x, t.basis.elements[1].x);
        m.elements[1] = Vector2(t.basis.elements[0].y, t.basis.elements[1].y);
        m.elements[2] = Vector2(t.origin.x, t.origin.y);
        return m;
    }
    return ::Transform2D();
}

Variant::operator Color() const {
    if (type == COLOR) return *_get<Color>();
    if (type == STRING) return Color::html(*_get<String>());
    if (type == INT) return Color::hex(uint32_t(uint64_t(_data._int)));
    return Color();
}

// --- Handles and objects -------------------------------------------------------------

Variant::operator ::RID() const {
    if (type == RID) return *_get<::RID>();
    if (type != OBJECT) return ::RID();
    const ObjData& o = _obj();
    if (!o.tracker) return o.ref.get_rid();
    Object* obj = o.tracker->instance.load();
    ERR_FAIL_NULL_V_MSG(obj, ::RID(), "Attempted get RID on a deleted object.");
    CallError err;
    StringName method = CoreStringNames::get_singleton() ? CoreStringNames::get_singleton()->get_rid
                                                        : StringName("get_rid");
    Variant ret = obj->call(method, nullptr, 0, err);
    if (err.error == CallError::CALL_OK && ret.get_type() == RID) return *ret._get<::RID>();
    return ::RID();
}

Variant::operator RefPtr() const { return type == OBJECT ? _obj().ref : RefPtr(); }

Variant::operator Object*() const {
    if (type != OBJECT) return nullptr;
    if (_obj().tracker) return _obj().tracker->instance.load();
    return _obj().ref.get();
}

// --- Containers ------------------------------------------------------------------------

Variant::operator Dictionary() const { return type == DICTIONARY ? *_get<Dictionary>() : Dictionary(); }

// --- Network address and text syntax ----------------------------------------------------

Variant::Variant(const IP_Address& p_address) : type(STRING) { _init(String(p_address)); }

Variant::operator IP_Address() const {
    // A list of four numbers reads as the IPv4 bytes; anything else by its text.
    if (type == POOL_BYTE_ARRAY || type == POOL_INT_ARRAY || type == POOL_REAL_ARRAY) {
        PoolVector<int> bytes = operator PoolVector<int>();
        if (bytes.size() == 4) return IP_Address(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    return IP_Address(operator String());
}

String Variant::get_construct_string() const {
    String text;
    VariantWriter::write_to_string(*this, text);
    return text;
}
