// Whole scripts: class-level declarations, name conflicts, members,
// functions, the parent-constructor call, RPC keywords and exports.

#include <atomic>
#include <thread>
#include <vector>

#include "core/class_db.h"
#include "core/project_settings.h"
#include "core/resource.h"
#include "core/script_language.h"
#include "core/translation.h"
#include "scene/main/node.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/parse_tree_printer.h"

namespace {

using namespace orvik::test::ovscript;
using P = OVScriptParser;

class ParserClassTest : public OVScriptTest {
protected:
    void SetUp() override {
        OVScriptTest::SetUp();
        Reference::initialize_class();
        Resource::initialize_class();
        Translation::initialize_class();
        Node::initialize_class();
    }
};

const P::ClassNode* root(const P& p_parser) { return static_cast<const P::ClassNode*>(p_parser.get_parse_tree()); }

struct ErrorCase {
    const char* source;
    const char* error;
    int line;
    int column;
};

void expect_errors(const ErrorCase* p_cases, size_t p_count, const char* p_self_path = "") {
    for (size_t i = 0; i < p_count; i++) {
        const ErrorCase& c = p_cases[i];
        P parser;
        EXPECT_EQ(parser.parse(c.source, "res://", false, p_self_path), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
        if (c.line) { EXPECT_EQ(parser.get_error_line(), c.line) << c.source; }
        if (c.column) { EXPECT_EQ(parser.get_error_column(), c.column) << c.source; }
    }
}

TEST_F(ParserClassTest, DeclarationsAreRecordedInTheirClass) {
    const char* source =
        "tool\n"
        "extends Reference\n"
        "\"free text\"\n"
        "signal moved(from, to)\n"
        "signal stopped\n"
        "const SPEED := 4\n"
        "const LIMIT: int = 10\n"
        "enum {A, B = 5, C}\n"
        "enum Kind {X, Y = 3}\n"
        "var a = 1; var b: int\n"
        "onready var c = 2\n"
        "onready var d\n"
        "class Inner extends Reference:\n"
        "\ttool\n"
        "\tvar e\n"
        "\tfunc g():\n"
        "\t\treturn e\n"
        "func f(x, y = 2):\n"
        "\treturn x + y\n"
        "static func s() -> void:\n"
        "\tpass\n";
    P parser;
    ASSERT_EQ(parser.parse(source), OK) << to_std(parser.get_error());
    const P::ClassNode* main = root(parser);
    EXPECT_TRUE(main->tool);
    EXPECT_TRUE(main->extends_used);
    ASSERT_EQ(main->extends_class.size(), 1);
    EXPECT_EQ(to_std(main->extends_class[0]), "Reference");
    EXPECT_EQ(main->end_line, 22);

    ASSERT_EQ(main->_signals.size(), 2);
    EXPECT_EQ(main->_signals[0].arguments.size(), 2);
    EXPECT_EQ(main->_signals[1].arguments.size(), 0);
    EXPECT_EQ(main->_signals[1].line, 5);

    // After the checks a constant carries its value's type.
    EXPECT_EQ(main->constant_expressions["SPEED"].type.builtin_type, Variant::INT);
    EXPECT_TRUE(main->constant_expressions["SPEED"].type.is_constant);
    EXPECT_EQ(main->constant_expressions["LIMIT"].type.builtin_type, Variant::INT);
    const auto value_of = [&](const char* name) {
        return describe_value(static_cast<const P::ConstantNode*>(main->constant_expressions[name].expression)->value);
    };
    EXPECT_EQ(value_of("A"), "int:0");
    EXPECT_EQ(value_of("B"), "int:5");
    EXPECT_EQ(value_of("C"), "int:6");
    EXPECT_EQ(value_of("Kind"), "Dictionary:{X:0, Y:3}");
    EXPECT_FALSE(main->constant_expressions.has("X"));

    ASSERT_EQ(main->variables.size(), 4);
    EXPECT_EQ(main->variables[1].data_type.builtin_type, Variant::INT);
    EXPECT_EQ(main->variables[0]._export.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    EXPECT_EQ(to_std(main->variables[0]._export.name), "a");
    // a, b and the default of d initialise at construction; c when ready.
    EXPECT_EQ(print_block(main->initializer), "{(init= a int:1); (init= b int:0); (init= d null)}");
    EXPECT_EQ(print_block(main->ready), "{(init= c int:2)}");

    ASSERT_EQ(main->subclasses.size(), 1);
    const P::ClassNode* inner = main->subclasses[0];
    EXPECT_EQ(to_std(inner->name), "Inner");
    EXPECT_EQ(inner->owner, main);
    EXPECT_TRUE(inner->tool);
    EXPECT_EQ(inner->functions.size(), 1);
    EXPECT_EQ(inner->variables.size(), 1);

    ASSERT_EQ(main->functions.size(), 1);
    const P::FunctionNode* f = main->functions[0];
    EXPECT_EQ(f->line, 18);
    EXPECT_EQ(f->arguments.size(), 2);
    ASSERT_EQ(f->default_values.size(), 1);
    EXPECT_EQ(print_node(f->default_values[0]), "(= y int:2)");
    ASSERT_EQ(main->static_functions.size(), 1);
    EXPECT_TRUE(main->static_functions[0]->return_type.has_type);
    EXPECT_EQ(main->static_functions[0]->return_type.builtin_type, Variant::NIL);
}

TEST_F(ParserClassTest, ConstructorCallsItsParent) {
    P parser;
    ASSERT_EQ(parser.parse("extends Reference\nfunc _init(a).(a, 2):\n\tpass\n"), OK) << to_std(parser.get_error());
    const P::FunctionNode* init = root(parser)->functions[0];
    ASSERT_GE(init->body->statements.size(), 1);
    EXPECT_EQ(print_node(init->body->statements[0]), "(parent_call _init a int:2)");

    ASSERT_EQ(parser.parse("extends Reference\nfunc _init():\n\tpass\n"), OK);
    EXPECT_EQ(print_node(root(parser)->functions[0]->body->statements[0]), "(parent_call _init)");

    ASSERT_EQ(parser.parse("func _init():\n\tpass\n"), OK);
    EXPECT_EQ(print_block(root(parser)->functions[0]->body), "{}");
}

TEST_F(ParserClassTest, RpcKeywordsMarkTheNextDeclaration) {
    P parser;
    ASSERT_EQ(parser.parse("remote func f():\n\tpass\nslave func g():\n\tpass\nfunc h():\n\tpass\n"
                           "sync var x\nmastersync var y\npuppetsync var z\nvar w\n"),
              OK)
        << to_std(parser.get_error());
    const P::ClassNode* main = root(parser);
    EXPECT_EQ(main->functions[0]->rpc_mode, MultiplayerAPI::RPC_MODE_REMOTE);
    EXPECT_EQ(main->functions[1]->rpc_mode, MultiplayerAPI::RPC_MODE_PUPPET);
    EXPECT_EQ(main->functions[2]->rpc_mode, MultiplayerAPI::RPC_MODE_DISABLED);
    EXPECT_EQ(main->variables[0].rpc_mode, MultiplayerAPI::RPC_MODE_REMOTESYNC);
    EXPECT_EQ(main->variables[1].rpc_mode, MultiplayerAPI::RPC_MODE_MASTERSYNC);
    EXPECT_EQ(main->variables[2].rpc_mode, MultiplayerAPI::RPC_MODE_PUPPETSYNC);
    EXPECT_EQ(main->variables[3].rpc_mode, MultiplayerAPI::RPC_MODE_DISABLED);
}

TEST_F(ParserClassTest, SetgetForms) {
    P parser;
    ASSERT_EQ(parser.parse("var a setget set_a\nvar b setget set_b, get_b\nvar c setget , get_c\n"
                           "func set_a(v):\n\tpass\nfunc set_b(v):\n\tpass\nfunc get_b():\n\treturn 1\n"
                           "func get_c():\n\treturn 1\n"),
              OK)
        << to_std(parser.get_error());
    const P::ClassNode* main = root(parser);
    EXPECT_EQ(to_std(main->variables[0].setter), "set_a");
    EXPECT_EQ(to_std(main->variables[0].getter), "");
    EXPECT_EQ(to_std(main->variables[1].getter), "get_b");
    EXPECT_EQ(to_std(main->variables[2].setter), "");
    EXPECT_EQ(to_std(main->variables[2].getter), "get_c");
}

TEST_F(ParserClassTest, ClassLevelErrors) {
    const ErrorCase cases[] = {
        {"foo", "Unexpected token: Identifier:foo", 1, 1},
        {";", "Unexpected token: ';':", 1, 1},
        {"5", "Unexpected constant of type: int", 1, 2},
        {"tool\ntool", "The \"tool\" keyword can only be present once per script.", 2, 1},
        {"class A:\n\tclass_name B", "\"class_name\" is only valid for the main class namespace.", 2, 2},
        {"class_name 5", "\"class_name\" syntax: \"class_name <UniqueName>\"", 1, 1},
        {"class_name A\nclass_name B", "\"class_name\" can only be present once per script.", 2, 1},
        {"class_name Node", "The class \"Node\" shadows a native class.", 1, 1},
        {"class_name A \"res://icon.png\"", "The class icon must be separated by a comma.", 1, 29},
        {"class_name A, 5",
         "The optional parameter after \"class_name\" must be a string constant file path to an icon.", 1, 16},
        {"class 5:\n\tpass", "\"class\" syntax: \"class <Name>:\" or \"class <Name> extends <BaseClass>:\"", 1, 1},
        {"class Node:\n\tpass", "The class \"Node\" shadows a native class.", 1, 0},
        {"class A:\n\tpass\nclass A:\n\tpass", "Another class named \"A\" already exists in this scope (at line 1).",
         3, 0},
        {"const A = 1\nclass B:\n\tclass A:\n\t\tpass",
         "A constant named \"A\" already exists in the outer class scope (at line1).", 3, 0},
        {"var A\nclass B:\n\tclass A:\n\t\tpass",
         "A variable named \"A\" already exists in the outer class scope (at line 1).", 3, 0},
        {"class A:\npass", "Indented block expected.", 0, 0},
        {"signal 5", "Expected an identifier after \"signal\".", 1, 9},
        {"signal s\nsignal s", "The signal \"s\" already exists in this class (at line: 1).", 2, 0},
        {"signal s(a b)", "Expected \",\" or \")\" after a \"signal\" parameter identifier.", 1, 12},
        {"signal s(1)", "Expected an identifier in a \"signal\" argument.", 1, 11},
        {"const 5 = 1", "Expected an identifier for the constant.", 1, 8},
        {"const X", "Constants must be assigned immediately.", 1, 0},
        {"const X: 5 = 1", "Expected a type for the class constant.", 1, 0},
        {"const X = y", "Expected a constant expression.", 1, 0},
        {"enum {A, B = 5, C}\nconst C = 1", "Constant \"C\" already exists in this class (at line 1).", 2, 0},
        {"enum {A, A}", "A constant named \"A\" already exists in this class (at line 1).", 1, 0},
        {"enum {A = 1.5}", "Expected an integer value for \"enum\".", 1, 0},
        {"enum {A = x}", "Expected a constant expression.", 1, 0},
        {"enum {A B}", "Unexpected identifier.", 1, 0},
        {"enum A", "Expected \"{\" in the enum declaration.", 1, 0},
        {"enum {A,", "Unexpected end of file.", 0, 0},
        {"enum {5}", "Unexpected Constant, expected an identifier.", 1, 0},
        {"var x = 1\nconst x = 2", "A variable named \"x\" already exists in this class (at line 1).", 2, 0},
        {"class x:\n\tpass\nconst x = 2", "A class named \"x\" already exists in this class (at line 1).", 3, 0},
        {"signal s extends", "Expected end of statement (\"signal\"), got extends instead.", 1, 0},
        {"extends Reference\nextends Reference", "\"extends\" can only be present once per script.", 2, 0},
        {"var a\nextends Reference", "\"extends\" must be used before anything else.", 2, 0},
        {"extends 5", "\"extends\" constant must be a string.", 1, 0},
        {"extends int", "Invalid \"extends\" syntax, expected string constant (path) and/or identifier (parent class).",
         1, 0},
    };
    expect_errors(cases, std::size(cases));

    P parser;
    EXPECT_EQ(parser.parse("class_name Foo", "", false, "res://main_scene::3"), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()), "\"class_name\" isn't allowed in built-in scripts.");
}

TEST_F(ParserClassTest, AcceptedDeclarationForms) {
    const char* sources[] = {
        "class_name Foo, \"res://icon.png\"",
        "class_name Foo extends Reference",
        "enum E {A, A}",
        "signal s()\nextends Reference",
        "static func f():\n\tpass\nextends Reference",
        "class A:\n\tclass B:\n\t\tpass\nclass C:\n\tclass B:\n\t\tpass",
        "var a = 1; var b = 2",
        "func f(var a: int, b := 3):\n\tpass",
        "\n\n\"just text\"\n\n",
    };
    for (const char* source : sources) {
        P parser;
        EXPECT_EQ(parser.parse(source), OK) << source << ": " << to_std(parser.get_error());
    }
    P parser;
    ASSERT_EQ(parser.parse("enum E {A, A}"), OK);
    EXPECT_EQ(describe_value(static_cast<const P::ConstantNode*>(root(parser)->constant_expressions["E"].expression)->value),
              "Dictionary:{A:1}");
    // A dependencies-only parse records the clause without loading the base.
    ASSERT_EQ(parser.parse("extends \"base.ov\".Inner.Deeper\n", "res://dir", false, "", false, nullptr, true), OK);
    EXPECT_EQ(to_std(root(parser)->extends_file), "base.ov");
    ASSERT_EQ(root(parser)->extends_class.size(), 2);
    EXPECT_EQ(to_std(root(parser)->extends_class[1]), "Deeper");
    EXPECT_EQ(to_std(parser.get_dependencies().front()->get()), "res://dir/base.ov");
}

TEST_F(ParserClassTest, ClassBasesResolveInOrder) {
    P parser;
    ASSERT_EQ(parser.parse("class A:\n\tclass B:\n\t\tpass\nclass C extends A.B:\n\tpass\n"
                           "class D extends C:\n\tpass\nclass E extends Object:\n\tpass\n"),
              OK)
        << to_std(parser.get_error());
    const P::ClassNode* main = root(parser);
    EXPECT_EQ(main->base_type.kind, P::DataType::NATIVE);
    EXPECT_EQ(to_std(String(main->base_type.native_type)), "Reference");
    const P::ClassNode* b = main->subclasses[0]->subclasses[0];
    EXPECT_EQ(main->subclasses[1]->base_type.kind, P::DataType::CLASS);
    EXPECT_EQ(main->subclasses[1]->base_type.class_type, b);
    EXPECT_EQ(main->subclasses[2]->base_type.class_type, main->subclasses[1]);
    EXPECT_EQ(to_std(String(main->subclasses[3]->base_type.native_type)), "Object");
    EXPECT_EQ(to_std(main->subclasses[3]->base_type.to_string()), "Object");
    EXPECT_EQ(to_std(main->subclasses[2]->base_type.to_string()), "C");
}

TEST_F(ParserClassTest, InheritanceErrors) {
    orvik::test::ReportCatcher catcher; // the loader reports the missing files
    ScriptServer::add_global_class("GlobalThing", "Reference", "OVScript", "res://missing_global.ov");
    const ErrorCase cases[] = {
        {"class A extends A:\n\tpass", "Cyclic inheritance.", 1, 0},
        {"class A extends B:\n\tpass\nclass B extends A:\n\tpass", "Cyclic inheritance.", 3, 0},
        {"extends Nope", "Unknown class: \"Nope\"", 1, 0},
        {"extends A.B", "Invalid inheritance (unknown class + subclasses).", 1, 0},
        {"extends \"res://missing.ov\"", "Couldn't load the base class: res://missing.ov", 1, 0},
        {"const K = 5\nclass A extends K:\n\tpass", "Constant isn't a class: K", 2, 0},
        {"extends GlobalThing",
         "The class \"GlobalThing\" couldn't be fully loaded (script error or cyclic dependency).", 1, 0},
    };
    expect_errors(cases, std::size(cases));
    ScriptServer::remove_global_class("GlobalThing");

    P parser;
    EXPECT_EQ(parser.parse("extends \"base.ov\""), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()), "Couldn't resolve relative path for the parent class: base.ov");
}

TEST_F(ParserClassTest, AutoloadBaseThatIsNoScript) {
    ProjectSettings settings;
    settings.set_setting("autoload/Game", "*game.ov");
    orvik::test::ReportCatcher catcher;
    P parser;
    EXPECT_EQ(parser.parse("extends Game"), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()),
              "Class 'Game' could not be fully loaded (script error or cyclic inheritance).");
}

TEST_F(ParserClassTest, ClassNameConflictsWithAutoloadSingletons) {
    ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
    ProjectSettings own;
    ProjectSettings* settings = &own;
    settings->set_setting("autoload/Foo", "*res://foo.ov");
    settings->set_setting("autoload/Bar", "res://bar.ov");
    P parser;
    EXPECT_EQ(parser.parse("class_name Foo\nvar x"), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()),
              "The class \"Foo\" conflicts with the AutoLoad singleton of the same name, and is therefore redundant. "
              "Remove the class_name declaration to fix this error.");
    EXPECT_EQ(parser.parse("class_name Bar\nvar x"), OK);
    EXPECT_EQ(root(parser)->variables.size(), 1);
}

TEST_F(ParserClassTest, MemberErrors) {
    const ErrorCase cases[] = {
        {"onready func f():\n\tpass", "Expected \"var\".", 1, 9},
        {"remote static func f():\n\tpass", "Expected \"var\" or \"func\".", 1, 8},
        {"static remote func f():\n\tpass", "Expected \"func\".", 1, 8},
        {"export(int) remote func f():\n\tpass", "Expected \"var\".", 1, 20},
        {"func 5():\n\tpass", "Expected an identifier after \"func\" (syntax: \"func <identifier>([arguments]):\").",
         1, 7},
        {"func f():\n\tpass\nfunc f():\n\tpass", "The function \"f\" already exists in this class (at line 1).", 3, 0},
        {"func f:\n\tpass", "Expected \"(\" after the identifier (syntax: \"func <identifier>([arguments]):\" ).", 1,
         7},
        {"func f(5):\n\tpass", "Expected an identifier for an argument.", 1, 9},
        {"func f(a, a):\n\tpass", "The argument name \"a\" is defined multiple times.", 1, 11},
        {"func f(a: 5):\n\tpass", "Expected a type for an argument.", 1, 0},
        {"func f(a = 1, b):\n\tpass", "Default parameter expected.", 1, 16},
        {"func f(a b):\n\tpass", "Expected \",\" or \")\".", 1, 10},
        {"static func _init():\n\tpass", "The constructor cannot be static.", 1, 0},
        {"func _init().():\n\tpass", "Parent constructor call found for a class without inheritance.", 1, 0},
        {"extends Reference\nfunc _init().x:\n\tpass", "Expected \"(\" for parent constructor arguments.", 2, 0},
        {"func f() -> 5:\n\tpass", "Expected a return type for the function.", 1, 0},
        {"func f()\n", "':' expected at end of line.", 1, 0},
        {"func f():\npass", "Indented block expected after declaration of \"f\" function.", 0, 0},
        {"var 5", "Expected an identifier for the member variable name.", 1, 6},
        {"const x = 1\nvar x", "A constant named \"x\" already exists in this class (at line: 1).", 2, 0},
        {"var x = 1\nvar x = 2", "Variable \"x\" already exists in this class (at line: 1).", 2, 0},
        {"class x:\n\tpass\nvar x", "A class named \"x\" already exists in this class (at line 1).", 3, 0},
        {"var x: 5", "Expected a type for the class variable.", 1, 0},
        {"var c = $Camera", "Use \"onready var c = get_node(...)\" instead.", 1, 0},
        {"var c = get_node(\"Camera\")", "Use \"onready var c = get_node(...)\" instead.", 1, 0},
        {"var x setget 5", "Expected an identifier for the setter function after \"setget\".", 1, 15},
        {"var x setget a, 5", "Expected an identifier for the getter function after \",\".", 1, 18},
        {"var x y", "Expected end of statement (\"var\"), got Identifier (\"y\") instead.", 1, 7},
    };
    expect_errors(cases, std::size(cases));

    const char* accepted[] = {"onready var c = $Camera", "var other\nvar c = other.get_node(\"x\")"};
    for (const char* source : accepted) {
        P parser;
        EXPECT_EQ(parser.parse(source), OK) << source << ": " << to_std(parser.get_error());
    }
}

TEST_F(ParserClassTest, AFailedDeclarationLeavesThePartialTree) {
    P parser;
    ASSERT_EQ(parser.parse("func f():\n\tpass\nfunc f():\n\tpass\n"), ERR_PARSE_ERROR);
    EXPECT_EQ(root(parser)->functions.size(), 2);
    ASSERT_EQ(parser.parse("class A:\n\tvar x = )\n"), ERR_PARSE_ERROR);
    EXPECT_EQ(root(parser)->subclasses.size(), 1);
}

// Each export declaration against the property record it publishes.
TEST_F(ParserClassTest, ExportHints) {
    const struct {
        const char* source;
        Variant::Type type;
        PropertyHint hint;
        const char* hint_string;
    } cases[] = {
        {"export var a = 5", Variant::INT, PROPERTY_HINT_NONE, ""},
        {"export var b: float", Variant::REAL, PROPERTY_HINT_NONE, ""},
        {"export var b := 3", Variant::INT, PROPERTY_HINT_NONE, ""},
        {"export(int) var c", Variant::INT, PROPERTY_HINT_NONE, ""},
        {"export(int, 10) var d", Variant::INT, PROPERTY_HINT_RANGE, "0,10"},
        {"export(int, -10, 10) var d", Variant::INT, PROPERTY_HINT_RANGE, "-10,10"},
        {"export(float, -1, 1, 0.5) var e", Variant::REAL, PROPERTY_HINT_RANGE, "-1,1,0.5"},
        {"export(String, \"x\", \"y\") var f", Variant::STRING, PROPERTY_HINT_ENUM, "x,y"},
        {"export(int, \"a<b\", \"c&\\\"d\") var f", Variant::INT, PROPERTY_HINT_ENUM, "a&lt;b,c&amp;\"d"},
        {"export(Array, int, 0, 10) var g", Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "2/1:0,10"},
        {"export(Array, Array, String) var h", Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "19:4:"},
        {"export(int, FLAGS, \"Fire\", \"Water\") var f", Variant::INT, PROPERTY_HINT_FLAGS, "Fire,Water"},
        {"export(int, LAYERS_2D_PHYSICS) var l", Variant::INT, PROPERTY_HINT_LAYERS_2D_PHYSICS, ""},
        {"export(int, LAYERS_3D_NAVIGATION) var l", Variant::INT, PROPERTY_HINT_LAYERS_3D_NAVIGATION, ""},
        {"export(float, EASE) var x", Variant::REAL, PROPERTY_HINT_EXP_EASING, ""},
        {"export(float, EXP) var x", Variant::REAL, PROPERTY_HINT_EXP_RANGE, ""},
        {"export(float, EXP, 100) var x", Variant::REAL, PROPERTY_HINT_EXP_RANGE, "0,100"},
        {"export(String, DIR) var p", Variant::STRING, PROPERTY_HINT_DIR, ""},
        {"tool\nexport(String, DIR, GLOBAL) var p", Variant::STRING, PROPERTY_HINT_GLOBAL_DIR, ""},
        {"export(String, FILE) var p", Variant::STRING, PROPERTY_HINT_FILE, ""},
        {"export(String, FILE, \"*.txt\") var p", Variant::STRING, PROPERTY_HINT_FILE, "*.txt"},
        {"tool\nexport(String, FILE, GLOBAL, \"*.txt\") var p", Variant::STRING, PROPERTY_HINT_GLOBAL_FILE, "*.txt"},
        {"export(String, MULTILINE) var p", Variant::STRING, PROPERTY_HINT_MULTILINE_TEXT, ""},
        {"export(Color, RGB) var c", Variant::COLOR, PROPERTY_HINT_COLOR_NO_ALPHA, ""},
        {"export(Color, RGBA) var c", Variant::COLOR, PROPERTY_HINT_NONE, ""},
        {"enum Kind {A = 1, B = 2}\nexport(Kind) var k", Variant::INT, PROPERTY_HINT_ENUM, "A:1,B:2"},
        {"enum Kind {A = 1, B = 2}\nexport(Kind, FLAGS) var k", Variant::INT, PROPERTY_HINT_FLAGS, "A,B"},
        {"enum Kind {A = 1, B = 2}\nexport(Array, Kind) var k", Variant::ARRAY, PROPERTY_HINT_TYPE_STRING,
         "2/3:A:1,B:2"},
        {"export(Translation) var t", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Translation"},
        {"export var t: Translation", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Translation"},
        {"export(int) onready var x", Variant::INT, PROPERTY_HINT_NONE, ""},
        {"export(int) remote var x", Variant::INT, PROPERTY_HINT_NONE, ""},
        {"export(\n\tint,\n\t1,\n\t2\n) var x", Variant::INT, PROPERTY_HINT_RANGE, "1,2"},
    };
    for (const auto& c : cases) {
        P parser;
        ASSERT_EQ(parser.parse(c.source), OK) << c.source << ": " << to_std(parser.get_error());
        const P::ClassNode::Member& m = root(parser)->variables[0];
        EXPECT_EQ(m._export.type, c.type) << c.source;
        EXPECT_EQ(m._export.hint, c.hint) << c.source;
        EXPECT_EQ(to_std(m._export.hint_string), c.hint_string) << c.source;
        EXPECT_EQ(m._export.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SCRIPT_VARIABLE)) << c.source;
        EXPECT_EQ(to_std(m._export.name), to_std(String(m.identifier))) << c.source;
    }
}

TEST_F(ParserClassTest, BareFlagsExportPrintsItsNoticeOncePerProcess) {
    orvik::test::ReportCatcher catcher;
    for (int i = 0; i < 2; i++) {
        P parser;
        ASSERT_EQ(parser.parse("export(int, FLAGS) var f"), OK);
        EXPECT_EQ(root(parser)->variables[0]._export.hint, PROPERTY_HINT_NONE);
    }
    // Another test in this process may have printed it first.
    EXPECT_LE(catcher.count(), 1);
}

TEST_F(ParserClassTest, ExportErrors) {
    const ErrorCase cases[] = {
        {"export func f():\n\tpass",
         "Expected \"var\", \"onready\", \"remote\", \"master\", \"puppet\", \"sync\", \"remotesync\", \"mastersync\", "
         "\"puppetsync\".",
         1, 8},
        {"export(Object) var x", "Can't export raw object type.", 1, 0},
        {"export(Vector2, 1) var v", "Type \"Vector2\" can't take hints.", 1, 0},
        {"export(Color, 1) var v", "Color type hint expects RGB or RGBA as hints.", 1, 0},
        {"export(int, FLAGS x) var v", "Expected \",\" in the bit flags hint.", 1, 0},
        {"export(int, FLAGS, 1) var v", "Expected a string constant in the named bit flags hint.", 1, 0},
        {"export(int, FLAGS, \"a\" \"b\") var v", "Expected \")\" or \",\" in the named bit flags hint.", 1, 0},
        {"export(int, LAYERS_2D_RENDER, 1) var v", "Expected \")\" in the layers 2D render hint.", 1, 0},
        {"export(String, \"a\", 1) var v", "Expected a string constant in the enumeration hint.", 1, 0},
        {"export(String, \"a\" 1) var v", "Expected \")\" or \",\" in the enumeration hint.", 1, 0},
        {"export(float, EASE, 1) var v", "Expected \")\" in the hint.", 1, 0},
        {"export(float, EXP 1) var v", "Expected \")\" or \",\" in the exponential range hint.", 1, 0},
        {"export(float, x) var v", "Expected a range in the numeric hint.", 1, 0},
        {"export(float, 1 2) var v", "Expected \",\" or \")\" in the numeric range hint.", 1, 0},
        {"export(float, 1, x) var v", "Expected a number as upper bound in the numeric range hint.", 1, 0},
        {"export(float, 1, 2, x) var v", "Expected a number as step in the numeric range hint.", 1, 0},
        {"export(int, 1, 2, 3, 4) var v", "Expected \")\" or \",\" after the export hint.", 1, 0},
        {"export(String, DIR, x) var v", "Expected \"GLOBAL\" after comma in the directory hint.", 1, 0},
        {"export(String, DIR x) var v", "Expected \")\" or \",\" in the hint.", 1, 0},
        {"export(String, DIR, GLOBAL) var v", "Global filesystem hints may only be used in tool scripts.", 1, 0},
        {"class A:\n\texport(String, FILE, GLOBAL) var v",
         "Global filesystem hints may only be used in tool scripts.", 2, 0},
        {"tool\nexport(String, FILE, GLOBAL, 1) var v", "Expected string constant with filter.", 2, 0},
        {"export(String, FILE, 1) var v", "Expected \"GLOBAL\" or string constant with filter.", 1, 0},
        {"export(String, FILE, \"*\" 1) var v", "Expected \")\" in the hint.", 1, 0},
        {"export(String, x) var v", "Expected \")\" or \",\" after the export hint.", 1, 0},
        {"export(5) var x", "Expected type for export.", 1, 0},
        {"export(Node) var x", "The export hint isn't a resource type.", 1, 0},
        {"export(y) var x", "Expected a constant expression.", 1, 0},
        {"enum K {A}\nexport(K, x) var v", "Expected \"FLAGS\" after comma.", 2, 0},
        {"export var x", "Type-less export needs a constant expression assigned to infer type.", 1, 0},
        {"export var x = y", "Type-less export needs a constant expression assigned to infer type.", 1, 0},
        {"export var x = null", "Can't accept a null constant expression for inferring export type.", 1, 0},
        {"export var x: Node", "Invalid export type. Only built-in and native resource types can be exported.", 1,
         0},
    };
    expect_errors(cases, std::size(cases));
}

// Parsers on several threads share the one notice of the bare flags form:
// it is printed once per process, never once per racing parser.
TEST_F(ParserClassTest, FlagsNoticeIsPrintedOncePerProcess) {
    orvik::test::ReportCatcher catcher;
    std::vector<std::thread> threads;
    std::atomic<int> parsed{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&] {
            for (int i = 0; i < 8; i++) {
                P parser;
                if (parser.parse("export(int, FLAGS) var v") == OK) parsed++;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(parsed.load(), 32);
    int notices = 0;
    for (const orvik::test::Report& r : catcher.reports())
        if (r.message == "Exporting bit flags hint requires string constants.") notices++;
    EXPECT_LE(notices, 1);
}

} // namespace
