#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/math/vector2.h"
#include "tests/core/math/expression_fixture.h"

namespace {

using orvik::test::ExpressionTestBase;
using orvik::test::inputs;
using orvik::test::names;
using orvik::test::ReportCatcher;
using orvik::test::same_value;
using orvik::test::u8;
using orvik::test::ValueCase;

class ExpressionParserTest : public ExpressionTestBase {};

struct ErrorCase {
    const char* text;
    const char* message;
};

std::string repeated(const std::string& p_part, int p_count) {
    std::string out;
    for (int i = 0; i < p_count; i++) out += p_part;
    return out;
}

} // namespace

TEST_F(ExpressionParserTest, Literals) {
    const ValueCase cases[] = {
        {"1.", 1.0},
        {".5", 0.5},
        {"5. ", 5.0},
        {"1.2.3", 1.2}, // then the float .3, which ends nothing
        {"1e5", 100000.0},
        {"1e+5", 100000.0},
        {"1e-5", 0.00001},
        {"2.5e2", 250.0},
        {"1E5", int64_t(1)}, // the int 1, then the word E5
        {"0x1F", int64_t(31)},
        {"0xff", int64_t(255)},
        {"0b101", int64_t(5)},
        {"0x1g", int64_t(1)},
        {"007", int64_t(7)},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"'\\u0041'", String("A")},
        {"'a\\qb'", String("aqb")},
        {"\"it's\"", String("it's")},
        {"'say \"hi\"'", String("say \"hi\"")},
        {"'\\t\\n\\\\\\''", String("\t\n\\'")},
        {"'\\b\\f\\r'", String("\b\f\r")},
        {"'line\nbreak'", String("line\nbreak")},
        {"null", Variant()},
        {"true", true},
        {"PI", 3.141592653589793},
        {"TAU", 6.283185307179586},
        {"INF", std::numeric_limits<double>::infinity()},
        {"NAN", std::numeric_limits<double>::quiet_NaN()},
        {"\t 1 \r\n", int64_t(1)},
    };
    for (const ValueCase& c : cases) {
        EXPECT_TRUE(same_value(run(c.text), c.expected)) << c.text;
    }
    // The second float of 1.2.3 is a token of its own, not a period.
    EXPECT_EQ(parse_error("[1.2.3]"), "Expected ',' or ']'");
    EXPECT_EQ(parse_error("[0x1g]"), "Expected ',' or ']'");
    // A surrogate pair written as two escapes stays two characters.
    EXPECT_EQ(String(run("'\\ud83d\\ude00'")).length(), 2);
}

TEST_F(ExpressionParserTest, WordsAndInputs) {
    // Keywords are case-sensitive: True and Null are plain names.
    EXPECT_EQ(run_error("True"), "self can't be used because instance is null (not passed)");
    EXPECT_TRUE(same_value(run("True", inputs({5}), nullptr, names({"True"})), 5));
    EXPECT_TRUE(same_value(run("$12", inputs({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), 12));
    EXPECT_EQ(run_error("$7"), "Invalid input 7 (not passed) in expression");
    // The digits of an input accumulate in 32 bits and wrap.
    EXPECT_EQ(run_error("$4294967297"), "Invalid input 1 (not passed) in expression");
    EXPECT_EQ(run_error("$2147483648"), "Invalid input -2147483648 (not passed) in expression");
    // Duplicate names: the first one wins.
    EXPECT_TRUE(same_value(run("x", inputs({1, 2}), nullptr, names({"x", "x"})), 1));
    // Keywords, type names and built-in names never refer to inputs.
    EXPECT_TRUE(same_value(run("PI", inputs({1}), nullptr, names({"PI"})), 3.141592653589793));
    EXPECT_EQ(parse_error("int", names({"int"})), "Expected '('");
    EXPECT_EQ(parse_error("sin", names({"sin"})), "Expected '('");
    // A call is on the base object even when its name is an input.
    EXPECT_EQ(run_error("x(1)", inputs({1}), nullptr, names({"x"})),
              "self can't be used because instance is null (not passed)");
    EXPECT_TRUE(same_value(run("a!=b", inputs({1, 2}), nullptr, names({"a", "b"})), true));
    EXPECT_TRUE(same_value(run("!false"), true));
}

TEST_F(ExpressionParserTest, LexicalErrors) {
    const ErrorCase cases[] = {
        {"a=b", "Expected '='"},
        {"1 =", "Expected '='"},
        {"'abc", "Unterminated String"},
        {"'abc\\", "Unterminated String"},
        {"'\\u00", "Unterminated String"},
        {"'\\u00g1'", "Malformed hex constant in string"},
        {"$x", "Expected number after '$'"},
        {"$", "Expected number after '$'"},
        {"1 + \xc3\xa9", "Unexpected character."},
        {"#", "Unexpected character."},
        {"@ + 'x", "Unexpected character."}, // the first error is kept
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(parse_error(c.text), c.message) << c.text;
    }
}

TEST_F(ExpressionParserTest, EmptyTextsAndEmbeddedNulEndTheExpression) {
    EXPECT_EQ(parse_error(""), "Expected expression.");
    EXPECT_EQ(parse_error(" \t\n"), "Expected expression.");
    String text = "1 + 2";
    text += CharType(0);
    text += "+ 5";
    ASSERT_EQ(expr->parse(text), OK);
    EXPECT_TRUE(same_value(expr->execute(Array(), nullptr, false), int64_t(3)));
    String only_nul;
    only_nul += CharType(0);
    only_nul += "1";
    EXPECT_EQ(expr->parse(only_nul), ERR_INVALID_PARAMETER);
    // Control and negative codes are blanks.
    String blanks;
    blanks += CharType(-5);
    blanks += CharType(1);
    blanks += "4";
    ASSERT_EQ(expr->parse(blanks), OK);
    EXPECT_TRUE(same_value(expr->execute(Array(), nullptr, false), int64_t(4)));
}

TEST_F(ExpressionParserTest, OperatorPrioritiesAndGrouping) {
    const ValueCase cases[] = {
        {"1 + 2 * 3", int64_t(7)},
        {"2 - 3 - 4", int64_t(-5)},
        {"24 / 4 / 2", int64_t(3)},
        {"1 < 2 == true", true},
        {"-2 * 3", int64_t(-6)},
        {"- - 2", int64_t(2)},
        {"~5", int64_t(-6)},
        {"~-5", int64_t(4)},
        {"-~5", int64_t(6)},
        {"2 * -3", int64_t(-6)},
        {"1 << 2 + 1", int64_t(8)},
        {"6 & 3 ^ 1", int64_t(3)},
        {"1 | 6 ^ 3", int64_t(5)},
        {"1 | 2 == 3", true},
        {"not 1 == 2", true},
        {"not false and false", false},
        {"true or false and false", true},
        {"false and false or true", true},
        {"1 in [1] and true", true},
        {"not 3 in [1]", true},
        {"7 % 4 * 2", int64_t(6)},
        {"2 * (3 + 4)", int64_t(14)},
        {"1 2", int64_t(1)},
        {"1 + 2)", int64_t(3)},
    };
    for (const ValueCase& c : cases) {
        EXPECT_TRUE(same_value(run(c.text), c.expected)) << c.text;
    }
    // not binds looser than ==: not (a == b), not (not a) == b.
    EXPECT_TRUE(same_value(run("not a == b", inputs({1, 1}), nullptr, names({"a", "b"})), false));
    EXPECT_TRUE(same_value(run("a and not b", inputs({true, false}), nullptr, names({"a", "b"})), true));
}

TEST_F(ExpressionParserTest, Containers) {
    EXPECT_TRUE(same_value(run("[1, 2,]"), inputs({1, 2})));
    EXPECT_TRUE(same_value(run("[]"), Array()));
    Dictionary empty = run("{}");
    EXPECT_EQ(empty.size(), 0);
    Dictionary d = run("{'a': 1, 'a': 2, 3: [4],}");
    EXPECT_EQ(d.size(), 2);
    EXPECT_TRUE(same_value(d["a"], 2));
    EXPECT_TRUE(same_value(run("[[1, 2], [3, 4]][1][0]"), 3));
    EXPECT_TRUE(same_value(run("{'k': Vector2(1, 2)}['k'].y"), 2.0));
    EXPECT_TRUE(same_value(run("[1, 2, 3].size()"), 3));
    EXPECT_TRUE(same_value(run("'abc'.to_upper().length()"), 3));
    EXPECT_TRUE(same_value(run("Vector2()"), Vector2()));
}

TEST_F(ExpressionParserTest, SyntaxErrors) {
    const ErrorCase cases[] = {
        {"+5", "Expected expression."},
        {"1 +", "Expected expression."},
        {"(1", "Expected ')'"},
        {"(1]", "Expected ')'"},
        {"sin(1, 2)", "Builtin func 'sin' expects 1 arguments."},
        {"randf(1)", "Builtin func 'randf' expects 0 arguments."},
        {"Vector2", "Expected '('"},
        {"sin 1", "Expected '('"},
        {"[,]", "Expected expression."},
        {"[1 2]", "Expected ',' or ']'"},
        {"{1 2}", "Expected ':'"},
        {"{1: 2 3}", "Expected ',' or '}'"},
        {"{1: 2", "Expected ',' or '}'"},
        {"f(1 2)", "Expected ',' or ')'"},
        {"Vector2(1 2)", "Expected ',' or ')'"},
        {"sin(1 2)", "Expected ',' or ')'"},
        {"a[1", "Expected ']' at end of index."},
        {"v.abs()", "Expected identifier after '.'"},
        {"v.int", "Expected identifier after '.'"},
        {"v.", "Expected identifier after '.'"},
        {"a == not b", "Unexpected two consecutive operators."},
        {"1 * not 2", "Unexpected two consecutive operators."},
        {"a not b", "Yet another parser bug...."},
        {"a ~ b", "Yet another parser bug...."},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(parse_error(c.text), c.message) << c.text;
    }
    // These parse: a method called length, a chain of indexes and names.
    EXPECT_EQ(expr->parse("v.length()"), OK);
    EXPECT_EQ(expr->parse("a[0][1].x"), OK);
    EXPECT_EQ(expr->parse("randf()"), OK);
    EXPECT_EQ(expr->parse("$7"), OK);
}

TEST_F(ExpressionParserTest, ParserBugIsAlsoAnEngineReport) {
    ReportCatcher reports;
    EXPECT_EQ(expr->parse("a not b"), ERR_INVALID_PARAMETER);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().function, "_parse_expression");
    EXPECT_EQ(reports.last().error, "Method failed. Returning: nullptr");
}

TEST_F(ExpressionParserTest, DeepNestingIsRefusedNotOverflowed) {
    const std::string too_deep = "Expression is nested too deeply.";
    struct Case {
        std::string text;
        bool parses;
    };
    const int n = Expression::MAX_NESTING_DEPTH;
    const Case cases[] = {
        {repeated("(", 100) + "1" + repeated(")", 100), true},
        {repeated("(", 100000) + "1" + repeated(")", 100000), false},
        {repeated("[", 100000), false},
        {repeated("{", 100000), false},
        {repeated("sin(", 100000), false},
        {repeated("-", 100000) + "1", false},
        {repeated("- ", n - 1) + "1", true},
        {repeated("- ", n) + "1", false},
        {"1" + repeated(" + 1", n - 1), true},
        {"1" + repeated(" + 1", 100000), false},
        {"x" + repeated(".y", 100000), false},
        {"x" + repeated("[0]", 100000), false},
        {"x" + repeated(".f()", 100000), false},
        {"a(" + repeated("a(", 100000), false},
    };
    for (const Case& c : cases) {
        Error err = expr->parse(String::utf8(c.text.data(), int(c.text.size())));
        if (c.parses) {
            EXPECT_EQ(err, OK) << c.text.substr(0, 40) << ": " << u8(expr->get_error_text());
        } else {
            EXPECT_EQ(err, ERR_INVALID_PARAMETER) << c.text.substr(0, 40);
            EXPECT_EQ(u8(expr->get_error_text()), too_deep) << c.text.substr(0, 40);
        }
    }
    // A wide but shallow expression is fine: 20000 terms over levels.
    std::string wide = "[" + repeated("1 * 2 + 3, ", 20000) + "]";
    ASSERT_EQ(expr->parse(String::utf8(wide.data(), int(wide.size()))), OK);
    Array values = expr->execute(Array(), nullptr, false);
    EXPECT_EQ(values.size(), 20000);
    // The deepest accepted tree evaluates.
    std::string deep = repeated("- ", n - 1) + "1";
    ASSERT_EQ(expr->parse(String::utf8(deep.data(), int(deep.size()))), OK);
    EXPECT_TRUE(same_value(expr->execute(Array(), nullptr, false), int64_t((n - 1) % 2 ? -1 : 1)));
}

TEST_F(ExpressionParserTest, FailedParseLeavesNoTree) {
    ASSERT_EQ(expr->parse("1 + 1"), OK);
    EXPECT_EQ(parse_error("1 +"), "Expected expression.");
    ReportCatcher reports;
    EXPECT_EQ(expr->execute(Array(), nullptr, false).get_type(), Variant::NIL);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().message, "There was previously a parse error: Expected expression..");
    // A new parse clears the error.
    ASSERT_EQ(expr->parse("2"), OK);
    EXPECT_EQ(u8(expr->get_error_text()), "");
    EXPECT_TRUE(same_value(expr->execute(), 2));
}
