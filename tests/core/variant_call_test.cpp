// The call path and the queries of the value types' method tables.

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/object.h"
#include "core/property_info.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall;
using CE = Variant::CallError;

class VcAdder : public Object {
    ORVCLASS(VcAdder, Object)

public:
    int64_t add(int64_t p_a, int64_t p_b) { return p_a + p_b; }

protected:
    static void _bind_methods() { ClassDB::bind_method("add", &VcAdder::add); }
};

class VariantCallTest : public orvik::test::VariantMethodsTestBase {};

} // namespace

TEST_F(VariantCallTest, TypesWithoutMethodsAnswerInvalidMethodAndLeaveTheResult) {
    for (Variant self : {Variant(), Variant(true), Variant(3), Variant(2.5)}) {
        Variant result = "untouched";
        CE err;
        self.call_ptr("length", nullptr, 0, &result, err);
        EXPECT_EQ(err.error, CE::CALL_ERROR_INVALID_METHOD) << Variant::get_type_name(self.get_type()).utf8().get_data();
        EXPECT_EQ(result, Variant("untouched"));
        EXPECT_EQ(vcall(self, "length", {}, &err).get_type(), Variant::NIL);
        EXPECT_FALSE(self.has_method("length"));
    }
    Variant s = "abc";
    CE err;
    vcall(s, "no_such_method", {}, &err);
    EXPECT_EQ(err.error, CE::CALL_ERROR_INVALID_METHOD);
}

TEST_F(VariantCallTest, ArgumentCountsAreFilledFromDefaultsAndExtrasIgnored) {
    Variant s = "aaaa";
    // One argument more than declared: ignored.
    EXPECT_EQ(vcall(s, "length", {Variant(1)}), Variant(4));
    // count(what, from = 0, to = 0) with only what: both defaults.
    EXPECT_EQ(vcall(s, "count", {"a"}), Variant(4));
    EXPECT_EQ(vcall(s, "count", {"a", 1}), Variant(3));
    // Short of the required count: the required count in the error, result untouched.
    Variant result = 7;
    CE err;
    s.call_ptr("count", nullptr, 0, &result, err);
    EXPECT_EQ(err.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(err.argument, 1);
    EXPECT_EQ(result, Variant(7));
    // Arguments are converted, never refused: an int searched for as its text.
    Variant digits = "a12b";
    EXPECT_EQ(vcall(digits, "find", {12}), Variant(1));
}

TEST_F(VariantCallTest, ChangesReachTheCallersValueAndNoResultGivesNil) {
    Variant s = "abcde";
    Variant result = "old";
    CE err;
    Variant pos = 1, chars = 2;
    const Variant* args[] = {&pos, &chars};
    s.call_ptr("erase", args, 2, &result, err);
    EXPECT_EQ(err.error, CE::CALL_OK);
    EXPECT_EQ(s, Variant("ade"));
    EXPECT_EQ(result.get_type(), Variant::NIL);
    // A null result pointer is allowed.
    s.call_ptr("length", nullptr, 0, nullptr, err);
    EXPECT_EQ(err.error, CE::CALL_OK);
}

TEST_F(VariantCallTest, ObjectValuesCallTheirObject) {
    VcAdder* adder = memnew(VcAdder);
    Variant obj = adder;
    EXPECT_EQ(vcall(obj, "add", {2, 40}), Variant(42));
    EXPECT_TRUE(obj.has_method("add"));
    EXPECT_FALSE(obj.has_method("length"));
    List<MethodInfo> listed;
    obj.get_method_list(&listed);
    EXPECT_EQ(listed.size(), 0);
    memdelete(adder);
    CE err;
    Variant result = 5;
    obj.call_ptr("add", nullptr, 0, &result, err);
    EXPECT_EQ(err.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
    EXPECT_EQ(result, Variant(5));
    EXPECT_FALSE(obj.has_method("add"));
}

TEST_F(VariantCallTest, QueriesDescribeTheRegisteredRecords) {
    EXPECT_TRUE(Variant::get_method_argument_names(Variant::STRING, "find").empty());
    Vector<Variant::Type> types = Variant::get_method_argument_types(Variant::STRING, "find");
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0], Variant::STRING);
    EXPECT_EQ(types[1], Variant::INT);
    Vector<Variant> defaults = Variant::get_method_default_arguments(Variant::ARRAY, "slice");
    ASSERT_EQ(defaults.size(), 2);
    EXPECT_EQ(defaults[0], Variant(1));
    EXPECT_EQ(defaults[1], Variant(false));

    EXPECT_TRUE(Variant::is_method_const(Variant::ARRAY, "size"));
    EXPECT_FALSE(Variant::is_method_const(Variant::ARRAY, "push_back"));
    EXPECT_TRUE(Variant::is_method_const(Variant::STRING, "erase")); // const-flagged, though it changes the text

    bool has = false;
    EXPECT_EQ(Variant::get_method_return_type(Variant::ARRAY, "front", &has), Variant::NIL);
    EXPECT_TRUE(has);
    EXPECT_EQ(Variant::get_method_return_type(Variant::ARRAY, "clear", &has), Variant::NIL);
    EXPECT_FALSE(has);
    EXPECT_EQ(Variant::get_method_return_type(Variant::STRING, "length", &has), Variant::INT);
    EXPECT_TRUE(has);

    // Unknown names: neutral answers; only the default query reports.
    ReportCatcher reports;
    has = true;
    EXPECT_EQ(Variant::get_method_return_type(Variant::INT, "length", &has), Variant::NIL);
    EXPECT_TRUE(has);
    EXPECT_FALSE(Variant::is_method_const(Variant::STRING, "nope"));
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_TRUE(Variant::get_method_default_arguments(Variant::STRING, "nope").empty());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Condition \"!E\" is true. Returned: Vector<Variant>()");
}

TEST_F(VariantCallTest, QueriesRefuseTypeNumbersOutOfRange) {
    for (int bad : {27, -1}) {
        ReportCatcher reports;
        const Variant::Type t = Variant::Type(bad);
        bool has = true;
        EXPECT_EQ(Variant::get_method_return_type(t, "length", &has), Variant::NIL);
        EXPECT_TRUE(has); // not written
        EXPECT_FALSE(Variant::is_method_const(t, "length"));
        EXPECT_TRUE(Variant::get_method_argument_types(t, "length").empty());
        EXPECT_TRUE(Variant::get_method_argument_names(t, "length").empty());
        EXPECT_TRUE(Variant::get_method_default_arguments(t, "length").empty());
        ASSERT_EQ(reports.count(), 5u);
        EXPECT_EQ(reports.reports()[0].function, "get_method_return_type");
        EXPECT_EQ(reports.reports()[0].error,
                  "Index p_type = " + std::to_string(bad) + " is out of bounds (Variant::VARIANT_MAX = 27).");
    }
}

TEST_F(VariantCallTest, MethodListHasOneEntryPerMethodWithoutReturnType) {
    Variant s = "";
    List<MethodInfo> methods;
    s.get_method_list(&methods);
    EXPECT_EQ(methods.size(), 87);
    Variant a = Array();
    List<MethodInfo> array_methods;
    a.get_method_list(&array_methods);
    EXPECT_EQ(array_methods.size(), 33);
    int consts = 0;
    for (const List<MethodInfo>::Element* e = array_methods.front(); e; e = e->next()) {
        const MethodInfo& mi = e->get();
        EXPECT_EQ(mi.return_value.type, Variant::NIL);
        EXPECT_TRUE(mi.flags == (METHOD_FLAG_NORMAL | METHOD_FLAG_CONST) || mi.flags == METHOD_FLAG_NORMAL);
        if (mi.flags & METHOD_FLAG_CONST) consts++;
        EXPECT_TRUE(a.has_method(StringName(mi.name)));
        EXPECT_EQ(mi.arguments.size(), Variant::get_method_argument_types(Variant::ARRAY, mi.name).size());
    }
    EXPECT_EQ(consts, 16);
}

TEST_F(VariantCallTest, RegisteringANameAgainReplacesItsRecord) {
    variant_call::Tables* saved = variant_call::tables;
    variant_call::tables = memnew(variant_call::Tables);
    variant_call::add_method(Variant::STRING, true, "twice", nullptr, Variant::INT, {{"a", Variant::INT}}, {});
    variant_call::add_method(Variant::STRING, false, "twice", nullptr, variant_call::NOTHING,
                             {{"a", Variant::INT}, {"", Variant::NIL}, {"c", Variant::BOOL}}, {});
    const auto& methods = variant_call::tables->type_funcs[Variant::STRING].methods;
    EXPECT_EQ(methods.size(), 1);
    const variant_call::FuncData& f = methods.front()->value();
    EXPECT_FALSE(f.is_const);
    EXPECT_FALSE(f.has_result);
    EXPECT_EQ(f.argument_count, 1); // the first unnamed argument ends the list
    memdelete(variant_call::tables);
    variant_call::tables = saved;
}
