// Statements and blocks: each statement form, the indentation rules, the
// range() shortcuts of for, and the end-of-statement messages.

#include "tests/modules/ovscript/parse_tree_printer.h"

namespace {

using namespace orvik::test::ovscript;

class ParserBlockTest : public OVScriptTest {};

struct BlockCase {
    const char* source;
    const char* expected;
};

TEST_F(ParserBlockTest, StatementForms) {
    const BlockCase cases[] = {
        {"a = 1; b = 2", "(= a int:1); (= b int:2)"},
        {"if c: a; b", "(if c {a}); b"},
        {"if c:\n\ta\nelif d:\n\tb\nelse:\n\tc", "(if c {a} else {(if d {b} else {c})})"},
        {"if c: a\nelse: b\nd", "(if c {a} else {b}); d"},
        {"if a: if b: c\nd", "(if a {(if b {c})}); d"},
        {"while x < 3:\n    x += 1\n    continue", "(while (< x int:3) {(+= x int:1); (continue)})"},
        {"for i in range(3):\n  break", "(for i int:3 {(break)})"},
        {"for i in range(1, 10): pass", "(for i Vector2:(1, 10) {})"},
        {"for i in range(0, 10, 2): pass", "(for i Vector3:(0, 10, 2) {})"},
        {"for i in range(2.7): pass", "(for i int:2 {})"},
        {"for i in range(-2.7): pass", "(for i int:-2 {})"},
        {"for i in range(1e300): pass", "(for i int:9223372036854775807 {})"},
        {"for i in range(n, 10): pass", "(for i (call Vector2 n int:10) {})"},
        {"for i in range(1, 2, 3, 4): pass", "(for i (call @range int:1 int:2 int:3 int:4) {})"},
        {"for x in [1, 2]: pass", "(for x [int:1, int:2] {})"},
        {"var x", "var x; (= x null)"},
        {"var x: int", "var x; (= x int:0)"},
        {"var x: Array", "var x; (= x [])"},
        {"var x := 5", "var x; (= x int:5)"},
        {"var v = [1, 2 + 3]", "var v; (= v [int:1, int:5])"},
        {"return", "(return)"},
        {"return a + 1;", "(return (+ a int:1))"},
        {"assert(a)", "(assert a String:\"\")"},
        {"assert(a, \"m\" + \"n\")", "(assert a String:\"mn\")"},
        {"breakpoint", "breakpoint"},
        {"pass;", ""},
        {"pass", ""},
        {"yield(a, \"s\")", "(yield a String:\"s\")"},
        {"a = 1\n\n# note\nb = 2", "(= a int:1); (= b int:2)"},
        {"if a:\n    if b:\n        if c:\n            x\ny", "(if a {(if b {(if c {x})})}); y"},
    };
    for (const BlockCase& c : cases) EXPECT_EQ(parse_body(c.source), c.expected) << c.source;
}

TEST_F(ParserBlockTest, LineEndsBecomeNewLineNodes) {
    const BlockCase cases[] = {
        {"a\n\nb", "a; nl2; nl3; b"},
        {"if c:\n\n    a\nb", "(if c {a}); nl4; b"},
        {"if a:\n  if b:\n    if c:\n      x\ny", "(if a {(if b {(if c {x})})}); nl5; y"},
    };
    for (const BlockCase& c : cases) EXPECT_EQ(parse_body(c.source, true), c.expected) << c.source;

    OVScriptParser parser;
    ASSERT_EQ(parser.parse_function_body("if c:\n\n    a\nb"), OK);
    const OVScriptParser::ControlFlowNode* cf =
        static_cast<const OVScriptParser::ControlFlowNode*>(parsed_body(parser)->statements[0]);
    // The empty line between the header and the body stays in the body.
    EXPECT_EQ(print_block(cf->body, true), "{nl2; a}");
}

TEST_F(ParserBlockTest, StatementAndIndentationErrors) {
    const BlockCase cases[] = {
        {"if c\n  a", "error: ':' expected at end of line. @1:4"},
        {"a\n  b", "error: Unexpected indentation. @2:1"},
        {"if a:\n    b\n  c", "error: Unindent does not match any outer indentation level. @3:1"},
        {"if a:\n  b\n\tc", "error: Mixed tabs and spaces in indentation. @3:1"},
        {"if a:\n\t\tb\n  c", "error: Mixed tabs and spaces in indentation. @3:1"},
        {"if a:\n\tb\n\t  elif c:\n\t\td", "error: Unexpected indentation. @3:1"},
        {"if a:\nb", "error: Expected an indented block after \"if\". @2:1"},
        {"if a:\n  b\nelif c:\nd", "error: Expected an indented block after \"elif\". @4:1"},
        {"if a:\n  b\nelse:\nd", "error: Expected an indented block after \"else\". @4:1"},
        {"while a:\nb", "error: Expected an indented block after \"while\". @2:1"},
        {"for i in x:\nb", "error: Expected indented block after \"for\". @2:1"},
        {"for 5 in x: pass", "error: Identifier expected after \"for\". @1:6"},
        {"for i x: pass", "error: \"in\" expected after identifier. @1:7"},
        {"var x = 1\nfor x in y: pass", "error: Variable \"x\" already defined in the scope (at line 1). @2:5"},
        {"var x = 1\nif a:\n  var x = 2", "error: Variable \"x\" already defined in the scope (at line 1). @3:7"},
        {"var 5", "error: Expected an identifier for the local variable name. @1:6"},
        {"var x: void", "error: Expected a type for the variable. @1:8"},
        {"break", "error: Unexpected keyword \"break\" outside a loop. @1:1"},
        {"continue", "error: Unexpected keyword \"continue\" outside a loop. @1:1"},
        {"pass 1", "error: Expected \";\" or a line break. @1:1"},
        {"assert a", "error: Expected '(' after assert @1:8"},
        {"assert(a, b, c)", "error: Wrong number of arguments, expected 1 or 2 @1:16"},
        {"assert()", "error: Wrong number of arguments, expected 1 or 2 @1:9"},
        {"x := 3", "error: Unexpected ':=', use '=' instead. Expected end of statement after expression. @1:3"},
        {"x = 3 y", "error: Expected end of statement after expression, got Identifier instead. @1:7"},
        {"var v = 1 2", "error: Expected end of statement (\"var\"), got Constant instead. @1:12"},
        {"return a b", "error: Expected end of statement (\"return\"), got Identifier (\"b\") instead. @1:10"},
        {"while true:\n  break 1", "error: Expected end of statement (\"break\"), got Constant instead. @2:10"},
        {"breakpoint x", "error: Expected end of statement (\"breakpoint\"), got Identifier (\"x\") instead. @1:12"},
        {"elif x", "error: Error parsing expression, misplaced: elif @1:1"},
        {"x = 'open", "error: Parse error: Unterminated String @1:5"},
        {"a = 1\nb = (\n'open", "error: Parse error: Unterminated String @3:1"},
    };
    for (const BlockCase& c : cases) EXPECT_EQ(parse_body(c.source), c.expected) << c.source;
}

TEST_F(ParserBlockTest, ReturnsOnEveryPath) {
    const struct {
        const char* source;
        bool has_return;
    } cases[] = {
        {"return 1", true},
        {"if c: return", true},
        {"if a:\n  return 1\nelif b:\n  return 2\nelse:\n  return 3", true},
        {"return 0\nif a:\n  return 1\nelif b:\n  return 2", false},
        {"if a:\n  return 1\nelse:\n  pass", false},
        {"while a:\n  return 1", false},
    };
    for (const auto& c : cases) {
        OVScriptParser parser;
        ASSERT_EQ(parser.parse_function_body(c.source), OK) << c.source;
        const OVScriptParser::BlockNode* body = parsed_body(parser);
        if (std::string(c.source) == "if c: return") {
            body = static_cast<const OVScriptParser::ControlFlowNode*>(body->statements[0])->body;
        }
        EXPECT_EQ(body->has_return, c.has_return) << c.source;
    }
}

TEST_F(ParserBlockTest, LoopVariablesAndLocalsAreDeclared) {
    OVScriptParser parser;
    ASSERT_EQ(parser.parse_function_body("var a: int = 1\nfor i in range(3):\n  var b = a + i\n  a = b"), OK);
    const OVScriptParser::BlockNode* body = parsed_body(parser);
    ASSERT_TRUE(body->variables.has("a"));
    const OVScriptParser::LocalVarNode* a = body->variables.find("a")->value();
    EXPECT_EQ(a->line, 1);
    EXPECT_EQ(a->assignments, 1);
    EXPECT_EQ(a->datatype.builtin_type, Variant::INT);
    EXPECT_TRUE(a->datatype.has_type);

    const OVScriptParser::ControlFlowNode* loop = nullptr;
    for (int i = 0; i < body->statements.size(); i++)
        if (body->statements[i]->type == OVScriptParser::Node::TYPE_CONTROL_FLOW)
            loop = static_cast<const OVScriptParser::ControlFlowNode*>(body->statements[i]);
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->body->variables.has("i"));
    const OVScriptParser::LocalVarNode* i = loop->body->variables.find("i")->value();
    EXPECT_EQ(i->datatype.builtin_type, Variant::INT);
    EXPECT_EQ(i->assignments, 1);
    EXPECT_TRUE(loop->body->can_break);
    EXPECT_TRUE(loop->body->variables.has("b"));
    EXPECT_FALSE(body->variables.has("b"));

    // Uses of a local name the block that declares it.
    const OVScriptParser::OperatorNode* assign =
        static_cast<const OVScriptParser::OperatorNode*>(loop->body->statements[loop->body->statements.size() - 1]);
    const OVScriptParser::IdentifierNode* target = static_cast<const OVScriptParser::IdentifierNode*>(assign->arguments[0]);
    EXPECT_EQ(target->declared_block, body);
    EXPECT_EQ(static_cast<const OVScriptParser::IdentifierNode*>(assign->arguments[1])->declared_block, loop->body);
}

TEST_F(ParserBlockTest, DeeplyNestedBlocksAreRefused) {
    std::string deep;
    for (int i = 0; i < 400; i++) deep += std::string(i, ' ') + "if a:\n";
    deep += std::string(400, ' ') + "pass\n";
    EXPECT_EQ(parse_body(deep).substr(0, 24), "error: Nesting too deep.");

    std::string one_line;
    for (int i = 0; i < 10000; i++) one_line += "if a: ";
    one_line += "pass";
    EXPECT_EQ(parse_body(one_line).substr(0, 24), "error: Nesting too deep.");
}

} // namespace
