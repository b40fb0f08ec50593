#include "core/math/expression.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "core/math/vector2.h"
#include "tests/core/math/expression_fixture.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocation hooks (declared by its own interface header,
// which this compiler does not install).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc_hook)(const volatile void*, size_t),
                                                          void (*p_free_hook)(const volatile void*));
#endif

namespace {

using orvik::test::ExpressionTestBase;
using orvik::test::inputs;
using orvik::test::names;
using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::same_value;
using orvik::test::u8;

class ExpressionTest : public ExpressionTestBase {};

// A base object with a method, a property and a call counter.
class ExpressionBase : public Object {
    ORVCLASS(ExpressionBase, Object)

public:
    int calls = 0;
    int64_t f() {
        calls++;
        return 1;
    }
    int64_t twice(int64_t p_value) { return p_value * 2; }

protected:
    bool _get(const StringName& p_name, Variant& r_ret) const {
        if (String(p_name) != "size") return false;
        r_ret = 42;
        return true;
    }
    static void _bind_methods() {
        ClassDB::bind_method("f", &ExpressionBase::f);
        ClassDB::bind_method("twice", &ExpressionBase::twice);
    }
};

Variant call_method(Object* p_object, const char* p_method, std::initializer_list<Variant> p_args) {
    const Variant* ptrs[8] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    Variant::CallError ce;
    Variant r = p_object->call(p_method, ptrs, n, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
    return r;
}

} // namespace

TEST_F(ExpressionTest, NewObjectReportsAnEmptyParseError) {
    ReportCatcher reports;
    EXPECT_EQ(expr->execute().get_type(), Variant::NIL);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().function, "execute");
    EXPECT_EQ(reports.last().message, "There was previously a parse error: .");
    EXPECT_FALSE(expr->has_execute_failed());
    EXPECT_EQ(u8(expr->get_error_text()), "");
}

TEST_F(ExpressionTest, InputsByNameAndNumber) {
    ASSERT_EQ(expr->parse("x + 1", names({"x"})), OK);
    EXPECT_TRUE(same_value(expr->execute(inputs({2})), 3));
    EXPECT_TRUE(same_value(expr->execute(inputs({2.5})), 3.5));
    EXPECT_TRUE(same_value(expr->execute(inputs({"a"}), nullptr, false), Variant()));
    EXPECT_EQ(u8(expr->get_error_text()), "Invalid operands to operator +, String and int.");
    EXPECT_EQ(run_error("x + 1", Array(), nullptr, names({"x"})), "Invalid input 0 (not passed) in expression");
    EXPECT_EQ(run_error("$1", inputs({5})), "Invalid input 1 (not passed) in expression");
}

TEST_F(ExpressionTest, EvaluationFailureMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"self", "self can't be used because instance is null (not passed)"},
        {"name", "self can't be used because instance is null (not passed)"},
        {"f()", "self can't be used because instance is null (not passed)"},
        {"1 + 'a'", "Invalid operands to operator +, int and String."},
        {"-'a'", "Invalid operands to operator - (negation), String and Nil."},
        {"Vector2(1, 2).z", "Invalid named index 'z' for base type Vector2"},
        {"[1][5]", "Invalid index of type int for base type Array"},
        {"{}[Vector2()]", "Invalid index of type Vector2 for base type Dictionary"},
        {"Vector2('a', [])", "Invalid arguments to construct 'Vector2'"},
        {"sin('a')", "Builtin Call Failed. "},
        {"'abc'.nosuch()", "On call to 'nosuch':"},
        {"[1 + 'a', $9]", "Invalid operands to operator +, int and String."},
        {"[$9, 1 + 'a']", "Invalid input 9 (not passed) in expression"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_error(c.text), c.message) << c.text;
    }
    EXPECT_TRUE(same_value(run("Vector2(1, 2).x"), 1.0));
}

TEST_F(ExpressionTest, BaseObjectAnswersNamesAndCalls) {
    ClassDB::register_class<ExpressionBase>();
    ExpressionBase base;
    EXPECT_TRUE(same_value(run("size + twice(4)", Array(), &base), 50));
    EXPECT_TRUE(same_value(run("self.twice(size)", Array(), &base), 84));
    EXPECT_EQ(static_cast<Object*>(run("self", Array(), &base)), &base);
    // Both operands of and/or are evaluated: f runs before the combination.
    EXPECT_TRUE(same_value(run("false and f()", Array(), &base), false));
    EXPECT_TRUE(same_value(run("true or f()", Array(), &base), true));
    EXPECT_EQ(base.calls, 2);
    EXPECT_EQ(run_error("nosuch(1)", Array(), &base), "On call to 'nosuch':");
    EXPECT_EQ(run_error("nothing", Array(), &base), "Invalid named index 'nothing' for base type Object");
}

TEST_F(ExpressionTest, ErrorStateAcrossExecutions) {
    ASSERT_EQ(expr->parse("10 / x", names({"x"})), OK);
    ReportCatcher reports;
    EXPECT_TRUE(same_value(expr->execute(inputs({"a"}), nullptr, true), Variant()));
    EXPECT_TRUE(expr->has_execute_failed());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().function, "execute");
    EXPECT_EQ(reports.last().message, "Invalid operands to operator /, int and String.");

    // A later success clears the flag; the message stays until the next parse.
    EXPECT_TRUE(same_value(expr->execute(inputs({2})), 5));
    EXPECT_FALSE(expr->has_execute_failed());
    EXPECT_EQ(u8(expr->get_error_text()), "Invalid operands to operator /, int and String.");
    // The same tree gives independent results for different inputs.
    EXPECT_TRUE(same_value(expr->execute(inputs({5})), 2));
    EXPECT_TRUE(same_value(expr->execute(inputs({4.0})), 2.5));

    // A parse error keeps the execution flag as it was.
    expr->execute(inputs({"a"}), nullptr, false);
    EXPECT_EQ(parse_error("("), "Expected expression.");
    EXPECT_TRUE(expr->has_execute_failed());
    reports.clear();
    expr->execute(inputs({2}));
    EXPECT_EQ(reports.last().message, "There was previously a parse error: Expected expression..");
    EXPECT_EQ(reports.last().error.rfind("Condition \"error_set\"", 0), 0u) << reports.last().error;
}

TEST_F(ExpressionTest, ScriptInterface) {
    Object* made = ClassDB::instance("Expression");
    ASSERT_NE(made, nullptr);
    Ref<Expression> e(Object::cast_to<Expression>(made));
    ASSERT_TRUE(e.is_valid());
    EXPECT_EQ(u8(e->get_class()), "Expression");
    EXPECT_TRUE(e->is_class("Reference"));
    EXPECT_EQ(ClassDB::get_parent_class("Expression"), StringName("Reference"));

    PoolStringArray input_names;
    input_names.push_back("a");
    EXPECT_TRUE(same_value(call_method(e.ptr(), "parse", {String("a * 2"), input_names}), int64_t(OK)));
    EXPECT_TRUE(same_value(call_method(e.ptr(), "execute", {inputs({21})}), 42));
    EXPECT_TRUE(same_value(call_method(e.ptr(), "has_execute_failed", {}), false));
    // Defaults: no input names; no inputs, no base, errors shown.
    EXPECT_TRUE(same_value(call_method(e.ptr(), "parse", {String("self")}), int64_t(OK)));
    ReportCatcher reports;
    EXPECT_TRUE(same_value(call_method(e.ptr(), "execute", {}), Variant()));
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(same_value(call_method(e.ptr(), "has_execute_failed", {}), true));
    EXPECT_EQ(u8(String(call_method(e.ptr(), "get_error_text", {}))),
              "self can't be used because instance is null (not passed)");
    EXPECT_EQ(static_cast<Object*>(call_method(e.ptr(), "execute", {Array(), Variant(e.ptr()), false})), e.ptr());

    MethodBind* execute = ClassDB::get_method("Expression", "execute");
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(execute->get_default_argument_count(), 3);
    EXPECT_EQ(execute->get_argument_type(0), Variant::ARRAY);
    EXPECT_EQ(execute->get_argument_type(1), Variant::OBJECT);
    EXPECT_EQ(execute->get_argument_type(2), Variant::BOOL);
    MethodBind* parse = ClassDB::get_method("Expression", "parse");
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->get_argument_type(-1), Variant::INT);
    EXPECT_EQ(parse->get_argument_type(1), Variant::POOL_STRING_ARRAY);
}

TEST_F(ExpressionTest, SpinBoxUse) {
    // Parse with no names, execute with no inputs, no base and no display.
    struct Case {
        const char* text;
        Variant value;
    };
    const Case cases[] = {{"2 * (3 + 4)", 14}, {"10 / 4.0", 2.5}, {"sqrt(16)", 4.0}, {"abc", Variant()}};
    ReportCatcher reports;
    for (const Case& c : cases) {
        Variant value;
        if (expr->parse(s8(c.text)) == OK) value = expr->execute(Array(), nullptr, false);
        EXPECT_TRUE(same_value(value, c.value)) << c.text;
    }
    EXPECT_EQ(reports.count(), 0u);
}

// Python groups + - * & ^ | << >> ~ and unary minus with the same relative
// priorities, from the left; random expressions of them must agree modulo
// 2^64. Each step wraps to 64 bits as the engine's integers do; shift counts
// must lie in 0..63 or the case is drawn again.
static const char* integer_oracle = R"PY(
import ast, random, sys
rnd = random.Random(int(sys.argv[1]))
M = 1 << 64
def wrap(v):
    v %= M
    return v - M if v >= 1 << 63 else v
class Bad(Exception):
    pass
def ev(n):
    if isinstance(n, ast.Expression): return ev(n.body)
    if isinstance(n, ast.Constant): return wrap(n.value)
    if isinstance(n, ast.UnaryOp):
        v = ev(n.operand)
        return wrap(-v) if isinstance(n.op, ast.USub) else wrap(~v)
    a, b, op = ev(n.left), ev(n.right), n.op
    if isinstance(op, (ast.LShift, ast.RShift)) and not 0 <= b <= 63: raise Bad()
    if isinstance(op, ast.Add): return wrap(a + b)
    if isinstance(op, ast.Sub): return wrap(a - b)
    if isinstance(op, ast.Mult): return wrap(a * b)
    if isinstance(op, ast.BitAnd): return wrap(a & b)
    if isinstance(op, ast.BitOr): return wrap(a | b)
    if isinstance(op, ast.BitXor): return wrap(a ^ b)
    if isinstance(op, ast.LShift): return wrap(a << b)
    if isinstance(op, ast.RShift): return wrap(a >> b)
    raise Bad()
def number():
    return str(rnd.choice([rnd.randint(0, 9), rnd.randint(0, 1000), rnd.randint(0, 1 << 40), rnd.randint(0, (1 << 63) - 1)]))
def operand(depth):
    prefix = ''.join(rnd.choice(['-', '~', '- ', '~ ']) for _ in range(rnd.choice([0, 0, 0, 1, 2])))
    if depth < 3 and rnd.random() < 0.25: return prefix + '(' + expr(depth + 1) + ')'
    return prefix + number()
def expr(depth):
    parts = [operand(depth)]
    for _ in range(rnd.randint(1, 6)):
        op = rnd.choice(['+', '-', '*', '&', '^', '|', '<<', '>>'])
        parts += [op, str(rnd.randint(0, 63)) if op in ('<<', '>>') else operand(depth)]
    return ' '.join(parts)
out = open(sys.argv[2], 'w')
done = 0
while done < 400:
    text = expr(0)
    try:
        value = ev(ast.parse(text, mode='eval'))
    except Bad:
        continue
    out.write('%s\t%d\n' % (text, value))
    done += 1
)PY";

TEST_F(ExpressionTest, IntegerArithmeticAgreesWithPython) {
    orvik::test::TempDir dir;
    const std::string script = dir.write("oracle.py", integer_oracle).string();
    for (int seed = 1; seed <= 3; seed++) {
        const std::string out = (dir / "cases.txt").string();
        ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + script + " " + std::to_string(seed) + " " + out), 0);
        std::ifstream in(out);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            const std::string text = line.substr(0, tab);
            const int64_t expected = std::stoll(line.substr(tab + 1));
            ASSERT_EQ(expr->parse(s8(text)), OK) << text << ": " << u8(expr->get_error_text());
            Variant value = expr->execute(Array(), nullptr, false);
            EXPECT_TRUE(same_value(value, expected)) << text << " (" << u8(expr->get_error_text()) << ")";
            lines++;
        }
        EXPECT_EQ(lines, 400);
    }
}

#if defined(__SANITIZE_ADDRESS__)
namespace {
std::atomic<int64_t> expression_test_mallocs{0};
void expression_test_malloc_hook(const volatile void*, size_t) {
    expression_test_mallocs.fetch_add(1, std::memory_order_relaxed);
}
void expression_test_free_hook(const volatile void*) {}
} // namespace

TEST_F(ExpressionTest, ExecuteAllocatesOnlyTheValuesItMakes) {
    static bool installed = [] {
        return __sanitizer_install_malloc_and_free_hooks(expression_test_malloc_hook, expression_test_free_hook) != 0;
    }();
    ASSERT_TRUE(installed);
    ASSERT_EQ(expr->parse("clamp(x * 2 + y, 0, 100) - abs(y - 3) * 2 + max(x, y) % 7 + sin(0.5) * -x + "
                          "Vector2(x, y).x",
                          names({"x", "y"})),
              OK);
    Array args = inputs({3, 4});
    Variant warm = expr->execute(args);
    int64_t before = expression_test_mallocs.load();
    Variant value = expr->execute(args);
    int64_t after = expression_test_mallocs.load();
    EXPECT_TRUE(same_value(value, warm));
    EXPECT_EQ(after - before, 0);

    // An array literal allocates the array it produces, and nothing per item.
    ASSERT_EQ(expr->parse("[x, y, x + y, -x, x * y, 1, 2, 3]", names({"x", "y"})), OK);
    expr->execute(args);
    before = expression_test_mallocs.load();
    value = expr->execute(args);
    after = expression_test_mallocs.load();
    EXPECT_LE(after - before, 2);
}
#endif
