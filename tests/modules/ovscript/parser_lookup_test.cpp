// Signature lookup through the classes of a file, engine classes and a
// script of another language.

#include "core/reference.h"
#include "tests/modules/ovscript/parse_tree_printer.h"
#include "tests/support/toy_script.h"

namespace {

using namespace orvik::test::ovscript;
using P = OVScriptParser;

class ParserLookupTest : public OVScriptTest {
protected:
    void SetUp() override {
        OVScriptTest::SetUp();
        Reference::initialize_class();
    }
};

struct Signature {
    bool found = false;
    P::DataType base;
    P::DataType return_type;
    List<P::DataType> args;
    int defaults = -1;
    bool is_static = true;
    bool vararg = false;
};

Signature lookup(const P& p_parser, P::DataType p_base, const char* p_name) {
    Signature s;
    s.base = p_base;
    s.found = p_parser._get_function_signature(s.base, p_name, s.return_type, s.args, s.defaults, s.is_static,
                                               s.vararg);
    return s;
}

TEST_F(ParserLookupTest, ClassesOfTheFileThenTheirBases) {
    P parser;
    ASSERT_EQ(parser.parse("class B:\n\tfunc f(a: int, b = 1) -> String:\n\t\treturn \"\"\n"
                           "\tstatic func f2():\n\t\tpass\nclass C extends B:\n\tfunc g():\n\t\tpass\n"),
              OK)
        << to_std(parser.get_error());
    const P::ClassNode* main = static_cast<const P::ClassNode*>(parser.get_parse_tree());
    P::DataType c;
    c.has_type = true;
    c.kind = P::DataType::CLASS;
    c.class_type = main->subclasses[1];

    const Signature f = lookup(parser, c, "f");
    ASSERT_TRUE(f.found);
    EXPECT_FALSE(f.is_static);
    EXPECT_EQ(f.defaults, 1);
    EXPECT_EQ(f.args.size(), 2);
    EXPECT_EQ(f.return_type.builtin_type, Variant::STRING);
    EXPECT_EQ(f.base.kind, P::DataType::NATIVE); // B's base: Reference
    EXPECT_EQ(to_std(String(f.base.native_type)), "Reference");

    // The class itself (a meta type) sees only its static functions, but
    // every function of the classes below it.
    P::DataType meta = c;
    meta.is_meta_type = true;
    EXPECT_FALSE(lookup(parser, meta, "g").found);
    EXPECT_TRUE(lookup(parser, meta, "f").found);
    const Signature f2 = lookup(parser, c, "f2");
    EXPECT_TRUE(f2.found);
    EXPECT_TRUE(f2.is_static);

    // Engine methods of the class the chain rests on.
    const Signature ref = lookup(parser, c, "reference");
    EXPECT_TRUE(ref.found);
    EXPECT_FALSE(lookup(parser, c, "no_such_method").found);
}

TEST_F(ParserLookupTest, MethodsOfAScriptOfAnotherLanguageAreFound) {
    using orvik::test::ToyScript;
    Ref<ToyScript> script(memnew(ToyScript));
    script->add_method("toy_method", {});
    P parser;
    P::DataType base;
    base.has_type = true;
    base.kind = P::DataType::SCRIPT;
    base.script_type = script;
    const Signature s = lookup(parser, base, "toy_method");
    ASSERT_TRUE(s.found);
    EXPECT_FALSE(s.is_static);
    EXPECT_EQ(s.defaults, 0);
    EXPECT_TRUE(s.return_type.has_type); // a Nil return value is void
    EXPECT_EQ(s.return_type.builtin_type, Variant::NIL);
}

TEST_F(ParserLookupTest, MemberTypes) {
    P parser;
    ASSERT_EQ(parser.parse("const K = 2\nvar K2: float\nclass Inner:\n\tvar v: int\n"), OK)
        << to_std(parser.get_error());
    P::ClassNode* main = const_cast<P::ClassNode*>(static_cast<const P::ClassNode*>(parser.get_parse_tree()));
    P::DataType self;
    self.has_type = true;
    self.kind = P::DataType::CLASS;
    self.class_type = main;

    P::DataType type;
    bool is_const = false;
    ASSERT_TRUE(parser._get_member_type(self, "K", type, &is_const));
    EXPECT_TRUE(is_const);
    EXPECT_EQ(type.builtin_type, Variant::INT);

    is_const = false;
    ASSERT_TRUE(parser._get_member_type(self, "K2", type, &is_const));
    EXPECT_FALSE(is_const);
    EXPECT_EQ(type.builtin_type, Variant::REAL);
    EXPECT_EQ(main->variables[0].usages, 1);

    // The class itself finds its inner class, not its member variables.
    P::DataType meta = self;
    meta.is_meta_type = true;
    EXPECT_FALSE(parser._get_member_type(meta, "K2", type));
    ASSERT_TRUE(parser._get_member_type(meta, "Inner", type));
    EXPECT_EQ(type.kind, P::DataType::CLASS);
    EXPECT_TRUE(type.is_meta_type);
    EXPECT_EQ(type.class_type, main->subclasses[0]);
    EXPECT_FALSE(parser._get_member_type(self, "missing", type));
}

} // namespace
