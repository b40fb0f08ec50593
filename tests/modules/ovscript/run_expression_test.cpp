// Compiled code run end to end: each case is the body of a static function
// and the value it returns.

#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;
using orvik::test::ReportCatcher;

struct RunCase {
    const char* body; // lines of the function body, each indented by one tab
    Variant expected;
};

Variant run_body(const std::string& p_body) {
    const Ref<OVScript> script = make_script("static func f():\n" + p_body);
    EXPECT_TRUE(script->is_valid()) << p_body;
    if (!script->is_valid()) return Variant();
    return call_ok(script.ptr(), "f");
}

class RunExpressionTest : public OVScriptRunTest {};

TEST_F(RunExpressionTest, ValuesOfStatementsAndExpressions) {
    const RunCase cases[] = {
        {"\tvar a = 6\n\tvar b = 7\n\treturn a * b - 2\n", 40},
        {"\tvar a = 7\n\treturn a / 2\n", 3},
        {"\tvar a = 7.0\n\treturn a / 2\n", 3.5},
        {"\tvar s = \"ab\"\n\ts += \"cd\"\n\treturn s\n", "abcd"},
        {"\tvar s = 0\n\tfor i in 10:\n\t\ts += i\n\treturn s\n", 45},
        {"\tvar s = 0\n\tfor i in [1, 2, 3]:\n\t\tif i == 2:\n\t\t\tcontinue\n\t\ts += i\n\treturn s\n", 4},
        {"\tvar i = 0\n\twhile true:\n\t\ti += 1\n\t\tif i > 4:\n\t\t\tbreak\n\treturn i\n", 5},
        {"\tvar x = 3\n\tif x < 2:\n\t\treturn 1\n\telif x < 4:\n\t\treturn 2\n\telse:\n\t\treturn 3\n", 2},
        {"\tvar x = 0\n\tvar y = 5\n\treturn x or y\n", true},
        {"\tvar x = 1\n\tvar y = 0\n\treturn x and y\n", false},
        {"\tvar x = 5\n\treturn \"big\" if x > 3 else \"small\"\n", "big"},
        {"\tvar a = [1, [2, 3]]\n\ta[1][0] = 9\n\treturn a[1][0] + a[0]\n", 10},
        {"\tvar d = {\"k\": 1}\n\td.k += 4\n\td[\"n\"] = 2\n\treturn d.k * 10 + d.n\n", 52},
        {"\tvar v = Vector2(1, 2)\n\tv.x = 5\n\treturn v\n", Vector2(5, 2)},
        {"\tvar a = []\n\tfor i in range(3):\n\t\ta.append(i * i)\n\treturn a.size() * 100 + a[2]\n", 304},
        {"\tvar x = 3\n\tmatch x:\n\t\t1:\n\t\t\treturn \"one\"\n\t\t2, 3:\n\t\t\treturn \"two or three\"\n"
         "\t\t_:\n\t\t\treturn \"other\"\n",
         "two or three"},
        {"\tvar x: int = 2.7\n\treturn x\n", 2},
        {"\tvar x = 5\n\treturn x is int\n", true},
        {"\tvar s = \"7\"\n\treturn int(s) + 1\n", 8},
        {"\tvar t = 0\n\tfor c in \"abc\":\n\t\tt += 1\n\treturn t\n", 3},
        {"\tvar n = 0\n\tfor k in {\"a\": 1, \"b\": 2}:\n\t\tn += 1\n\treturn n\n", 2},
        {"\treturn -(3) + ~0\n", -4},
        {"\treturn 1 << 4 | 3\n", 19},
        {"\treturn not false\n", true},
        // The interpreter's short ways keep the value operations' results.
        {"\tvar s = \"ab\"\n\tvar t = s\n\ts += \"cd\"\n\treturn t + \"|\" + s\n", "ab|abcd"},
        {"\tvar s = \"ab\"\n\ts += s\n\treturn s\n", "abab"},
        {"\tvar a = [\"x\"]\n\tvar b = a\n\ta += [\"y\"]\n\treturn b.size() * 10 + a.size()\n", 12},
        {"\tvar a = 3\n\tvar b = 0.5\n\treturn a * b - a / 2\n", 0.5},
        {"\tvar x = 1 < 2\n\tx = 5\n\tx = 2.5\n\tx = \"t\"\n\tx = 1\n\treturn x\n", 1},
        {"\tvar n = 0\n\tfor i in -3:\n\t\tn += 1\n\tfor i in 9223372036854775807:\n\t\tn += i\n"
         "\t\tif i == 2:\n\t\t\tbreak\n\treturn n\n", 3},
    };
    for (const RunCase& c : cases) {
        const Variant got = run_body(c.body);
        EXPECT_EQ(describe_value(got), describe_value(c.expected)) << c.body;
    }
    // Comparisons across int and float, NaN, and the wrap of the least int.
    EXPECT_EQ(describe_value(run_body("\treturn [7 == 7.0, 2 < 2.5, NAN == NAN, NAN != NAN, 1 >= 1]\n")),
              "Array:[True, True, False, True, True]");
    EXPECT_EQ(describe_value(run_body("\tvar m = -9223372036854775807 - 1\n\treturn [m / -1 == m, m % -1, m - 1 > 0]\n")),
              "Array:[True, 0, True]");
}

TEST_F(RunExpressionTest, DefaultArgumentsFillOmittedParameters) {
    const Ref<OVScript> script = make_script(
        "static func f(a, b = 10, c = 100):\n\treturn a + b + c\n");
    ASSERT_TRUE(script->is_valid());
    EXPECT_EQ(int(call_ok(script.ptr(), "f", {1})), 111);
    EXPECT_EQ(int(call_ok(script.ptr(), "f", {1, 2})), 103);
    EXPECT_EQ(int(call_ok(script.ptr(), "f", {1, 2, 3})), 6);

    const CallResult too_many = call_on(script.ptr(), "f", {1, 2, 3, 4});
    EXPECT_EQ(too_many.error.error, Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
    EXPECT_EQ(too_many.error.argument, 3);
    const CallResult too_few = call_on(script.ptr(), "f", {});
    EXPECT_EQ(too_few.error.error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(too_few.error.argument, 1);
}

TEST_F(RunExpressionTest, TypedParametersConvertOrRefuse) {
    const Ref<OVScript> script = make_script("static func f(a: float, b: int):\n\treturn [a, b]\n");
    ASSERT_TRUE(script->is_valid());
    const Array got = call_ok(script.ptr(), "f", {1, 2.0});
    EXPECT_EQ(got[0].get_type(), Variant::REAL);
    EXPECT_EQ(got[1].get_type(), Variant::INT);

    const CallResult bad = call_on(script.ptr(), "f", {"text", 1});
    EXPECT_EQ(bad.error.error, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(bad.error.argument, 0);
    EXPECT_EQ(bad.error.expected, Variant::REAL);
}

TEST_F(RunExpressionTest, RecursionThroughStaticCalls) {
    const Ref<OVScript> script =
        make_script("static func fib(n):\n\tif n < 2:\n\t\treturn n\n\treturn fib(n - 1) + fib(n - 2)\n");
    ASSERT_TRUE(script->is_valid());
    EXPECT_EQ(int(call_ok(script.ptr(), "fib", {20})), 6765);
}

TEST_F(RunExpressionTest, RunawayRecursionStopsWithAScriptError) {
    const Ref<OVScript> script = make_script("static func down(n):\n\treturn down(n + 1)\n");
    ASSERT_TRUE(script->is_valid());
    ReportCatcher catcher;
    const CallResult r = call_on(script.ptr(), "down", {0});
    EXPECT_EQ(r.error.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(r.value.get_type(), Variant::NIL);
    EXPECT_TRUE(catcher.mentions("Stack overflow (stack size: 1024). Check for infinite recursion in your script."));
}

} // namespace
