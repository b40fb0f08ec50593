#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/print_string.h"
#include "tests/core/math/expression_fixture.h"

namespace {

using orvik::test::ExpressionTestBase;
using orvik::test::inputs;
using orvik::test::ReportCatcher;
using orvik::test::same_value;
using orvik::test::u8;
using orvik::test::ValueCase;

class ExpressionBuiltinsTest : public ExpressionTestBase {};

// Reference values of the float cases come from Python: math for the double
// functions, struct's 32-bit packing for the float roundings.
const ValueCase builtin_values[] = {
    {"abs(-3)", int64_t(3)},
    {"abs(-0.1)", 0.10000000149011612},
    {"abs(-9223372036854775807 - 1)", std::numeric_limits<int64_t>::min()},
    {"sign(-2)", int64_t(-1)},
    {"sign(0.0)", 0.0},
    {"sign(-0.5)", -1.0},
    {"sign(NAN)", 0.0},
    {"max(1, 2)", int64_t(2)},
    {"max(1, 2.5)", 2.5},
    {"max(1.1, 0)", 1.100000023841858},
    {"min(3, -4)", int64_t(-4)},
    {"min(3.7, 5)", 3.700000047683716},
    {"clamp(5, 0, 3)", int64_t(3)},
    {"clamp(5.0, 0, 3)", 3.0},
    {"clamp(0.3, 0, 1)", 0.30000001192092896},
    {"clamp(-1, 0, 3)", int64_t(0)},
    {"posmod(-3, 5)", int64_t(2)},
    {"posmod(7.9, 5)", int64_t(2)},
    {"posmod(3, -5)", int64_t(-2)},
    {"fposmod(-3.0, 5.0)", 2.0},
    {"fposmod(-5.0, 5.0)", 0.0},
    {"fmod(-7.5, 2)", -1.5},
    {"wrapi(-1, 0, 3)", int64_t(2)},
    {"wrapi(5, 2, 2)", int64_t(2)},
    {"wrapi(7, 3, 0)", int64_t(1)},
    {"wrapi(-9223372036854775807 - 1, 0, -1)", int64_t(0)},
    {"wrapi(5, 9223372036854775807, -9223372036854775807 - 1)", std::numeric_limits<int64_t>::max()},
    {"wrapf(-0.000001, 0, 1)", 0.0},
    {"wrapf(7.5, 0, 5)", 2.5},
    {"wrapf(3, 2, 2.000001)", 2.0},
    {"smoothstep(1, 1, 5)", 1.0},
    {"smoothstep(0, 10, 5)", 0.5},
    {"smoothstep(0, 1, 0.3)", 0.216},
    {"smoothstep(0, 1, 7)", 1.0},
    {"move_toward(0, 10, 3)", 3.0},
    {"move_toward(0, 10, 30)", 10.0},
    {"move_toward(0, -10, 3)", -3.0},
    {"nearest_po2(0)", int64_t(0)},
    {"nearest_po2(3)", int64_t(4)},
    {"nearest_po2(4)", int64_t(4)},
    {"nearest_po2(-1)", int64_t(0)},
    {"nearest_po2(2147483649)", int64_t(0)},
    {"nearest_po2(4294967297)", int64_t(1)},
    {"lerp(1, 3, 0.5)", 2.0},
    {"lerp_angle(0.5, 3, 0.5)", 1.75},
    {"lerp_angle(3, -3, 1)", 3.2831853071795862},
    {"inverse_lerp(2, 4, 3)", 0.5},
    {"range_lerp(5, 0, 10, 100, 200)", 150.0},
    {"deg2rad(3)", 0.05235987755982988},
    {"rad2deg(90)", 5156.620156177409},
    {"linear2db(0.5)", -6.020599913279624},
    {"db2linear(-6)", 0.5011872336272722},
    {"sinh(0.5)", 0.5210953054937474},
    {"atan2(1, -1)", 2.356194490192345},
    {"pow(2, 0.5)", 1.4142135623730951},
    {"log(10)", 2.302585092994046},
    {"round(-2.5)", -3.0},
    {"sqrt(-1)", std::numeric_limits<double>::quiet_NaN()},
    {"is_nan(NAN)", true},
    {"is_inf(-INF)", true},
    {"is_inf(1e308)", false},
    {"ease(0.5, 2)", 0.25},
    {"decimals(0.01)", int64_t(2)},
    {"step_decimals(0.001)", int64_t(3)},
    {"stepify(7.3, 2)", 8.0},
    {"polar2cartesian(2, 0.5)", Vector2(1.7551651000976562f, 0.9588510990142822f)},
    {"cartesian2polar(3, 4)", Vector2(5.0f, 0.9272952079772949f)},
    {"convert(1.5, 2)", int64_t(1)},
    {"convert('7', 4)", String("7")},
    {"typeof(null)", int64_t(0)},
    {"typeof([])", int64_t(Variant::ARRAY)},
    {"char(65)", String("A")},
    {"char(0)", String()},
    {"ord('A')", int64_t(65)},
    {"str(1.5)", String("1.5")},
    {"str([1, 'a'])", String("[1, a]")},
    {"var2str(Vector2(1, 2))", String("Vector2( 1, 2 )")},
    {"str2var('Vector2( 1, 2 )')", Vector2(1, 2)},
    {"color_named('red', 0.5)", String("1, 0, 0, 0.5")},
    {"bytes2var(var2bytes([1, 'x'], false), false)", inputs({1, "x"})},
};

} // namespace

TEST_F(ExpressionBuiltinsTest, ComputeTheirValues) {
    ReportCatcher reports;
    for (const ValueCase& c : builtin_values) {
        Variant result = run(c.text);
        EXPECT_FALSE(expr->has_execute_failed()) << c.text << ": " << u8(expr->get_error_text());
        EXPECT_TRUE(same_value(result, c.expected)) << c.text;
    }
}

TEST_F(ExpressionBuiltinsTest, RejectedArgumentsFailWithTheirMessage) {
    struct FailCase {
        const char* text;
        const char* message;
    };
    const FailCase cases[] = {
        {"abs('a')", ""},
        {"sign([])", ""},
        {"max(1, 'a')", ""},
        {"clamp(1, 2, null)", ""},
        {"sin('a')", ""},
        {"range_lerp(1, 2, 3, 4, 'x')", ""},
        {"convert(1, 99)", "Invalid type argument to convert(), use TYPE_* constants."},
        {"convert(1, -1)", "Invalid type argument to convert(), use TYPE_* constants."},
        {"convert(1, 'a')", ""},
        {"convert([], 2)", ""},
        {"ord('AB')", "Expected a string of length 1 (a character)."},
        {"ord(5)", ""},
        {"weakref(1)", ""},
        {"funcref(1, 'f')", ""},
        {"str2var(1)", ""},
        {"bytes2var('ab', false)", ""},
        {"bytes2var(PoolByteArray([1]), false)", "Not enough bytes for decoding bytes, or invalid format."},
        {"color_named('red', 'x')", ""},
    };
    for (const FailCase& c : cases) {
        Variant result = run(c.text);
        EXPECT_TRUE(expr->has_execute_failed()) << c.text;
        EXPECT_EQ(u8(expr->get_error_text()), std::string("Builtin Call Failed. ") + c.message) << c.text;
        EXPECT_EQ(result.get_type(), Variant::NIL) << c.text;
    }
}

TEST_F(ExpressionBuiltinsTest, ServiceReportsDoNotFailTheCall) {
    ReportCatcher reports;
    EXPECT_TRUE(same_value(run("posmod(3, 0)"), int64_t(0)));
    EXPECT_FALSE(expr->has_execute_failed());
    EXPECT_TRUE(reports.mentions("Division by zero in posmod is undefined. Returning 0 as fallback."));
    EXPECT_EQ(reports.last().function, "posmod");

    reports.clear();
    EXPECT_TRUE(same_value(run("color_named('nosuchcolour', 1)"), String("0, 0, 0, 1")));
    EXPECT_FALSE(expr->has_execute_failed());
    EXPECT_TRUE(reports.mentions("Invalid color name"));
}

TEST_F(ExpressionBuiltinsTest, Str2varFailureLeavesTheParseErrorAsTheValue) {
    Variant result = run("str2var('(')");
    EXPECT_TRUE(expr->has_execute_failed());
    EXPECT_EQ(u8(expr->get_error_text()), "Builtin Call Failed. ");
    ASSERT_EQ(result.get_type(), Variant::STRING);
    // The text starts on line 1; a line break inside it counts.
    EXPECT_EQ(u8(result).rfind("Parse error at line 1: ", 0), 0u) << u8(result);
    result = run("str2var('[1,\\n(')");
    EXPECT_EQ(u8(result).rfind("Parse error at line 2: ", 0), 0u) << u8(result);
    // Below the root the failure ends the run without a value.
    EXPECT_EQ(run("[str2var('(')]").get_type(), Variant::NIL);
}

TEST_F(ExpressionBuiltinsTest, RandomFunctionsDrawFromTheEngineGenerator) {
    run("seed(12345)");
    RandomPCG reference(12345);
    for (int i = 0; i < 8; i++) {
        uint32_t draw = reference.rand();
        EXPECT_TRUE(same_value(run("randi()"), int64_t(draw))) << i;
    }
    // randf is one draw rounded to a float and scaled in float arithmetic.
    for (int i = 0; i < 8; i++) {
        float expected = float(reference.rand()) * 2.3283064365386963e-10f;
        EXPECT_TRUE(same_value(run("randf()"), expected)) << i;
    }
    Variant ranged = run("rand_range(2, 3)");
    EXPECT_EQ(ranged.get_type(), Variant::REAL);
    EXPECT_GE(double(ranged), 2.0);
    EXPECT_LE(double(ranged), 3.0);
    EXPECT_EQ(run("randomize()").get_type(), Variant::NIL);
    EXPECT_FALSE(expr->has_execute_failed());
}

TEST_F(ExpressionBuiltinsTest, RandSeedReturnsTheDrawAndTheAdvancedSeed) {
    uint64_t seed = 1;
    uint32_t draw = Math::rand_from_seed(&seed);
    Array first = run("rand_seed(1)");
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(same_value(first[0], int64_t(int32_t(draw))));
    EXPECT_TRUE(same_value(first[1], int64_t(seed)));
    Array again = run("rand_seed(1)");
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(again[1], first[1]);
    // Draws of 2^31 and above come out negative.
    bool saw_negative = false;
    for (int s = 0; s < 64 && !saw_negative; s++) {
        Array r = run(("rand_seed(" + std::to_string(s) + ")").c_str());
        saw_negative = int64_t(r[0]) < 0;
    }
    EXPECT_TRUE(saw_negative);
}

TEST_F(ExpressionBuiltinsTest, ReferencesToObjects) {
    Ref<Reference> target;
    target.instance();
    Ref<WeakRef> weak = run("weakref($0)", inputs({target}));
    ASSERT_TRUE(weak.is_valid());
    EXPECT_EQ(static_cast<Object*>(weak->get_ref()), target.ptr());
    // An empty value makes no reference.
    EXPECT_EQ(run("weakref($0)", inputs({Variant(static_cast<Object*>(nullptr))})).get_type(), Variant::NIL);
    EXPECT_FALSE(expr->has_execute_failed());

    Ref<FuncRef> func = run("funcref($0, 'get_class')", inputs({target}));
    ASSERT_TRUE(func.is_valid());
    EXPECT_EQ(u8(String(func->get_function())), "get_class");
    EXPECT_TRUE(same_value(run("type_exists('Expression')"), true));
    EXPECT_TRUE(same_value(run("type_exists('NoSuchClass')"), false));
}

TEST_F(ExpressionBuiltinsTest, ByteEncodingFailureIsReported) {
    PoolByteArray bytes = run("var2bytes(7, false)");
    int length = 0;
    ASSERT_EQ(encode_variant(Variant(7), nullptr, length), OK);
    EXPECT_EQ(bytes.size(), length);

    // An array that holds itself cannot be encoded.
    Array looped;
    looped.push_back(Variant());
    looped[0] = looped;
    ReportCatcher reports;
    EXPECT_EQ(run("var2bytes($0, false)", inputs({looped})).get_type(), Variant::NIL);
    looped.clear();
    EXPECT_TRUE(expr->has_execute_failed());
    EXPECT_EQ(u8(expr->get_error_text()),
              "Builtin Call Failed. Unexpected error encoding variable to bytes, likely unserializable type "
              "found (Object or RID).");
}

TEST_F(ExpressionBuiltinsTest, PrintingFunctionsGiveNoValue) {
    ReportCatcher reports;
    bool saved = _print_line_enabled;
    _print_line_enabled = false;
    EXPECT_EQ(run("print(1)").get_type(), Variant::NIL);
    _print_line_enabled = saved;
    EXPECT_FALSE(expr->has_execute_failed());
    testing::internal::CaptureStdout();
    EXPECT_EQ(run("printraw('a\\u00e9')").get_type(), Variant::NIL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\xc3\xa9");
}

TEST_F(ExpressionBuiltinsTest, TableLookups) {
    EXPECT_EQ(Expression::find_function("sin"), Expression::MATH_SIN);
    EXPECT_EQ(Expression::find_function("color_named"), Expression::COLORN);
    EXPECT_EQ(Expression::find_function("Sin"), Expression::FUNC_MAX);
    EXPECT_EQ(u8(Expression::get_func_name(Expression::BYTES_TO_VAR)), "bytes2var");
    EXPECT_EQ(Expression::get_func_argument_count(Expression::MATH_RANGE_LERP), 5);
    EXPECT_EQ(Expression::get_func_argument_count(Expression::MATH_RANDF), 0);
    EXPECT_EQ(Expression::get_func_argument_count(Expression::BuiltinFunc(-1)), 0);
    ReportCatcher reports;
    EXPECT_EQ(u8(Expression::get_func_name(Expression::FUNC_MAX)), "");
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().function, "get_func_name");
    // Every name finds its own index.
    for (int i = 0; i < Expression::FUNC_MAX; i++) {
        EXPECT_EQ(Expression::find_function(Expression::func_name[i]), Expression::BuiltinFunc(i)) << i;
    }
    // An index outside the table does nothing and fails nothing.
    Variant out;
    Variant::CallError ce;
    String message;
    Expression::exec_func(Expression::FUNC_MAX, nullptr, &out, ce, message);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(out.get_type(), Variant::NIL);
}
