// The numeric built-ins: Python's math module as the reference for the float
// functions (to the bit), a table of the conversion, rounding and type rules,
// and the faults a call must not have (short calls, trapping divisions).

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/color.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_functions_test_support.h"

namespace orvik::test::ovscript {
namespace {

using F = OVScriptFunctions;

class OVScriptFunctionsMathTest : public OVScriptTest {};

F::Function function_named(const std::string& p_name) {
    for (int i = 0; i < F::FUNC_MAX; i++)
        if (p_name == F::get_func_name(F::Function(i))) return F::Function(i);
    return F::FUNC_MAX;
}

bool same_number(double p_a, double p_b) {
    if (std::isnan(p_a) || std::isnan(p_b)) return std::isnan(p_a) && std::isnan(p_b);
    return std::memcmp(&p_a, &p_b, sizeof(double)) == 0;
}

TEST_F(OVScriptFunctionsMathTest, FloatFunctionsMatchPythonToTheBit) {
    const std::string lines = run_python("ovscript_functions_reference.py", "floats");
    ASSERT_FALSE(lines.empty());
    std::istringstream in(lines);
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        const F::Function func = function_named(w[0]);
        ASSERT_NE(func, F::FUNC_MAX) << line;
        const bool int_args = w[0] == "posmod" || w[0] == "wrapi";
        std::vector<Variant> args;
        for (size_t i = 1; i + 1 < w.size(); i++)
            args.push_back(int_args ? Variant(int64_t(std::stoll(w[i]))) : Variant(std::strtod(w[i].c_str(), nullptr)));
        std::vector<const Variant*> ptrs;
        for (const Variant& v : args) ptrs.push_back(&v);
        Variant result;
        Variant::CallError error;
        F::call(func, ptrs.data(), int(ptrs.size()), result, error);
        ASSERT_EQ(error.error, Variant::CallError::CALL_OK) << line;
        const std::string& expected = w.back();
        if (expected == "true" || expected == "false") {
            ASSERT_EQ(result.get_type(), Variant::BOOL) << line;
            EXPECT_EQ(bool(result), expected == "true") << line;
        } else if (int_args) {
            ASSERT_EQ(result.get_type(), Variant::INT) << line;
            EXPECT_EQ(int64_t(result), std::stoll(expected)) << line;
        } else {
            ASSERT_EQ(result.get_type(), Variant::REAL) << line;
            EXPECT_TRUE(same_number(double(result), std::strtod(expected.c_str(), nullptr)))
                << line << " gave " << double(result);
        }
        checked++;
    }
    EXPECT_GT(checked, 300);
}

TEST_F(OVScriptFunctionsMathTest, ConversionRoundingAndTypeRules) {
    const struct {
        F::Function func;
        std::initializer_list<Variant> args;
        const char* outcome;
    } rows[] = {
        // Arguments convert: a String reads as a number, null as 0.
        {F::MATH_SIN, {"1.5"}, "float:0.997495 => ok"},
        {F::MATH_SIN, {Variant()}, "float:0 => ok"},
        {F::MATH_ROUND, {2.5}, "float:3 => ok"},
        {F::MATH_ROUND, {-2.5}, "float:-3 => ok"},
        {F::MATH_ROUND, {0.49999999999999994}, "float:0 => ok"},
        // abs and sign keep ints as ints and refuse other types.
        {F::MATH_ABS, {-5}, "int:5 => ok"},
        {F::MATH_ABS, {INT64_MIN}, "int:-9223372036854775808 => ok"},
        {F::MATH_ABS, {-0.0}, "float:0 => ok"},
        {F::MATH_ABS, {true}, "null => invalid argument 0 float"},
        {F::MATH_ABS, {"3"}, "null => invalid argument 0 float"},
        {F::MATH_SIGN, {0}, "int:0 => ok"},
        {F::MATH_SIGN, {-7}, "int:-1 => ok"},
        {F::MATH_SIGN, {-2.5}, "float:-1 => ok"},
        {F::MATH_SIGN, {NAN}, "float:0 => ok"},
        {F::MATH_SIGN, {Vector2()}, "null => invalid argument 0 float"},
        {F::MATH_POSMOD, {-7, 3}, "int:2 => ok"},
        {F::MATH_POSMOD, {7, -3}, "int:-2 => ok"},
        {F::MATH_POSMOD, {INT64_MIN, -1}, "int:0 => ok"},
        {F::MATH_FPOSMOD, {-1.5, 1.0}, "float:0.5 => ok"},
        {F::MATH_ISNAN, {"nan"}, "false => ok"},
        {F::MATH_ISINF, {INFINITY}, "true => ok"},
        {F::MATH_ISEQUALAPPROX, {1.0, 1.000001}, "true => ok"},
        {F::MATH_ISEQUALAPPROX, {0.0, 0.00002}, "false => ok"},
        {F::MATH_ISZEROAPPROX, {0.000009}, "true => ok"},
        {F::MATH_STEP_DECIMALS, {0.01}, "int:2 => ok"},
        {F::MATH_STEP_DECIMALS, {0.125}, "int:1 => ok"},
        {F::MATH_STEP_DECIMALS, {1.0}, "int:0 => ok"},
        {F::MATH_STEPIFY, {7.3, 0.0}, "float:7.3 => ok"},
        {F::MATH_STEPIFY, {7.3, 2.0}, "float:8 => ok"},
        {F::MATH_EASE, {0.5, 0.0}, "float:0 => ok"},
        {F::MATH_EASE, {0.25, 2.0}, "float:0.0625 => ok"},
        {F::MATH_EASE, {0.25, -2.0}, "float:0.125 => ok"},
        {F::MATH_EASE, {2.0, 0.5}, "float:1 => ok"},
        // lerp: vectors and colours per component, everything else as floats.
        {F::MATH_LERP, {2, 4, 0.5}, "float:3 => ok"},
        {F::MATH_LERP, {Vector2(0, 0), Vector2(2, 2), 0.5}, "Vector2:(1, 1) => ok"},
        {F::MATH_LERP, {Vector3(0, 0, 0), Vector3(2, 4, 6), 0.5}, "Vector3:(1, 2, 3) => ok"},
        {F::MATH_LERP, {Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.25}, "Color:0.25,0.25,0.25,0.25 => ok"},
        {F::MATH_LERP, {Vector2(0, 0), 1.0, 0.5}, "float:0.5 => ok"},
        {F::MATH_SMOOTHSTEP, {2.0, 2.0, 5.0}, "float:2 => ok"},
        {F::MATH_MOVE_TOWARD, {0, 10, 3}, "float:3 => ok"},
        {F::MATH_MOVE_TOWARD, {0, 2, 5}, "float:2 => ok"},
        {F::MATH_MOVE_TOWARD, {0, -10, 3}, "float:-3 => ok"},
        {F::MATH_INVERSE_LERP, {1.0, 1.0, 2.0}, "float:inf => ok"},
        {F::MATH_POLAR2CARTESIAN, {2.0, 0.0}, "Vector2:(2, 0) => ok"},
        {F::MATH_CARTESIAN2POLAR, {0.0, 3.0}, "Vector2:(3, 1.570796) => ok"},
        {F::MATH_WRAP, {-1, 0, 3}, "int:2 => ok"},
        {F::MATH_WRAP, {5, 2, 2}, "int:2 => ok"},
        {F::MATH_WRAP, {INT64_MIN, 0, -1}, "int:0 => ok"},
        {F::MATH_WRAP, {INT64_MAX, INT64_MIN, INT64_MAX}, "int:-9223372036854775808 => ok"},
        {F::MATH_WRAPF, {3.0, 0.0, 3.0}, "float:0 => ok"},
        {F::MATH_WRAPF, {-0.5, 0.0, 2.0}, "float:1.5 => ok"},
        // max, min and clamp stay ints only when every argument is one.
        {F::LOGIC_MAX, {3, 9}, "int:9 => ok"},
        {F::LOGIC_MAX, {3, 9.0}, "float:9 => ok"},
        {F::LOGIC_MIN, {3, -9}, "int:-9 => ok"},
        {F::LOGIC_MIN, {"2", 5}, "float:2 => ok"},
        {F::LOGIC_CLAMP, {5, 0, 3}, "int:3 => ok"},
        {F::LOGIC_CLAMP, {5, 0, 3.0}, "float:3 => ok"},
        {F::LOGIC_CLAMP, {-1, 0, 3}, "int:0 => ok"},
        {F::LOGIC_CLAMP, {2.5, 3.0, 1.0}, "float:3 => ok"},
        {F::LOGIC_NEAREST_PO2, {0}, "int:0 => ok"},
        {F::LOGIC_NEAREST_PO2, {5}, "int:8 => ok"},
        {F::LOGIC_NEAREST_PO2, {4}, "int:4 => ok"},
        {F::LOGIC_NEAREST_PO2, {int64_t(3000000000)}, "int:0 => ok"},
        {F::LOGIC_NEAREST_PO2, {int64_t(0x100000005)}, "int:8 => ok"},
        {F::MATH_DEG2RAD, {180}, "float:3.141593 => ok"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(describe_call(row.func, row.args), row.outcome) << F::get_func_name(row.func);
}

TEST_F(OVScriptFunctionsMathTest, ShortCallsAreRefusedBeforeAnyArgumentIsRead) {
    const struct {
        F::Function func;
        std::initializer_list<Variant> args;
        const char* outcome;
    } rows[] = {
        {F::MATH_SIN, {}, "null => too few 1"},
        {F::MATH_ATAN2, {1.0}, "null => too few 2"},
        {F::MATH_RANGE_LERP, {1.0, 2.0, 3.0, 4.0}, "null => too few 5"},
        {F::LOGIC_CLAMP, {1, 2}, "null => too few 3"},
        {F::TYPE_CONVERT, {1}, "null => too few 2"},
        {F::DEEP_EQUAL, {1}, "null => too few 2"},
        {F::COLOR8, {1, 2}, "null => too few 3"},
        {F::VAR_TO_BYTES, {}, "null => too few 1"},
        // Surplus arguments of a fixed signature are ignored.
        {F::MATH_SIN, {0.0, "extra"}, "float:0 => ok"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(describe_call(row.func, row.args), row.outcome) << F::get_func_name(row.func);
    // A too-few failure leaves the expected type alone.
    EXPECT_EQ(call_builtin(F::MATH_SIN, {}).error.expected, Variant::RID);
}

TEST_F(OVScriptFunctionsMathTest, NumbersOutsideTheCatalogue) {
    ReportCatcher catcher;
    BuiltinOutcome out;
    out.result = 42;
    OVScriptFunctions::call(F::FUNC_MAX, nullptr, 0, out.result, out.error);
    EXPECT_EQ(describe_outcome(out), "int:42 => ok");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error, "Method failed.");
    EXPECT_EQ(catcher.last().function, "call");
    for (int func : {92, 1000, -1}) {
        out.error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        OVScriptFunctions::call(F::Function(func), nullptr, 0, out.result, out.error);
        EXPECT_EQ(describe_outcome(out), "int:42 => ok");
    }
    EXPECT_EQ(catcher.count(), 1u);
}

TEST_F(OVScriptFunctionsMathTest, PosmodByZeroReportsAndGivesZero) {
    ReportCatcher catcher;
    EXPECT_EQ(describe_call(F::MATH_POSMOD, {5, 0}), "int:0 => ok");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().function, "posmod");
    EXPECT_EQ(catcher.last().error, "Condition \"p_y == 0\" is true. Returned: 0");
    EXPECT_EQ(catcher.last().message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

TEST_F(OVScriptFunctionsMathTest, DecimalsWarnsOnTheFirstCallOnly) {
    ReportCatcher catcher;
    EXPECT_EQ(describe_call(F::MATH_DECIMALS, {0.001}), "int:3 => ok");
    EXPECT_EQ(describe_call(F::MATH_DECIMALS, {0.5}), "int:1 => ok");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
    EXPECT_EQ(catcher.last().function, "call");
    EXPECT_EQ(catcher.last().error, "This method has been deprecated and will be removed in the future.");
    EXPECT_EQ(catcher.last().message, "OVScript method 'decimals' is deprecated and has been renamed to "
                                      "'step_decimals', please update your code accordingly.");
}

} // namespace
} // namespace orvik::test::ovscript
