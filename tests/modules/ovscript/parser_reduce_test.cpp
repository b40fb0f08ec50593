// Constant folding: what folds and what stays, the values it computes
// (checked against Python), and the folding errors.

#include "tests/modules/ovscript/parse_tree_printer.h"

namespace {

using namespace orvik::test::ovscript;

class ParserReduceTest : public OVScriptTest {};

// Parses and reduces one expression alone, as a caller that asks for
// constants does.
std::string reduce_text(const std::string& p_source) { return parse_body("x = " + p_source); }

TEST_F(ParserReduceTest, WhatFoldsAndWhatStays) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"2 + 3 * 4", "(= x int:14)"},
        {"2 + y", "(= x (+ int:2 y))"},
        {"[1, 2 + 3, y]", "(= x [int:1, int:5, y])"},
        {"[1, 2]", "(= x [int:1, int:2])"},
        {"{1 + 1: \"a\", 2: \"b\"}", "(= x {int:2: String:\"a\", int:2: String:\"b\"})"},
        {"Vector2(1, 2)", "(= x Vector2:(1, 2))"},
        {"Vector2()", "(= x Vector2:(0, 0))"},
        {"Vector2(1, y)", "(= x (call Vector2 int:1 y))"},
        {"Vector2(1, 2).x", "(= x float:1)"},
        {"[1, 2][1]", "(= x (index [int:1, int:2] int:1))"},
        {"\"abc\"[1]", "(= x String:\"b\")"},
        {"\"abc\".length()", "(= x (call String:\"abc\" length))"},
        {"sin(1.0)", "(= x (call @sin float:1))"},
        {"randf()", "(= x (call @randf))"},
        {"true if y else false", "(= x (?: y true false))"},
        {"1 if true else 2", "(= x int:1)"},
        {"\"yes\" if 0 else \"no\"", "(= x String:\"no\")"},
        {"(1 + 2) as int", "(= x (as (+ int:1 int:2) int))"},
        {"2 in [1, 2]", "(= x (in int:2 [int:1, int:2]))"},
        {"\"b\" in \"abc\"", "(= x true)"},
        {"not 0", "(= x true)"},
        {"~5", "(= x int:-6)"},
        {"1.0 / 0", "(= x float:inf)"},
        {"a.b.c", "(= x (named (named a b) c))"},
    };
    for (const auto& c : cases) EXPECT_EQ(reduce_text(c.source), c.expected) << c.source;
}

TEST_F(ParserReduceTest, FoldingErrors) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"1 + \"a\"", "error: Invalid operands for operator @1:12"},
        {"-\"a\"", "error: Invalid operand for unary operator @1:9"},
        {"7 / 0", "error: Invalid operands for operator @1:10"},
        {"7 % 0", "error: Invalid operands for operator @1:10"},
        {"Vector2(1, 2).z", "error: invalid index 'z' in constant expression @1:20"},
        {"Vector2(1, 2, 3)", "error: Invalid arguments for 'Vector2' constructor. @1:21"},
        {"Rect2(1)", "error: Invalid arguments for 'Rect2' constructor. @1:13"},
        {"Color(1, 2)", "error: Invalid arguments for 'Color' constructor. @1:16"},
        {"\"abc\"[5]", "error: invalid index in constant expression @1:13"},
    };
    for (const auto& c : cases) EXPECT_EQ(reduce_text(c.source), c.expected) << c.source;

    // An error raised while folding stands on the line of the folded node.
    EXPECT_EQ(parse_body("x = (1 +\n\"a\")"), "error: Invalid operands for operator @1:5");
}

TEST_F(ParserReduceTest, FoldedValuesAgreeWithPython) {
    const std::string out = run_python("fold_expressions.py");
    ASSERT_FALSE(out.empty());
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string row = out.substr(start, end - start);
        start = end + 1;
        const size_t tab = row.find('\t');
        const std::string expression = row.substr(0, tab);
        const std::string expected = row.substr(tab + 1);
        OVScriptParser parser;
        ASSERT_EQ(parser.parse_function_body(from_std("x = " + expression)), OK) << expression;
        const OVScriptParser::OperatorNode* assign =
            static_cast<const OVScriptParser::OperatorNode*>(parsed_body(parser)->statements[0]);
        ASSERT_EQ(assign->arguments[1]->type, OVScriptParser::Node::TYPE_CONSTANT) << expression;
        const Variant v = static_cast<const OVScriptParser::ConstantNode*>(assign->arguments[1])->value;
        if (expected.rfind("int:", 0) == 0) {
            ASSERT_EQ(v.get_type(), Variant::INT) << expression;
            EXPECT_EQ(int64_t(v), std::stoll(expected.substr(4))) << expression;
        } else if (expected.rfind("float:", 0) == 0) {
            ASSERT_EQ(v.get_type(), Variant::REAL) << expression;
            EXPECT_EQ(double(v), std::stod(expected.substr(6))) << expression;
        } else {
            ASSERT_EQ(v.get_type(), Variant::BOOL) << expression;
            EXPECT_EQ(bool(v), expected == "bool:true") << expression;
        }
    }
}

TEST_F(ParserReduceTest, VariantOperationMapping) {
    using Op = OVScriptParser::OperatorNode;
    const struct {
        Op::Operator op;
        Variant::Operator expected;
    } cases[] = {
        {Op::OP_NEGATE, Variant::OP_NEGATE},     {Op::OP_IN, Variant::OP_IN},
        {Op::OP_ASSIGN_ADD, Variant::OP_ADD},    {Op::OP_ASSIGN_MODULE, Variant::OP_MODULE},
        {Op::OP_ASSIGN_BIT_OR, Variant::OP_BIT_OR}, {Op::OP_BIT_XOR, Variant::OP_BIT_XOR},
        {Op::OP_ASSIGN, Variant::OP_MAX},        {Op::OP_INIT_ASSIGN, Variant::OP_MAX},
        {Op::OP_CALL, Variant::OP_MAX},          {Op::OP_TERNARY_IF, Variant::OP_MAX},
        {Op::OP_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT},
    };
    for (const auto& c : cases) EXPECT_EQ(OVScriptParser::_get_variant_operation(c.op), c.expected) << int(c.op);
}

} // namespace
