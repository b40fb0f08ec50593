#include "core/ustring.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;

TEST(StringTransform, Replacement) {
    EXPECT_EQ(u8(s8("aaa").replace("aa", "b")), "ba");
    EXPECT_EQ(u8(s8("aaa").replace(String("aa"), String("b"))), "ba");
    EXPECT_EQ(u8(s8("abc").replace("", "x")), "abc");
    EXPECT_EQ(u8(s8("abc").replace(String(), String("x"))), "abc");
    EXPECT_EQ(u8(s8("AbBa").replacen("b", "x")), "Axxa");
    EXPECT_EQ(u8(s8("aXa").replace_first("a", "x")), "xXa");
    EXPECT_EQ(u8(s8("aXa").replace_first("q", "x")), "aXa");
    EXPECT_EQ(u8(s8("a.b").replace(".", "..")), "a..b"); // replaced text is not searched again

    // No match shares the receiver's buffer.
    String text = s8("nothing here");
    EXPECT_EQ(text.replace("zz", "y").ptr(), text.ptr());
}

TEST(StringTransform, StripTrimAndPad) {
    EXPECT_EQ(u8(s8("\t a b\n").strip_edges()), "a b");
    EXPECT_EQ(u8(s8("\t a b\n").strip_edges(false, true)), "\t a b");
    EXPECT_EQ(u8(s8("   ").strip_edges()), "");
    EXPECT_EQ(u8(s8("   ").strip_edges(true, false)), "");
    EXPECT_EQ(u8(s8("\xc3\xa9").strip_edges()), "\xc3\xa9");

    EXPECT_EQ(u8(s8("xyxaxy").lstrip("xy")), "axy");
    EXPECT_EQ(u8(s8("xyxaxy").rstrip("xy")), "xyxa");
    EXPECT_EQ(u8(s8("xyx").lstrip("xy")), "");
    EXPECT_EQ(u8(s8("xyx").rstrip("xy")), "");
    EXPECT_EQ(u8(s8("xyx").lstrip("")), "xyx");

    EXPECT_EQ(u8(s8("abc").trim_prefix("ab")), "c");
    EXPECT_EQ(u8(s8("abc").trim_prefix("x")), "abc");
    EXPECT_EQ(u8(s8("abc").trim_suffix("abc")), "");

    EXPECT_EQ(u8(s8("7").lpad(3, "0")), "007");
    EXPECT_EQ(u8(s8("abc").rpad(2)), "abc");
    EXPECT_EQ(u8(s8("a").lpad(4, "xy")), "xyxyxya");
    EXPECT_EQ(u8(s8("a").rpad(3)), "a  ");
    // Widths far below the length pad nothing (and must not wrap).
    for (int width : {-1, INT_MIN, INT_MIN + 1}) {
        EXPECT_EQ(u8(s8("abc").lpad(width, "x")), "abc") << width;
        EXPECT_EQ(u8(s8("abc").rpad(width, "x")), "abc") << width;
        EXPECT_EQ(u8(String().lpad(width)), "") << width;
    }
}

TEST(StringTransform, RepeatInsertEraseJoin) {
    orvik::test::ReportCatcher reports;
    EXPECT_EQ(u8(s8("ab").repeat(3)), "ababab");
    EXPECT_EQ(u8(s8("ab").repeat(0)), "");
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(u8(s8("ab").repeat(-1)), "");
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Condition \"p_count < 0\" is true. Returned: \"\"");
    EXPECT_EQ(reports.last().message, "Parameter count should be a positive number.");

    // A result of 2^31 characters is refused before anything is allocated.
    EXPECT_EQ(u8(s8("abcd").repeat(1 << 29)), "");
    EXPECT_EQ(reports.count(), 2u);

    EXPECT_EQ(u8(s8("abc").insert(-1, "x")), "abc");
    EXPECT_EQ(u8(s8("abc").insert(100, "x")), "abcx");
    EXPECT_EQ(u8(s8("abc").insert(0, "x")), "xabc");
    EXPECT_EQ(u8(s8("abc").insert(1, "x")), "axbc");

    struct EraseCase {
        int pos, count;
        const char* result;
    } erase_cases[] = {{1, 2, "adef"}, {4, 10, "abcd"}, {2, 0, "abcdef"}, {0, 1, "bcdef"}, {4, -2, "abcdef"}};
    for (const EraseCase& c : erase_cases) {
        String s = s8("abcdef");
        s.erase(c.pos, c.count);
        EXPECT_EQ(u8(s), c.result) << c.pos << "," << c.count;
    }

    EXPECT_EQ(u8(s8(", ").join(Vector<String>{s8("a"), s8("b"), s8("c")})), "a, b, c");
    EXPECT_EQ(u8(s8(", ").join(Vector<String>())), "");
}

TEST(StringTransform, WordsFromIdentifiers) {
    struct Case {
        const char* in;
        const char* underscored;
        const char* capitalized;
    } cases[] = {
            {"someName", "some_Name", "Some Name"},
            {"some_name", "some_name", "Some Name"},
            {"XMLParser", "XML_Parser", "Xml Parser"},
            {"ab12cd", "ab_12_cd", "Ab 12 Cd"},
            {"Vector2D", "Vector_2D", "Vector 2d"},
            {"snake_case", "snake_case", "Snake Case"},
            {"  a__b  ", "  a__b  ", "A B"},
            {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8(s8(c.in).camelcase_to_underscore(false)), c.underscored) << c.in;
        EXPECT_EQ(u8(s8(c.in).capitalize()), c.capitalized) << c.in;
    }
    EXPECT_EQ(u8(s8("someName").camelcase_to_underscore(true)), "some_name");
}

TEST(StringTransform, LineTransforms) {
    EXPECT_EQ(u8(s8("a\n\nb").indent("  ")), "  a\n\n  b");
    EXPECT_EQ(u8(s8("a\n").indent("  ")), "  a\n");
    EXPECT_EQ(u8(s8(" \nb").indent("> ")), ">  \n> b"); // a line of spaces is prefixed

    EXPECT_EQ(u8(s8("    a\n      b\n    c").dedent()), "a\n  b\nc");
    EXPECT_EQ(u8(s8("  \n\n").dedent()), "\n\n");
    EXPECT_EQ(u8(s8("    a\n\tb").dedent()), "a\n\tb"); // tabs and spaces are not interchangeable
    EXPECT_EQ(u8(s8("  a\n  b\n  ").dedent()), "a\nb\n");

    EXPECT_EQ(u8(s8("ab cdefghij").word_wrap(5)), "ab\ncdefg\nhij");
    EXPECT_EQ(u8(s8("hello world foo").word_wrap(11)), "hello world\nfoo");
    EXPECT_EQ(u8(s8("one\ntwo three").word_wrap(5)), "one\ntwo\nthree");
    EXPECT_EQ(u8(s8("abc").word_wrap(0)), "\na\nb\nc"); // ends even without room on a line
}

TEST(StringTransform, Identifiers) {
    EXPECT_TRUE(s8("_a1").is_valid_identifier());
    for (const char* bad : {"1a", "", "a-b", "\xc3\xa9t\xc3\xa9"}) EXPECT_FALSE(s8(bad).is_valid_identifier()) << bad;
    EXPECT_EQ(u8(s8("1a-b").validate_identifier()), "_a_b");
    EXPECT_EQ(u8(String().validate_identifier()), "_");
}

} // namespace
