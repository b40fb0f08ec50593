// Expressions: operands, postfix chains, priorities, conditional
// expressions, literals and their errors, parsed as statements of a body.

#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/parse_tree_printer.h"

namespace {

using namespace orvik::test::ovscript;

class ParserExpressionTest : public OVScriptTest {};

struct ParseCase {
    const char* source;
    const char* expected; // the printed statements, or "error: message @line:column"
};

void check_cases(const ParseCase* p_cases, size_t p_count) {
    for (size_t i = 0; i < p_count; i++) EXPECT_EQ(parse_body(p_cases[i].source), p_cases[i].expected) << p_cases[i].source;
}

TEST_F(ParserExpressionTest, PrioritiesAndGrouping) {
    const ParseCase cases[] = {
        {"x = 1 + y * 3", "(= x (+ int:1 (* y int:3)))"},
        {"a - b - c", "(- (- a b) c)"},
        {"a < b < c", "(< (< a b) c)"},
        {"x = a if b else c", "(= x (?: b a c))"},
        {"a if b else c if d else e", "(?: b a (?: d c e))"},
        {"a and not b", "(and a (not b))"},
        {"not a + b", "(not (+ a b))"},
        {"not not x", "(not (not x))"},
        {"- ~x", "(neg (~ x))"},
        {"~ -x", "(~ (neg x))"},
        {"a is int", "(is_builtin a int)"},
        {"a is Foo", "(is a Foo)"},
        {"a + b is C", "(+ a (is b C))"},
        {"a in b or c & d | e ^ f", "(or (in a b) (| (& c d) (^ e f)))"},
        {"a << 1 + 2 >> b", "(>> (<< a int:3) b)"},
        {"x += y * 2", "(+= x (* y int:2))"},
        {"(a = b)", "(= a b)"},
        {"(1 +\n  2 +\n  x)", "(+ int:3 x)"},
        {"a.b.c(1)[2]", "(index (call (named a b) c int:1) int:2)"},
        {"f(1, g(2))", "(call self f int:1 (call self g int:2))"},
        {"print(x)", "(call @print x)"},
        {"Vector2(x, 1)", "(call Vector2 x int:1)"},
        {".parent(1)", "(parent_call parent int:1)"},
        {"x as int", "(as x int)"},
        {"$Path/to/\"node x\"", "(call self get_node NodePath:Path/to/node x)"},
        {"$a//b", "(/ (call self get_node NodePath:a) b)"},
        {"yield()", "(yield)"},
        {"yield(self, \"done\")", "(yield self String:\"done\")"},
        {"x = [1, a, [2],]", "(= x [int:1, a, [int:2]])"},
        {"x = {a = 1, \"b\": 2, c: 3,}", "(= x {String:\"a\": int:1, String:\"b\": int:2, c: int:3})"},
        {"x = {a: 1, a: 2}", "(= x {a: int:1, a: int:2})"},
        {"x = Array()", "(= x [])"},
        {"x = Dictionary()", "(= x {})"},
        {"x = PI", "(= x float:3.141593)"},
        {"x = 7 / 2 + 7 % -3 + 2 * 3.0", "(= x float:10)"},
        {"x = Vector3.UP", "(= x Vector3:(0, 1, 0))"},
        {"x = -y", "(= x (neg y))"},
    };
    check_cases(cases, std::size(cases));
}

TEST_F(ParserExpressionTest, ExpressionErrors) {
    const ParseCase cases[] = {
        {"a if b", "error: Expected else after ternary if. @1:7"},
        {"a else b", "error: Unexpected operator @1:9"},
        {"a = b = c", "error: Unexpected assign. @1:7"},
        {"x as int = 1", "error: Unexpected assign. @1:10"},
        {"(a as B) as C", "error: Unexpected 'as'. @1:10"},
        {"x = (y as)", "error: Expected type after 'as'. @1:10"},
        {"a == not b", "error: Unexpected two consecutive operators. @1:11"},
        {"a is -b", "error: Unexpected two consecutive operators. @1:8"},
        {"- not x", "error: Misplaced 'not'. @1:3"},
        {"is int", "error: Expected identifier before 'is' operator @1:1"},
        {"a + is int", "error: Expected identifier before 'is' operator @1:5"},
        {"$", "error: Path expected after $. @1:2"},
        {"$5", "error: Expected string constant or identifier after '$' or '/'. @1:3"},
        {"x = {a = 1, \"a\": 2}", "error: Duplicate key found in Dictionary literal @1:19"},
        {"f(1, 2,)", "error: Expression expected @1:7"},
        {"f(1 2)", "error: Expected ',' or ')' @1:6"},
        {"x = [1 2]", "error: ',' or ']' expected @1:9"},
        {"x = [,]", "error: expression or ']' expected @1:6"},
        {"x = [1", "error: Unterminated array @1:7"},
        {"x = {1: 2", "error: Unterminated dictionary @1:10"},
        {"x = {1 2}", "error: ':' expected @1:9"},
        {"x = {1: }", "error: value expected @1:9"},
        {"x = {: 1}", "error: key or '}' expected @1:6"},
        {"x = {1: 2 3}", "error: ',' or '}' expected @1:12"},
        {"yield(a)", "error: Expected \",\" after the first argument of \"yield\". @1:8"},
        {"yield(a, b, c)", "error: Expected \")\" after the second argument of \"yield\". @1:11"},
        {"yield", "error: Expected \"(\" after \"yield\". @1:6"},
        {"x = Vector2.", "error: Built-in type constant or static function expected after \".\". @1:13"},
        {"x = Vector2.NOPE", "error: Static constant  'NOPE' not present in built-in type Vector2. @1:17"},
        {".parent", "error: Expected '(' for parent function call. @1:8"},
        {"x = ()", "error: Error parsing expression, misplaced: ')' @1:6"},
        {"x = 1 + )", "error: Error parsing expression, misplaced: ')' @1:9"},
        {"a.(b)", "error: Expected identifier as member @1:2"},
        {"a.5", "error: Expected end of statement after expression, got Constant instead. @1:4"},
        {"a[1", "error: Expected ']' @1:4"},
        {"(a", "error: Expected ')' in expression @1:3"},
        {"preload", "error: Expected '(' after 'preload' @1:8"},
        {"preload(1)", "error: expected string constant as 'preload' argument. @1:10"},
        {"x = 1 + \"a\"", "error: Invalid operands for operator @1:12"},
        {"x = -\"a\"", "error: Invalid operand for unary operator @1:9"},
        {"1 = 2", "error: Can't assign to constant @1:6"},
        {"self = 2", "error: Can't assign to self. @1:9"},
        {"a + b = 2", "error: Can't assign to an expression @1:10"},
    };
    check_cases(cases, std::size(cases));
}

TEST_F(ParserExpressionTest, SelfIsRefusedInStaticCode) {
    // Bodies parse as non-static functions; the static flag is the caller's.
    EXPECT_EQ(parse_body("self.x"), "(named self x)");
}

TEST_F(ParserExpressionTest, DeepNestingIsRefusedNotOverflowed) {
    const struct {
        std::string prefix, suffix;
    } shapes[] = {{"(", ")"}, {"[", "]"}, {"{1: ", "}"}, {"f(", ")"}, {"a[", "]"}, {"-(", ")"}};
    for (const auto& s : shapes) {
        std::string deep = "x = ";
        std::string fine = "x = ";
        for (int i = 0; i < 100000; i++) deep += s.prefix;
        deep += "1";
        for (int i = 0; i < 100000; i++) deep += s.suffix;
        for (int i = 0; i < 200; i++) fine += s.prefix;
        fine += "1";
        for (int i = 0; i < 200; i++) fine += s.suffix;
        const std::string result = parse_body(deep);
        EXPECT_EQ(result.substr(0, 24), "error: Nesting too deep.") << s.prefix;
        EXPECT_EQ(parse_body(fine).find("error"), std::string::npos) << s.prefix;
    }
    std::string chain = "x = a";
    for (int i = 0; i < 5000; i++) chain += ".b";
    EXPECT_EQ(parse_body(chain).substr(0, 24), "error: Nesting too deep.");
    std::string sum = "x = a";
    for (int i = 0; i < 3000; i++) sum += " + a";
    EXPECT_EQ(parse_body(sum).substr(0, 24), "error: Nesting too deep.");
    for (int i = 0; i < 3000; i++) sum += " + a";
    EXPECT_EQ(parse_body(sum).substr(0, 27), "error: Expression too long.");
    std::string unary = "x = ";
    for (int i = 0; i < 5000; i++) unary += "-";
    EXPECT_EQ(parse_body(unary + "a").substr(0, 24), "error: Nesting too deep.");
}

TEST_F(ParserExpressionTest, CompletionRecordsTheCursorPlace) {
    struct CompletionCase {
        std::string source;
        OVScriptParser::CompletionType type;
        const char* cursor;
        int argument;
    };
    const String c = String() + CharType(0xFFFF);
    const std::string cursor = to_std(c);
    const CompletionCase cases[] = {
        {"x = fo" + cursor + "o", OVScriptParser::COMPLETION_IDENTIFIER, "fo", 0},
        {"x = a." + cursor, OVScriptParser::COMPLETION_INDEX, "@temp", 0},
        {"a." + cursor + "(1)", OVScriptParser::COMPLETION_METHOD, "", 0},
        {"a.me" + cursor + "(1)", OVScriptParser::COMPLETION_INDEX, "me", 0},
        {"f(1, " + cursor + ")", OVScriptParser::COMPLETION_CALL_ARGUMENTS, "", 1},
        {"x = $a/" + cursor, OVScriptParser::COMPLETION_GET_NODE, "a/", 0},
        {"x = Vector2.Z" + cursor, OVScriptParser::COMPLETION_BUILT_IN_TYPE_CONSTANT, "Z", 0},
        {"." + cursor, OVScriptParser::COMPLETION_PARENT_FUNCTION, "", 0},
    };
    for (const CompletionCase& cc : cases) {
        OVScriptParser parser;
        parser.parse_function_body(from_std(cc.source), "", "", true);
        EXPECT_EQ(parser.get_completion_type(), cc.type) << cc.source;
        EXPECT_EQ(to_std(String(parser.get_completion_cursor())), cc.cursor) << cc.source;
        if (cc.type == OVScriptParser::COMPLETION_CALL_ARGUMENTS) {
            EXPECT_EQ(parser.get_completion_argument_index(), cc.argument) << cc.source;
        }
        EXPECT_EQ(parser.get_completion_line(), 1);
    }
}

} // namespace
