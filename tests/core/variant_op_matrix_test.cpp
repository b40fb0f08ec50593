// The validity of every operator for every pair of types, against tables
// written out here from the operator rules, not from the dispatch code.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/object.h"
#include "core/variant.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::u8;
typedef Variant V;

class VariantOpMatrixTest : public orvik::test::VariantTestBase {
protected:
    void SetUp() override {
        VariantTestBase::SetUp();
        object = memnew(Object);
    }
    void TearDown() override {
        samples.clear();
        memdelete(object);
    }

    // One value of each type, in tag order.
    const std::vector<Variant>& all_samples() {
        if (samples.empty()) {
            PoolByteArray bytes;
            bytes.push_back(1);
            samples = {Variant(),
                       Variant(true),
                       Variant(1),
                       Variant(1.5),
                       Variant("s"),
                       Variant(Vector2(1, 2)),
                       Variant(Rect2(1, 2, 3, 4)),
                       Variant(Vector3(1, 2, 3)),
                       Variant(Transform2D()),
                       Variant(Plane(0, 1, 0, 2)),
                       Variant(Quat()),
                       Variant(AABB()),
                       Variant(Basis()),
                       Variant(Transform()),
                       Variant(Color()),
                       Variant(NodePath("a/b")),
                       Variant(RID()),
                       Variant(object),
                       Variant(Dictionary()),
                       Variant(Array()),
                       Variant(bytes),
                       Variant(PoolIntArray()),
                       Variant(PoolRealArray()),
                       Variant(PoolStringArray()),
                       Variant(PoolVector2Array()),
                       Variant(PoolVector3Array()),
                       Variant(PoolColorArray())};
        }
        return samples;
    }

    Object* object = nullptr;
    std::vector<Variant> samples;
};

bool is_pool(V::Type t) { return t >= V::POOL_BYTE_ARRAY && t <= V::POOL_COLOR_ARRAY; }
bool is_number(V::Type t) { return t == V::INT || t == V::REAL; }

bool equality_defined(V::Type l, V::Type r) {
    if (l == r || l == V::NIL || r == V::NIL) return true;
    if (is_number(l) && is_number(r)) return true;
    return (l == V::STRING && r == V::NODE_PATH) || (l == V::NODE_PATH && r == V::STRING);
}

bool ordering_defined(V::Type l, V::Type r, bool p_strict) {
    if (is_number(l) && is_number(r)) return true;
    if (l == V::STRING && (r == V::STRING || r == V::NODE_PATH)) return true;
    if (l == r && (l == V::VECTOR2 || l == V::VECTOR3 || l == V::RID || l == V::OBJECT)) return true;
    if (l == r && (l == V::BOOL || l == V::ARRAY || is_pool(l))) return p_strict;
    return false;
}

// The container is the right operand.
bool membership_defined(V::Type value, V::Type container) {
    switch (container) {
        case V::STRING: return value == V::STRING;
        case V::OBJECT:
        case V::DICTIONARY:
        case V::ARRAY: return true;
        case V::POOL_BYTE_ARRAY:
        case V::POOL_INT_ARRAY:
        case V::POOL_REAL_ARRAY: return is_number(value);
        case V::POOL_STRING_ARRAY: return value == V::STRING;
        case V::POOL_VECTOR2_ARRAY: return value == V::VECTOR2;
        case V::POOL_VECTOR3_ARRAY: return value == V::VECTOR3;
        case V::POOL_COLOR_ARRAY: return value == V::COLOR;
        default: return false;
    }
}

bool expected_valid(V::Operator op, V::Type l, V::Type r) {
    switch (op) {
        case V::OP_EQUAL:
        case V::OP_NOT_EQUAL: return equality_defined(l, r);
        case V::OP_LESS:
        case V::OP_GREATER: return ordering_defined(l, r, true);
        case V::OP_LESS_EQUAL:
        case V::OP_GREATER_EQUAL: return ordering_defined(l, r, false);
        case V::OP_AND:
        case V::OP_OR:
        case V::OP_XOR:
        case V::OP_NOT: return true;
        case V::OP_IN: return membership_defined(l, r);
        default: return false;
    }
}

TEST_F(VariantOpMatrixTest, EveryOperatorTypeAndTypeMatchesTheRules) {
    const std::vector<Variant>& values = all_samples();
    ASSERT_EQ(values.size(), size_t(V::VARIANT_MAX));
    const V::Operator framed[] = {V::OP_EQUAL, V::OP_NOT_EQUAL, V::OP_LESS, V::OP_LESS_EQUAL,
                                  V::OP_GREATER, V::OP_GREATER_EQUAL, V::OP_AND, V::OP_OR,
                                  V::OP_XOR, V::OP_NOT, V::OP_IN};
    int pairs = 0;
    for (V::Operator op : framed) {
        for (const Variant& a : values) {
            ASSERT_EQ(a.get_type(), V::Type(&a - values.data()));
            for (const Variant& b : values) {
                const Variant sentinel = "untouched";
                Variant result = sentinel;
                bool valid = false;
                V::evaluate(op, a, b, result, valid);
                const bool expected = expected_valid(op, a.get_type(), b.get_type());
                EXPECT_EQ(valid, expected) << u8(V::get_operator_name(op)) << " "
                                           << u8(V::get_type_name(a.get_type())) << " "
                                           << u8(V::get_type_name(b.get_type()));
                if (valid || op == V::OP_IN) {
                    EXPECT_EQ(result.get_type(), V::BOOL);
                } else {
                    EXPECT_TRUE(result == sentinel); // the failure rule leaves the result alone
                }
                pairs++;
            }
        }
    }
    EXPECT_EQ(pairs, 11 * V::VARIANT_MAX * V::VARIANT_MAX);
}

TEST_F(VariantOpMatrixTest, UndefinedPairsLeaveTheResultAlone) {
    // Every operator but `in`, which assigns its answer even for an undefined
    // pair, and string formatting, which gives its error text.
    for (int op = 0; op < V::OP_IN; op++) {
        for (const Variant& a : all_samples()) {
            for (const Variant& b : all_samples()) {
                Variant result = 1234;
                bool valid = true;
                V::evaluate(V::Operator(op), a, b, result, valid);
                if (!valid && !(op == V::OP_MODULE && a.get_type() == V::STRING)) {
                    EXPECT_EQ(int(result), 1234);
                }
            }
        }
    }
    Variant result = 1;
    bool valid = true;
    V::evaluate(V::Operator(99), 1, 1, result, valid);
    EXPECT_FALSE(valid);
}

} // namespace
