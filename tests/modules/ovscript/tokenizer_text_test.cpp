// The text tokenizer: token kinds, values and positions of source text, the
// lexing errors as error tokens, and the lookahead ring's refusals.

#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

namespace {

using namespace orvik::test::ovscript;

class TokenizerTextTest : public OVScriptTest {};

struct LexCase {
    const char* source;
    const char* tokens;
};

TEST_F(TokenizerTextTest, LexesSourceIntoTokensWithPositions) {
    const LexCase cases[] = {
        {"", "EOF@1:1"},
        {"a\n\tb", "Identifier:a@1:1 '\\n':1/1@2:1 Identifier:b@2:2 EOF@2:3"},
        {"x = 1 # note\n", "Identifier:x@1:1 '='@1:3 Constant:int:1@1:6 '\\n':0/0@2:1 EOF@2:1"},
        {"# only\n", "'\\n':0/0@2:1 EOF@2:1"},
        {"a # to the end", "Identifier:a@1:1 EOF@1:3"},
        {"a \\\n  b", "Identifier:a@1:1 Identifier:b@2:7 EOF@2:8"},
        {"a \\\r\nb", "Identifier:a@1:1 Identifier:b@2:6 EOF@2:7"},
        {"<<= << =", "'<<='@1:1 '<<'@1:5 '='@1:8 EOF@1:9"},
        {"a&&b||!c", "Identifier:a@1:1 'and'@1:2 Identifier:b@1:4 'or'@1:5 'not'@1:7 Identifier:c@1:8 EOF@1:9"},
        {"->-=-", "'->'@1:1 '-='@1:3 '-'@1:5 EOF@1:6"},
        {"|= | ^= ^ &= & ~ %= % /= / *= * += + != == >= >>= >> > <= <",
         "'|='@1:1 '|'@1:4 '^='@1:6 '^'@1:9 '&='@1:11 '&'@1:14 '~'@1:16 '%='@1:18 '%'@1:21 '/='@1:23 "
         "'/'@1:26 '*='@1:28 '*'@1:31 '+='@1:33 '+'@1:36 '!='@1:38 '=='@1:41 '>='@1:44 '>>='@1:47 "
         "'>>'@1:51 '>'@1:54 '<='@1:56 '<'@1:59 EOF@1:60"},
        {"([{}]),;:?$.", "'('@1:1 '['@1:2 '{'@1:3 '}'@1:4 ']'@1:5 ')'@1:6 ','@1:7 ';'@1:8 ':'@1:9 '?'@1:10 "
                         "'$'@1:11 '.'@1:12 EOF@1:13"},
        {"-5", "'-'@1:1 Constant:int:5@1:3 EOF@1:3"},
        {"1e5 1e+5 1e-5 1e5-3", "Constant:float:100000@1:4 Constant:float:100000@1:9 Constant:float:0.00001@1:14 "
                                "Constant:float:100000@1:20 EOF@1:20"},
        {"0b101 0x_ff 1_000 0x1F .5", "Constant:int:5@1:6 Constant:int:255@1:12 Constant:int:1000@1:18 "
                                      "Constant:int:31@1:23 Constant:float:0.5@1:26 EOF@1:26"},
        {"12abc", "Constant:int:12@1:3 Identifier:abc@1:3 EOF@1:6"},
        {"null nulls true false Vector2 float print slave puppet remote",
         "Constant:null@1:1 Identifier:nulls@1:6 Constant:true@1:12 Constant:false@1:17 "
         "Built-In Type:Vector2@1:23 Built-In Type:float@1:31 Built-In Func:print@1:37 puppet@1:43 "
         "slave@1:49 rpc@1:56 EOF@1:62"},
        {"self PI TAU _ INF NAN", "Self@1:1 PI@1:6 TAU@1:9 _@1:13 INF@1:15 NAN@1:19 EOF@1:22"},
        {"'a' \"b\" \"\"", "Constant:String:\"a\"@1:3 Constant:String:\"b\"@1:7 Constant:String:\"\"@1:10 EOF@1:11"},
        {"\"\\u0041\\t\\\"\\/\"", "Constant:String:\"A\t\"/\"@1:14 EOF@1:15"},
        {"\"\"\"a\n\"b\n\"\"\" c", "Constant:String:\"a\n\"b\n\"@3:3 Identifier:c@3:5 EOF@3:6"},
        {"@\"a/b\" @'c'", "Constant:NodePath:a/b@1:6 Constant:NodePath:c@1:11 EOF@1:12"},
        {"a\r\n  b", "Identifier:a@1:1 '\\n':2/0@2:1 Identifier:b@2:3 EOF@2:4"},
        {"\t  a", "Identifier:a@1:4 EOF@1:5"},
        {"a\n\t  b\n\n", "Identifier:a@1:1 '\\n':3/1@2:1 Identifier:b@2:4 '\\n':0/0@3:1 '\\n':0/0@4:1 EOF@4:1"},
    };
    for (const LexCase& c : cases) EXPECT_EQ(lex_text(from_std(c.source)), c.tokens) << c.source;
}

TEST_F(TokenizerTextTest, LexingErrorsBecomeErrorTokensAtTheirPlace) {
    const LexCase cases[] = {
        {"a `", "Identifier:a@1:1 Error:Unknown character@1:3"},
        {"a\n \tb", "Identifier:a@1:1 Error:Spaces used before tabs on a line@2:1"},
        {"@a", "Error:Unexpected '@'@1:1"},
        {"x @", "Identifier:x@1:1 Error:Unexpected '@'@1:3"},
        {"a \\ b", "Identifier:a@1:1 Error:Expected newline after '\\'.@1:4"},
        {"a \\", "Identifier:a@1:1 Error:Expected newline after '\\'.@1:4"},
        {"a \\\rb", "Identifier:a@1:1 Error:Expected newline after '\\'.@1:5"},
        {"  'abc", "Error:Unterminated String@1:3"},
        {"'", "Error:Unterminated String@1:1"},
        {"\"\"\"x\ny", "Error:Unterminated String@2:1"},
        {"'a\nb'", "Error:Unexpected EOL at String.@1:1"},
        {"'\\q'", "Error:Invalid escape sequence@1:1"},
        {"'\\u00G1'", "Error:Malformed hex constant in string@1:1"},
        {"'\\u00", "Error:Unterminated String@1:1"},
        {"'\\", "Error:Unterminated String@1:1"},
        {"1.2.3", "Error:Invalid numeric constant at '.'@1:1"},
        {"1e5.", "Error:Invalid numeric constant at '.'@1:1"},
        {"0b1.0", "Error:Invalid binary constant at '.'@1:1"},
        {"0x1.0", "Error:Invalid hexadecimal constant at '.'@1:1"},
        {"0_x1", "Error:Invalid numeric constant at 'x'@1:1"},
        {"0x1x", "Error:Invalid numeric constant at 'x'@1:1"},
        {"1b", "Error:Invalid numeric constant at 'b'@1:1"},
        {"1e5e", "Error:Invalid numeric constant at 'e'@1:1"},
        {"0b1e", "Error:Invalid numeric constant at 'e'@1:1"},
        {"1e--5", "Error:Invalid numeric constant at '-'@1:1"},
        {"1.", "Error:Invalid numeric constant: 1.@1:1"},
        {"1e", "Error:Invalid numeric constant: 1e@1:1"},
        {"0x", "Error:Invalid numeric constant: 0x@1:1"},
        {"1.foo", "Error:Invalid numeric constant: 1.@1:1"},
        {"é", "Error:Unknown character@1:1"},
    };
    for (const LexCase& c : cases) EXPECT_EQ(lex_text(from_std(c.source)), c.tokens) << c.source;
}

TEST_F(TokenizerTextTest, AfterAnErrorEveryTokenRepeatsIt) {
    OVScriptTokenizerText tk;
    tk.set_code("a 'open");
    EXPECT_EQ(tk.get_token(1), OVScriptTokenizer::TK_ERROR);
    for (int step = 0; step < 12; step++) {
        tk.advance(1);
        for (int o = 0; o < 4; o++) {
            ASSERT_EQ(tk.get_token(o), OVScriptTokenizer::TK_ERROR);
            EXPECT_EQ(to_std(tk.get_token_error(o)), "Unterminated String");
        }
    }
}

TEST_F(TokenizerTextTest, ZeroCharacterEndsTheTextAndTheCursorIsAToken) {
    String code = "a";
    code += CharType(0);
    code += "b";
    EXPECT_EQ(lex_text(code), "Identifier:a@1:1 EOF@1:2");

    String cursor = "f(";
    cursor += CharType(0xFFFF);
    cursor += ") 'ab";
    cursor += CharType(0xFFFF);
    cursor += "'";
    OVScriptTokenizerText tk;
    tk.set_code(cursor);
    std::string seen;
    for (int i = 0; i < 6; i++, tk.advance(1)) seen += describe_token(tk) + " ";
    EXPECT_EQ(seen, "Identifier:f@1:1 '('@1:2 Cursor@1:3 ')'@1:4 Constant:String:\"ab\"@1:9 Cursor@1:9 ");
}

TEST_F(TokenizerTextTest, EmptyTextGivesEndTokensOnly) {
    OVScriptTokenizerText tk;
    tk.set_code("");
    for (int i = 0; i < 10; i++) {
        for (int o = 0; o < 4; o++) EXPECT_EQ(describe_token(tk, o), "EOF@1:1");
        tk.advance(1);
    }
}

TEST_F(TokenizerTextTest, RingServesThreeTokensEachWayAndRefusesTheRest) {
    OVScriptTokenizerText tk;
    tk.set_code("a b c d e f g");
    tk.advance(3);
    EXPECT_EQ(to_std(String(tk.get_token_identifier(-3))), "a");
    EXPECT_EQ(to_std(String(tk.get_token_identifier(0))), "d");
    EXPECT_EQ(to_std(String(tk.get_token_identifier(3))), "g");

    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(tk.get_token(4), OVScriptTokenizer::TK_ERROR);
    EXPECT_EQ(catcher.last().error, "Condition \"p_offset >= MAX_LOOKAHEAD\" is true. Returned: TK_ERROR");
    EXPECT_EQ(tk.get_token_line(-4), -1);
    EXPECT_EQ(catcher.last().error, "Condition \"p_offset <= -MAX_LOOKAHEAD\" is true. Returned: -1");
    EXPECT_EQ(tk.get_token_identifier(4), StringName());

    struct Refusal {
        std::string report;
        bool matched;
    } refusals[] = {
        {"Condition \"tk_rb[ofs].type != TK_CONSTANT\" is true. Returned: tk_rb[0].constant",
         (tk.get_token_constant(), true)},
        {"Condition \"tk_rb[ofs].type != TK_BUILT_IN_FUNC\" is true. Returned: OVScriptFunctions::FUNC_MAX",
         tk.get_token_built_in_func() == OVScriptFunctions::FUNC_MAX},
        {"Condition \"tk_rb[ofs].type != TK_BUILT_IN_TYPE\" is true. Returned: Variant::NIL",
         tk.get_token_type() == Variant::NIL},
        {"Condition \"tk_rb[ofs].type != TK_NEWLINE\" is true. Returned: 0", tk.get_token_line_indent() == 0},
        {"Condition \"tk_rb[ofs].type != TK_ERROR\" is true. Returned: String()", tk.get_token_error().empty()},
    };
    for (const Refusal& r : refusals) {
        EXPECT_TRUE(r.matched) << r.report;
        EXPECT_TRUE(catcher.has_error(r.report)) << r.report;
    }

    catcher.clear();
    tk.advance(0);
    EXPECT_EQ(catcher.last().error, "Condition \"p_amount <= 0\" is true.");
    EXPECT_EQ(to_std(String(tk.get_token_identifier())), "d");
}

TEST_F(TokenizerTextTest, NumericLiteralsAgreeWithPython) {
    // Python reads each generated literal with int(s, 0) or float(s).
    const std::string out = run_python("numeric_literals.py");
    ASSERT_FALSE(out.empty());
    size_t start = 0;
    int count = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::string row = out.substr(start, end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        const size_t tab = row.find('\t');
        const std::string literal = row.substr(0, tab);
        const std::string expected = row.substr(tab + 1);
        OVScriptTokenizerText tk;
        tk.set_code(from_std(literal));
        ASSERT_EQ(tk.get_token(), OVScriptTokenizer::TK_CONSTANT) << literal;
        const Variant v = tk.get_token_constant();
        if (expected.rfind("int:", 0) == 0) {
            ASSERT_EQ(v.get_type(), Variant::INT) << literal;
            EXPECT_EQ(int64_t(v), std::stoll(expected.substr(4))) << literal;
        } else {
            ASSERT_EQ(v.get_type(), Variant::REAL) << literal;
            EXPECT_EQ(double(v), std::stod(expected.substr(6))) << literal;
        }
        EXPECT_EQ(tk.get_token(1), OVScriptTokenizer::TK_EOF) << literal;
        count++;
    }
    EXPECT_GT(count, 100);
}

} // namespace
