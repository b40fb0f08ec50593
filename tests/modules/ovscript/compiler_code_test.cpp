// The compiler's words for the shapes whose layout the interpreter relies
// on: jumps of and/or, loops, default arguments, returns and the implicit
// initializer of a class that extends a script.

#include <vector>

#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;
using F = OVScriptFunction;

constexpr int STACK(int i) { return (F::ADDR_TYPE_STACK << F::ADDR_BITS) | i; }
constexpr int VAR(int i) { return (F::ADDR_TYPE_STACK_VARIABLE << F::ADDR_BITS) | i; }
constexpr int CONST(int i) { return (F::ADDR_TYPE_LOCAL_CONSTANT << F::ADDR_BITS) | i; }
constexpr int NIL = F::ADDR_TYPE_NIL << F::ADDR_BITS;

const F* function_of(const Ref<OVScript>& p_script, const char* p_name) {
    const Map<StringName, F*>::Element* e = p_script->debug_get_member_functions().find(p_name);
    return e ? e->get() : nullptr;
}

std::vector<int> words(const F* p_func) {
    return std::vector<int>(p_func->get_code(), p_func->get_code() + p_func->get_code_size());
}

class CompilerCodeTest : public OVScriptRunTest {};

TEST_F(CompilerCodeTest, ShapesWordForWord) {
    struct Case {
        const char* source;
        std::vector<int> code;
        int min_stack;
    };
    const Case cases[] = {
        // a or b: both tests jump to the true store; the false store jumps past it.
        {"static func f(a, b):\n\treturn a or b\n",
         {F::OPCODE_JUMP_IF, VAR(0), 10, F::OPCODE_JUMP_IF, VAR(1), 10, F::OPCODE_ASSIGN_FALSE, STACK(2),
          F::OPCODE_JUMP, 12, F::OPCODE_ASSIGN_TRUE, STACK(2), F::OPCODE_RETURN, STACK(2), F::OPCODE_END},
         3},
        // for at level 0: container in slot 2, counter 1, item 0; a local after the loop takes slot 0 again.
        {"static func f():\n\tfor i in 3:\n\t\tpass\n\tvar z = 1\n",
         {F::OPCODE_ASSIGN, STACK(2), CONST(0), F::OPCODE_ITERATE_BEGIN, STACK(1), STACK(2), 10, STACK(0),
          F::OPCODE_JUMP, 17, F::OPCODE_JUMP, 19, F::OPCODE_ITERATE, STACK(1), STACK(2), 10, STACK(0),
          F::OPCODE_JUMP, 12, F::OPCODE_ASSIGN, VAR(0), CONST(1), F::OPCODE_END},
         4},
        // while with an empty body: two jumps, the condition, the test, the jump back.
        {"static func f(c):\n\twhile c:\n\t\tpass\n",
         {F::OPCODE_JUMP, 4, F::OPCODE_JUMP, 9, F::OPCODE_JUMP_IF_NOT, VAR(0), 2, F::OPCODE_JUMP, 4, F::OPCODE_END},
         2},
        // if/else: the test jumps to the else part's line word.
        {"static func f(c):\n\tif c:\n\t\treturn 1\n\telse:\n\t\treturn\n",
         {F::OPCODE_JUMP_IF_NOT, VAR(0), 7, F::OPCODE_RETURN, CONST(0), F::OPCODE_JUMP, 11, F::OPCODE_LINE, 4,
          F::OPCODE_RETURN, NIL, F::OPCODE_END},
         2},
    };
    for (const Case& c : cases) {
        const Ref<OVScript> script = make_script(c.source);
        ASSERT_TRUE(script->is_valid()) << c.source;
        const F* f = function_of(script, "f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(words(f), c.code) << c.source;
        EXPECT_GE(f->get_max_stack_size(), c.min_stack) << c.source;
        EXPECT_EQ(f->get_code()[f->get_code_size() - 1], F::OPCODE_END);
    }
}

TEST_F(CompilerCodeTest, DefaultArgumentEntriesByOmittedCount) {
    const Ref<OVScript> script = make_script("static func f(a, b = 1, c = 2):\n\tpass\n");
    ASSERT_TRUE(script->is_valid());
    const F* f = function_of(script, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(words(f), (std::vector<int>{F::OPCODE_JUMP_TO_DEF_ARGUMENT, F::OPCODE_ASSIGN, VAR(1), CONST(0),
                                          F::OPCODE_ASSIGN, VAR(2), CONST(1), F::OPCODE_END}));
    EXPECT_EQ(f->get_argument_count(), 3);
    EXPECT_EQ(f->get_default_argument_count(), 2);
    // Nothing omitted: the body; one omitted: c's store; two: b's store.
    EXPECT_EQ(f->get_default_argument_addr(0), 7);
    EXPECT_EQ(f->get_default_argument_addr(1), 4);
    EXPECT_EQ(f->get_default_argument_addr(2), 1);
    EXPECT_GE(f->get_max_stack_size(), 4);
}

TEST_F(CompilerCodeTest, ImplicitInitializerCallsTheBaseScriptFirst) {
    const Ref<OVScript> inner = make_script("class A:\n\tvar x = 1\nclass B extends A:\n\tvar y = 2\n");
    ASSERT_TRUE(inner->is_valid());
    const Ref<OVScript> b = inner->get_subclasses()["B"];
    const F* init = function_of(b, "_init");
    ASSERT_NE(init, nullptr);
    const std::vector<int> code = words(init);
    ASSERT_GE(code.size(), 4u);
    EXPECT_EQ(std::vector<int>(code.begin(), code.begin() + 4),
              (std::vector<int>{F::OPCODE_CALL_SELF_BASE, 0, 0, STACK(0)}));
    EXPECT_EQ(init->get_global_name(0), StringName("_init"));
    // Members of a base declared in the same file come first.
    EXPECT_EQ(b->debug_get_member_indices()["x"].index, 0);
    EXPECT_EQ(b->debug_get_member_indices()["y"].index, 1);

    // A class without onready members has no "_ready"; an engine base needs no base call.
    const F* a_init = function_of(inner->get_subclasses()["A"], "_init");
    ASSERT_NE(a_init, nullptr);
    EXPECT_NE(a_init->get_code()[0], F::OPCODE_CALL_SELF_BASE);
    EXPECT_EQ(function_of(b, "_ready"), nullptr);
}

TEST_F(CompilerCodeTest, CompileErrorsKeepTheFirstWithItsPlace) {
    // Programs the compiler would refuse are refused first by the parser's
    // checks now; either way the first error is kept with its line.
    struct Case {
        const char* source;
        const char* error;
        int line;
    };
    const Case cases[] = {
        {"var m = 1\nstatic func f():\n\treturn m\n", "Can't access member variable (\"m\") from a static function.", 3},
        {"func f():\n\tvar a = 1\n\treturn a + nope\n", "The identifier \"nope\" isn't declared in the current scope.", 3},
        {"class A:\n\tsignal s\nclass B extends A:\n\tsignal s\n", "The signal \"s\" already exists in a parent class.", 4},
        {"signal script_changed\n", "The signal \"script_changed\" already exists in a parent class.", 1},
    };
    for (const Case& c : cases) {
        OVScriptParser parser;
        const Error perr = parser.parse(from_std(c.source));
        if (perr != OK) {
            EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
            EXPECT_EQ(parser.get_error_line(), c.line) << c.source;
            continue;
        }
        Ref<OVScript> script = memnew(OVScript);
        OVScriptCompiler compiler;
        EXPECT_NE(compiler.compile(&parser, script.ptr()), OK) << c.source;
        EXPECT_EQ(to_std(compiler.get_error()), c.error) << c.source;
        EXPECT_EQ(compiler.get_error_line(), c.line) << c.source;
    }
}

} // namespace
