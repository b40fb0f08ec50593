#include "core/method_bind.h"

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class MbTarget : public Object {
    ORVCLASS(MbTarget, Object)

public:
    enum Mode { MODE_A, MODE_B };

    int sum3(int p_a, int p_b, int p_c) { return p_a * 10000 + p_b * 100 + p_c; }
    String join(const String& p_a, const StringName& p_b) const { return p_a + "|" + String(p_b); }
    virtual String who() const { return "base"; }
    void store(const Variant& p_value) { stored = p_value; }
    Mode flip(Mode p_mode) { return p_mode == MODE_A ? MODE_B : MODE_A; }
    Error wire(const StringName&, Object*, const StringName&, const Vector<Variant>&, uint32_t) { return OK; }
    double half(float p_value) { return double(p_value) / 2; }
    MbTarget* self() { return this; }
    Variant count_args(const Variant**, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        return p_argcount;
    }

    Variant stored;
};

class MbDerived : public MbTarget {
    ORVCLASS(MbDerived, MbTarget)

public:
    String who() const override { return "derived"; }
};

} // namespace

VARIANT_ENUM_CAST(MbTarget::Mode)

namespace {

class MethodBindTest : public orvik::test::VariantTestBase {
protected:
    template <class M>
    static MethodBind* bind(M p_method, const Vector<Variant>& p_defaults_last_first = Vector<Variant>()) {
        MethodBind* mb = create_method_bind(p_method);
        mb->set_default_arguments(p_defaults_last_first);
        return mb;
    }
    static Variant call(MethodBind* p_bind, Object* p_obj, std::initializer_list<Variant> p_args,
                        Variant::CallError* r_error = nullptr) {
        std::vector<Variant> args(p_args);
        std::vector<const Variant*> ptrs;
        for (const Variant& v : args) ptrs.push_back(&v);
        Variant::CallError ce;
        ce.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        Variant ret = p_bind->call(p_obj, ptrs.data(), int(ptrs.size()), ce);
        if (r_error) *r_error = ce;
        return ret;
    }
};

} // namespace

TEST_F(MethodBindTest, CallsFillMissingArgumentsAndIgnoreExtraOnes) {
    MbTarget* obj = memnew(MbTarget);
    // Defaults for b (7) and c (3), stored last argument first.
    MethodBind* mb = bind(&MbTarget::sum3, varray(3, 7));
    struct Case {
        std::initializer_list<Variant> args;
        int expected;
    } cases[] = {
        {{}, 703},       // a is Nil, converted to 0
        {{1}, 10703},    // b and c from the defaults
        {{1, 2}, 10203}, // c from its default
        {{1, 2, 4}, 10204},
        {{1, 2, 4, 99, "extra"}, 10204}, // extra arguments are ignored
        {{"5", 2.9, true}, 50201},       // other types go through the conversions
    };
    for (const Case& c : cases) {
        Variant::CallError ce;
        EXPECT_EQ(int(call(mb, obj, c.args, &ce)), c.expected);
        EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    }
    EXPECT_FALSE(mb->has_default_argument(0));
    EXPECT_EQ(int(mb->get_default_argument(1)), 7);
    EXPECT_EQ(mb->get_default_argument(0).get_type(), Variant::NIL);

    Variant::CallError ce;
    call(mb, nullptr, {1}, &ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    memdelete(mb);
    memdelete(obj);
}

TEST_F(MethodBindTest, ConversionsOfArgumentsAndResults) {
    MbDerived* obj = memnew(MbDerived);
    MethodBind* join = bind(&MbTarget::join);
    MethodBind* who = bind(&MbTarget::who);
    MethodBind* store = bind(&MbTarget::store);
    MethodBind* flip = bind(&MbTarget::flip);
    MethodBind* self = bind(&MbTarget::self);

    EXPECT_EQ(u8(String(call(join, obj, {"a", "b"}))), "a|b");
    EXPECT_EQ(u8(String(call(who, obj, {}))), "derived"); // a virtual member runs the override
    EXPECT_EQ(call(store, obj, {Vector2(1, 2)}).get_type(), Variant::NIL);
    EXPECT_EQ(Vector2(obj->stored), Vector2(1, 2));
    Variant flipped = call(flip, obj, {int(MbTarget::MODE_A)});
    EXPECT_EQ(flipped.get_type(), Variant::INT);
    EXPECT_EQ(int(flipped), int(MbTarget::MODE_B));
    EXPECT_EQ(Object::cast_to<MbTarget>(call(self, obj, {}).operator Object*()), obj);

    for (MethodBind* mb : {join, who, store, flip, self}) {
        EXPECT_FALSE(mb->is_const()); // also for const members
        EXPECT_EQ(mb->get_instance_class(), "MbTarget");
        memdelete(mb);
    }
    memdelete(obj);
}

TEST_F(MethodBindTest, TypeDescriptions) {
    MethodBind* wire = bind(&MbTarget::wire);
    const Variant::Type expected[] = {Variant::INT,    Variant::STRING, Variant::OBJECT,
                                      Variant::STRING, Variant::ARRAY,  Variant::INT};
    ASSERT_EQ(wire->get_argument_count(), 5);
    EXPECT_TRUE(wire->has_return());
    for (int i = -1; i < 5; i++) EXPECT_EQ(wire->get_argument_type(i), expected[i + 1]) << i;

    PropertyInfo ret = wire->get_return_info();
    EXPECT_EQ(ret.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ENUM_CLASS));
    EXPECT_EQ(ret.class_name, StringName("Error"));
    EXPECT_EQ(wire->get_argument_info(1).class_name, StringName("Object"));

    MethodBind* flip = bind(&MbTarget::flip);
    EXPECT_EQ(flip->get_argument_info(0).class_name, StringName("MbTarget.Mode"));
    MethodBind* store = bind(&MbTarget::store);
    EXPECT_EQ(store->get_argument_info(0).type, Variant::NIL);
    EXPECT_EQ(store->get_argument_info(0).usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE));
    EXPECT_FALSE(store->has_return());
    EXPECT_EQ(store->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));

    ReportCatcher reports;
    PropertyInfo none = wire->get_argument_info(-1);
    EXPECT_TRUE(reports.has_error("Index p_argument = -1 is out of bounds (get_argument_count() = 5)."));
    EXPECT_EQ(none.type, Variant::NIL);
    EXPECT_EQ(none.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    wire->get_argument_info(5);
    EXPECT_EQ(reports.count(), 2u);
    memdelete(wire);
    memdelete(flip);
    memdelete(store);
}

TEST_F(MethodBindTest, PointerCallsUseTheFixedEncoding) {
    MbTarget* obj = memnew(MbTarget);
    MethodBind* join = bind(&MbTarget::join);
    String a = "x", b = "name";
    const void* join_args[] = {&a, &b}; // the name travels as a String
    String joined;
    join->ptrcall(obj, join_args, &joined);
    EXPECT_EQ(u8(joined), "x|name");

    MethodBind* half = bind(&MbTarget::half);
    double in = 0.5, out = 0;
    const void* half_args[] = {&in};
    half->ptrcall(obj, half_args, &out);
    EXPECT_EQ(out, 0.25);

    MethodBind* sum = bind(&MbTarget::sum3);
    int64_t x = 1, y = 2, z = -3;
    const void* sum_args[] = {&x, &y, &z};
    int64_t total = 0;
    sum->ptrcall(obj, sum_args, &total);
    EXPECT_EQ(total, 10197);

    MethodBind* flip = bind(&MbTarget::flip);
    int32_t mode = MbTarget::MODE_B, flipped = -1;
    const void* flip_args[] = {&mode};
    flip->ptrcall(obj, flip_args, &flipped);
    EXPECT_EQ(flipped, int32_t(MbTarget::MODE_A));

    for (MethodBind* mb : {join, half, sum, flip}) memdelete(mb);
    memdelete(obj);
}

TEST_F(MethodBindTest, VarargBinds) {
    MbTarget* obj = memnew(MbTarget);
    MethodInfo info("count_args", PropertyInfo(Variant::STRING, "method"));
    MethodBind* any = create_vararg_method_bind(&MbTarget::count_args, info, true);
    MethodBind* plain = create_vararg_method_bind(&MbTarget::count_args, info, false);

    EXPECT_TRUE(any->is_vararg());
    EXPECT_TRUE(any->has_return());
    EXPECT_EQ(any->get_argument_count(), 1);
    EXPECT_EQ(any->get_argument_info(0).name, "method");
    EXPECT_EQ(any->get_argument_type(0), Variant::STRING);
    PropertyInfo extra = any->_gen_argument_type_info(1);
    EXPECT_EQ(u8(extra.name), "arg_1");
    EXPECT_EQ(extra.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE));
    EXPECT_EQ(any->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE));
    EXPECT_EQ(plain->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    EXPECT_EQ(any->get_instance_class(), "MbTarget");

    Variant::CallError ce;
    EXPECT_EQ(int(call(any, obj, {1, 2, 3}, &ce)), 3);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);

    ReportCatcher reports;
    int64_t untouched = 5;
    any->ptrcall(obj, nullptr, &untouched);
    EXPECT_TRUE(reports.has_error("Method failed."));
    EXPECT_EQ(untouched, 5);
    memdelete(any);
    memdelete(plain);
    memdelete(obj);
}
