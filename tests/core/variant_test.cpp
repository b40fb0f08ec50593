#include "core/variant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/object.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class VariantTest : public orvik::test::VariantTestBase {};

// An object whose calls echo their argument count.
class Echo : public Object {
public:
    String get_class() const override { return "Echo"; }
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        r_error.error = Variant::CallError::CALL_OK;
        if (p_method == "count") return p_argcount;
        if (p_method == "typed") {
            r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
            r_error.argument = 1;
            r_error.expected = Variant::INT;
            return Variant();
        }
        if (p_method == "get_rid") return Variant(RID(&rid_data));
        return Object::call(p_method, p_args, p_argcount, r_error);
    }
    RID_Data rid_data{42};
};

class CountedRef : public Reference {};

TEST_F(VariantTest, ConstructionStoresByType) {
    struct Case {
        Variant value;
        Variant::Type type;
        const char* text;
    } cases[] = {
        {Variant(), Variant::NIL, "Null"},
        {Variant(true), Variant::BOOL, "True"},
        {Variant(3.5f), Variant::REAL, "3.5"},
        {Variant(uint64_t(-1)), Variant::INT, "-1"},
        {Variant((signed char)-1), Variant::INT, "-1"},
        {Variant((unsigned char)255), Variant::INT, "255"},
        {Variant("text"), Variant::STRING, "text"},
        {Variant(StringName("name")), Variant::STRING, "name"},
        {Variant(Vector2(1, 2)), Variant::VECTOR2, "(1, 2)"},
        {Variant(Transform2D()), Variant::TRANSFORM2D, "((1, 0), (0, 1), (0, 0))"},
        {Variant(Basis()), Variant::BASIS, "((1, 0, 0), (0, 1, 0), (0, 0, 1))"},
        {Variant(Transform()), Variant::TRANSFORM, "1, 0, 0, 0, 1, 0, 0, 0, 1 - 0, 0, 0"},
        {Variant(AABB(Vector3(), Vector3(1, 1, 1))), Variant::AABB, "0, 0, 0 - 1, 1, 1"},
        {Variant(Color(1, 0, 0)), Variant::COLOR, "1,0,0,1"},
        {Variant(RID()), Variant::RID, "[RID]"},
        {Variant(static_cast<Object*>(nullptr)), Variant::OBJECT, "[Object:null]"},
        {Variant(Dictionary()), Variant::DICTIONARY, "{}"},
        {Variant(Array()), Variant::ARRAY, "[]"},
        {Variant(PoolIntArray()), Variant::POOL_INT_ARRAY, "[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.get_type(), c.type) << c.text;
        EXPECT_EQ(u8(c.value), c.text);
    }
    EXPECT_EQ(double(Variant(3.5f)), 3.5);
    EXPECT_EQ(u8(Variant::get_type_name(Variant::POOL_COLOR_ARRAY)), "PoolColorArray");
    EXPECT_EQ(u8(Variant::get_type_name(Variant::Type(27))), "");
    EXPECT_EQ(u8(Variant::get_type_name(Variant::Type(-1))), "");
}

TEST_F(VariantTest, CopiesOwnBoxesButShareContainers) {
    Variant t1 = Transform(Basis(), Vector3(1, 2, 3));
    Variant t2 = t1;
    t2 = Transform(); // same type: assigned into t2's own box
    EXPECT_EQ(Transform(t1).origin, Vector3(1, 2, 3));

    Array arr;
    Variant a1 = arr;
    Variant a2 = a1;
    Array(a2).push_back(1);
    EXPECT_EQ(Array(a1).size(), 1);

    Variant d = a1.duplicate();
    Array(d).push_back(2);
    EXPECT_EQ(Array(a1).size(), 1);
    Variant s = "shared";
    EXPECT_EQ(u8(s.duplicate()), "shared");
    // A copied string value shares the text: no allocation.
    Variant s2 = s;
    EXPECT_EQ(String(s2).ptr(), String(s).ptr());
}

TEST_F(VariantTest, ZeroOneAndTruth) {
    struct Case {
        Variant value;
        bool zero;
        bool one;
    } cases[] = {
        {Variant(), true, true},
        {Variant(-0.0), true, false},
        {Variant(1.0), false, true},
        {Variant(""), true, false},
        {Variant(Color(0, 0, 0, 1)), true, false},
        {Variant(Color(0, 0, 0, 0)), false, false},
        {Variant(Color(1, 1, 1, 1)), false, true},
        {Variant(Quat()), true, false},
        {Variant(Quat(0, 0, 0, 2)), false, true},
        {Variant(Transform2D()), true, false},
        {Variant(Vector3(1, 1, 1)), false, true},
        {Variant(Array()), true, false},
        {Variant(NodePath()), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.is_zero(), c.zero) << u8(c.value);
        EXPECT_EQ(c.value.is_one(), c.one) << u8(c.value);
        EXPECT_EQ(c.value.booleanize(), !c.zero) << u8(c.value);
    }
    Variant s = "abc";
    s.zero();
    EXPECT_EQ(s.get_type(), Variant::NIL);
    Variant b = Basis(Vector3(1, 2, 3));
    b.zero();
    EXPECT_EQ(b.get_type(), Variant::NIL);
    Variant q = Quat(1, 2, 3, 4);
    q.zero();
    EXPECT_EQ(Quat(q), Quat());
}

TEST_F(VariantTest, TrackedObjectOutlivedByItsValues) {
    Echo* obj = memnew(Echo);
    const uint64_t id = obj->get_instance_id();
    Variant v1 = static_cast<Object*>(obj);
    Variant v2 = v1;
    EXPECT_EQ(v1.get_object_instance_id(), id);
    EXPECT_EQ(static_cast<Object*>(v2), obj);
    EXPECT_EQ(u8(v1), "[Echo:" + std::to_string(id) + "]");
    memdelete(obj);
    EXPECT_TRUE(v1.is_invalid_object());
    EXPECT_FALSE(v1.is_zero());
    EXPECT_TRUE(v1.booleanize());
    EXPECT_EQ(v2.get_object_instance_id(), id);
    EXPECT_EQ(static_cast<Object*>(v1), nullptr);
    EXPECT_EQ(u8(v1), "[Deleted Object]");
    ReportCatcher reports;
    EXPECT_EQ(RID(v1), RID());
    EXPECT_TRUE(reports.has_message_containing("Attempted get RID on a deleted object."));
    v1 = Variant();
    v2 = Variant(); // the last holder frees the tracker (ASan sees a leak otherwise)
}

TEST_F(VariantTest, ReferenceCounting) {
    CountedRef* ref = memnew(CountedRef);
    {
        Variant v = static_cast<Object*>(ref);
        EXPECT_TRUE(v.is_ref());
        EXPECT_EQ(ref->reference_get_count(), 1u);
        Variant w = v;
        EXPECT_EQ(ref->reference_get_count(), 2u);
        EXPECT_EQ(v.get_object_instance_id(), ref->get_instance_id());
        EXPECT_EQ(static_cast<Object*>(w), ref);
    }
    // The last holder deleted the object: ASan reports a use or a leak otherwise.

    // A typed holder made into a value leaves the value one count of its own.
    Ref<Reference> held;
    held.instance();
    {
        Variant v = held;
        EXPECT_EQ(v.get_type(), Variant::OBJECT);
        EXPECT_TRUE(v.is_ref());
        EXPECT_EQ(held->reference_get_count(), 2u);
    }
    EXPECT_EQ(held->reference_get_count(), 1u);
    Variant none = Ref<Reference>();
    EXPECT_EQ(none.get_type(), Variant::OBJECT);
    EXPECT_TRUE(none.is_zero());
}

TEST_F(VariantTest, CallByName) {
    Echo* obj = memnew(Echo);
    Variant v = static_cast<Object*>(obj);
    EXPECT_EQ(int(v.call("count", 1, Variant(), 3)), 1);
    EXPECT_EQ(int(v.call("count", 1, 2, 3)), 3);
    ReportCatcher reports;
    v.call("typed", 1);
    EXPECT_TRUE(reports.has_error("Invalid type for argument #1, expected 'int'."));
    v.call("missing");
    EXPECT_TRUE(reports.has_error("Invalid method 'missing' for type 'Object'."));
    EXPECT_EQ(RID(v).get_id(), 42u);
    v = Variant();
    memdelete(obj);

    Vector<Variant> args = varray(Variant(), 1);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0].get_type(), Variant::NIL);
}

TEST_F(VariantTest, ConversionTables) {
    typedef Variant V;
    EXPECT_FALSE(V::can_convert(V::NIL, V::STRING));
    EXPECT_TRUE(V::can_convert(V::NIL, V::OBJECT));
    EXPECT_TRUE(V::can_convert(V::OBJECT, V::NIL));
    EXPECT_FALSE(V::can_convert_strict(V::INT, V::STRING));
    EXPECT_TRUE(V::can_convert(V::INT, V::STRING));
    EXPECT_FALSE(V::can_convert(V::OBJECT, V::STRING));
    EXPECT_FALSE(V::can_convert(V::VECTOR3, V::VECTOR2));
    EXPECT_TRUE(V::can_convert(V::POOL_INT_ARRAY, V::ARRAY));
    EXPECT_FALSE(V::can_convert(V::POOL_INT_ARRAY, V::POOL_REAL_ARRAY));
    EXPECT_TRUE(V::can_convert_strict(V::NODE_PATH, V::STRING));
    EXPECT_FALSE(V::can_convert(V::INT, V::Type(30)));
}

TEST_F(VariantTest, NumberConversions) {
    EXPECT_EQ(int(Variant(-2.7)), -2);
    EXPECT_EQ(int(Variant("12.9")), 12);
    EXPECT_EQ(int(Variant("letters")), 0);
    EXPECT_EQ(int(Variant(Vector2(3, 4))), 0);
    EXPECT_EQ((signed char)Variant(300), 44);
    EXPECT_EQ((unsigned short)Variant(70000), 70000 - 65536);
    EXPECT_EQ(int64_t(Variant("5000000000")), 5000000000ll);
    {
        ReportCatcher reports; // the 32-bit parse clamps and says so
        EXPECT_EQ(uint64_t(Variant("5000000000")), 2147483647u);
        EXPECT_EQ(reports.count(), 1u);
    }
    EXPECT_EQ(uint64_t(Variant(1e19)), 10000000000000000000ull);
    // Out of range saturates, NaN gives 0: defined, no crash.
    EXPECT_EQ(int(Variant(1e300)), 2147483647);
    EXPECT_EQ(int64_t(Variant(-1e300)), INT64_MIN);
    EXPECT_EQ(int(Variant(std::nan(""))), 0);
    EXPECT_FLOAT_EQ(float(Variant("2.5e1")), 25.0f);
    EXPECT_EQ(double(Variant(true)), 1.0);
}

TEST_F(VariantTest, ValueConversions) {
    EXPECT_EQ(Color(Variant(int64_t(0xFF0000FF))), Color(1, 0, 0, 1));
    EXPECT_EQ(Color(Variant(1.0)), Color(0, 0, 0, 1));
    EXPECT_EQ(Color(Variant("#ff0000")), Color(1, 0, 0, 1));
    EXPECT_EQ(Basis(Variant(Vector3())), Basis());
    EXPECT_EQ(Vector2(Variant(Vector3(1, 2, 3))), Vector2(1, 2));
    EXPECT_EQ(Vector3(Variant(Vector2(1, 2))), Vector3(1, 2, 0));
    EXPECT_EQ(Quat(Variant(1)), Quat());

    Transform2D t(0.5f, Vector2(3, 4));
    Variant as3d = Transform(Variant(t));
    EXPECT_EQ(Transform2D(as3d), t);

    EXPECT_EQ(u8(String(StringName(Variant(NodePath("/root"))))), "root");
    EXPECT_EQ(u8(String(StringName(Variant(NodePath("a/b"))))), "a/b");
    EXPECT_EQ(u8(String(NodePath(Variant("a/b:c")))), "a/b:c");
    EXPECT_TRUE(NodePath(Variant(5)).is_empty());
    EXPECT_EQ(Dictionary(Variant(5)).size(), 0);
}

} // namespace
