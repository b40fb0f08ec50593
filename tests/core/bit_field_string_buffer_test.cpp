#include <gtest/gtest.h>

#include <vector>

#include "core/bit_field_dynamic.h"
#include "core/string_buffer.h"

namespace {

std::vector<uint8_t> bytes(const BitFieldDynamic& p_field) {
    return std::vector<uint8_t>(p_field.get_data(), p_field.get_data() + p_field.get_num_bytes());
}

TEST(BitFieldDynamicTest, SizesBlankingAndInversion) {
    BitFieldDynamic f;
    f.create(0, true);
    EXPECT_EQ(f.get_data(), nullptr);
    EXPECT_EQ(f.get_num_bits(), 0u);
    f.blank(true);
    f.invert(); // no storage: nothing touched

    const struct { uint32_t bits, bytes; } sizes[] = {{8, 2}, {9, 2}, {16, 3}, {1, 1}};
    for (auto s : sizes) {
        f.create(s.bits, true);
        EXPECT_EQ(f.get_num_bytes(), s.bytes) << s.bits;
        EXPECT_EQ(bytes(f), std::vector<uint8_t>(s.bytes, 0));
    }
    f.create(9, true);
    f.blank(true);
    f.invert();
    EXPECT_EQ(bytes(f), std::vector<uint8_t>(2, 0));
    f.blank(false);
    f.invert();
    EXPECT_EQ(bytes(f), std::vector<uint8_t>(2, 0xFF));

    f.blank(false);
    f.set_bit(0);
    f.set_bit(9);
    EXPECT_TRUE(f.get_bit(0));
    EXPECT_FALSE(f.get_bit(1));
    EXPECT_TRUE(f.get_bit(9));
    EXPECT_EQ(bytes(f), (std::vector<uint8_t>{0x01, 0x02}));
    f.destroy();
    f.destroy();
    EXPECT_EQ(f.get_num_bytes(), 0u);
}

TEST(BitFieldDynamicTest, CopiesAreSeparate) {
    BitFieldDynamic a, b;
    b.create(4, true);
    b.copy_from(a);
    EXPECT_EQ(b.get_data(), nullptr);
    a.create(12, true);
    a.set_bit(3);
    b.copy_from(a);
    EXPECT_EQ(bytes(a), bytes(b));
    EXPECT_NE(a.get_data(), b.get_data());
    b.set_bit(4);
    EXPECT_FALSE(a.get_bit(4));
}

TEST(StringBufferTest, SpillsPastItsInlineRoom) {
    StringBuffer<4> buf;
    EXPECT_EQ(buf.as_string(), String());
    String expect;
    for (int i = 0; i < 100; i++) {
        const CharType c = CharType('a' + i % 26);
        buf.append(c);
        expect += c;
        ASSERT_EQ(buf.as_string(), expect) << i;
        ASSERT_EQ(buf.length(), i + 1);
    }
    EXPECT_EQ(buf[99], expect[99]);
    buf.clear();
    buf.append('z');
    EXPECT_EQ(buf.as_string(), "z");
}

} // namespace
