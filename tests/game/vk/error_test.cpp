#include "game/vk/error.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(VkFormat, NumbersInShortestForm) {
    struct Case {
        double v;
        const char* want;
    };
    const Case cases[] = {
        {0, "0"},           {-0.0, "-0"},           {1, "1"},
        {0.1, "0.1"},       {1.5, "1.5"},           {100000, "100000"},
        {1e6, "1e+06"},     {1234567, "1.234567e+06"}, {123456789, "1.23456789e+08"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"},     {1.5e-5, "1.5e-05"},
        {1e100, "1e+100"},  {-2.5, "-2.5"},         {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(vk::format_number(c.v), c.want) << c.want;
}

TEST(VkFormat, QuoteEscapes) {
    struct Case {
        std::string in;
        const char* want;
    };
    const Case cases[] = {
        {"abc", "\"abc\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\t\r\a\b\f\v", "\"\\n\\t\\r\\a\\b\\f\\v\""},
        {std::string("\x00\x1f\x7f", 3), "\"\\x00\\x1f\\x7f\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},         // printable non-ASCII kept
        {"\xff" "a", "\"\\xffa\""},                  // invalid byte
        {"\xc0\x80", "\"\\xc0\\x80\""},              // overlong form is invalid
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},     // encoded surrogate is invalid
        {"\xc2\xa0", "\"\\u00a0\""},                 // no-break space is not printable
        {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},     // a tag character
    };
    for (const auto& c : cases) EXPECT_EQ(vk::quote(c.in), c.want) << c.want;
}

TEST(VkFormat, Verbs) {
    EXPECT_EQ(vk::format("truncated data at %d: need %d bytes, have %d", 12, 4, uint32_t{2}),
              "truncated data at 12: need 4 bytes, have 2");
    EXPECT_EQ(vk::format("invalid frame dimensions %dx%d", -1, 384), "invalid frame dimensions -1x384");
    EXPECT_EQ(vk::format("%s=%g %v %v", "x", 0.5, 2.0, std::string("t")), "x=0.5 2 t");
    EXPECT_EQ(vk::format("%q", "a b"), "\"a b\"");
    EXPECT_EQ(vk::format("%04x|%X|%x", 255, 255u, std::string("\x01\xab")), "00ff|FF|01ab");
    EXPECT_EQ(vk::format("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042");
    EXPECT_EQ(vk::format("100%%"), "100%");
    EXPECT_EQ(vk::format("%d"), "%!d(MISSING)");
    EXPECT_EQ(vk::format("%.2f", 1.005), "1.00");
    EXPECT_EQ(vk::format("%c", 0x41), "A");
}

TEST(VkError, WrapKeepsCauseAndText) {
    vk::Error ok;
    EXPECT_TRUE(ok.ok());
    EXPECT_FALSE(ok);
    EXPECT_EQ(ok.message(), "");

    static const vk::Error sentinel = vk::Error::New("not found");
    vk::Error inner = vk::Errorf("read %q: %w", "a.set", sentinel);
    vk::Error outer = vk::Errorf("open set: %w", inner);
    EXPECT_EQ(outer.message(), "open set: read \"a.set\": not found");
    EXPECT_TRUE(outer.is(sentinel));
    EXPECT_TRUE(outer.is(inner));
    EXPECT_FALSE(inner.is(outer));
    EXPECT_FALSE(outer.is(vk::Error::New("not found")));  // identity, not text
    EXPECT_EQ(outer.cause(), inner);

    vk::Error plain = vk::Errorf("bad value %v", sentinel);  // %v does not wrap
    EXPECT_EQ(plain.message(), "bad value not found");
    EXPECT_FALSE(plain.is(sentinel));
    EXPECT_EQ(vk::format("%v", vk::Error()), "<nil>");
}

} // namespace
