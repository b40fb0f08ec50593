#include "game/script/parser.h"

#include <gtest/gtest.h>

#include "tests/support/script_assembler.h"

namespace {

using orvik::test::ScriptTokens;
using script::Expr;
using script::ExprKind;
using script::Stmt;
using script::StmtKind;

script::ParseResult ParseText(const std::string& source) {
    return script::Parse(ScriptTokens(source));
}

// The tree as a compact text: (op left right), (call name args...).
std::string Show(const Expr& e) {
    switch (e.Kind) {
    case ExprKind::Number:
        return std::to_string(static_cast<uint64_t>(e.Number));
    case ExprKind::String:
        return "\"" + e.Text + "\"";
    case ExprKind::Variable:
        return e.Text;
    case ExprKind::Bool:
        return e.Bool ? "#t" : "#f";
    case ExprKind::Me:
        return "me";
    case ExprKind::Target:
        return "target";
    case ExprKind::Unary:
        return "(" + e.Text + " " + Show(*e.Left) + ")";
    case ExprKind::Binary:
        return "(" + e.Text + " " + Show(*e.Left) + " " + Show(*e.Right) + ")";
    case ExprKind::Call: {
        std::string s = "(call " + e.Text + (e.Opcode ? "#" : "");
        for (const auto& a : e.Args) s += " " + Show(*a);
        return s + ")";
    }
    }
    return "?";
}

std::string Show(const script::StmtList& list);

std::string Show(const Stmt& s) {
    std::string out = script::StmtKindName(s.Kind);
    if (!s.Name.empty()) out += " " + s.Name;
    for (const auto& n : s.Names) out += " " + n;
    for (const auto* e : {&s.Value, &s.Condition, &s.From, &s.To, &s.Step})
        if (*e) out += " " + Show(**e);
    if (!s.Body.empty() || s.Kind == StmtKind::If || s.Kind == StmtKind::For || s.Kind == StmtKind::While)
        out += " {" + Show(s.Body) + "}";
    if (!s.Else.empty()) out += " else {" + Show(s.Else) + "}";
    for (const auto& c : s.Cases) out += " case " + Show(*c.Match) + " {" + Show(c.Body) + "}";
    return out;
}

std::string Show(const script::StmtList& list) {
    std::string out;
    for (const Stmt& s : list) out += (out.empty() ? "" : "; ") + Show(s);
    return out;
}

// The body of handler "h" in a parsed script.
std::string Body(const std::string& source) {
    auto r = ParseText(source);
    if (r.err) return "error: " + r.err.message();
    const script::Handler* h = r.script->Find("h");
    return h ? Show(h->Body) : "no handler";
}

std::string ExprOf(const std::string& expr) {
    return Body("code h()\n x = " + expr + "\nendcode");
}

TEST(ScriptParser, OperatorPrecedenceAndGrouping) {
    struct Case {
        const char* expr;
        const char* want;
    };
    const Case cases[] = {
        {"1 - 2 - 3", "(- (- 1 2) 3)"},
        {"1 + 2 * 3", "(+ 1 (* 2 3))"},
        {"a | b & c", "(| a (& b c))"},
        {"a @ b + c", "(@ a (+ b c))"},
        {"a = b = c", "(= (= a b) c)"},
        {"not a = b", "(= (not a) b)"},
        {"- a * b", "(* (- a) b)"},
        {"- - a", "(- (- a))"},
        {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
        {"a <= b != c >= d", "(>= (!= (<= a b) c) d)"},
        {"f(1, 2) + g(3 4)", "(+ (call f 1 2) (call g 3 4))"},
        {"random(6) + random", "(+ (call random# 6) (call random#))"},
        {"me @ target", "(@ me target)"},
        {"true & false", "(& #t #f)"},
        {"\"txt\" / 4294967295", "(/ \"txt\" 4294967295)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExprOf(c.expr), std::string("assign x ") + c.want) << c.expr;
}

TEST(ScriptParser, Statements) {
    struct Case {
        const char* body;
        const char* want;
    };
    const Case cases[] = {
        {"if a\n b = 1\nelse\n b = 2\nendif", "if a {assign b 1} else {assign b 2}"},
        {"for i = 1 to 3 step 2\n f(i)\nendfor", "for i 1 3 2 {call (call f i)}"},
        {"while x < 3\n x = x + 1\nendwhile", "while (< x 3) {assign x (+ x 1)}"},
        {"switch v\n case 1\n case 2\n f()\nendswitch", "switch v case 1 {} case 2 {call (call f)}"},
        {"switch v\n ignored()\n case 1\n f()\nendswitch", "switch v case 1 {call (call f)}"},
        {"return\nreturn 1 + 2", "return; return (+ 1 2)"},
        {"exitcode ( )\nexitcode\npasscode()", "exitcode; exitcode; passcode"},
        {"exitcode ( f() )", "exitcode; call (call f)"}, // a lone "(" stays for the next statement
        {"local a, B\nglobal g\ndumplocal a\ndumpglobal g, h",
         "local a B; global g; dumplocal a; dumpglobal g h"},
        {"message(\"hi\")\n/ a comment ( with + words\nx = 1",
         "call (call message# \"hi\"); noop; assign x 1"},
        {"x = )\nendfor", "assign x (call )#); call (call endfor#)"}, // stray words are calls
        {"lonely name and 5 + stuff\nx = 2", "noop; assign x 2"},
        {"hidecursor", "call (call hidecursor#)"},
        {"#1 x #1 = #1 1", "assign x 1"}, // blank words are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(Body(std::string("code h()\n") + c.body + "\nendcode"), c.want) << c.body;
}

TEST(ScriptParser, TolerantClosingWords) {
    EXPECT_EQ(Body("code h()\n if a\n f()\nendcode"), "if a {call (call f)}");
    EXPECT_EQ(Body("code h()\n if a\n f()"), "if a {call (call f)}") << "end of input";
    EXPECT_EQ(Body("code h()\n switch v\n case 1\n if a\n f()\n case 2\n g()\n endswitch\nendcode"),
              "switch v case 1 {if a {call (call f)}} case 2 {call (call g)}");
    EXPECT_EQ(Body("code h()\n switch v\n case 1\n f()\nendcode"), "switch v case 1 {call (call f)}");
}

TEST(ScriptParser, HandlersAndTopLevel) {
    auto r = ParseText("x = 1\ncode Foo(a b, C)\n return 1\ncode other()\nendcode\ncode FOO()\n return 2\n"
                       "endcode\ny = 2\n");
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.script->Order, (std::vector<std::string>{"foo", "other"}));
    const script::Handler* foo = r.script->Find("foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->Name, "FOO") << "a later handler replaces an earlier one";
    EXPECT_EQ(Show(foo->Body), "return 2");
    EXPECT_TRUE(foo->Params.empty());
    EXPECT_EQ(Show(r.script->TopLevel), "assign x 1; assign y 2");

    auto first = ParseText("code Foo(a b, C)\n return 1\ncode other()");
    ASSERT_FALSE(first.err);
    EXPECT_EQ(first.script->Find("foo")->Params, (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(first.script->Find("foo")->ParamKeys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Show(first.script->Find("foo")->Body), "return 1") << "a handler may run into the next";
}

TEST(ScriptParser, BrokenTopLevelStatementIsDroppedOnlyBeforeHandlers) {
    auto alone = ParseText("x = + 1\n");
    EXPECT_EQ(alone.err.message(), "script token 3: unexpected expression");
    EXPECT_EQ(alone.script, nullptr);

    auto skipped = ParseText("y = 1\nx = + 1\nmore junk = (\ncode h()\n return 1\nendcode\n");
    ASSERT_FALSE(skipped.err) << skipped.err.message();
    EXPECT_EQ(Show(skipped.script->TopLevel), "assign y 1");
    EXPECT_EQ(Show(skipped.script->Find("h")->Body), "return 1");

    // Inside a handler nothing is forgiven.
    EXPECT_EQ(Body("code h()\n x = + 1\nendcode\ncode g()\nendcode"),
              "error: script token 8: unexpected expression");
}

TEST(ScriptParser, Errors) {
    struct Case {
        const char* source;
        const char* want;
    };
    const Case cases[] = {
        {"code 5()", "script token 2: expected variable name"},
        {"code f(a", "script token 4: unexpected end"},
        {"code f", "script token 2: expected ("},
        {"code f()\n g(1", "script token 8: unexpected end"},
        {"code f()\n x = 1 +", "script token 9: unexpected end"},
        {"code f()\n for i = 1 to 3\n x = 1\nendcode", "script token 16: expected endfor"},
        {"code f()\n for 1 = 1 to 3", "script token 7: expected variable name"},
        {"code f()\n for i 1 to 3", "script token 7: expected ="},
        {"code f()\n for i = 1 3", "script token 9: expected to"},
        {"code f()\n while 1\n x = 1\nendcode", "script token 12: expected endwhile"},
        {"code f()\n switch 1\n x = +\n case 1\n endswitch", "script token 11: unexpected expression"},
        {"code f()\n message + 1\nendcode", "script token 8: expected command"},
        {"code f()\n x \"(\"\nendcode", "script token 6: expected call"},
        {"code f()\n 5\nendcode", "script token 5: unexpected statement"},
        {"code f()\n local 5", "script token 7: expected variable name"},
        {"code f()\n x = + 1", "script token 8: unexpected expression"},
        {"code f()\n x = \n", "script token 8: unexpected expression"},
    };
    for (const auto& c : cases) {
        auto r = ParseText(c.source);
        EXPECT_EQ(r.err.message(), c.want) << c.source;
        EXPECT_EQ(r.script, nullptr) << c.source;
    }
}

TEST(ScriptParser, NestingLimitCountsBlocksExpressionsAndUnaryTogether) {
    // The handler body is one block and the assignment's value one
    // expression level: 510 more levels still parse, 511 do not.
    auto parens = [](int n) {
        return "code h()\n x = " + std::string(static_cast<size_t>(n), '(') + "1" +
               std::string(static_cast<size_t>(n), ')') + "\nendcode";
    };
    EXPECT_FALSE(ParseText(parens(510)).err);
    EXPECT_EQ(ParseText(parens(511)).err.message(), "script token 518: expression nesting exceeds limit");

    auto minus = [](int n) {
        std::string s = "code h()\n x = ";
        for (int i = 0; i < n; ++i) s += "- ";
        return s + "1\nendcode";
    };
    EXPECT_FALSE(ParseText(minus(510)).err);
    EXPECT_EQ(ParseText(minus(511)).err.message(), "script token 518: unary nesting exceeds limit");

    auto ifs = [](int n) {
        std::string s = "code h()\n";
        for (int i = 0; i < n; ++i) s += "if 1\n";
        return s + "endcode";
    };
    // Blocks count too: inside 511 nested ifs (512 blocks) the next
    // condition is the 513th level.
    EXPECT_FALSE(ParseText(ifs(511)).err);
    EXPECT_EQ(ParseText(ifs(512)).err.message(), "script token 1539: expression nesting exceeds limit");
}

TEST(ScriptParser, LeftChainsCountTowardTheNestingLimit) {
    // a + 1 + 1 ... is built by a loop but is as deep as its operators:
    // every walk over it (evaluation, the boot file's call visitor, freeing
    // it) recurses once per operator.
    auto chain = [](int operators) {
        std::string s = "code h()\n x = 1";
        for (int i = 0; i < operators; ++i) s += i % 2 ? " - 1" : " + 1";
        return s + "\nendcode";
    };
    // The block, the value and the last operand take three levels.
    EXPECT_FALSE(ParseText(chain(509)).err);
    for (int n : {510, 100000}) {
        auto r = ParseText(chain(n));
        EXPECT_TRUE(r.err.message().ends_with("expression nesting exceeds limit")) << n << r.err.message();
        EXPECT_EQ(r.script, nullptr);
    }
    // A chain's operands nest inside it.
    EXPECT_TRUE(ParseText("code h()\n x = 1 + " + std::string(510, '(') + "1" + std::string(510, ')') + "\nendcode")
                    .err.message()
                    .ends_with("expression nesting exceeds limit"));
}

} // namespace
