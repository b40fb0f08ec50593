#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/variant_parser.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;
typedef VariantParser VP;

class VariantTokenizerTest : public orvik::test::VariantTestBase {};

// A stream over raw bytes that must still be decoded, as a file gives them.
struct ByteStream : public VP::Stream {
    std::string bytes;
    size_t pos = 0;
    bool eof = false;
    explicit ByteStream(std::string p_bytes) : bytes(std::move(p_bytes)) {}
    CharType get_char() override {
        if (pos >= bytes.size()) {
            eof = true;
            return 0;
        }
        return CharType(uint8_t(bytes[pos++]));
    }
    bool is_utf8() const override { return true; }
    bool is_eof() const override { return eof; }
};

// Each token as "kind" or "kind:value"; an error as "ERROR:message".
std::string tokens(VP::Stream* p_stream, int* r_line = nullptr) {
    std::string out;
    int line = 1;
    // Inputs here are short; this bounds a tokenizer that would never reach the end.
    for (int i = 0; i < 64; i++) {
        VP::Token t;
        String err;
        Error e = VP::get_token(p_stream, t, line, err);
        if (!out.empty()) out += " ";
        if (e != OK) {
            out += "ERROR:" + u8(err);
            break;
        }
        out += VP::tk_name[t.kind];
        if (t.kind == VP::TK_NUMBER || t.kind == VP::TK_IDENTIFIER || t.kind == VP::TK_STRING) {
            out += std::string(":") + (t.value.get_type() == Variant::REAL ? "f" : "") + u8(String(t.value));
        }
        if (t.kind == VP::TK_EOF) break;
    }
    if (r_line) *r_line = line;
    return out;
}

std::string tokens(const char* p_text) {
    VP::StreamString s(s8(p_text));
    return tokens(&s);
}

TEST_F(VariantTokenizerTest, NumbersIdentifiersAndPunctuation) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"- ", "number:0 EOF"},
        {"-.5", "number:f-0.5 EOF"},
        {".5", "'.' number:5 EOF"},
        {"1E5", "number:1 identifier:E5 EOF"},
        {"1e+5", "number:f100000 EOF"},
        {"1e5+", "number:f100000 ERROR:Unexpected character."},
        {"1e", "number:f1 EOF"},
        {"12abc a1_b", "number:12 identifier:abc identifier:a1_b EOF"},
        {"0x1F", "number:0 identifier:x1F EOF"},
        {"{}[]():,.=", "'{' '}' '[' ']' '(' ')' ':' ',' '.' '=' EOF"},
        {"a ; comment", "identifier:a EOF"},
        {"+", "ERROR:Unexpected character."},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expect) << c.text;
}

TEST_F(VariantTokenizerTest, StringsAndEscapes) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"\"\\q\"", "string:q EOF"},
        {"\"\\u0041\\t\"", "string:A\t EOF"},
        {"\"\\u00\"", "ERROR:Malformed hex constant in string"},
        {"\"abc", "ERROR:Unterminated String"},
        {"\"abc\\", "ERROR:Unterminated String"},
        {"\"a\\\"b\"", "string:a\"b EOF"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expect) << c.text;

    int line = 0;
    VP::StreamString two(s8("\"a\nb\\\nc\" x"));
    EXPECT_EQ(tokens(&two, &line), "string:a\nb\nc identifier:x EOF");
    EXPECT_EQ(line, 2); // the escaped newline is not counted
}

TEST_F(VariantTokenizerTest, ColourAtTheEndOfInputIsEndOfFile) {
    EXPECT_EQ(tokens("#ff0000"), "EOF");
    VP::StreamString s(s8("#ff0000 "));
    VP::Token t;
    int line = 0;
    String err;
    ASSERT_EQ(VP::get_token(&s, t, line, err), OK);
    ASSERT_EQ(t.kind, VP::TK_COLOR);
    EXPECT_EQ(Color(t.value), Color(1, 0, 0, 1));
}

TEST_F(VariantTokenizerTest, Utf8StreamsDecodeStringsAndEscapes) {
    ByteStream accented("\"\xc3\xa9\" \xc3\xa9");
    EXPECT_EQ(tokens(&accented), "string:\xc3\xa9 ERROR:Unexpected character.");
    // An escape above 00FF enters as the whole character, not its low byte.
    ByteStream escaped("\"\\u20ac\\u00e9\"");
    EXPECT_EQ(tokens(&escaped), "string:\xe2\x82\xac\xc3\xa9 EOF");
    // From a UTF-8 stream the character 0 cuts the string; from a String it stays.
    ByteStream zero_bytes("\"a\\u0000b\"");
    EXPECT_EQ(tokens(&zero_bytes), "string:a EOF");
    VP::StreamString zero_chars(s8("\"a\\u0000b\""));
    VP::Token t;
    int line = 0;
    String err;
    VP::get_token(&zero_chars, t, line, err);
    EXPECT_EQ(String(t.value).length(), 3);
}

TEST_F(VariantTokenizerTest, CharacterZeroEndsTheTokens) {
    String text = "a  b";
    text.set(2, 0);
    VP::StreamString s(text);
    EXPECT_EQ(tokens(&s), "identifier:a EOF");
}

TEST_F(VariantTokenizerTest, StringStreamMarksTheEndAfterOneZero) {
    VP::StreamString s{String()};
    EXPECT_FALSE(s.is_eof());
    EXPECT_EQ(s.get_char(), 0);
    EXPECT_TRUE(s.is_eof());
    EXPECT_EQ(s.get_char(), 0);
}

// A string stream is read in place; any other stream of the same characters
// must give the same tokens, lines, errors and end state.
struct CharStream : public VP::Stream {
    String text;
    int pos = 0;
    explicit CharStream(const String& p_text) : text(p_text) {}
    CharType get_char() override {
        if (pos > text.length()) return 0;
        if (pos == text.length()) {
            pos++;
            return 0;
        }
        return text[pos++];
    }
    bool is_utf8() const override { return false; }
    bool is_eof() const override { return pos > text.length(); }
};

TEST_F(VariantTokenizerTest, StringStreamsReadLikeAnyOtherStream) {
    const std::string long_word(70, 'w');
    const char* texts[] = {
        "{ \"a\": [1, -2.5e+3, 4e, true, null], \"b\\\"c\": \"x\\ny\" } ; note\n #A0B1c2 (7,8)",
        "\"line\none\" \"\" \"\\u00e9\\t\" word_9 -.5 .5 1E5 0x1F",
        "\"unterminated",
        "\"escape at end\\",
        "ident\"str\"123abc",
        "+",
        "- -x 1. 00012 1.5e 7.25, -0.0 0.000 1.2.3 -. 5e-3 1234567890123456.5 0.12345678901234567890123",
        "99999999999999999999",
    };
    std::vector<String> inputs;
    for (const char* t : texts) inputs.push_back(s8(t));
    inputs.push_back(s8((long_word + " \"" + long_word + "\" " + std::string(80, '7') + ".5").c_str()));
    String with_zero = s8("ab \"c d\" e");
    with_zero.set(5, 0);
    inputs.push_back(with_zero);
    for (const String& text : inputs) {
        SCOPED_TRACE(u8(text));
        VP::StreamString in_place(text);
        CharStream other(text);
        int line_a = 0, line_b = 0;
        EXPECT_EQ(tokens(&in_place, &line_a), tokens(&other, &line_b));
        EXPECT_EQ(line_a, line_b);
        EXPECT_EQ(in_place.position, other.pos);
        EXPECT_EQ(in_place.saved_char, other.saved_char);
    }
}

} // namespace
