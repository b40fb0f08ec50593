#include <gtest/gtest.h>

#include <string>

#include "core/object.h"
#include "core/script_language.h"
#include "core/variant.h"
#include "tests/core/core_names_setup.h"
#include "tests/core/string_text.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;
typedef Variant V;

class VariantIterTest : public orvik::test::CoreNamesTestBase {};

// The yielded elements joined by spaces, "not iterable" when refused.
std::string walk(const V& p_value) {
    bool valid = true;
    V iter;
    if (!p_value.iter_init(iter, valid)) return valid ? "" : "not iterable";
    std::string out;
    // Longer than any sequence below: a loop that would not end fails the case instead of hanging.
    for (int i = 0; i < 100; i++) {
        if (!out.empty()) out += " ";
        out += u8(String(p_value.iter_get(iter, valid)));
        if (!p_value.iter_next(iter, valid)) return valid ? out : "invalid";
    }
    return out + " ...";
}

TEST_F(VariantIterTest, Ranges) {
    struct Case {
        V value;
        const char* expect;
    } cases[] = {
        {3, "0 1 2"},
        {0, ""},
        {-2, ""},
        {2.5, "0 1 2"},
        {3.0, "0 1 2"},
        {0.5, "0"},
        {0.0, ""},
        {Vector2(2, 5), "2 3 4"},
        {Vector2(5, 2), ""},
        {Vector2(1.9f, 3.9f), "1 2"},
        {Vector2(-2.5f, 1), "-2 -1 0"},
        {Vector3(0, 10, 3), "0 3 6 9"},
        {Vector3(10, 0, -3), "10 7 4 1"},
        {Vector3(0, 10, -1), ""},
        {Vector3(0, 10, 0), ""},
        {Vector3(0, 10, 0.5f), ""},
        {Vector3(5, 5, 1), ""},
        // Bounds beyond the 64-bit range saturate, and the loop ends where the next number would overflow.
        {Vector3(9.2233715e18f, 3e19f, 1e18f), "9223371487098961920"},
        {"ab", "a b"},
        {"", ""},
        {Color(), "not iterable"},
        {Transform(), "not iterable"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.value), c.expect) << u8(String(c.value));
}

TEST_F(VariantIterTest, ContainersSeeChangesBetweenSteps) {
    Array arr;
    arr.push_back(1);
    V value = arr;
    bool valid = true;
    V iter;
    ASSERT_TRUE(value.iter_init(iter, valid));
    arr.push_back(2); // appended inside the loop: visited
    ASSERT_TRUE(value.iter_next(iter, valid));
    EXPECT_EQ(int(value.iter_get(iter, valid)), 2);
    EXPECT_FALSE(value.iter_next(iter, valid));
    EXPECT_EQ(int(iter), 1); // still the last position

    Dictionary d;
    d["b"] = 1;
    d["a"] = 2;
    d["c"] = 3;
    EXPECT_EQ(walk(d), "b a c");
    V dv = d;
    ASSERT_TRUE(dv.iter_init(iter, valid));
    d.erase(iter); // the current key goes: the loop ends at the next step
    EXPECT_FALSE(dv.iter_next(iter, valid));
    EXPECT_TRUE(valid);

    PoolColorArray colors;
    colors.push_back(Color(1, 0, 0, 1));
    EXPECT_EQ(walk(colors), "1,0,0,1");
    // An iterator not made for this value reads nothing outside it.
    EXPECT_EQ(V(arr).iter_get(99, valid).get_type(), V::NIL);
}

// Iterates by its script-like methods; "_iter_init" can move the iterator
// through the shared one-element array, or break the protocol by growing it.
class IterCounter : public Object {
public:
    bool grow = false;
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        r_error.error = Variant::CallError::CALL_OK;
        if (p_method == "_iter_init" || p_method == "_iter_next") {
            Array ref = *p_args[0];
            const int64_t next = p_method == "_iter_init" ? 5 : int64_t(ref[0]) + 1;
            ref.set(0, next);
            if (grow) ref.push_back(0);
            return next < 8;
        }
        if (p_method == "_iter_get") return int64_t(*p_args[0]) * 10;
        return Object::call(p_method, p_args, p_argcount, r_error);
    }
};

TEST_F(VariantIterTest, ObjectsIterateThroughTheirMethods) {
    IterCounter counter;
    EXPECT_EQ(walk(&counter), "50 60 70");
    counter.grow = true;
    EXPECT_EQ(walk(&counter), "not iterable");
    Object plain;
    EXPECT_EQ(walk(&plain), "not iterable");
    EXPECT_EQ(walk(V(static_cast<Object*>(nullptr))), "not iterable");
}

std::string interp(const V& a, const V& b, float c) {
    V out = "untouched";
    V::interpolate(a, b, c, out);
    return u8(String(out)) + ":" + u8(V::get_type_name(out.get_type()));
}

std::string blended(const V& a, const V& b, float c) {
    V out;
    V::blend(a, b, c, out);
    return u8(String(out)) + ":" + u8(V::get_type_name(out.get_type()));
}

TEST_F(VariantIterTest, InterpolationAndBlending) {
    struct Case {
        std::string got, expect;
    } cases[] = {
        {interp(0, 10, 0.25f), "2:int"},
        {interp(0, 10, 0.99f), "9:int"},
        {interp(10, 0, 0.25f), "7:int"},
        {interp(1, 2.0, 0.5f), "1.5:float"},
        {interp(Vector2(1, 1), 3, 0.5f), "(1, 1):Vector2"},
        {interp("abcd", "wxyz", 0.5f), "abyz:String"},
        {interp("", "abcdef", 0.5f), "abc:String"},
        {interp("hello", "", 0.5f), "he:String"},
        {interp("", "", 0.5f), ":String"},
        // A weight that makes the length negative gives the empty text.
        {interp("", "abcdef", -2.0f), ":String"},
        {interp(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 2.0f), "2,2,2,1:Color"},
        {interp(Plane(), Plane(Vector3(1, 0, 0), 1), 0.7f), "0, 0, 0, 0:Plane"},
        {interp(Dictionary(), Dictionary(), 0.5f), "untouched:String"},
        {interp(INT64_MIN, INT64_MAX, 0.5f), "-2147483648:int"},
        {blended(1, 2, 0.5f), "2:int"},
        {blended(-3, 0, 0.7f), "-2:int"},
        {blended(Color(0.8f, 0.2f, 0, 1), Color(0.5f, -1, 0, 0), 1.0f), "1,-0.8,0,1:Color"},
        {blended(Quat(0.1f, 0.2f, 0.3f, 0.9f), Quat(0, 1, 0, 0), 0.0f), "(0.1, 0.2, 0.3, 0.9):Quat"},
        {blended("a", "b", 0.49f), "a:String"},
        {blended("a", "b", 0.5f), "b:String"},
        {blended(1, 2.0, 0.5f), "2:float"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expect);

    PoolRealArray a3, b4;
    a3.resize(3);
    b4.resize(4);
    V out;
    V::interpolate(a3, b4, 0.5f, out);
    EXPECT_EQ(PoolRealArray(out).size(), 3);
    PoolIntArray from, to;
    from.push_back(0);
    to.push_back(10);
    V::interpolate(from, to, 0.5f, out);
    EXPECT_EQ(u8(String(out)), "[5]");
}

class Named : public Object {
public:
    String get_class() const override { return "Node"; }
};

TEST_F(VariantIterTest, CallErrorTexts) {
    Named obj;
    V::CallError ce;
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "jump", nullptr, 0, ce)), "Call OK");
    ce.error = V::CallError::CALL_ERROR_INVALID_METHOD;
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "jump", nullptr, 0, ce)), "'Node::jump': Method not found.");
    ce.error = V::CallError::CALL_ERROR_INVALID_ARGUMENT;
    ce.argument = 1;
    ce.expected = V::INT;
    V a0 = 1, a1 = "x";
    const V* args[2] = {&a0, &a1};
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "f", args, 2, ce)),
              "'Node::f': Cannot convert argument 2 from String to int.");
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "f", nullptr, 0, ce)),
              "'Node::f': Cannot convert argument 2 from [missing argptr, type unknown] to int.");
    ce.error = V::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
    ce.argument = 3;
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "f", args, 2, ce)),
              "'Node::f': Method expected 3 arguments, but called with 2.");
    ce.error = V::CallError::CALL_ERROR_INSTANCE_IS_NULL;
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "f", args, 2, ce)), "'Node::f': Instance is null");
    ce.error = V::CallError::Error(6); // no kind of its own
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "f", args, 2, ce)), "'Node::f': ");
}

// A script that makes no instances: the object only carries it.
class CarriedScript : public orvik::test::ToyScript {
    ORVCLASS(CarriedScript, orvik::test::ToyScript)

public:
    CarriedScript() { instancing = false; }
};

TEST_F(VariantIterTest, CallErrorTextsNameTheScriptFile) {
    Named obj;
    V::CallError ce;
    ce.error = V::CallError::CALL_ERROR_INVALID_METHOD;
    Ref<CarriedScript> script;
    script.instance();
    obj.set_script(script.get_ref_ptr());
    // Without a file of its own the script adds nothing.
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "jump", nullptr, 0, ce)), "'Node::jump': Method not found.");
    script->set_path("res://actors/player_script");
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "jump", nullptr, 0, ce)),
              "'Node(player_script)::jump': Method not found.");
    script->set_path("res://actors/scene.tscn::3"); // embedded in another file
    EXPECT_EQ(u8(V::get_call_error_text(&obj, "jump", nullptr, 0, ce)), "'Node::jump': Method not found.");
    obj.set_script(RefPtr());
}

} // namespace
