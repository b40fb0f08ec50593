#include "core/ustring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;

TEST(StringEscape, BackslashForms) {
    String all = s8("a\\b\a\b\f\n\r\t\v'?\"");
    EXPECT_EQ(u8(all.c_escape()), "a\\\\b\\a\\b\\f\\n\\r\\t\\v\\'\\?\\\"");
    // The round trip holds for text without backslashes.
    String no_backslash = s8("ab\a\b\f\n\r\t\v'?\"");
    EXPECT_EQ(u8(no_backslash.c_escape().c_unescape()), u8(no_backslash));
    EXPECT_EQ(u8(all.c_escape_multiline()), "a\\\\b\a\b\f\n\r\t\v'?\\\"");
    // JSON leaves ? and ' alone but writes \v.
    EXPECT_EQ(u8(all.json_escape()), "a\\\\b\a\\b\\f\\n\\r\\t\\v'?\\\"");
    EXPECT_EQ(u8(s8("plain text").c_escape()), "plain text");

    // Each sequence is replaced everywhere before the next one is looked at.
    EXPECT_EQ(u8(s8("\\\\n").c_unescape()), "\\\n");
    EXPECT_EQ(u8(s8("\\\\t").c_unescape()), "\\\t");
    EXPECT_EQ(u8(s8("\\x41\\101").c_unescape()), "\\x41\\101"); // no hex or octal forms
    EXPECT_EQ(u8(String().c_escape()), "");
}

TEST(StringEscape, Xml) {
    EXPECT_EQ(u8(s8("<a href='x'>&\"</a>").xml_escape(false)), "&lt;a href='x'&gt;&amp;\"&lt;/a&gt;");
    EXPECT_EQ(u8(s8("&\"").xml_escape(true)), "&amp;&quot;");

    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
            {"&#65;", "A"},
            {"&#x41;", "A"},
            {"&#X41;", "&#X41;"},
            {"&#x;", "&#x;"},
            {"&#0;", "&#0;"},
            {"&#x0;", "&#x0;"},
            {"&#65", "&#65"},
            {"&AMP;", "&AMP;"},
            {"&#2147483648;", "&#2147483648;"},
            {"&#x80000000;", "&#x80000000;"},
            {"&amp;lt;", "&lt;"},
            {"a &gt", "a &gt"},
            {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
            {"x&#233;y", "x\xc3\xa9y"},
            {"&#x1F600;", "\xf0\x9f\x98\x80"},
            {"&", "&"},
            {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(s8(c.in).xml_unescape()), c.out) << c.in;

    String big = s8("&#2147483647;").xml_unescape();
    ASSERT_EQ(big.length(), 1);
    EXPECT_EQ(big[0], CharType(2147483647));
}

// Python's urllib is the reference for percent-encoding.
std::vector<std::string> python_lines(const std::string& p_script, const std::vector<std::string>& p_inputs) {
    orvik::test::TempDir dir;
    std::string hex_in;
    static const char digits[] = "0123456789abcdef";
    for (const std::string& s : p_inputs) {
        for (unsigned char c : s) {
            hex_in += digits[c >> 4];
            hex_in += digits[c & 15];
        }
        hex_in += "\n";
    }
    auto in = dir.write("in.txt", hex_in);
    auto script = dir.write("run.py", p_script);
    auto out = dir / "out.txt";
    int rc = orvik::test::run_command("/usr/bin/python3 '" + script.string() + "' < '" + in.string() + "' > '" +
                                      out.string() + "'");
    EXPECT_EQ(rc, 0);
    std::string text = orvik::test::read_file(out);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

TEST(StringEscape, PercentEncodingMatchesPythonQuote) {
    std::vector<std::string> inputs = {"a b~", "/", "\xc3\xa9t\xc3\xa9 100%", "-._~AZaz09", "a+b&c=d?e#f",
                                       "\xe2\x82\xac\xf0\x9f\x98\x80", "\x01\x7f"};
    auto lines = python_lines("import sys, urllib.parse\n"
                              "for line in sys.stdin:\n"
                              "    print(urllib.parse.quote(bytes.fromhex(line.strip()), safe=''))\n",
                              inputs);
    ASSERT_EQ(lines.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); i++) {
        std::string lower = lines[i];
        for (size_t j = 0; j < lower.size(); j++) {
            if (lower[j] == '%') {
                lower[j + 1] = char(tolower(lower[j + 1]));
                lower[j + 2] = char(tolower(lower[j + 2]));
            }
        }
        EXPECT_EQ(u8(s8(inputs[i]).http_escape()), lines[i]);
        EXPECT_EQ(u8(s8(inputs[i]).percent_encode()), lower);
    }
}

TEST(StringEscape, PercentDecodeMatchesPythonForWellFormedInput) {
    std::vector<std::string> inputs = {"%41%4a", "caf%C3%A9", "a+b%20c", "%e2%82%ac", "plain"};
    auto lines = python_lines("import sys, urllib.parse\n"
                              "for line in sys.stdin:\n"
                              "    print(urllib.parse.unquote_to_bytes(bytes.fromhex(line.strip()).decode()).hex())\n",
                              inputs);
    ASSERT_EQ(lines.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); i++) {
        std::string expected;
        for (size_t j = 0; j + 1 < lines[i].size(); j += 2) expected += char(std::stoi(lines[i].substr(j, 2), nullptr, 16));
        EXPECT_EQ(u8(s8(inputs[i]).percent_decode()), expected) << inputs[i];
    }
}

TEST(StringEscape, PercentAndHttpDecodeEdgeCases) {
    struct Case {
        const char* in;
        const char* percent;
        const char* http;
    } cases[] = {
            {"%41%4a", "AJ", "A4a"}, // http_unescape knows upper-case digits only
            {"%zz", "zz", "%zz"},
            {"100%", "100%", "100%"},
            {"a%00b", "a", "a"},
            {"%g1", "g1", "%g1"},
            {"a+b", "a+b", "a+b"},
            {"%4", "%4", "%4"},
            {"%2f", "/", "2f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8(s8(c.in).percent_decode()), c.percent) << c.in;
        EXPECT_EQ(u8(s8(c.in).http_unescape()), c.http) << c.in;
    }
    EXPECT_EQ(u8(s8("caf%C3%A9").http_unescape()), "caf\xc3\xa9");
}

TEST(StringEscape, StripHexAndQuotes) {
    EXPECT_EQ(u8(s8("a\tb\nc\x7f\xc3\xa9").strip_escapes()), "abc\x7f\xc3\xa9");
    const uint8_t bytes[] = {0, 15, 255};
    EXPECT_EQ(u8(String::hex_encode_buffer(bytes, 3)), "000fff");
    EXPECT_EQ(u8(String::hex_encode_buffer(bytes, 0)), "");

    EXPECT_EQ(u8(s8("a_b/c:d.e").property_name_encode()), "a_b/c:d.e");
    EXPECT_EQ(u8(s8("a b").property_name_encode()), "\"a b\"");
    EXPECT_EQ(u8(s8("x=\"\\[").property_name_encode()), "\"x=\\\"\\\\[\"");
    EXPECT_EQ(u8(s8("\xc3\xa9").property_name_encode()), "\"\xc3\xa9\"");
    EXPECT_EQ(u8(String().property_name_encode()), "");

    EXPECT_EQ(u8(s8("x").quote()), "\"x\"");
    EXPECT_EQ(u8(s8("x").quote("**")), "**x**");
    EXPECT_TRUE(s8("\"").is_quoted());
    EXPECT_FALSE(String().is_quoted());
    EXPECT_EQ(u8(s8("\"").unquote()), "");
    EXPECT_EQ(u8(s8("\"\"").unquote()), "");
    EXPECT_EQ(u8(s8("'ab'").unquote()), "ab");
    EXPECT_EQ(u8(s8("\"ab'").unquote()), "\"ab'");
}

std::string coreutils(const std::string& p_tool, const std::string& p_bytes) {
    orvik::test::TempDir dir;
    auto file = dir.write("in.bin", p_bytes);
    FILE* pipe = popen((p_tool + " '" + file.string() + "'").c_str(), "r");
    char buf[200] = {};
    std::string out = (pipe && fgets(buf, sizeof(buf), pipe)) ? buf : "";
    if (pipe) pclose(pipe);
    return out.substr(0, out.find(' '));
}

TEST(StringDigest, TextDigestsMatchCoreutilsOverUtf8) {
    // Long ASCII text goes through the chunked path; a late non-ASCII
    // character switches to the full UTF-8 conversion.
    for (std::string text : {std::string(""), std::string("abc"), std::string("gr\xc3\xbc\xc3\x9f dich \xe2\x82\xac"),
                             std::string(20000, 'b'), std::string(9000, 'a') + "\xc3\xa9"}) {
        String s = s8(text);
        EXPECT_EQ(u8(s.md5_text()), coreutils("md5sum", text));
        EXPECT_EQ(u8(s.sha1_text()), coreutils("sha1sum", text));
        EXPECT_EQ(u8(s.sha256_text()), coreutils("sha256sum", text));
        Vector<uint8_t> raw = s.sha256_buffer();
        ASSERT_EQ(raw.size(), 32);
        EXPECT_EQ(u8(String::hex_encode_buffer(raw.ptr(), 32)), u8(s.sha256_text()));
        EXPECT_EQ(s.md5_buffer().size(), 16);
        EXPECT_EQ(s.sha1_buffer().size(), 20);
        EXPECT_EQ(u8(String::md5(s.md5_buffer().ptr())), u8(s.md5_text()));
    }
}

} // namespace
