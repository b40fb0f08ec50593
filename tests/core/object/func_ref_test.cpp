#include "core/func_ref.h"

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "tests/core/object/fake_script_instance.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;

class Callee : public Object {
    ORVCLASS(Callee, Object)

public:
    int64_t add(int64_t p_a, int64_t p_b) { return p_a + p_b; }

protected:
    static void _bind_methods() { ClassDB::bind_method("add", &Callee::add); }
};

class FuncRefTest : public orvik::test::VariantTestBase {
protected:
    Ref<FuncRef> ref;
    void SetUp() override {
        VariantTestBase::SetUp();
        ref.instance();
    }
};

} // namespace

TEST_F(FuncRefTest, WithoutATargetCallsFailSoftly) {
    EXPECT_FALSE(ref->is_valid());
    Variant::CallError err;
    ReportCatcher reports;
    EXPECT_EQ(ref->call_func(nullptr, 0, err).get_type(), Variant::NIL);
    EXPECT_EQ(err.error, Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(ref->call_funcv(Array()).get_type(), Variant::NIL);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Condition \"id == 0\" is true. Returned: Variant()");
    EXPECT_EQ(reports.last().function, "call_funcv");
    EXPECT_EQ(reports.last().file, "core/func_ref.cpp");
}

TEST_F(FuncRefTest, CallsReachTheTargetUntilItIsFreed) {
    Callee* callee = memnew(Callee);
    ref->set_instance(callee);
    ref->set_function("add");
    EXPECT_TRUE(ref->is_valid());

    Variant a = 20, b = 22;
    const Variant* args[] = {&a, &b};
    Variant::CallError err;
    EXPECT_EQ(ref->call_func(args, 2, err), Variant(42));
    EXPECT_EQ(err.error, Variant::CallError::CALL_OK);
    Array list;
    list.push_back(1);
    list.push_back(2);
    EXPECT_EQ(ref->call_funcv(list), Variant(3));

    // Through the script interface, as a vararg method.
    Variant through = ref->call("call_func", args, 2, err);
    EXPECT_EQ(err.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(through, Variant(42));

    // A name the target lacks: not valid, and the target's own error.
    ref->set_function("missing");
    EXPECT_FALSE(ref->is_valid());
    ref->call_func(args, 2, err);
    EXPECT_EQ(err.error, Variant::CallError::CALL_ERROR_INVALID_METHOD);
    ref->set_function("add");

    // A null object is refused and the target stays.
    {
        ReportCatcher reports;
        ref->set_instance(nullptr);
        EXPECT_EQ(reports.last().error, "Parameter \"p_obj\" is null.");
        EXPECT_TRUE(ref->is_valid());
    }

    memdelete(callee);
    EXPECT_FALSE(ref->is_valid());
    EXPECT_EQ(ref->call_func(args, 2, err).get_type(), Variant::NIL);
    EXPECT_EQ(err.error, Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL);
    ReportCatcher reports;
    EXPECT_EQ(ref->call_funcv(list).get_type(), Variant::NIL);
    EXPECT_EQ(reports.last().error, "Condition \"!obj\" is true. Returned: Variant()");
}

TEST_F(FuncRefTest, FunctionIsAProperty) {
    bool valid = false;
    ref->set("function", "add", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(ref->get_function(), StringName("add"));
    Variant got = ref->get("function");
    EXPECT_EQ(got.get_type(), Variant::STRING);
    EXPECT_EQ(got, Variant("add"));

    EXPECT_EQ(ref->get_class(), "FuncRef");
    EXPECT_TRUE(ref->is_class("Reference"));
    MethodBind* call_func = ClassDB::get_method("FuncRef", "call_func");
    ASSERT_NE(call_func, nullptr);
    EXPECT_TRUE(call_func->is_vararg());
    EXPECT_EQ(ClassDB::get_property_setter("FuncRef", "function"), StringName("set_function"));
}

TEST_F(FuncRefTest, ScriptMethodsAreCalledThroughTheTarget) {
    Callee* callee = memnew(Callee);
    orvik::test::FakeScriptInstance* script = memnew(orvik::test::FakeScriptInstance);
    script->add_method("scripted", [](const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        return Variant(p_argcount ? int64_t(*p_args[0]) * 2 : -1);
    });
    callee->set_script_instance(script);
    ref->set_instance(callee);
    ref->set_function("scripted");
    EXPECT_TRUE(ref->is_valid());
    Variant a = 21;
    const Variant* args[] = {&a};
    Variant::CallError err;
    EXPECT_EQ(ref->call_func(args, 1, err), Variant(42));
    EXPECT_EQ(err.error, Variant::CallError::CALL_OK);
    memdelete(callee);
}
