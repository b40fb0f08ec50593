#include "core/ustring.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/print_string.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"

using orvik::test::ReportCatcher;

namespace {

TEST(String, EightBitTextWidensBytesAsSignedCharacters) {
    const char e9[] = "\xE9";
    String s = e9;
    ASSERT_EQ(s.length(), 1);
    EXPECT_EQ(s[0], -23);
    EXPECT_EQ(s.utf8().length(), 0); // negative characters have no UTF-8 form
    EXPECT_EQ(s.ascii().length(), 1);
    EXPECT_EQ(uint8_t(s.ascii()[0]), 0xE9);
    EXPECT_TRUE(s == e9);
    EXPECT_EQ(String::hash(e9), s.hash());
    EXPECT_EQ(String::hash(e9, 1), s.hash());
}

TEST(String, EmptyFormsAndTheZeroCharacter) {
    String empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_NE(empty.c_str(), nullptr);
    EXPECT_EQ(empty.c_str()[0], 0);
    EXPECT_TRUE(String("").empty());
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(String(L"abc", 0).empty());
    EXPECT_EQ(String(L"abcdef", 3), "abc");
    EXPECT_EQ(String(StrRange(L"abcdef", 2)), "ab");
    EXPECT_EQ(String(StrRange(L"abc", -1)), "abc");

    EXPECT_TRUE(String::chr(0).empty());
    String zero;
    zero += CharType(0);
    EXPECT_EQ(zero.length(), 1);
    EXPECT_EQ(zero[0], 0);
    EXPECT_FALSE(zero == String());

    // A zero inside keeps the full length for equality but ends hashing and order.
    String inner = String("ab") + CharType(0) + "c";
    EXPECT_EQ(inner.length(), 4);
    EXPECT_EQ(inner.hash(), String("ab").hash());
    EXPECT_FALSE(inner == String("ab"));
    EXPECT_FALSE(inner < String("ab"));
    EXPECT_EQ(inner.casecmp_to("ab"), 0);
}

TEST(String, ConcatenationSharesIntoEmptyReceivers) {
    String a = "hello";
    String b;
    b += a;
    EXPECT_EQ(b.c_str(), a.c_str());
    String c = a + " world";
    EXPECT_EQ(c, "hello world");
    EXPECT_EQ(a, "hello");
    c += L"!";
    c += '?';
    EXPECT_EQ(c, "hello world!?");
    EXPECT_EQ("x" + a, "xhello");
    EXPECT_EQ(CharType('y') + a, "yhello");
    String d = a;
    d += String();
    EXPECT_EQ(d.c_str(), a.c_str());
    d += static_cast<const char*>(nullptr);
    EXPECT_EQ(d, "hello");
}

TEST(String, Equality) {
    EXPECT_TRUE(String() == "");
    EXPECT_TRUE("abc" == String("abc"));
    EXPECT_TRUE(String("abc") == L"abc");
    EXPECT_TRUE(String("abc") != "abd");
    EXPECT_TRUE(String("abc") != L"ab");
    EXPECT_TRUE(String("ab") == StrRange(L"abz", 2));
    EXPECT_TRUE(String() == StrRange(L"x", 0));
}

TEST(String, Ordering) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
        int casecmp;
        int nocasecmp;
    };
    const Case cases[] = {
        {"", "a", true, -1, -1},   {"a", "", false, 1, 1},    {"a", "a", false, 0, 0},
        {"ab", "b", true, -1, -1}, {"abc", "ab", false, 1, 1}, {"a", "B", false, 1, -1},
        {"abc", "ABD", false, 1, -1}, {"", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        String a = c.a;
        EXPECT_EQ(a < String(c.b), c.less);
        EXPECT_EQ(a < c.b, c.less);
        EXPECT_EQ(a < String(c.b).c_str(), c.less);
        EXPECT_EQ(a.casecmp_to(c.b), c.casecmp);
        EXPECT_EQ(a.nocasecmp_to(c.b), c.nocasecmp);
    }
    EXPECT_TRUE(String("a") <= String("a"));
    EXPECT_FALSE(String("b") <= String("a"));

    CharString x = "ab";
    EXPECT_TRUE(CharString() < x);
    EXPECT_FALSE(x < CharString());
    EXPECT_TRUE(x < CharString("b"));
    EXPECT_TRUE(CharString("\xE9") < CharString("a")); // bytes are signed
}

TEST(String, NaturalOrderIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"file2", "file10", -1}, {"file10", "file2", 1}, {"File1", "file01", 0}, {".b", "a", -1},
        {"a", ".b", 1},          {"a", "ab", -1},        {"1", "a", -1},         {"a", "1", 1},
        {"", "", 0},             {"", "a", -1},          {"a10b", "a010c", -1},  {"..", ".", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.a).naturalnocasecmp_to(c.b), c.result) << c.a << " vs " << c.b;
    }
}

TEST(String, CaseMappingUsesTheTablesAsTheyAre) {
    EXPECT_EQ(String::char_uppercase('a'), 'A');
    EXPECT_EQ(String::char_lowercase('A'), 'a');
    EXPECT_EQ(String::char_uppercase(0x0131), 0x0049); // dotless i raises to I ...
    EXPECT_EQ(String::char_lowercase(0x0049), 0x0069); // ... while I lowers to i
    EXPECT_EQ(String::char_uppercase(0x01C5), 0x01C5); // in neither table
    EXPECT_EQ(String::char_lowercase(0x01C5), 0x01C5);
    EXPECT_EQ(String::char_uppercase(0x0258), 0x018E);
    EXPECT_EQ(String::char_lowercase(0x018E), 0x0258);
    EXPECT_EQ(String::char_uppercase(0x10D0), 0x10A0);
    EXPECT_EQ(String::char_lowercase(0x10C5), 0x10F5);
    EXPECT_EQ(String::char_uppercase(0xFF5A), 0xFF3A);
    EXPECT_EQ(String::char_uppercase(0x00FF), 0x0178);
    EXPECT_EQ(String::char_uppercase(-5), -5);

    String s = String::utf8("straße");
    EXPECT_EQ(s.to_upper(), String::utf8("STRAßE"));
    String lower = "already lower";
    EXPECT_EQ(lower.to_lower().c_str(), lower.c_str()); // nothing changed: shared
    EXPECT_EQ(String("MiXeD").to_lower(), "mixed");
}

TEST(String, Hashes) {
    EXPECT_EQ(String().hash(), 5381u);
    EXPECT_EQ(String("a").hash(), 177670u);
    EXPECT_EQ(String::hash(L"a"), 177670u);
    EXPECT_EQ(String::hash("ab\0c", 4), String::hash(L"ab\0c", 4));
    EXPECT_NE(String::hash("ab\0c", 4), String::hash("ab"));
    EXPECT_EQ(String::hash("xyz", 0), 5381u);
    EXPECT_EQ(String::hash("xyz", -3), 5381u);
    // Long texts wrap around in unsigned arithmetic.
    String longer;
    for (int i = 0; i < 100; i++) longer += "abcdefgh";
    uint32_t h32 = 5381;
    uint64_t h64 = 5381;
    for (int i = 0; i < longer.length(); i++) {
        h32 = h32 * 33 + uint32_t(longer[i]);
        h64 = h64 * 33 + uint64_t(longer[i]);
    }
    EXPECT_EQ(longer.hash(), h32);
    EXPECT_EQ(longer.hash64(), h64);
    EXPECT_EQ(String("\xFF").hash64(), 5381ull * 33 + uint64_t(-1));
}

TEST(CharString, AppendAndAssign) {
    CharString c;
    EXPECT_STREQ(c.get_data(), "");
    c += 'a';
    c += 'b';
    EXPECT_STREQ(c.get_data(), "ab");
    EXPECT_EQ(c.length(), 2);
    c = "";
    EXPECT_EQ(c.size(), 0);
    c = "xyz";
    CharString d = c;
    EXPECT_EQ(d.ptr(), c.ptr());
}

TEST(String, AsciiCutsToTheLowEightBits) {
    String s = L"a\u0141";
    CharString a = s.ascii();
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0], 'a');
    EXPECT_EQ(uint8_t(a[1]), 0x41);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(String().ascii().size(), 0);
}

TEST(PrintString, LinesGoToOutputAndHandlersUnlessDisabled) {
    struct Seen {
        std::vector<std::string> lines;
    } seen;
    PrintHandlerList handler;
    handler.callback = [](void* p_user, const String& p_text, bool p_error) {
        static_cast<Seen*>(p_user)->lines.push_back((p_error ? "E:" : "L:") + std::string(p_text.utf8().get_data()));
    };
    handler.user_data = &seen;
    add_print_handler(&handler);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    print_line(String::utf8("héllo"));
    print_error("oops");
    print_verbose("hidden"); // no OS object: not verbose
    _print_line_enabled = false;
    print_line("muted");
    _print_line_enabled = true;
    _print_error_enabled = false;
    print_error("muted");
    print_line("still here");
    _print_error_enabled = true;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "héllo\nstill here\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "oops\n");

    remove_print_handler(&handler);
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"L:héllo", "E:oops", "L:still here"}));
}

} // namespace
