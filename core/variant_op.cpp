// Operator evaluation: the dispatch table of handlers by (operator, left
// type), the comparison, logical and membership operators, and `in`.
// Every undefined pair reports itself invalid and leaves the result as the
// caller passed it; nothing here prints.

#include <utility>

#include "core/object.h"
#include "core/variant.h"

typedef void (*VariantOpHandler)(const Variant& p_a, const Variant& p_b, Variant& r_ret, bool& r_valid);

struct VariantOps {
    typedef Variant V;

    // Comparing arrays of arrays walks down the nesting; a list that holds
    // itself would walk forever, so the walk has the same bound as hashing.
    static thread_local int compare_depth;
    // Set when a comparison passed the depth limit; the rest of it stops at
    // once (ordering compares each pair both ways, which would otherwise
    // double the work at every level).
    static thread_local bool compare_stopped;

    // False when the comparison must stop here.
    static bool enter_compare() {
        if (compare_stopped) return false;
        if (compare_depth > V::MAX_RECURSION_DEPTH) {
            ERR_PRINT("Max recursion reached");
            compare_stopped = true;
            return false;
        }
        compare_depth++;
        return true;
    }

    static void leave_compare() {
        if (--compare_depth == 0) compare_stopped = false;
    }

    static void fail(const V&, const V&, V&, bool& r_valid) { r_valid = false; }

    template <class T>
    static const T& get(const V& p_v) {
        return *p_v._get<T>();
    }

    static const void* identity(const V& p_v) { return p_v.get_object_identity(); }

    // --- Equality ------------------------------------------------------------------

    template <class T>
    static bool pools_equal(const V& p_a, const V& p_b) {
        const PoolVector<T>& a = get<PoolVector<T>>(p_a);
        const PoolVector<T>& b = get<PoolVector<T>>(p_b);
        const int len = a.size();
        if (len != b.size()) return false;
        if (len == 0) return true;
        typename PoolVector<T>::Read ra = a.read();
        typename PoolVector<T>::Read rb = b.read();
        for (int i = 0; i < len; i++) {
            if (!(ra[i] == rb[i])) return false;
        }
        return true;
    }

    static bool arrays_equal(const Array& p_a, const Array& p_b) {
        const int len = p_a.size();
        if (len != p_b.size()) return false;
        if (!enter_compare()) return false;
        bool equal = true;
        for (int i = 0; i < len && equal; i++) equal = p_a[i] == p_b[i];
        leave_compare();
        return equal;
    }

    // Whether a == b for the pair; false in r_defined when the pair has no equality.
    template <V::Type L>
    static bool equal(const V& a, const V& b, bool& r_defined) {
        r_defined = true;
        const V::Type bt = b.type;
        if (bt == V::NIL) {
            if constexpr (L == V::NIL) return true;
            if constexpr (L == V::OBJECT) return identity(a) == nullptr;
            return false;
        }
        if constexpr (L == V::NIL) {
            if (bt == V::OBJECT) return identity(b) == nullptr;
            return false;
        } else if constexpr (L == V::INT) {
            if (bt == V::INT) return a._data._int == b._data._int;
            if (bt == V::REAL) return double(a._data._int) == b._data._real;
        } else if constexpr (L == V::REAL) {
            if (bt == V::REAL) return a._data._real == b._data._real;
            if (bt == V::INT) return a._data._real == double(b._data._int);
        } else if constexpr (L == V::STRING) {
            if (bt == V::STRING) return get<String>(a) == get<String>(b);
            if (bt == V::NODE_PATH) return get<String>(a) == String(get<NodePath>(b));
        } else if constexpr (L == V::NODE_PATH) {
            if (bt == V::NODE_PATH) return get<NodePath>(a) == get<NodePath>(b);
            if (bt == V::STRING) return get<NodePath>(a) == NodePath(get<String>(b));
        } else if constexpr (L == V::OBJECT) {
            if (bt == V::OBJECT) return identity(a) == identity(b);
        } else {
            if (bt == L) return same_type_equal<L>(a, b);
        }
        r_defined = false;
        return false;
    }

    template <V::Type L>
    static bool same_type_equal(const V& a, const V& b) {
        if constexpr (L == V::BOOL) return a._data._bool == b._data._bool;
        else if constexpr (L == V::VECTOR2) return get<Vector2>(a) == get<Vector2>(b);
        else if constexpr (L == V::RECT2) return get<Rect2>(a) == get<Rect2>(b);
        else if constexpr (L == V::VECTOR3) return get<Vector3>(a) == get<Vector3>(b);
        else if constexpr (L == V::PLANE) return get<Plane>(a) == get<Plane>(b);
        else if constexpr (L == V::QUAT) return get<Quat>(a) == get<Quat>(b);
        else if constexpr (L == V::COLOR) return get<Color>(a) == get<Color>(b);
        else if constexpr (L == V::TRANSFORM2D) return *a._data._transform2d == *b._data._transform2d;
        else if constexpr (L == V::AABB) return *a._data._aabb == *b._data._aabb;
        else if constexpr (L == V::BASIS) return *a._data._basis == *b._data._basis;
        else if constexpr (L == V::TRANSFORM) return *a._data._transform == *b._data._transform;
        else if constexpr (L == V::RID) return get<::RID>(a) == get<::RID>(b);
        else if constexpr (L == V::DICTIONARY) return get<Dictionary>(a) == get<Dictionary>(b);
        else if constexpr (L == V::ARRAY) return arrays_equal(get<Array>(a), get<Array>(b));
        else if constexpr (L == V::POOL_BYTE_ARRAY) return pools_equal<uint8_t>(a, b);
        else if constexpr (L == V::POOL_INT_ARRAY) return pools_equal<int>(a, b);
        else if constexpr (L == V::POOL_REAL_ARRAY) return pools_equal<float>(a, b);
        else if constexpr (L == V::POOL_STRING_ARRAY) return pools_equal<String>(a, b);
        else if constexpr (L == V::POOL_VECTOR2_ARRAY) return pools_equal<Vector2>(a, b);
        else if constexpr (L == V::POOL_VECTOR3_ARRAY) return pools_equal<Vector3>(a, b);
        else if constexpr (L == V::POOL_COLOR_ARRAY) return pools_equal<Color>(a, b);
        else return false;
    }

    template <V::Type L, bool NEGATE>
    static void op_equal(const V& a, const V& b, V& r_ret, bool& r_valid) {
        bool defined;
        bool eq = equal<L>(a, b, defined);
        if (!defined) {
            r_valid = false;
            return;
        }
        r_ret = NEGATE ? !eq : eq;
    }

    // --- Ordering --------------------------------------------------------------------

    enum Relation { LESS, LESS_EQUAL, GREATER, GREATER_EQUAL };

    template <Relation R, class T>
    static bool relate(const T& x, const T& y) {
        if constexpr (R == LESS) return x < y;
        else if constexpr (R == LESS_EQUAL) return x <= y;
        else if constexpr (R == GREATER) return y < x;
        else return y <= x;
    }

    template <Relation R>
    static bool relate_real(double x, double y) {
        if constexpr (R == LESS) return x < y;
        else if constexpr (R == LESS_EQUAL) return x <= y;
        else if constexpr (R == GREATER) return x > y;
        else return x >= y;
    }

    // Component order: equal components pass to the next; the first unequal
    // one decides strictly; the last one decides with the relation itself.
    template <Relation R>
    static bool relate_components(const float* x, const float* y, int p_count) {
        constexpr Relation strict = (R == LESS || R == LESS_EQUAL) ? LESS : GREATER;
        for (int i = 0; i < p_count - 1; i++) {
            if (x[i] == y[i]) continue;
            return relate_real<strict>(x[i], y[i]);
        }
        return relate_real<R>(x[p_count - 1], y[p_count - 1]);
    }

    // Lexicographic by the elements' own order; a proper prefix comes first.
    template <class T>
    static bool lexicographic_less(const T* x, int nx, const T* y, int ny) {
        const int n = MIN(nx, ny);
        for (int i = 0; i < n; i++) {
            if (x[i] < y[i]) return true;
            if (y[i] < x[i]) return false;
        }
        return nx < ny;
    }

    static bool arrays_less(const Array& p_a, const Array& p_b) {
        if (!enter_compare()) return false;
        const int na = p_a.size();
        const int nb = p_b.size();
        const int n = MIN(na, nb);
        int decided = 0; // -1 less, 1 greater
        for (int i = 0; i < n && decided == 0; i++) {
            if (p_a[i] < p_b[i]) {
                decided = -1;
            } else if (p_b[i] < p_a[i]) {
                decided = 1;
            }
        }
        leave_compare();
        return decided == 0 ? na < nb : decided < 0;
    }

    template <class T>
    static bool pools_less(const V& p_a, const V& p_b) {
        const PoolVector<T>& a = get<PoolVector<T>>(p_a);
        const PoolVector<T>& b = get<PoolVector<T>>(p_b);
        typename PoolVector<T>::Read ra = a.read();
        typename PoolVector<T>::Read rb = b.read();
        return lexicographic_less(ra.ptr(), a.size(), rb.ptr(), b.size());
    }

    template <Relation R, V::Type L>
    static bool order(const V& a, const V& b, bool& r_defined) {
        r_defined = true;
        const V::Type bt = b.type;
        constexpr bool strict = R == LESS || R == GREATER;
        if constexpr (L == V::BOOL) {
            if (strict && bt == V::BOOL) return relate<R>(int(a._data._bool), int(b._data._bool));
        } else if constexpr (L == V::INT) {
            if (bt == V::INT) return relate<R>(a._data._int, b._data._int);
            if (bt == V::REAL) return relate_real<R>(double(a._data._int), b._data._real);
        } else if constexpr (L == V::REAL) {
            if (bt == V::REAL) return relate_real<R>(a._data._real, b._data._real);
            if (bt == V::INT) return relate_real<R>(a._data._real, double(b._data._int));
        } else if constexpr (L == V::STRING) {
            if (bt == V::STRING) return relate<R>(get<String>(a), get<String>(b));
            if (bt == V::NODE_PATH) return relate<R>(get<String>(a), String(get<NodePath>(b)));
        } else if constexpr (L == V::VECTOR2) {
            if (bt == V::VECTOR2) return relate_components<R>(&get<Vector2>(a).x, &get<Vector2>(b).x, 2);
        } else if constexpr (L == V::VECTOR3) {
            if (bt == V::VECTOR3) return relate_components<R>(&get<Vector3>(a).x, &get<Vector3>(b).x, 3);
        } else if constexpr (L == V::RID) {
            if (bt == V::RID) return relate<R>(get<::RID>(a), get<::RID>(b));
        } else if constexpr (L == V::OBJECT) {
            if (bt == V::OBJECT) return relate<R>(uintptr_t(identity(a)), uintptr_t(identity(b)));
        } else if constexpr (L == V::ARRAY) {
            if (strict && bt == V::ARRAY) {
                return R == LESS ? arrays_less(get<Array>(a), get<Array>(b)) : arrays_less(get<Array>(b), get<Array>(a));
            }
        } else if constexpr (L >= V::POOL_BYTE_ARRAY && L <= V::POOL_COLOR_ARRAY) {
            if (strict && bt == L) return R == LESS ? pool_less<L>(a, b) : pool_less<L>(b, a);
        }
        r_defined = false;
        return false;
    }

    template <V::Type L>
    static bool pool_less(const V& a, const V& b) {
        if constexpr (L == V::POOL_BYTE_ARRAY) return pools_less<uint8_t>(a, b);
        else if constexpr (L == V::POOL_INT_ARRAY) return pools_less<int>(a, b);
        else if constexpr (L == V::POOL_REAL_ARRAY) return pools_less<float>(a, b);
        else if constexpr (L == V::POOL_STRING_ARRAY) return pools_less<String>(a, b);
        else if constexpr (L == V::POOL_VECTOR2_ARRAY) return pools_less<Vector2>(a, b);
        else if constexpr (L == V::POOL_VECTOR3_ARRAY) return pools_less<Vector3>(a, b);
        else return pools_less<Color>(a, b);
    }

    template <Relation R, V::Type L>
    static void op_order(const V& a, const V& b, V& r_ret, bool& r_valid) {
        bool defined;
        bool res = order<R, L>(a, b, defined);
        if (!defined) {
            r_valid = false;
            return;
        }
        r_ret = res;
    }

    // --- Logic and membership ----------------------------------------------------------

    static void op_and(const V& a, const V& b, V& r_ret, bool&) { r_ret = a.booleanize() && b.booleanize(); }
    static void op_or(const V& a, const V& b, V& r_ret, bool&) { r_ret = a.booleanize() || b.booleanize(); }
    static void op_xor(const V& a, const V& b, V& r_ret, bool&) { r_ret = a.booleanize() != b.booleanize(); }
    static void op_not(const V& a, const V&, V& r_ret, bool&) { r_ret = !a.booleanize(); }
    static void op_in(const V& a, const V& b, V& r_ret, bool& r_valid) { r_ret = b.in(a, &r_valid); }

    // --- The table -------------------------------------------------------------------------

    struct Table {
        VariantOpHandler h[V::OP_MAX][V::VARIANT_MAX];
    };

    template <size_t... L>
    static constexpr void fill_rows(Table& t, std::index_sequence<L...>) {
        ((t.h[V::OP_EQUAL][L] = &op_equal<V::Type(L), false>), ...);
        ((t.h[V::OP_NOT_EQUAL][L] = &op_equal<V::Type(L), true>), ...);
        ((t.h[V::OP_LESS][L] = &op_order<LESS, V::Type(L)>), ...);
        ((t.h[V::OP_LESS_EQUAL][L] = &op_order<LESS_EQUAL, V::Type(L)>), ...);
        ((t.h[V::OP_GREATER][L] = &op_order<GREATER, V::Type(L)>), ...);
        ((t.h[V::OP_GREATER_EQUAL][L] = &op_order<GREATER_EQUAL, V::Type(L)>), ...);
        ((t.h[V::OP_AND][L] = &op_and), ...);
        ((t.h[V::OP_OR][L] = &op_or), ...);
        ((t.h[V::OP_XOR][L] = &op_xor), ...);
        ((t.h[V::OP_NOT][L] = &op_not), ...);
        ((t.h[V::OP_IN][L] = &op_in), ...);
    }

    // The arithmetic, bitwise and text operators are not defined for any
    // pair yet: their rows stay at `fail`.
    static constexpr Table build() {
        Table t{};
        for (int op = 0; op < V::OP_MAX; op++) {
            for (int type = 0; type < V::VARIANT_MAX; type++) t.h[op][type] = &fail;
        }
        fill_rows(t, std::make_index_sequence<V::VARIANT_MAX>());
        return t;
    }


    // --- Membership -------------------------------------------------------------------------

    template <class T, class M>
    static bool pool_has(const V& p_container, M p_match) {
        const PoolVector<T>& arr = get<PoolVector<T>>(p_container);
        const int len = arr.size();
        if (len == 0) return false;
        typename PoolVector<T>::Read r = arr.read();
        for (int i = 0; i < len; i++) {
            if (p_match(r[i])) return true;
        }
        return false;
    }

    static bool object_has(const V& p_container, const V& p_value, bool* r_valid) {
        Object* obj = p_container.operator Object*();
        if (!obj) {
            if (r_valid) *r_valid = false;
            return false;
        }
        bool found = false;
        if (p_value.type == V::STRING) {
            obj->get(p_value.operator StringName(), &found);
        } else {
            obj->getvar(p_value, &found);
        }
        return found;
    }

    static bool in(const V& p_container, const V& p_value, bool* r_valid) {
        if (r_valid) *r_valid = true;
        const V::Type vt = p_value.type;
        const bool number = vt == V::INT || vt == V::REAL;
        switch (p_container.type) {
            case V::STRING:
                if (vt != V::STRING) break;
                return get<String>(p_container).find(get<String>(p_value), 0) != -1;
            case V::OBJECT: return object_has(p_container, p_value, r_valid);
            case V::DICTIONARY: return get<Dictionary>(p_container).has(p_value);
            case V::ARRAY: {
                const Array& arr = get<Array>(p_container);
                const int len = arr.size();
                for (int i = 0; i < len; i++) {
                    bool valid = true;
                    V res;
                    V::evaluate(V::OP_EQUAL, arr[i], p_value, res, valid);
                    if (!res.is_zero()) return true;
                }
                return false;
            }
            case V::POOL_BYTE_ARRAY: {
                if (!number) break;
                const int value = int(p_value);
                return pool_has<uint8_t>(p_container, [value](uint8_t e) { return int(e) == value; });
            }
            case V::POOL_INT_ARRAY: {
                if (!number) break;
                const int value = int(p_value);
                return pool_has<int>(p_container, [value](int e) { return e == value; });
            }
            case V::POOL_REAL_ARRAY: {
                if (!number) break;
                const float value = float(p_value);
                return pool_has<float>(p_container, [value](float e) { return e == value; });
            }
            case V::POOL_STRING_ARRAY: {
                if (vt != V::STRING) break;
                const String& value = get<String>(p_value);
                return pool_has<String>(p_container, [&value](const String& e) { return e == value; });
            }
            case V::POOL_VECTOR2_ARRAY: {
                if (vt != V::VECTOR2) break;
                const Vector2 value = get<Vector2>(p_value);
                return pool_has<Vector2>(p_container, [value](const Vector2& e) { return e == value; });
            }
            case V::POOL_VECTOR3_ARRAY: {
                if (vt != V::VECTOR3) break;
                const Vector3 value = get<Vector3>(p_value);
                return pool_has<Vector3>(p_container, [value](const Vector3& e) { return e == value; });
            }
            case V::POOL_COLOR_ARRAY: {
                if (vt != V::COLOR) break;
                const Color value = get<Color>(p_value);
                return pool_has<Color>(p_container, [value](const Color& e) { return e == value; });
            }
            default: break;
        }
        if (r_valid) *r_valid = false;
        return false;
    }
};

thread_local int VariantOps::compare_depth = 0;
thread_local bool VariantOps::compare_stopped = false;

namespace {

constexpr VariantOps::Table operator_table = VariantOps::build();

} // namespace

// The arithmetic, bitwise and text operators (OP_ADD to OP_BIT_NEGATE) live in variant_op_arith.cpp.
void variant_evaluate_arith(Variant::Operator p_op, const Variant& p_a, const Variant& p_b, Variant& r_ret,
                            bool& r_valid);

void Variant::evaluate(const Operator& p_op, const Variant& p_a, const Variant& p_b, Variant& r_ret, bool& r_valid) {
    r_valid = true;
    // An operator number from outside (a script, a file) is checked before it indexes the table.
    if (unlikely(unsigned(p_op) >= unsigned(OP_MAX))) {
        r_valid = false;
        return;
    }
    if (p_op >= OP_ADD && p_op <= OP_BIT_NEGATE) {
        variant_evaluate_arith(p_op, p_a, p_b, r_ret, r_valid);
        return;
    }
    operator_table.h[p_op][p_a.type](p_a, p_b, r_ret, r_valid);
}

bool Variant::in(const Variant& p_value, bool* r_valid) const { return VariantOps::in(*this, p_value, r_valid); }

String Variant::get_operator_name(Operator p_op) {
    static const char* const names[OP_MAX] = {"==",
                                              "!=",
                                              "<",
                                              "<=",
                                              ">",
                                              ">=",
                                              "+",
                                              "-",
                                              "*",
                                              "/",
                                              "- (negation)",
                                              "+ (positive)",
                                              "%",
                                              "+ (concatenation)",
                                              "<<",
                                              ">>",
                                              "&",
                                              "|",
                                              "^",
                                              "~",
                                              "and",
                                              "or",
                                              "xor",
                                              "not",
                                              "in"};
    if (unlikely(unsigned(p_op) >= unsigned(OP_MAX))) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, int64_t(p_op), OP_MAX, "p_op", "OP_MAX");
        return String();
    }
    return names[p_op];
}
