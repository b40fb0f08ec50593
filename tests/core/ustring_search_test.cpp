#include <gtest/gtest.h>

#include "core/ustring.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"

using orvik::test::pieces;
using orvik::test::ReportCatcher;
using Pieces = std::vector<std::string>;

namespace {

TEST(StringSearch, FindForwardAndBackward) {
    const String abc = "abc";
    struct Case {
        int got;
        int want;
    };
    const Case cases[] = {
        {abc.find(String(""), 0), -1},
        {abc.find("", 0), 0},
        {abc.find("", 3), 3},
        {abc.find("", 4), -1},
        {String().find("", 0), -1},
        {abc.find(String("b"), -1), -1},
        {abc.find(String("c"), 2), 2},
        {abc.find(String("c"), 3), -1},
        {abc.find("bc"), 1},
        {abc.find("\xE9"), -1},
        {String("a\xE9").find("\xE9"), 1},
        {String("xAbAB").findn("ab", 2), 3},
        {String("abcabc").rfind("bc"), 4},
        {String("abcabc").rfind("bc", 3), 1},
        {String("abcabc").rfind("bc", 100), 4},
        {String("abcabc").rfind("", -1), -1},
        {String("ab").rfind("abc"), -1},
        {String("ABCabc").rfindn("Bc"), 4},
        {String("abcabc").find_last("a"), 3},
        {abc.find_char(0), 3},
        {abc.find_char('c', 3), -1},
        {abc.find_char('a', 4), -1},
        {abc.find_char('a', -1), -1},
        {String().find_char(0), -1},
    };
    for (size_t i = 0; i < ARRAY_SIZE(cases); i++) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(StringSearch, DotlessIFollowsEachOperationsOwnMapping) {
    String dotless = String(L"\u0131");
    EXPECT_EQ(dotless.findn("I"), -1); // lowering maps I only to i
    EXPECT_TRUE(dotless.matchn("I"));  // raising maps the dotless i to I
}

TEST(StringSearch, FindFirstOfSeveralKeys) {
    Vector<String> keys = {"bc", "b"};
    int key = -1;
    EXPECT_EQ(String("abc").findmk(keys, 0, &key), 1);
    EXPECT_EQ(key, 0);
    Vector<String> with_empty = {"x", ""};
    EXPECT_EQ(String("abc").findmk(with_empty, 2, &key), 2);
    EXPECT_EQ(key, 1);
    Vector<String> tail = {"cd"};
    EXPECT_EQ(String("abc").findmk(tail), -1); // may not run past the end
    EXPECT_EQ(String("abc").findmk(Vector<String>()), -1);
    EXPECT_EQ(String().findmk(keys), -1);
}

TEST(StringSearch, PrefixSuffixAndSubsequence) {
    EXPECT_FALSE(String().begins_with(""));
    EXPECT_TRUE(String().begins_with(String()));
    EXPECT_TRUE(String().ends_with(String()));
    EXPECT_TRUE(String("abc").begins_with(""));
    EXPECT_FALSE(String("abc").begins_with(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(String("abc").begins_with("ab"));
    EXPECT_FALSE(String("ab").begins_with("abc"));
    EXPECT_FALSE(String("ab").begins_with(String("abc")));
    EXPECT_TRUE(String("abc").ends_with("bc"));
    EXPECT_FALSE(String("bc").ends_with("abc"));
    EXPECT_TRUE(String("'x'").is_enclosed_in("'"));
    EXPECT_TRUE(String("x").is_enclosed_in(""));

    EXPECT_TRUE(String("ab").is_subsequence_of("xaxbx"));
    EXPECT_FALSE(String("ba").is_subsequence_of("xaxbx"));
    EXPECT_TRUE(String().is_subsequence_of("anything"));
    EXPECT_TRUE(String("AB").is_subsequence_ofi("xaxb"));
    EXPECT_FALSE(String("abc").is_subsequence_of("ab"));
}

TEST(StringSearch, WildcardMatching) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"file.txt", "*.txt", true}, {"a.b", "a?b", false}, {"", "*", false},   {"abc", "", false},
        {"abc", "a*c", true},        {"abc", "a*", true},   {"abc", "*b", false}, {"abc", "*b*", true},
        {"a.b", "a*b", true},        {"aaab", "*a*ab", true}, {"abcd", "?b?d", true}, {"abc", "abcd", false},
        {"mississippi", "m*iss*ppi", true}, {"mississippi", "m*iss*x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(String(c.text).match(c.pattern), c.match) << c.text << " ~ " << c.pattern;
    EXPECT_TRUE(String("ABC").matchn("a*"));
    EXPECT_FALSE(String("ABC").match("a*"));

    // Long texts and many stars neither exhaust the stack nor take exponential time.
    String long_text;
    for (int i = 0; i < 200000; i++) long_text += 'a';
    EXPECT_TRUE(long_text.match("*a"));
    EXPECT_FALSE(long_text.match("*a*a*a*a*a*a*a*a*b"));
}

TEST(StringSearch, Counting) {
    EXPECT_EQ(String("aaa").count("aa"), 1);
    EXPECT_EQ(String("abab").count("ab", 1), 1);
    EXPECT_EQ(String("abab").count("ab", 0, 0), 2);
    EXPECT_EQ(String("abab").count("ab", 2, 2), 0);
    EXPECT_EQ(String("abab").count("ab", -1), 0);
    EXPECT_EQ(String("abab").count("ab", 0, 100), 2);
    EXPECT_EQ(String("abab").count(""), 0);
    EXPECT_EQ(String("AbaB").countn("ab"), 2);
}

TEST(StringSearch, Substrings) {
    const String hello = "hello";
    EXPECT_EQ(hello.substr(1, -1), "ello");
    EXPECT_EQ(hello.substr(1, -2), "");
    EXPECT_EQ(hello.substr(5, 1), "");
    EXPECT_EQ(hello.substr(3, 100), "lo");
    EXPECT_EQ(hello.substr(3, 0x7FFFFFFF), "lo");
    EXPECT_EQ(hello.substr(-1, 2), "");
    EXPECT_EQ(hello.substr(-2147483647 - 1, -1), "");
    EXPECT_EQ(hello.substr(0, 5).c_str(), hello.c_str());
    EXPECT_EQ(hello.right(2), "llo");
    EXPECT_EQ(hello.right(0), "hello");
    EXPECT_EQ(hello.right(5), "");
    EXPECT_EQ(hello.left(2), "he");
    EXPECT_EQ(hello.left(0), "");
    EXPECT_EQ(hello.left(9).c_str(), hello.c_str());
}

TEST(StringSearch, Slices) {
    EXPECT_EQ(String("a,b,c").get_slice(",", 1), "b");
    EXPECT_EQ(String("a,b,c").get_slice(",", 3), "");
    EXPECT_EQ(String("abc").get_slice(",", 5), "abc");
    EXPECT_EQ(String("a,b,c").get_slice(",", -1), "");
    EXPECT_EQ(String("a,b,c").get_slice("", 0), "");
    EXPECT_EQ(String("a::b").get_slice("::", 1), "b");
    EXPECT_EQ(String("abc").get_slicec(',', 1), "");
    EXPECT_EQ(String("abc").get_slicec(',', 0), "abc");
    EXPECT_EQ(String("a,,b").get_slicec(',', 1), "");
    EXPECT_EQ(String("a,,b").get_slicec(',', 2), "b");
    EXPECT_EQ(String(",a").get_slicec(',', 0), "");
    EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
    EXPECT_EQ(String("abc").get_slice_count(","), 1);
    EXPECT_EQ(String().get_slice_count(","), 0);
    EXPECT_EQ(String("aaa").get_slice_count("aa"), 2);
}

TEST(StringSearch, Splitting) {
    EXPECT_EQ(pieces(String("a,,b,").split(",", true, 0)), (Pieces{"a", "", "b", ""}));
    EXPECT_EQ(pieces(String("a,,b,").split(",", false, 0)), (Pieces{"a", "b"}));
    EXPECT_EQ(pieces(String("a,b,c").split(",", true, 1)), (Pieces{"a", "b,c"}));
    EXPECT_EQ(pieces(String(",,a,b").split(",", false, 1)), (Pieces{"a", "b"}));
    EXPECT_EQ(pieces(String().split(",", true, 0)), (Pieces{""}));
    EXPECT_EQ(pieces(String().split(",", false, 0)), (Pieces{}));
    EXPECT_EQ(pieces(String("a,b").split("", true)), (Pieces{"a,b"}));
    EXPECT_EQ(pieces(String("a::b::c").split("::")), (Pieces{"a", "b", "c"}));

    EXPECT_EQ(pieces(String("a,b,c").rsplit(",", true, 1)), (Pieces{"a,b", "c"}));
    EXPECT_EQ(pieces(String("a,b,c").rsplit(",", false, 0)), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(pieces(String(",a,,b,").rsplit(",", true, 0)), (Pieces{"", "a", "", "b", ""}));
    EXPECT_EQ(pieces(String(",a,,b,").rsplit(",", false, 0)), (Pieces{"a", "b"}));
    EXPECT_EQ(pieces(String("a,b").rsplit(";", false, 0)), (Pieces{"a,b"}));
    EXPECT_EQ(pieces(String("abc").rsplit("", true)), (Pieces{"abc"}));

    EXPECT_EQ(pieces(String("  one\ttwo\n three ").split_spaces()), (Pieces{"one", "two", "three"}));
    EXPECT_EQ(pieces(String("   ").split_spaces()), (Pieces{}));
    EXPECT_EQ(pieces(String("a\xE9" "b").split_spaces()), (Pieces{"a", "b"})); // negative codes are blank
}

TEST(StringSearch, BigramsAndSimilarity) {
    EXPECT_EQ(pieces(String("abc").bigrams()), (Pieces{"ab", "bc"}));
    EXPECT_EQ(pieces(String("a").bigrams()), (Pieces{}));
    EXPECT_FLOAT_EQ(String("x").similarity("x"), 1.0f);
    EXPECT_FLOAT_EQ(String().similarity(String()), 1.0f);
    EXPECT_FLOAT_EQ(String("a").similarity("b"), 0.0f);
    EXPECT_FLOAT_EQ(String("abc").similarity("abd"), 0.5f);
    EXPECT_FLOAT_EQ(String("aaa").similarity("aa"), 4.0f / 3.0f);
}

TEST(StringSearch, WordSelection) {
    struct Case {
        const char* text;
        int column;
        bool found;
        int begin;
        int end;
    };
    const Case cases[] = {
        {"foo bar", 5, true, 4, 7}, {"foo bar", 3, false, -1, -1}, {"foo bar", 7, true, 4, 7},
        {"a+b", 1, true, 1, 2},     {"foo(", 4, true, 4, 4},       {"", 0, true, 0, 0},
        {"foo_bar", 2, true, 0, 7}, {"x  ++  y", 3, true, 3, 5},   {"abc", -5, true, 0, 3},
    };
    for (const Case& c : cases) {
        int b = -1, e = -1;
        EXPECT_EQ(select_word(c.text, c.column, b, e), c.found) << c.text << " @" << c.column;
        EXPECT_EQ(b, c.begin) << c.text << " @" << c.column;
        EXPECT_EQ(e, c.end) << c.text << " @" << c.column;
    }
    EXPECT_TRUE(is_symbol('\t'));
    EXPECT_TRUE(is_symbol('~'));
    EXPECT_FALSE(is_symbol('_'));
    EXPECT_FALSE(is_symbol('\n'));
    EXPECT_FALSE(is_symbol(0x7F));
}

TEST(StringSearch, OrdAtReportsOutOfRange) {
    ReportCatcher catcher;
    EXPECT_EQ(String("abc").ord_at(1), 'b');
    EXPECT_EQ(String("abc").ord_at(3), 0);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error, "Index p_idx = 3 is out of bounds (length() = 3).");
    EXPECT_EQ(catcher.last().function, "ord_at");
}

TEST(StringSearch, InvertOfAStringVector) {
    Vector<String> v = {"a", "b", "c"};
    Vector<String> shared = v;
    v.invert();
    EXPECT_EQ(pieces(v), (Pieces{"c", "b", "a"}));
    EXPECT_EQ(pieces(shared), (Pieces{"a", "b", "c"}));
}

} // namespace
