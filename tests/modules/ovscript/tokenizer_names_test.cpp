// Display names, written forms and the name tests shared by both token
// sources, and the built-in function catalogue the lexer reads names from.

#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

namespace {

using namespace orvik::test::ovscript;
using Tk = OVScriptTokenizer;

class TokenizerNamesTest : public OVScriptTest {};

TEST_F(TokenizerNamesTest, DisplayNamesAndTheirRangeCheck) {
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_CURSOR), "Cursor");
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_NEWLINE), "'\\n'");
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_BIT_OR), "'|'");
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_ASSIGN_BIT_OR), "'|='");
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_REMOTE), "rpc");
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_SLAVE), "puppet");
    EXPECT_STREQ(Tk::get_token_name(Tk::TK_PUPPET), "slave");
    EXPECT_EQ(int(Tk::TK_MAX), 98);

    orvik::test::ReportCatcher catcher;
    for (int bad : {98, -1, 1000}) {
        catcher.clear();
        EXPECT_STREQ(Tk::get_token_name(Tk::Token(bad)), "<error>");
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_NE(catcher.last().error.find("p_token"), std::string::npos);
        EXPECT_NE(catcher.last().error.find("TK_MAX"), std::string::npos);
    }
}

struct LiteralCase {
    const char* source;
    const char* literal; // "" when the token has no written form
    bool literal_safe;   // is_token_literal with the variable-safe flag
    bool literal_any;    // is_token_literal without it
};

TEST_F(TokenizerNamesTest, WrittenFormsAndNameTests) {
    const LiteralCase cases[] = {
        {"foo", "foo", true, true},
        {"and", "", false, false},
        {"&&", "", false, false},
        {"not", "not", false, false},
        {"!", "not", false, false},
        {"5", "", false, false},
        {"'a'", "", false, false},
        {"null", "null", true, true},
        {"false", "false", true, true},
        {"remote", "remote", true, true},
        {"slave", "slave", false, false},
        {"puppet", "puppet", true, true},
        {"self", "self", false, true},
        {"export", "export", true, true},
        {"class_name", "class_name", false, false},
        {"Vector2", "Vector2", false, true},
        {"float", "float", false, true},
        {"print", "print", false, true},
        {"_", "_", false, true},
        {"if", "if", false, true},
        {"==", "", false, false},
        {"(", "", false, false},
    };
    orvik::test::ReportCatcher catcher;
    for (const LiteralCase& c : cases) {
        OVScriptTokenizerText tk;
        tk.set_code(c.source);
        catcher.clear();
        EXPECT_EQ(to_std(String(tk.get_token_literal())), c.literal) << c.source;
        if (!*c.literal) {
            EXPECT_TRUE(catcher.has_error("Method failed. Returning: \"\"")) << c.source;
        }
        EXPECT_EQ(tk.is_token_literal(0, true), c.literal_safe) << c.source;
        EXPECT_EQ(tk.is_token_literal(0, false), c.literal_any) << c.source;
    }
}

TEST_F(TokenizerNamesTest, EveryKeywordAndTypeNameLexesToItsOwnToken) {
    for (int i = 0; Tk::_keyword_list[i].text; i++) {
        OVScriptTokenizerText tk;
        tk.set_code(Tk::_keyword_list[i].text);
        EXPECT_EQ(tk.get_token(), Tk::_keyword_list[i].token) << Tk::_keyword_list[i].text;
        const bool written_two_ways = Tk::_keyword_list[i].token == Tk::TK_AND || Tk::_keyword_list[i].token == Tk::TK_OR;
        if (!written_two_ways) {
            EXPECT_EQ(to_std(String(tk.get_token_literal())), Tk::_keyword_list[i].text);
        }
    }
    for (int i = 0; Tk::_type_list[i].text; i++) {
        OVScriptTokenizerText tk;
        tk.set_code(Tk::_type_list[i].text);
        ASSERT_EQ(tk.get_token(), Tk::TK_BUILT_IN_TYPE) << Tk::_type_list[i].text;
        EXPECT_EQ(tk.get_token_type(), Tk::_type_list[i].type);
    }
    for (int f = 0; f < OVScriptFunctions::FUNC_MAX; f++) {
        OVScriptTokenizerText tk;
        tk.set_code(OVScriptFunctions::get_func_name(OVScriptFunctions::Function(f)));
        ASSERT_EQ(tk.get_token(), Tk::TK_BUILT_IN_FUNC) << f;
        EXPECT_EQ(int(tk.get_token_built_in_func()), f);
    }
}

TEST_F(TokenizerNamesTest, BuiltInFunctionCatalogue) {
    using F = OVScriptFunctions;
    EXPECT_STREQ(F::get_func_name(F::MATH_SIN), "sin");
    EXPECT_STREQ(F::get_func_name(F::TEXT_PRINT), "print");
    EXPECT_STREQ(F::get_func_name(F::GEN_RANGE), "range");
    EXPECT_STREQ(F::get_func_name(F::TYPE_OF), "typeof");
    EXPECT_STREQ(F::get_func_name(F::DEEP_EQUAL), "deep_equal");
    orvik::test::ReportCatcher catcher;
    EXPECT_STREQ(F::get_func_name(F::FUNC_MAX), "");
    EXPECT_EQ(catcher.count(), 1u);

    // The 54 numbers whose calls may be folded.
    std::vector<int> deterministic;
    for (int f = -2; f < 95; f++)
        if (F::is_deterministic(F::Function(f))) deterministic.push_back(f);
    std::vector<int> expected;
    for (int f = 0; f <= 23; f++) expected.push_back(f);
    for (int f = 26; f <= 30; f++) expected.push_back(f);
    for (int f = 32; f <= 36; f++) expected.push_back(f);
    for (int f = 43; f <= 54; f++) expected.push_back(f);
    for (int f = 57; f <= 62; f++) expected.push_back(f);
    expected.push_back(83);
    expected.push_back(88);
    EXPECT_EQ(deterministic, expected);
}

} // namespace
