#include "game/vk/text.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "game/vk/format.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(VkText, InvalidBytesDecodeToOneReplacementEach) {
    struct Case {
        std::string in;
        std::u32string want;
    };
    const Case cases[] = {
        {"a\xc3\xa9z", U"a\u00e9z"},
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
        {"\x80", U"\uFFFD"},                       // stray continuation byte
        {"\xc0\xaf", U"\uFFFD\uFFFD"},             // overlong two-byte form
        {"\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD"},   // overlong three-byte form
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},   // surrogate
        {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xe2\x82", U"\uFFFD\uFFFD"},             // cut short
        {"\xff" "a", U"\uFFFDa"},
    };
    for (const auto& c : cases) EXPECT_EQ(vk::DecodeUTF8(c.in), c.want) << vk::quote(c.in);
    EXPECT_EQ(vk::EncodeUTF8(U"\u00e9\U0001F600"), "\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(VkText, SimpleLowerCasing) {
    EXPECT_EQ(vk::ToLower("Hello WORLD.snd"), "hello world.snd");
    EXPECT_EQ(vk::ToLower("\xc3\x89T\xc3\x89"), "\xc3\xa9t\xc3\xa9"); // ÉTÉ
    EXPECT_EQ(vk::ToLower("\xce\xa3\xce\x9f"), "\xcf\x83\xce\xbf");   // ΣΟ: no final-sigma rule
    EXPECT_EQ(vk::ToLower("\xc4\xb0"), "i");                          // İ: simple mapping only
    EXPECT_EQ(vk::ToLower("A\xff"), "a\xef\xbf\xbd");
}

TEST(VkText, MacRomanAsPascalStringsGiveIt) {
    EXPECT_EQ(vk::DecodeMacRoman("\xc2\x8e"), "\xc3\xa9"); // byte 0x8E is é
    EXPECT_EQ(vk::DecodeMacRoman("plain ASCII"), "plain ASCII");
    EXPECT_EQ(vk::DecodeMacRoman("\xe2\x82\xac"), "\xe2\x82\xac"); // beyond U+00FF: kept
    EXPECT_EQ(vk::DecodeMacRoman("\xc3\x9b"), "\xc2\xa4");         // 0xDB: currency sign
    EXPECT_EQ(vk::DecodeMacRoman("\xc3\xb0"), "\xef\xa3\xbf");     // 0xF0: private use
    EXPECT_EQ(vk::DecodeMacRoman("\x8e"), "\xef\xbf\xbd");         // not UTF-8: replaced
}

// Python's mac_roman codec is the reference for the whole upper half, except
// 0xDB, which it maps to the euro sign of the newer mapping.
TEST(VkText, MacRomanTableMatchesPython) {
    orvik::test::TempDir dir;
    const auto out = dir / "table.txt";
    const std::string cmd = "/usr/bin/python3 -c \"import sys; sys.stdout.write(' '.join("
                            "'%x' % ord(bytes([b]).decode('mac_roman')) for b in range(128, 256)))\" > " +
                            out.string();
    ASSERT_EQ(orvik::test::run_command(cmd), 0);
    const std::string table = orvik::test::read_file(out);
    unsigned b = 0x80;
    for (size_t at = 0; at < table.size(); ++b) {
        size_t end = table.find(' ', at);
        if (end == std::string::npos) end = table.size();
        const auto want = static_cast<char32_t>(std::stoul(table.substr(at, end - at), nullptr, 16));
        at = end + 1;
        if (b == 0xDB) {
            EXPECT_EQ(want, 0x20ACu);
            EXPECT_EQ(vk::MacRomanChar(0xDB), 0x00A4u);
            continue;
        }
        EXPECT_EQ(vk::MacRomanChar(static_cast<unsigned char>(b)), want) << std::hex << b;
    }
    EXPECT_EQ(b, 0x100u);
}

} // namespace
