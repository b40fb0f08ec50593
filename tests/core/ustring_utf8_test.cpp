#include <gtest/gtest.h>

#include <string>

#include "core/print_string.h"
#include "core/ustring.h"
#include "tests/core/string_printer.h"
#include "tests/support/temp_dir.h"

namespace {

// Decodes bytes and returns the characters, the result and what was printed.
struct Decoded {
    std::u32string chars;
    bool failed;
    std::string printed;
};

Decoded decode(const std::string& p_bytes, bool p_skip_cr = false, int p_len = -2) {
    String s = "unchanged";
    testing::internal::CaptureStdout();
    bool failed = s.parse_utf8(p_bytes.data(), p_len == -2 ? int(p_bytes.size()) : p_len, p_skip_cr);
    Decoded d{{}, failed, testing::internal::GetCapturedStdout()};
    for (int i = 0; i < s.length(); i++) d.chars += char32_t(s[i]);
    return d;
}

TEST(StringUtf8, DecodesAndRefusesByTheRules) {
    struct Case {
        std::string bytes;
        std::u32string chars;
        const char* reason; // null: success
    };
    const Case cases[] = {
        {"\xC3\xA9", U"\u00E9", nullptr},
        {"\xE0\xA0\x80", U"\u0800", nullptr},
        {"\xF0\x9F\x98\x80", U"\U0001F600", nullptr},
        {"\xED\xA0\x80", U"\xD800", nullptr},                // surrogates are let through
        {"\xF8\x88\x80\x80\x80", U"\x00200000", nullptr},    // five bytes
        {"\xFD\xBF\xBF\xBF\xBF\xBF", U"\x7FFFFFFF", nullptr}, // six bytes
        {"\xE0\x80\x90", U"\x10", nullptr},                  // the overlong test is narrow
        {"\xEF\xBB\xBF" "a", U"a", nullptr},                 // byte order mark dropped
        {"", U"", nullptr},
        {"\xC0\x80", U"unchanged", "overlong rejected"},
        {"\xC1\xBF", U"unchanged", "overlong rejected"},
        {"\xE0\x80\x80", U"", "invalid utf8 overlong"},
        {"\xE0\x80\x8F", U"", "invalid utf8 overlong"},
        {"\xC3", U"unchanged", "no space left"},
        {"a\x80", U"unchanged", "invalid skip"},
        {"\xFF", U"unchanged", "invalid skip"},
        {"\xC3\x41", U"", "invalid utf8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Decoded d = decode(c.bytes);
        EXPECT_EQ(d.failed, c.reason != nullptr);
        if (c.reason) {
            EXPECT_EQ(d.printed, std::string("Unicode error: ") + c.reason + "\n");
            if (c.chars == U"unchanged") {
                EXPECT_EQ(d.chars, c.chars);
            }
        } else {
            EXPECT_EQ(d.printed, "");
            EXPECT_EQ(d.chars, c.chars);
        }
    }
}

TEST(StringUtf8, SecondPassFailureKeepsTheDecodedStartAndZeros) {
    Decoded d = decode("ab\xC3\x41");
    EXPECT_TRUE(d.failed);
    EXPECT_EQ(d.chars, std::u32string(U"ab\0", 3)); // "\x41" was counted as the continuation
}

TEST(StringUtf8, CarriageReturnsLengthsAndNull) {
    EXPECT_EQ(decode("a\r\n", true).chars, U"a\n");
    EXPECT_EQ(decode("a\r\n", false).chars, U"a\r\n");
    // With an explicit length below 3 no byte order mark is looked for.
    EXPECT_EQ(decode("\xEF\xBB\xBF", false, 2).printed, "Unicode error: no space left\n");
    EXPECT_EQ(decode(std::string("ab\0cd", 5)).chars, U"ab"); // a zero byte ends the text
    EXPECT_EQ(decode("abcdef", false, 3).chars, U"abc");
    EXPECT_EQ(decode("abc", false, -1).chars, U"abc");
    String s = "keep";
    EXPECT_TRUE(s.parse_utf8(nullptr));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(String::utf8("\xC3\xA9t\xC3\xA9"), String(L"\u00E9t\u00E9"));
}

TEST(StringUtf8, EncodesSurrogatePairsAndDropsWhatHasNoForm) {
    struct Case {
        std::u32string chars;
        std::string bytes;
    };
    const Case cases[] = {
        {U"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {U"\xD83D", " "},
        {U"\xDE00x", " x"},
        {U"\xD83D\xD83D\xDE00", " \xF0\x9F\x98\x80"},
        {U"\x7F\x80\x7FF\x800\xFFFF\x10000", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80"},
        {U"\x200000\x7FFFFFFF", "\xF8\x88\x80\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF"},
        {U"\xFFFFFFE9", ""},
    };
    for (const Case& c : cases) {
        String s;
        for (char32_t ch : c.chars) s += CharType(ch);
        EXPECT_EQ(std::string(s.utf8().get_data()), c.bytes);
    }
}

// Python's codec is the reference for valid text: random code points from
// every plane (surrogates excluded) written by Python, read back here and
// written again.
TEST(StringUtf8, AgreesWithPythonOnValidText) {
    orvik::test::TempDir dir;
    const std::string script =
        "import random\n"
        "random.seed(5)\n"
        "ranges=[(0x20,0x7F),(0x80,0x7FF),(0x800,0xD7FF),(0xE000,0xFFFF),(0x10000,0x10FFFF)]\n"
        "cps=[]\n"
        "for i in range(20000):\n"
        "    lo,hi=random.choice(ranges)\n"
        "    cps.append(random.randint(lo,hi))\n"
        "s=''.join(map(chr,cps))\n"
        "open('" + (dir / "text.utf8").string() + "','wb').write(s.encode('utf-8'))\n"
        "open('" + (dir / "text.cps").string() + "','w').write(' '.join(map(str,cps)))\n";
    dir.write("gen.py", script);
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + (dir / "gen.py").string()), 0);
    std::string bytes = orvik::test::read_file(dir / "text.utf8");
    std::string cps = orvik::test::read_file(dir / "text.cps");

    String expected;
    const Vector<String> words = String(cps.c_str()).split(" ");
    for (int i = 0; i < words.size(); i++) expected += CharType(words[i].to_int());
    String decoded;
    ASSERT_FALSE(decoded.parse_utf8(bytes.data(), int(bytes.size())));
    EXPECT_TRUE(decoded == expected);
    EXPECT_EQ(std::string(decoded.utf8().get_data()), bytes);
}

// Long texts go a quicker way until something unusual appears; a fault
// anywhere (before, inside or after the first eight-byte step, or at the
// very end) must give what it gives in a short text.
TEST(StringUtf8, AFaultAnywhereInALongText) {
    std::string base;
    for (int i = 0; i < 12; i++) base += "ab caf\xC3\xA9 \xCE\xB1\xCE\xB2 \xE6\x97\xA5 \xF0\x9F\x98\x80 xyz\n";
    const std::u32string base_chars = decode(base).chars;
    for (size_t at : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), base.size() / 2, base.size() - 1,
                      base.size()}) {
        // Faults are put between characters only.
        while (at < base.size() && (uint8_t(base[at]) & 0xC0) == 0x80) at++;
        SCOPED_TRACE(at);
        const std::u32string before = decode(base.substr(0, at)).chars;
        const std::u32string after = decode(base.substr(at)).chars;

        Decoded lead_fault = decode(base.substr(0, at) + "\x80" + base.substr(at));
        EXPECT_TRUE(lead_fault.failed);
        EXPECT_EQ(lead_fault.printed, "Unicode error: invalid skip\n");
        EXPECT_EQ(lead_fault.chars, U"unchanged");

        Decoded continuation_fault = decode(base.substr(0, at) + "\xC3\x41" + base.substr(at));
        EXPECT_TRUE(continuation_fault.failed);
        EXPECT_EQ(continuation_fault.printed, "Unicode error: invalid utf8\n");
        EXPECT_EQ(continuation_fault.chars, before + std::u32string(1 + after.size(), U'\0'));

        Decoded crlf = decode(base.substr(0, at) + "\r\n" + base.substr(at), true);
        EXPECT_EQ(crlf.chars, before + U"\n" + after);
        Decoded zero = decode(base.substr(0, at) + std::string(1, '\0') + base.substr(at));
        EXPECT_EQ(zero.chars, before);
    }
    EXPECT_EQ(base_chars.substr(0, 19), U"ab caf\u00E9 \u03B1\u03B2 \u65E5 \U0001F600 xyz\n");
    EXPECT_EQ(base_chars.size(), 12u * 19);

    // Encoding: characters without a four-byte form, surrogates and a
    // negative character, anywhere in a long text.
    String text = String::utf8(base.data(), int(base.size()));
    const struct {
        std::u32string chars;
        std::string bytes;
    } unusual[] = {
        {U"\x200000", "\xF8\x88\x80\x80\x80"},
        {U"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {U"\xDE00", " "},
        {U"\xFFFFFFE9", ""},
    };
    for (int at : {0, 1, 7, 8, 9, text.length() / 2, text.length() - 1, text.length()}) {
        for (const auto& u : unusual) {
            String s = text.substr(0, at);
            for (char32_t ch : u.chars) s += CharType(ch);
            s += text.substr(at, text.length() - at);
            const std::string want = std::string(text.substr(0, at).utf8().get_data()) + u.bytes +
                                     std::string(text.substr(at, text.length() - at).utf8().get_data());
            EXPECT_EQ(std::string(s.utf8().get_data()), want) << at;
        }
    }
}

} // namespace
