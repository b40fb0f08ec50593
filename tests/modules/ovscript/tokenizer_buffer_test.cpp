// The "OVSC" token stream: byte-exact writing (checked against an
// independent Python writer), reading back the same tokens, and refusing
// damaged streams without reading past their end.

#include <map>

#include "modules/ovscript/ovscript_parser.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

namespace {

using namespace orvik::test::ovscript;
using Tk = OVScriptTokenizer;

class TokenizerBufferTest : public OVScriptTest {
protected:
    static const std::map<std::string, std::vector<uint8_t>>& streams() {
        static const std::map<std::string, std::vector<uint8_t>> all = [] {
            std::map<std::string, std::vector<uint8_t>> m;
            const std::string out = run_python("ovsc_streams.py");
            size_t start = 0;
            while (start < out.size()) {
                size_t end = out.find('\n', start);
                if (end == std::string::npos) end = out.size();
                const std::string row = out.substr(start, end - start);
                const size_t tab = row.find('\t');
                if (tab != std::string::npos) m[row.substr(0, tab)] = from_hex(row.substr(tab + 1));
                start = end + 1;
            }
            return m;
        }();
        return all;
    }
    static Vector<uint8_t> stream(const std::string& p_name) {
        auto it = streams().find(p_name);
        EXPECT_NE(it, streams().end()) << p_name;
        return it == streams().end() ? Vector<uint8_t>() : to_vector(it->second);
    }
    static std::vector<uint8_t> bytes_of(const Vector<uint8_t>& p_v) {
        return std::vector<uint8_t>(p_v.ptr(), p_v.ptr() + p_v.size());
    }
};

// Tokens of a buffer: kinds, values and lines (a stream keeps no columns and
// no tab counts, so those are left out of the comparison).
std::string describe_without_columns(OVScriptTokenizer& p_tk, bool p_buffer) {
    std::string out;
    for (int i = 0; i < 100000; i++) {
        std::string t = describe_token(p_tk);
        t = t.substr(0, t.rfind(':'));
        if (p_tk.get_token() == Tk::TK_NEWLINE) {
            // Drop the tab count ("/n") the stream does not keep.
            const size_t slash = t.find('/');
            t = t.substr(0, slash) + t.substr(t.find('@'));
        }
        (void)p_buffer;
        out += t + " ";
        if (p_tk.get_token() == Tk::TK_EOF) break;
        p_tk.advance(1);
    }
    return out;
}

TEST_F(TokenizerBufferTest, WriterMatchesTheIndependentWriterByteForByte) {
    const struct {
        const char* name;
        const char* source;
    } cases[] = {
        {"empty", ""},
        {"assign", "a = 1\nb = a"},
        {"block", "if x:\n    print(\"hi\", 2.5, Vector2)\n"},
        {"constants", "abcd = [5000000000, 0.1, @\"a/b\", \"é\", true, null, 1, 1.0, 1]"},
    };
    for (const auto& c : cases) {
        const Vector<uint8_t> written = OVScriptTokenizerBuffer::parse_code_string(from_std(c.source));
        EXPECT_EQ(bytes_of(written), bytes_of(stream(c.name))) << c.name;
        // Writing is deterministic.
        EXPECT_EQ(bytes_of(OVScriptTokenizerBuffer::parse_code_string(from_std(c.source))), bytes_of(written));
    }
    EXPECT_EQ(stream("empty").size(), 24 + 8 + 1);
}

TEST_F(TokenizerBufferTest, ReadingGivesBackTheTextTokens) {
    const char* sources[] = {
        "",
        "a = 1\nb = a",
        "if x:\n\tprint(\"hi\", 2.5, Vector2)\n\t\tpass # deeper\n",
        "abcd = [5000000000, 0.1, @\"a/b\", \"é\", true, null, 1, 1.0, 1]",
        "func f(a, b = 2):\n    var s = \"\"\"multi\nline\"\"\"\n    return a \\\n        + b\n",
    };
    for (const char* src : sources) {
        OVScriptTokenizerText text;
        text.set_code(from_std(src));
        OVScriptTokenizerBuffer buffer;
        ASSERT_EQ(buffer.set_code_buffer(OVScriptTokenizerBuffer::parse_code_string(from_std(src))), OK) << src;
        EXPECT_EQ(describe_without_columns(buffer, true), describe_without_columns(text, false)) << src;
    }
}

TEST_F(TokenizerBufferTest, TextThatDoesNotLexWritesNothing) {
    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(OVScriptTokenizerBuffer::parse_code_string("a = 'open").size(), 0);
    EXPECT_TRUE(catcher.has_error("Method failed. Returning: Vector<uint8_t>()"));
}

TEST_F(TokenizerBufferTest, LongWordsAndLineLookup) {
    OVScriptTokenizerBuffer tk;
    ASSERT_EQ(tk.set_code_buffer(stream("unordered_lines")), OK);
    // Entries (0,1), (3,2) (the repeated index keeps the later entry), (9,4).
    const int expected[] = {1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4};
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(tk.get_token_line(i), expected[i]) << i;
        EXPECT_EQ(tk.get_token_column(i), 0);
    }
    EXPECT_EQ(tk.get_token_line(-1), 4); // a position before the stream reads as unsigned
    EXPECT_EQ(tk.get_token_line(50), 4);

    OVScriptTokenizerBuffer block;
    ASSERT_EQ(block.set_code_buffer(stream("block")), OK);
    block.advance(3);
    EXPECT_EQ(block.get_token(), Tk::TK_NEWLINE);
    EXPECT_EQ(block.get_token_line_indent(), 4);
    EXPECT_EQ(block.get_token_line_tab_indent(), 0);
    EXPECT_EQ(block.get_token_built_in_func(1), OVScriptFunctions::TEXT_PRINT);
    EXPECT_EQ(block.get_token_type(7), Variant::VECTOR2);
}

TEST_F(TokenizerBufferTest, GettersAndAdvanceRefuseOutsideTheStream) {
    OVScriptTokenizerBuffer tk;
    ASSERT_EQ(tk.set_code_buffer(stream("dangling_references")), OK);
    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(tk.get_token_identifier(), StringName());
    EXPECT_TRUE(catcher.mentions("(uint32_t)identifiers.size()"));
    EXPECT_EQ(tk.get_token_constant(1).get_type(), Variant::NIL);
    EXPECT_TRUE(catcher.mentions("(uint32_t)constants.size()"));
    catcher.clear();
    EXPECT_EQ(tk.get_token_identifier(5), StringName());
    EXPECT_TRUE(catcher.mentions("tokens.size()"));
    EXPECT_EQ(tk.get_token_built_in_func(-1), OVScriptFunctions::FUNC_MAX);
    EXPECT_EQ(tk.get_token_line_indent(9), 0);

    catcher.clear();
    EXPECT_EQ(tk.get_token(3), Tk::TK_EOF);
    EXPECT_EQ(tk.get_token(-1), Tk::TK_EOF);
    EXPECT_EQ(catcher.count(), 0u);

    EXPECT_EQ(tk.get_token_error(), String());
    EXPECT_TRUE(catcher.has_error("Method failed. Returning: String()"));

    tk.advance(2);
    EXPECT_EQ(tk.get_token(), Tk::TK_EOF);
    catcher.clear();
    tk.advance(1);
    EXPECT_TRUE(catcher.mentions("p_amount + token"));
    tk.advance(-2);
    EXPECT_EQ(tk.get_token(), Tk::TK_IDENTIFIER);

    OVScriptTokenizerBuffer empty;
    EXPECT_EQ(empty.get_token(), Tk::TK_EOF);
    EXPECT_EQ(empty.get_token_line(), -1);
    EXPECT_EQ(empty.get_token_column(), -1);
}

TEST_F(TokenizerBufferTest, UnknownKindsTypesAndFunctionsAreRefusedByTheGetters) {
    OVScriptTokenizerBuffer tk;
    ASSERT_EQ(tk.set_code_buffer(stream("unknown_kinds")), OK);
    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(tk.get_token_type(), Variant::NIL);
    EXPECT_TRUE(catcher.has_error("Condition \"type >= uint32_t(Variant::VARIANT_MAX)\" is true. Returned: Variant::NIL"));
    EXPECT_EQ(tk.get_token_built_in_func(4), OVScriptFunctions::FUNC_MAX);
    EXPECT_EQ(int(tk.get_token(8)), 120);

    OVScriptParser parser;
    EXPECT_EQ(parser.parse_function_body_bytecode(stream("unknown_kinds")), ERR_PARSE_ERROR);
    EXPECT_EQ(to_std(parser.get_error()), "Error parsing expression, misplaced: <error>");
    EXPECT_EQ(parser.get_error_line(), 3);
}

TEST_F(TokenizerBufferTest, DamagedStreamsAreRefused) {
    const struct {
        const char* name;
        Error result;
        const char* report; // a report that must be among those made, "" for any
    } cases[] = {
        {"bad_magic", ERR_INVALID_DATA, ""},
        {"too_short", ERR_INVALID_DATA, ""},
        {"too_recent", ERR_INVALID_DATA, "Condition \"version > 13\" is true. Returned: ERR_INVALID_DATA"},
        {"cut_in_tokens", ERR_INVALID_DATA, "Condition \"total_len < 1\" is true. Returned: ERR_INVALID_DATA"},
        {"cut_in_long_token", ERR_INVALID_DATA, "Condition \"total_len < 4\" is true. Returned: ERR_INVALID_DATA"},
        {"cut_in_lines", ERR_INVALID_DATA, "Condition \"line_count * 8 > total_len\" is true. Returned: ERR_INVALID_DATA"},
        {"lying_identifier_count", ERR_INVALID_DATA, ""},
        {"lying_constant_count", ERR_INVALID_DATA, ""},
        {"wrapping_line_count", ERR_INVALID_DATA, "Condition \"line_count * 8 > total_len\" is true. Returned: ERR_INVALID_DATA"},
        {"lying_token_count", ERR_INVALID_DATA, ""},
        {"huge_identifier_length", ERR_INVALID_DATA, "Condition \"len > total_len\" is true. Returned: ERR_INVALID_DATA"},
        {"zero_identifier_length", ERR_INVALID_DATA, ""},
        {"short_identifier_length", ERR_INVALID_DATA, ""},
        {"no_end_token", ERR_INVALID_DATA, ""},
        {"negative_counts", OK, ""},
        {"older_version", OK, ""},
    };
    for (const auto& c : cases) {
        orvik::test::ReportCatcher catcher;
        OVScriptTokenizerBuffer tk;
        EXPECT_EQ(tk.set_code_buffer(stream(c.name)), c.result) << c.name;
        if (*c.report) {
            EXPECT_TRUE(catcher.has_error(c.report)) << c.name;
        }
        if (c.result != OK) {
            EXPECT_GT(catcher.count(), 0u) << c.name;
        }
    }
    orvik::test::ReportCatcher catcher;
    OVScriptTokenizerBuffer cut;
    EXPECT_EQ(cut.set_code_buffer(stream("cut_in_tokens")), ERR_INVALID_DATA);
    EXPECT_EQ(cut.get_token(), Tk::TK_EOF); // no half-read tokens
    OVScriptTokenizerBuffer tk;
    EXPECT_EQ(tk.set_code_buffer(stream("too_recent")), ERR_INVALID_DATA);
    EXPECT_EQ(catcher.last().message, "Bytecode is too recent! Please use a newer engine version.");
    EXPECT_NE(OVScriptTokenizerBuffer().set_code_buffer(stream("bad_constant")), OK);
}

TEST_F(TokenizerBufferTest, EveryCutOfAStreamIsRefusedOrReadInside) {
    // Address sanitizer guards the "never past the end" half of this.
    const Vector<uint8_t> full = OVScriptTokenizerBuffer::parse_code_string(
        "func f(x):\n    var s = \"text\" + str(1.5, 7, @\"p\")\n    return [x, {1: 2}]\n");
    ASSERT_GT(full.size(), 0);
    orvik::test::ReportCatcher catcher;
    for (int cut = 0; cut < full.size(); cut++) {
        Vector<uint8_t> part;
        part.resize(cut);
        for (int i = 0; i < cut; i++) part.writer[i] = full[i];
        OVScriptTokenizerBuffer tk;
        EXPECT_NE(tk.set_code_buffer(part), OK) << cut;
    }
}

} // namespace
