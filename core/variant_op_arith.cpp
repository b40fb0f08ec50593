// The arithmetic, bitwise, concatenation and formatting rows of the operator
// frame. Integer arithmetic is done in unsigned 64 bits so that sums,
// differences, products and negation wrap; floating-point arithmetic keeps
// its IEEE results. Every pair without a rule fails: valid false and the
// result untouched.

#include "core/variant_payload.h"

namespace {

typedef Variant V;

bool is_numeric_type(const V& p_v) {
    return p_v.get_type() == V::INT || p_v.get_type() == V::REAL;
}

// A scalar that scales 32-bit components: an int goes straight to float, a
// real is rounded to the nearest float.
float scalar32(const V& p_v) {
    if (p_v.get_type() == V::INT) return float(VariantPayload::int_value(p_v));
    return float(VariantPayload::real_value(p_v));
}

double as_double(const V& p_v) {
    if (p_v.get_type() == V::INT) return double(VariantPayload::int_value(p_v));
    return VariantPayload::real_value(p_v);
}

template <class T> const T& P(const V& p_v) {
    return VariantPayload::get<T>(p_v);
}

// Integer rows. A zero divisor fails like any undefined pair; the least
// integer divided by -1 wraps to itself and its remainder is 0, so no
// operand pair can trap.
bool int_op(V::Operator p_op, int64_t a, int64_t b, int64_t& r) {
    const uint64_t ua = uint64_t(a), ub = uint64_t(b);
    switch (p_op) {
    case V::OP_ADD:
        r = int64_t(ua + ub);
        return true;
    case V::OP_SUBTRACT:
        r = int64_t(ua - ub);
        return true;
    case V::OP_MULTIPLY:
        r = int64_t(ua * ub);
        return true;
    case V::OP_DIVIDE:
        if (b == 0) return false;
        r = (b == -1) ? int64_t(0 - ua) : a / b;
        return true;
    case V::OP_MODULE:
        if (b == 0) return false;
        r = (b == -1) ? 0 : a % b;
        return true;
    case V::OP_SHIFT_LEFT:
        if (ub > 63) return false;
        r = int64_t(ua << ub);
        return true;
    case V::OP_SHIFT_RIGHT:
        if (ub > 63) return false;
        // Arithmetic shift, spelled out so it does not rest on the compiler's choice.
        r = a < 0 ? int64_t(~(~ua >> ub)) : int64_t(ua >> ub);
        return true;
    case V::OP_BIT_AND:
        r = a & b;
        return true;
    case V::OP_BIT_OR:
        r = a | b;
        return true;
    case V::OP_BIT_XOR:
        r = a ^ b;
        return true;
    default:
        return false;
    }
}

bool real_op(V::Operator p_op, double a, double b, double& r) {
    switch (p_op) {
    case V::OP_ADD:
        r = a + b;
        return true;
    case V::OP_SUBTRACT:
        r = a - b;
        return true;
    case V::OP_MULTIPLY:
        r = a * b;
        return true;
    case V::OP_DIVIDE:
        r = a / b;
        return true;
    default:
        return false;
    }
}

// Component-wise add, subtract, multiply, divide of two values of one type.
template <class T> bool same_op(V::Operator p_op, const T& a, const T& b, V& r_ret) {
    switch (p_op) {
    case V::OP_ADD:
        r_ret = a + b;
        return true;
    case V::OP_SUBTRACT:
        r_ret = a - b;
        return true;
    case V::OP_MULTIPLY:
        r_ret = a * b;
        return true;
    case V::OP_DIVIDE:
        r_ret = a / b;
        return true;
    default:
        return false;
    }
}

// Multiply or divide a vector or colour by a scalar on its right.
template <class T> bool scale_op(V::Operator p_op, const T& a, float s, V& r_ret) {
    if (p_op == V::OP_MULTIPLY) {
        r_ret = a * s;
        return true;
    }
    if (p_op == V::OP_DIVIDE) {
        r_ret = a / s;
        return true;
    }
    return false;
}

// v + 2 (w c + q × c) with c = q × v; the quaternion is used as it is.
Vector3 quat_rotate(const Quat& p_q, const Vector3& p_v) {
    const Vector3 q(p_q.x, p_q.y, p_q.z);
    const Vector3 c = q.cross(p_v);
    return p_v + (c * p_q.w + q.cross(c)) * 2.0f;
}

Basis basis_product(const Basis& a, const Basis& b) {
    Basis r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r.elements[i][j] = a.elements[i][0] * b.elements[0][j] + a.elements[i][1] * b.elements[1][j] +
                               a.elements[i][2] * b.elements[2][j];
        }
    }
    return r;
}

template <class T> bool pool_concat(const V& a, const V& b, V& r_ret) {
    PoolVector<T> res = P<PoolVector<T>>(a);
    res.append_array(P<PoolVector<T>>(b));
    r_ret = res;
    return true;
}

bool pool_add(const V& a, const V& b, V& r_ret) {
    switch (a.get_type()) {
    case V::POOL_BYTE_ARRAY:
        return pool_concat<uint8_t>(a, b, r_ret);
    case V::POOL_INT_ARRAY:
        return pool_concat<int>(a, b, r_ret);
    case V::POOL_REAL_ARRAY:
        return pool_concat<float>(a, b, r_ret);
    case V::POOL_STRING_ARRAY:
        return pool_concat<String>(a, b, r_ret);
    case V::POOL_VECTOR2_ARRAY:
        return pool_concat<Vector2>(a, b, r_ret);
    case V::POOL_VECTOR3_ARRAY:
        return pool_concat<Vector3>(a, b, r_ret);
    case V::POOL_COLOR_ARRAY:
        return pool_concat<Color>(a, b, r_ret);
    default:
        return false;
    }
}

bool array_add(const Array& a, const Array& b, V& r_ret) {
    Array sum;
    const int na = a.size(), nb = b.size();
    sum.resize(na + nb);
    for (int i = 0; i < na; i++) sum.set(i, a[i]);
    for (int i = 0; i < nb; i++) sum.set(na + i, b[i]);
    r_ret = sum;
    return true;
}

bool unary(V::Operator p_op, const V& a, V& r_ret) {
    const V::Type t = a.get_type();
    if (p_op == V::OP_POSITIVE) {
        switch (t) {
        case V::INT:
        case V::REAL:
        case V::VECTOR2:
        case V::VECTOR3:
        case V::PLANE:
        case V::QUAT:
            r_ret = a;
            return true;
        default:
            return false;
        }
    }
    if (p_op == V::OP_BIT_NEGATE) {
        if (t != V::INT) return false;
        r_ret = ~VariantPayload::int_value(a);
        return true;
    }
    switch (t) {
    case V::INT:
        r_ret = int64_t(0 - uint64_t(VariantPayload::int_value(a)));
        return true;
    case V::REAL:
        r_ret = -VariantPayload::real_value(a);
        return true;
    case V::VECTOR2:
        r_ret = -P<Vector2>(a);
        return true;
    case V::VECTOR3:
        r_ret = -P<Vector3>(a);
        return true;
    case V::QUAT:
        r_ret = -P<Quat>(a);
        return true;
    case V::PLANE:
        r_ret = -P<Plane>(a);
        return true;
    case V::COLOR:
        r_ret = -P<Color>(a);
        return true;
    default:
        return false;
    }
}

bool format(const V& a, const V& b, V& r_ret, bool& r_valid) {
    Array args;
    if (b.get_type() == V::ARRAY) {
        args = b.operator Array();
    } else {
        args.push_back(b);
    }
    bool error = true;
    String text = P<String>(a).sprintf(args, &error);
    r_valid = !error;
    r_ret = text;
    return true;
}

// The rows by left type; `true` when the pair has a rule.
bool binary(V::Operator p_op, const V& a, const V& b, V& r_ret) {
    const V::Type ta = a.get_type(), tb = b.get_type();
    switch (ta) {
    case V::INT:
        if (tb == V::INT) {
            int64_t r;
            if (!int_op(p_op, VariantPayload::int_value(a), VariantPayload::int_value(b), r)) return false;
            r_ret = r;
            return true;
        }
        [[fallthrough]];
    case V::REAL:
        if (is_numeric_type(b)) {
            double r;
            if (!real_op(p_op, as_double(a), as_double(b), r)) return false;
            r_ret = r;
            return true;
        }
        if (p_op != V::OP_MULTIPLY) return false;
        if (tb == V::VECTOR2) return (r_ret = P<Vector2>(b) * scalar32(a)), true;
        if (tb == V::VECTOR3) return (r_ret = P<Vector3>(b) * scalar32(a)), true;
        return false;
    case V::STRING:
        if (p_op != V::OP_ADD) return false;
        if (tb == V::STRING) return (r_ret = P<String>(a) + P<String>(b)), true;
        if (tb == V::NODE_PATH) return (r_ret = P<String>(a) + String(P<NodePath>(b))), true;
        return false;
    case V::VECTOR2:
        if (tb == V::VECTOR2) return same_op(p_op, P<Vector2>(a), P<Vector2>(b), r_ret);
        if (is_numeric_type(b)) return scale_op(p_op, P<Vector2>(a), scalar32(b), r_ret);
        return false;
    case V::VECTOR3:
        if (tb == V::VECTOR3) return same_op(p_op, P<Vector3>(a), P<Vector3>(b), r_ret);
        if (is_numeric_type(b)) return scale_op(p_op, P<Vector3>(a), scalar32(b), r_ret);
        return false;
    case V::QUAT: {
        const Quat& q = P<Quat>(a);
        if (tb == V::QUAT) {
            if (p_op == V::OP_ADD) return (r_ret = q + P<Quat>(b)), true;
            if (p_op == V::OP_SUBTRACT) return (r_ret = q - P<Quat>(b)), true;
            if (p_op == V::OP_MULTIPLY) return (r_ret = q * P<Quat>(b)), true;
            return false;
        }
        if (tb == V::VECTOR3 && p_op == V::OP_MULTIPLY) return (r_ret = quat_rotate(q, P<Vector3>(b))), true;
        if (tb == V::REAL) {
            const float s = scalar32(b);
            if (p_op == V::OP_MULTIPLY) return (r_ret = q * s), true;
            if (p_op == V::OP_DIVIDE) return (r_ret = q * (1.0f / s)), true;
        }
        return false;
    }
    case V::COLOR:
        if (tb == V::COLOR) return same_op(p_op, P<Color>(a), P<Color>(b), r_ret);
        if (is_numeric_type(b)) return scale_op(p_op, P<Color>(a), scalar32(b), r_ret);
        return false;
    case V::TRANSFORM2D:
        if (p_op != V::OP_MULTIPLY) return false;
        if (tb == V::VECTOR2) return (r_ret = VariantPayload::transform2d(a).xform(P<Vector2>(b))), true;
        if (tb == V::TRANSFORM2D) {
            return (r_ret = VariantPayload::transform2d(a) * VariantPayload::transform2d(b)), true;
        }
        return false;
    case V::BASIS:
        if (p_op != V::OP_MULTIPLY) return false;
        if (tb == V::VECTOR3) return (r_ret = VariantPayload::basis(a).xform(P<Vector3>(b))), true;
        if (tb == V::BASIS)
            return (r_ret = basis_product(VariantPayload::basis(a), VariantPayload::basis(b))), true;
        return false;
    case V::TRANSFORM:
        if (p_op != V::OP_MULTIPLY) return false;
        if (tb == V::VECTOR3) return (r_ret = VariantPayload::transform(a).xform(P<Vector3>(b))), true;
        if (tb == V::TRANSFORM)
            return (r_ret = VariantPayload::transform(a) * VariantPayload::transform(b)), true;
        return false;
    case V::ARRAY:
        if (p_op != V::OP_ADD || tb != V::ARRAY) return false;
        return array_add(P<Array>(a), P<Array>(b), r_ret);
    default:
        if (p_op != V::OP_ADD || tb != ta) return false;
        return pool_add(a, b, r_ret);
    }
}

} // namespace

void variant_evaluate_arith(Variant::Operator p_op, const Variant& p_a, const Variant& p_b, Variant& r_ret,
                            bool& r_valid) {
    // Numbers under + - * / are most of what scripts evaluate: computed and
    // stored straight into the result, with the same rules as below.
    if (p_op <= V::OP_DIVIDE && is_numeric_type(p_a) && is_numeric_type(p_b)) {
        if (p_a.get_type() == V::INT && p_b.get_type() == V::INT) {
            int64_t r;
            r_valid = int_op(p_op, VariantPayload::int_value(p_a), VariantPayload::int_value(p_b), r);
            if (r_valid) VariantPayload::set_int(r_ret, r);
            return;
        }
        double r;
        r_valid = real_op(p_op, as_double(p_a), as_double(p_b), r);
        if (r_valid) VariantPayload::set_real(r_ret, r);
        return;
    }
    switch (p_op) {
    case V::OP_STRING_CONCAT:
        r_ret = String(p_a) + String(p_b);
        return;
    case V::OP_NEGATE:
    case V::OP_POSITIVE:
    case V::OP_BIT_NEGATE:
        r_valid = unary(p_op, p_a, r_ret);
        return;
    case V::OP_MODULE:
        if (p_a.get_type() == V::STRING) {
            format(p_a, p_b, r_ret, r_valid);
            return;
        }
        break;
    default:
        break;
    }
    // Every binary pair is computed into a local, so a failed pair leaves the result as it was.
    V res;
    if (!binary(p_op, p_a, p_b, res)) {
        r_valid = false;
        return;
    }
    r_ret = res;
}
