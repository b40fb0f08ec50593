#include <gtest/gtest.h>

#include <string>

#include "core/variant_parser.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;
typedef VariantParser VP;

class VariantTagsTest : public orvik::test::VariantTestBase {};

struct Read {
    Error err;
    std::string message;
    VP::Tag tag;
};

Read tag(const char* p_text, bool p_simple = false) {
    VP::StreamString s(s8(p_text));
    Read r;
    r.tag.name = "old";
    String err = "unset";
    int line = 1;
    r.err = VP::parse_tag(&s, line, err, r.tag, nullptr, p_simple);
    r.message = u8(err);
    return r;
}

std::string fields(const VP::Tag& p_tag) {
    std::string out;
    for (const Map<String, Variant>::Element* E = p_tag.fields.front(); E; E = E->next()) {
        out += u8(E->key()) + "=" + u8(String(E->value())) + " ";
    }
    return out;
}

TEST_F(VariantTagsTest, TagsWithNamesAndFields) {
    Read node = tag("[node name=\"A\" type=\"Node\" parent=\".\"]");
    ASSERT_EQ(node.err, OK);
    EXPECT_EQ(u8(node.tag.name), "node");
    EXPECT_EQ(fields(node.tag), "name=A parent=. type=Node ");

    Read dotted = tag("[a.b:c x=1 x=2]");
    ASSERT_EQ(dotted.err, OK);
    EXPECT_EQ(u8(dotted.tag.name), "a.b:c");
    EXPECT_EQ(fields(dotted.tag), "x=2 ");

    Read simple = tag("[ my section ]", true);
    ASSERT_EQ(simple.err, OK);
    EXPECT_EQ(u8(simple.tag.name), "my section");

    struct Case {
        const char* text;
        bool simple;
        Error err;
        const char* message;
    } cases[] = {
        {"[ my section", true, ERR_PARSE_ERROR, "Unexpected EOF while parsing simple tag"},
        {"x", false, ERR_PARSE_ERROR, "Expected '['"},
        {"[1]", false, ERR_PARSE_ERROR, "Expected identifier (tag name)"},
        {"[a x=1 .b]", false, ERR_PARSE_ERROR, "Expected Identifier"},
        {"[a x=1", false, ERR_FILE_CORRUPT, "Unexpected End of File while parsing tag: a"},
        {"[a x:1]", false, ERR_PARSE_ERROR, "unset"},
        {"[a x=)]", false, ERR_PARSE_ERROR, "Expected value, got ')'."},
        {"", false, ERR_FILE_EOF, "unset"},
    };
    for (const Case& c : cases) {
        Read r = tag(c.text, c.simple);
        EXPECT_EQ(r.err, c.err) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
    }
}

// Every tag or assignment of a text, one per line, until the end.
std::string lines(const char* p_text, int* r_line = nullptr) {
    VP::StreamString s(s8(p_text));
    std::string out;
    int line = 1;
    // Inputs here are short; this bounds a reader that would never reach the end.
    for (int i = 0; i < 32; i++) {
        VP::Tag t;
        String key, err;
        Variant value;
        Error e = VP::parse_tag_assign_eof(&s, line, err, t, key, value);
        if (e == ERR_FILE_EOF) break;
        if (e != OK) {
            out += "error:" + u8(err) + "|";
            break;
        }
        if (t.name.length())
            out += "[" + u8(t.name) + "]|";
        else
            out += u8(key) + "=" + u8(String(value)) + "|";
    }
    if (r_line) *r_line = line;
    return out;
}

TEST_F(VariantTagsTest, KeyValueLines) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"a b = 1", "ab=1|"},
        {"\"a b\" = 1", "a b=1|"},
        {"junk\"q\" = 1", "q=1|"},
        {"a[0]=1", "a[0]=1|"},
        {"x = 1 ; note\ny = 2", "x=1|y=2|"},
        {"[sec]\nk = \"v\"\n", "[sec]|k=v|"},
        {"dangling", ""},
        {"= 5", "=5|"},
        {"", ""},
        {"; only\n\n ; comments", ""},
        {"k = [1,", "error:Expected value, got EOF.|"},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.text), c.expect) << c.text;
    int line = 0;
    lines("a = 1\n; c\nb = 2\n", &line);
    EXPECT_EQ(line, 4);
}

} // namespace
