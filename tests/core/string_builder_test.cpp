#include "core/string_builder.h"

#include <gtest/gtest.h>

#include "tests/core/string_text.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;

TEST(StringBuilder, JoinsPiecesOnce) {
    StringBuilder empty;
    EXPECT_EQ(u8(empty.as_string()), "");
    empty.append(String()).append("");
    EXPECT_EQ(u8(empty.as_string()), "");

    StringBuilder sb;
    sb.append("ab").append(s8("cd")).append("");
    EXPECT_EQ(u8(sb.as_string()), "abcd");
    EXPECT_EQ(sb.get_string_length(), 4u);
    const Vector<int32_t>& kinds = sb.get_part_kinds();
    ASSERT_EQ(kinds.size(), 3);
    EXPECT_EQ(kinds[0], 2);
    EXPECT_EQ(kinds[1], -1);
    EXPECT_EQ(kinds[2], 0);
    EXPECT_EQ(u8(sb.as_string()), u8(sb.as_string()));
    sb += "!";
    EXPECT_EQ(u8(sb), "abcd!");
}

TEST(StringBuilder, BytesWidenSignedAndZeroEndsTheText) {
    StringBuilder sb;
    sb.append("\xe9");
    String s = sb.as_string();
    ASSERT_EQ(s.length(), 1);
    EXPECT_EQ(s[0], CharType(-23));

    String with_zero;
    with_zero += CharType('x');
    with_zero += CharType(0);
    with_zero += CharType('y');
    StringBuilder z;
    z.append(with_zero).append("tail");
    EXPECT_EQ(u8(z.as_string()), "x");
}

} // namespace
