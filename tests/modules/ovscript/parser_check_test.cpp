// The checking pass over whole scripts: inferred types of expressions and
// declarations, the class, function and statement checks with their
// messages, calls, implicit conversions, and what completion parses skip.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/class_db.h"
#include "core/resource.h"
#include "scene/main/node.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/parse_tree_printer.h"
#include "tests/support/source_paths.h"

namespace {

using namespace orvik::test::ovscript;
using P = OVScriptParser;

class ParserCheckTest : public OVScriptTest {
protected:
    void SetUp() override {
        OVScriptTest::SetUp();
        Reference::initialize_class();
        Resource::initialize_class();
        Node::initialize_class();
    }
};

const P::ClassNode* check_root(const P& p_parser) { return static_cast<const P::ClassNode*>(p_parser.get_parse_tree()); }

const P::ClassNode::Member* check_member(const P& p_parser, const char* p_name) {
    const P::ClassNode* c = check_root(p_parser);
    for (int i = 0; i < c->variables.size(); i++)
        if (c->variables[i].identifier == StringName(p_name)) return &c->variables[i];
    return nullptr;
}

const P::FunctionNode* check_function(const P& p_parser, const char* p_name) {
    const P::ClassNode* c = check_root(p_parser);
    for (int i = 0; i < c->functions.size(); i++)
        if (c->functions[i]->name == StringName(p_name)) return c->functions[i];
    return nullptr;
}

struct CheckError {
    const char* source;
    const char* error;
    int line;
    int column; // 0: not compared
};

void expect_check_errors(const CheckError* p_cases, size_t p_count) {
    for (size_t i = 0; i < p_count; i++) {
        const CheckError& c = p_cases[i];
        P parser;
        EXPECT_EQ(parser.parse(c.source, "res://"), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
        EXPECT_EQ(parser.get_error_line(), c.line) << c.source;
        if (c.column) { EXPECT_EQ(parser.get_error_column(), c.column) << c.source; }
    }
}

// Each source declares a member "a" whose type is inferred with ":=".
TEST_F(ParserCheckTest, ExpressionTypesAreInferred) {
    struct Case {
        const char* source;
        const char* type;
    };
    const Case cases[] = {
        {"var a := 5\n", "int"},
        {"var a := 1 + 2.5\n", "float"},
        {"var i: int\nvar a := i / 2\n", "int"},
        {"var s: String\nvar a := s % 3\n", "String"},
        {"var i: int\nvar a := -i\n", "int"},
        {"var i: int\nvar a := i < 2\n", "bool"},
        {"var a := [1, 2]\n", "Array"},
        {"var a := {}\n", "Dictionary"},
        {"var a := Vector2(1, 2)\n", "Vector2"},
        {"var i\nvar a := int(i)\n", "int"},
        {"var v: Vector2\nvar a := Vector2(v)\n", "Vector2"},
        {"var v: Vector2\nvar a := v[0]\n", "float"},
        {"var v: Vector2\nvar a := v[\"x\"]\n", "float"},
        {"var v: Vector2\nvar a := v.x\n", "float"},
        {"var c: Color\nvar a := c[0]\n", "float"},
        {"var t: Transform2D\nvar a := t[1]\n", "Vector2"},
        {"var p: PoolIntArray\nvar i\nvar a := p[i]\n", "int"},
        {"var s: String\nvar a := s[1]\n", "String"},
        {"var s: String\nvar a := s.length()\n", "int"},
        {"var i\nvar a := i is Node\n", "bool"},
        {"var n := Node.new()\nvar a := n\n", "Node"},
        {"var n: Node\nvar a := n.get_child_count()\n", "int"},
        {"var a := Node\n", "OVScriptNativeClass"},
        {"var i: int\nvar a := i as float\n", "float"},
        {"var b: bool\nvar a := 1 if b else 2\n", "int"},
        {"var b: bool\nvar n: Node\nvar a := n if b else null\n", "Node"},
        {"var a := self\n", "self"},
        {"class_name Named\nvar a := self\n", "Named"},
        {"var a := Inner\nclass Inner:\n\tpass\n", "OVScript"},
        {"var a := Inner.new()\nclass Inner:\n\tpass\n", "Inner"},
        {"var a := str(1)\n", "String"},
        {"var a := f()\nfunc f() -> int:\n\treturn 1\n", "int"},
        {"const K = 3\nvar a := K\n", "int"},
        {"enum E {X, Y}\nvar a := E\n", "Dictionary"},
        {"var a := PI\n", "float"},
    };
    for (const Case& c : cases) {
        P parser;
        ASSERT_EQ(parser.parse(c.source, "res://"), OK) << c.source << ": " << to_std(parser.get_error());
        const P::ClassNode::Member* a = check_member(parser, "a");
        ASSERT_NE(a, nullptr) << c.source;
        EXPECT_EQ(to_std(a->data_type.to_string()), c.type) << c.source;
        EXPECT_FALSE(a->data_type.is_constant) << c.source;
    }
}

TEST_F(ParserCheckTest, ExpressionErrors) {
    const CheckError cases[] = {
        {"func f(s: String):\n\tvar a = -s\n", "Invalid operand type (\"String\") to unary operator \"- (negation)\".", 2, 0},
        {"func f(s: String, i: int):\n\tvar a = s - i\n",
         "Invalid operand types (\"String\" and \"int\") to operator \"-\".", 2, 0},
        {"func f(v: Vector2):\n\tvar a = v[10]\n", "Can't get index \"10\" on base \"Vector2\".", 2, 0},
        {"func f(c: Color, x: float):\n\tvar a = c[x]\n", "Invalid index type (float) for base \"Color\".", 2, 0},
        {"func f(s: String, k: String):\n\tvar a = s[k]\n", "Invalid index type (String) for base \"String\".", 2, 0},
        {"func f(s: String):\n\tvar a = s[\"nope\"]\n", "Can't get index \"nope\" on base \"String\".", 2, 0},
        {"func f(i: int, j: int):\n\tvar a = i[j]\n", "Can't index on a value of type \"int\".", 2, 0},
        {"func f(o: Object):\n\tvar a = o[1]\n", "Only strings can be used as an index in the base type \"Object\".", 2,
         0},
        {"func f(s: String):\n\tvar a = s is int\n", "A value of type \"String\" will never be of type \"int\".", 2, 0},
        {"func f(n: Node):\n\tvar a = n is Resource\n",
         "A value of type \"Node\" will never be an instance of \"Resource\".", 2, 0},
        {"func f(n: Node, i: int):\n\tvar a = n is i\n",
         "Invalid \"is\" test: the right operand isn't a type (neither a native type nor a script).", 2, 0},
        {"func f():\n\tyield(5, \"x\")\n", "The first argument of \"yield()\" must be an object.", 2, 0},
        {"func f():\n\tyield(self, 5)\n", "The second argument of \"yield()\" must be a string.", 2, 0},
        {"func f(n: Node):\n\tvar a = n as int\n", "Invalid cast. Cannot convert from \"Node\" to \"int\".", 2, 0},
        {"func f(i: int):\n\tvar a = i as Node\n", "Invalid cast. Cannot convert from \"int\" to \"Node\".", 2, 0},
        {"func f():\n\treturn nothing_here\n", "The identifier \"nothing_here\" isn't declared in the current scope.",
         2, 0},
        {"var m\nstatic func f():\n\treturn m\n", "Can't access member variable (\"m\") from a static function.", 3,
         0},
        {"func f(s: String):\n\tvar a = Vector2(s, s)\n",
         "No constructor of 'Vector2' matches the signature 'Vector2(String, String)'.", 2, 0},
        {"func f(i: int):\n\tvar a = Vector2(i, i, i, i)\n",
         "No constructor of 'Vector2' matches the signature 'Vector2(int, int, int, int)'.", 2, 0},
        {"func f(s: String):\n\ts.no_such()\n", "The method \"no_such\" isn't declared on base \"String\".", 2, 0},
        {"func f(i: int):\n\tmatch i:\n\t\t\"s\":\n\t\t\tpass\n",
         "The pattern type (String) isn't compatible with the type of the value to match (int).", 3, 0},
    };
    expect_check_errors(cases, std::size(cases));
}

TEST_F(ParserCheckTest, ClassLevelErrors) {
    const CheckError cases[] = {
        {"var a: int = \"s\"\n", "The assigned expression's type (String) doesn't match the variable's type (int).", 1,
         0},
        {"var a := null\n", "The variable type cannot be inferred because its value is \"null\".", 1, 0},
        {"var u\nvar a := u.foo()\n",
         "The assigned value doesn't have a set type; the variable type can't be inferred.", 2, 0},
        {"const C: float = 1\n", "The constant value type (int) isn't compatible with declared type (float).", 1, 0},
        {"var script = 1\n", "The member \"script\" already exists in a parent class.", 1, 0},
        {"extends Node\nvar name = 1\n", "The member \"name\" already exists in a parent class.", 2, 0},
        {"class A:\n\tvar x\nclass B extends A:\n\tvar x\n", "The member \"x\" already exists in a parent class.", 4,
         0},
        {"var a setget set_a\nfunc set_a():\n\tpass\n",
         "The setter function needs to receive exactly 1 argument. See \"set_a()\" definition at line 2.", 1, 0},
        {"var a setget set_a\nfunc set_a(x, y):\n\tpass\n",
         "The setter function needs to receive exactly 1 argument. See \"set_a()\" definition at line 2.", 1, 0},
        {"var a: int setget set_a\nfunc set_a(v: String):\n\tpass\n",
         "The setter argument's type (String) doesn't match the variable's type (int). See \"set_a()\" definition at "
         "line 2.",
         1, 0},
        {"var a setget ,get_a\nfunc get_a(x):\n\treturn 1\n",
         "The getter function can't receive arguments. See \"get_a()\" definition at line 2.", 1, 0},
        {"var a: int setget ,get_a\nfunc get_a() -> String:\n\treturn \"\"\n",
         "The getter return type (String) doesn't match the variable's type (int). See \"get_a()\" definition at line "
         "2.",
         1, 0},
        {"var a setget set_a\n", "The setter function isn't defined.", 1, 0},
        {"var a setget ,get_a\n", "The getter function isn't defined.", 1, 0},
        {"var a setget f, f\nfunc f(v):\n\tpass\n", "The getter function isn't defined.", 1, 0},
        {"var a setget ,get_a\nstatic func get_a():\n\treturn 1\n",
         "The getter can't be a static function. See \"get_a()\" definition at line 2.", 1, 0},
        {"var a setget set_a\nstatic func set_a(v):\n\tpass\n",
         "The setter can't be a static function. See \"set_a()\" definition at line 2.", 1, 0},
        {"export(String) var a: int\n", "The export hint's type (String) doesn't match the variable's type (int).", 1,
         0},
        {"class A:\n\tsignal s\nclass B extends A:\n\tsignal s\n",
         "The signal \"s\" already exists in a parent class.", 4, 0},
        {"extends Node\nsignal tree_entered\n", "The signal \"tree_entered\" already exists in a parent class.", 2,
         0},
        {"func f() -> int:\n\tpass\n", "A non-void function must return a value in all possible paths.", 1, 0},
        {"func f() -> int:\n\tyield()\n", "A non-void function must return a value in all possible paths.", 1, 0},
        {"func _init() -> int:\n\treturn 1\n", "The constructor can't return a value.", 1, 0},
        {"func f(a: int = \"x\"):\n\tpass\n", "Value type (String) doesn't match the type of argument 'a' (int).", 1,
         0},
    };
    expect_check_errors(cases, std::size(cases));
}

TEST_F(ParserCheckTest, StatementErrors) {
    const CheckError cases[] = {
        {"func f() -> void:\n\treturn 1\n", "A void function cannot return a value.", 2, 0},
        {"func f() -> int:\n\tif true:\n\t\treturn\n\treturn 1\n", "A non-void function must return a value.", 3, 0},
        {"func f() -> int:\n\treturn \"s\"\n",
         "The returned value type (String) doesn't match the function return type (int).", 2, 0},
        {"func f():\n\tvar a: int = \"s\"\n", "The assigned value type (String) doesn't match the variable's type (int).",
         2, 0},
        {"func f():\n\tvar a := null\n", "The variable type cannot be inferred because its value is \"null\".", 2, 0},
        {"const C = 1\nfunc f():\n\tC = 2\n", "Can't assign a new value to a constant.", 3, 0},
        {"func f():\n\tvar a: int\n\ta += \"s\"\n",
         "Invalid operand types (\"int\" and \"String\") to assignment operator \"+\".", 3, 0},
        {"func f():\n\tvar a: int\n\ta = \"s\"\n",
         "The assigned value's type (String) doesn't match the variable's type (int).", 3, 0},
    };
    expect_check_errors(cases, std::size(cases));
}

TEST_F(ParserCheckTest, BuiltInValuesOfAnotherTypeAreConverted) {
    P parser;
    ASSERT_EQ(parser.parse("var m: int = 1.5\nfunc f():\n\tvar a: int = 2.5\n\ta = 1.5\n\ta += 1.5\n", "res://"), OK)
        << to_std(parser.get_error());
    EXPECT_EQ(print_node(check_member(parser, "m")->expression), "(call @convert float:1.5 int:2)");
    const P::BlockNode* body = check_function(parser, "f")->body;
    std::vector<const P::OperatorNode*> assigns;
    for (int i = 0; i < body->statements.size(); i++)
        if (body->statements[i]->type == P::Node::TYPE_OPERATOR)
            assigns.push_back(static_cast<const P::OperatorNode*>(body->statements[i]));
    ASSERT_EQ(assigns.size(), 3u);
    EXPECT_EQ(print_node(assigns[0]), "(= a (call @convert float:2.5 int:2))"); // the declaration's own store
    EXPECT_EQ(print_node(assigns[1]), "(= a (call @convert float:1.5 int:2))");
    EXPECT_TRUE(assigns[1]->datatype.has_type);
    EXPECT_EQ(print_node(assigns[2]), "(+= a float:1.5)");
    EXPECT_FALSE(assigns[2]->datatype.has_type);
}

TEST_F(ParserCheckTest, AssignmentsTellWhetherTheyAreFullyTyped) {
    P parser;
    ASSERT_EQ(parser.parse("extends Node\nvar n: Node\nvar o: Object\nvar i: int\nfunc f():\n\to = n\n\tn = o\n"
                           "\ti = 2\n\tvar u = 3\n\tu = 4\n",
                           "res://"),
              OK)
        << to_std(parser.get_error());
    const P::BlockNode* body = check_function(parser, "f")->body;
    std::vector<bool> typed;
    for (int i = 0; i < body->statements.size(); i++) {
        const P::Node* s = body->statements[i];
        if (s->type != P::Node::TYPE_OPERATOR) continue;
        const P::OperatorNode* op = static_cast<const P::OperatorNode*>(s);
        if (op->arguments.size() == 2 && op->arguments[1]->type == P::Node::TYPE_CONSTANT &&
            static_cast<const P::ConstantNode*>(op->arguments[1])->value == Variant(3))
            continue; // the declaration's own store is not walked as an assignment
        typed.push_back(op->datatype.has_type);
    }
    // Object into Object, Object into Node (fits only the other way), int
    // into int, and a store into an untyped local.
    EXPECT_EQ(typed, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ParserCheckTest, AcceptedDeclarations) {
    const char* sources[] = {
        "var a setget set_a\nfunc set_a(v, w = 1):\n\tpass\n",
        "var a setget set_a\nfunc set_a(v = 1):\n\tpass\n",
        "var a setget ,get_a\nfunc get_a(v = 1):\n\treturn 1\n",
        "var a: int setget set_a, get_a\nfunc set_a(v: int):\n\tpass\nfunc get_a() -> int:\n\treturn a\n",
        "const C: float = 1.0\nconst D := 2\n",
        "func _init() -> void:\n\tpass\n",
        "func f() -> int:\n\tvar x = 1\n\treturn x\n",
        "func f():\n\treturn 5\n",
        "func f():\n\t\"just a note\"\n\tpass\n",
        "const K = 1\nstatic func f():\n\treturn K\n",
        "extends Node\nstatic func f():\n\treturn NOTIFICATION_READY\n",
        "func f(n: Node):\n\tvar a = n is Node\n\tvar b = n is Object\n",
        "func f(i: int):\n\tvar a = i as String\n",
        "func f(a := 5):\n\tvar b: int = a\n",
        "func f():\n\tyield()\n",
        "func f():\n\tvar v = Vector2()\n\tv.x = 2\n",
        "func f(d: Dictionary, n: Node):\n\tvar a = d[n]\n",
        "class Inner:\n\tconst C = 1\n\tfunc g():\n\t\treturn Outer\nclass Outer:\n\tfunc h():\n\t\treturn Inner.C\n",
        "class_name Named\nfunc f():\n\treturn Named.new()\n",
        "func f(x):\n\tmatch x:\n\t\t[var a, ..]:\n\t\t\treturn a\n\t\t{\"k\": var v}:\n\t\t\treturn v\n",
        "func f() -> int:\n\tyield()\n\treturn \"not checked once the function yields\"\n",
    };
    for (const char* source : sources) {
        P parser;
        EXPECT_EQ(parser.parse(source, "res://"), OK) << source << ": " << to_std(parser.get_error());
    }
}

TEST_F(ParserCheckTest, DeclarationsWithInferenceCarryTheValueType) {
    P parser;
    ASSERT_EQ(parser.parse("func f(a := 2.5):\n\tvar b := a\n\treturn b\n", "res://"), OK)
        << to_std(parser.get_error());
    const P::FunctionNode* f = check_function(parser, "f");
    EXPECT_EQ(to_std(f->argument_types[0].to_string()), "float");
    EXPECT_FALSE(f->argument_types[0].is_constant);
    const P::LocalVarNode* b = f->body->variables.find("b")->get();
    EXPECT_EQ(to_std(b->datatype.to_string()), "float");
    EXPECT_GE(b->usages, 1);
}

TEST_F(ParserCheckTest, YieldingFunctionsLoseTheirReturnType) {
    P parser;
    ASSERT_EQ(parser.parse("func f() -> int:\n\tyield()\n\treturn 1\n", "res://"), OK) << to_std(parser.get_error());
    const P::FunctionNode* f = check_function(parser, "f");
    EXPECT_FALSE(f->return_type.has_type);
    EXPECT_TRUE(f->return_type.may_yield);
}

TEST_F(ParserCheckTest, CompletionParsesReportNoMismatches) {
    // Type mismatches are not reported while completing...
    const char* quiet[] = {
        "var a: int = \"s\"\n",
        "func f():\n\tvar a: int\n\ta = \"s\"\n",
        "func f():\n\tvar a: int\n\ta += \"s\"\n",
        "const C = 1\nfunc f():\n\tC = 2\n",
        "func f(s: String):\n\tvar a = Vector2(s, s)\n",
        "func f(s: String):\n\tvar a = -s\n",
    };
    for (const char* source : quiet) {
        P parser;
        EXPECT_EQ(parser.parse(source, "res://", false, "", true), OK) << source << ": " << to_std(parser.get_error());
    }
    // ...while the checks that compare no types still are.
    const CheckError loud[] = {
        {"var script = 1\n", "The member \"script\" already exists in a parent class.", 1, 0},
        {"var a setget set_a\nfunc set_a(x, y):\n\tpass\n",
         "The setter function needs to receive exactly 1 argument. See \"set_a()\" definition at line 2.", 1, 0},
        {"var a := null\n", "The variable type cannot be inferred because its value is \"null\".", 1, 0},
        {"func f() -> void:\n\treturn 1\n", "A void function cannot return a value.", 2, 0},
        {"func f() -> int:\n\tif true:\n\t\treturn\n\treturn 1\n", "A non-void function must return a value.", 3, 0},
    };
    for (const CheckError& c : loud) {
        P parser;
        EXPECT_EQ(parser.parse(c.source, "res://", false, "", true), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
    }
    // No conversion is put in either.
    P parser;
    ASSERT_EQ(parser.parse("var m: int = 1.5\n", "res://", false, "", true), OK);
    EXPECT_EQ(print_node(check_member(parser, "m")->expression), "float:1.5");
}

TEST_F(ParserCheckTest, OnlyTheFirstErrorOfABlockIsKept) {
    P parser;
    ASSERT_EQ(parser.parse("func f(s: String):\n\tvar a = -s\n\tvar b: int = \"x\"\n", "res://"), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()), "Invalid operand type (\"String\") to unary operator \"- (negation)\".");
    EXPECT_EQ(parser.get_error_line(), 2);
}

// The scripts under tests/data/ovscript/check: the first line of each says
// "# ok" or "# error: message @line". Text and token stream agree.
TEST_F(ParserCheckTest, CorpusFilesCheckAsTheirHeadersSay) {
    const std::filesystem::path dir = std::filesystem::path(orvik::test::test_data_dir()) / "ovscript" / "check";
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".ov") continue;
        files++;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        const std::string expected = text.substr(2, text.find('\n') - 2);
        const String code = from_std(text);
        auto outcome = [](P& p_parser, Error p_err) {
            if (p_err == OK) return std::string("ok");
            return "error: " + to_std(p_parser.get_error()) + " @" + std::to_string(p_parser.get_error_line());
        };
        P parser;
        const Error err = parser.parse(code, "res://");
        EXPECT_EQ(outcome(parser, err), expected) << f.path().filename();
        P from_stream;
        const Error stream_err = from_stream.parse_bytecode(OVScriptTokenizerBuffer::parse_code_string(code), "res://");
        EXPECT_EQ(outcome(from_stream, stream_err), expected) << f.path().filename() << " (token stream)";
    }
    EXPECT_GE(files, 15);
}

// A completion parse goes on through the checks after a syntax error, over
// whatever part of the tree was built: every cut of every corpus script
// must check without a crash, and a normal parse of it must say why it
// fails when it does.
TEST_F(ParserCheckTest, CutScriptsCheckWithoutCrashing) {
    const std::filesystem::path dir = std::filesystem::path(orvik::test::test_data_dir()) / "ovscript" / "check";
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".ov") continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        for (size_t cut = 0; cut < text.size(); cut += 7) {
            const String code = from_std(text.substr(0, cut));
            P completion;
            completion.parse(code, "res://", false, "", true);
            P parser;
            if (parser.parse(code, "res://") != OK) {
                EXPECT_FALSE(parser.get_error().empty()) << f.path().filename() << " cut at " << cut;
            }
        }
    }
}

} // namespace
