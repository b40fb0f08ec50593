// What editing tools ask of the language: templates, new functions,
// validation with the function list, and re-indentation.

#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;

class EditorTest : public OVScriptRunTest {
protected:
    OVScriptLanguage* lang() { return OVScriptLanguage::get_singleton(); }
};

TEST_F(EditorTest, TemplatesAndNewFunctions) {
    const Ref<Script> script = lang()->get_template("Ignored", "Node");
    const Vector<String> lines = script->get_source_code().split("\n");
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(to_std(lines[0]), "extends Node");
    EXPECT_EQ(to_std(lines[9]), "func _ready():");
    EXPECT_EQ(to_std(lines[10]), "\tpass # Replace with function body.");
    EXPECT_EQ(script->get_source_code().find("%"), -1);

    Ref<Script> made = memnew(OVScript);
    made->set_source_code("extends %BASE%\n# %BASE%\n");
    lang()->make_template("", "Reference", made);
    EXPECT_EQ(to_std(made->get_source_code()), "extends Reference\n# Reference\n");

    PoolStringArray args;
    args.push_back("a:int");
    args.push_back("b");
    EXPECT_EQ(to_std(lang()->make_function("C", "f", args)), "func f(a, b):\n\tpass # Replace with function body.\n");
}

TEST_F(EditorTest, ValidationListsFunctionsByLine) {
    List<String> functions;
    int line = 0, column = 0;
    String error;
    ASSERT_TRUE(lang()->validate("func b():\n\tpass\nstatic func a():\n\tpass\nclass In:\n\tfunc c():\n\t\tpass\n", line,
                                 column, error, "", &functions));
    std::string joined;
    for (const List<String>::Element* e = functions.front(); e; e = e->next()) joined += to_std(e->get()) + " ";
    EXPECT_EQ(joined, "b:1 a:3 In.c:6 ");

    functions.clear();
    EXPECT_FALSE(lang()->validate("func f(:\n", line, column, error, "", &functions));
    EXPECT_EQ(line, 1);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(functions.empty());
}

TEST_F(EditorTest, ReindentationFollowsTheWidthsOfTheText) {
    struct Case {
        const char* in;
        int from;
        int to;
        const char* out;
    };
    const Case cases[] = {
        {"func f():\n    if x:\n        pass\n    # note\n\n    return 1\n", 0, 0,
         "func f():\n\tif x:\n\t\tpass\n    # note\n\n\treturn 1\n"},
        // Three spaces after a stack of four: the stack empties, no indent; then 3 is pushed.
        {"a\n    b\n   c\n   d\n", 0, 10, "a\n\tb\nc\n\td\n"},
        // Lines before the range stay as written.
        {"a\n  b\n  c\n", 2, 5, "a\n  b\n\tc\n"},
    };
    for (const Case& c : cases) {
        String code = from_std(c.in);
        lang()->auto_indent_code(code, c.from, c.to);
        EXPECT_EQ(to_std(code), c.out) << c.in;
    }
}

} // namespace
