// The checks across files: bases and names that lead to other scripts (by
// path, through inner classes, global classes and autoloads), written into
// a temporary project and loaded through the real resource loader.

#include <fstream>

#include "core/io/resource_loader.h"
#include "core/project_settings.h"
#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;
using P = OVScriptParser;

class ParserFilesTest : public OVScriptRunTest {
protected:
    std::string dir;
    void SetUp() override {
        OVScriptRunTest::SetUp();
        char tmpl[] = "/tmp/ovscript_checkXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    String write(const std::string& p_name, const std::string& p_text) {
        const std::string path = dir + "/" + p_name;
        std::ofstream(path, std::ios::binary) << p_text;
        return from_std(path);
    }
    String base() const { return from_std(dir); }
};

const P::ClassNode* files_root(const P& p_parser) { return static_cast<const P::ClassNode*>(p_parser.get_parse_tree()); }

std::string files_member_type(const P& p_parser, const char* p_name) {
    const P::ClassNode* c = files_root(p_parser);
    for (int i = 0; i < c->variables.size(); i++)
        if (c->variables[i].identifier == StringName(p_name)) return to_std(c->variables[i].data_type.to_string());
    return "<none>";
}

const char* const kFilesBase = "var v: int = 1\n"
                          "const K := \"k\"\n"
                          "func f() -> int:\n"
                          "\treturn v\n"
                          "class Inner:\n"
                          "\tconst Z = 3\n"
                          "\tfunc g() -> String:\n"
                          "\t\treturn \"\"\n";

TEST_F(ParserFilesTest, MembersOfABaseScriptByPathAndOfItsInnerClass) {
    write("base.ov", kFilesBase);
    P parser;
    ASSERT_EQ(parser.parse("extends \"base.ov\"\nvar a := f()\nvar b := K\nvar c := v\n", base()), OK)
        << to_std(parser.get_error());
    EXPECT_EQ(files_member_type(parser, "a"), "int");
    EXPECT_EQ(files_member_type(parser, "b"), "String");
    EXPECT_EQ(files_member_type(parser, "c"), "int");
    EXPECT_EQ(files_root(parser)->base_type.kind, P::DataType::OVSCRIPT);

    ASSERT_EQ(parser.parse("extends \"base.ov\".Inner\nvar a := g()\nvar b := Z\n", base()), OK)
        << to_std(parser.get_error());
    EXPECT_EQ(files_member_type(parser, "a"), "String");
    EXPECT_EQ(files_member_type(parser, "b"), "int");

    struct Case {
        const char* source;
        std::string error;
    };
    const Case cases[] = {
        {"extends \"base.ov\".Nope\n", "Couldn't find the subclass: Nope"},
        {"extends \"missing.ov\"\n", "Couldn't load the base class: " + dir + "/missing.ov"},
        {"extends \"base.ov\"\nvar v = 2\n", "The member \"v\" already exists in a parent class."},
        {"extends \"base.ov\"\nfunc h():\n\tvar a: String = f()\n",
         "The assigned value type (int) doesn't match the variable's type (String)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parser.parse(c.source, base()), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
    }
}

TEST_F(ParserFilesTest, GlobalClassesAndAutoloads) {
    const String base_path = write("base.ov", kFilesBase);
    write("auto.ov", "var score: int = 0\n");
    write("scene.tscn", "not a script\n");
    ProjectSettings settings;
    settings.set_resource_path(base());
    settings.set_setting("autoload/Auto", "*auto.ov");
    settings.set_setting("autoload/Plain", "res://auto.ov");
    settings.set_setting("autoload/Scene", "*res://scene.tscn");
    ScriptServer::add_global_class("Based", "Reference", "OVScript", base_path);
    ScriptServer::add_global_class("Lost", "Reference", "OVScript", from_std(dir + "/lost.ov"));

    P parser;
    ASSERT_EQ(parser.parse("extends Based.Inner\nvar a := g()\nvar b: Based\nvar c := Based.K\nvar d := Auto.score\n"
                           "var e := Plain\nvar f := Auto\n",
                           base()),
              OK)
        << to_std(parser.get_error());
    EXPECT_EQ(files_member_type(parser, "a"), "String");
    EXPECT_EQ(files_member_type(parser, "b"), "base.ov");
    EXPECT_EQ(files_member_type(parser, "c"), "String");
    EXPECT_EQ(files_member_type(parser, "d"), "int");
    EXPECT_EQ(files_member_type(parser, "e"), "auto.ov");

    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"var a = Lost\n", "The class \"Lost\" was found in global scope, but its script couldn't be loaded."},
        {"var a = Scene\n", "The identifier \"Scene\" isn't declared in the current scope."},
        {"extends Based.Nope\n", "Couldn't find the subclass: Based.Nope"},
        {"extends Based.K\n", "Constant isn't a class: Based.K"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parser.parse(c.source, base()), ERR_PARSE_ERROR) << c.source;
        EXPECT_EQ(to_std(parser.get_error()), c.error) << c.source;
    }
    ScriptServer::remove_global_class("Based");
    ScriptServer::remove_global_class("Lost");
}

// Bases that lead back to the script itself end with an error, however the
// cycle is written: by path, or through global class names.
TEST_F(ParserFilesTest, CyclesAcrossFilesEndWithAnError) {
    orvik::test::ReportCatcher catcher;
    write("a.ov", "extends \"b.ov\"\n");
    write("b.ov", "extends \"a.ov\"\n");
    P parser;
    EXPECT_EQ(parser.parse("extends \"b.ov\"\n", base(), false, from_std(dir + "/a.ov")), ERR_PARSE_ERROR);
    EXPECT_FALSE(parser.get_error().empty());

    const String ga = write("ga.ov", "extends GlobalB\n");
    const String gb = write("gb.ov", "extends GlobalA\nvar x: GlobalA\n");
    ScriptServer::add_global_class("GlobalA", "Reference", "OVScript", ga);
    ScriptServer::add_global_class("GlobalB", "Reference", "OVScript", gb);
    // Through the loader: its cycle guard ends the chain, and the two
    // scripts cannot both come out valid.
    const Ref<Script> a = ResourceLoader::load(ga);
    const Ref<Script> b = ResourceLoader::load(gb);
    EXPECT_FALSE(a.is_valid() && a->is_valid() && b.is_valid() && b->is_valid());
    ScriptServer::remove_global_class("GlobalA");
    ScriptServer::remove_global_class("GlobalB");
}

} // namespace
