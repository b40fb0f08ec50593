#include "game/vk/reader.h"

#include <gtest/gtest.h>

namespace {

using vk::Bytes;
using vk::ByteOrder;
using vk::Reader;

Bytes bytes(std::string_view s) { return Bytes::Copy(s); }

TEST(VkReader, NumbersInEitherOrderAndDoublesAlwaysBigEndian) {
    const std::string raw("\x01\x02\x03\x04\x05\x06\x3f\xf8\0\0\0\0\0\0", 14);
    Reader le(bytes(raw));
    EXPECT_EQ(le.U16(), 0x0201);
    EXPECT_EQ(le.U32(), 0x06050403u);
    EXPECT_EQ(le.F64(), 1.5);
    EXPECT_FALSE(le.Err);

    Reader be(bytes(raw), ByteOrder::Big);
    EXPECT_EQ(be.U16(), 0x0102);
    EXPECT_EQ(be.U32(), 0x03040506u);
    EXPECT_EQ(be.F64(), 1.5);

    Reader neg(bytes("\xfe\xff\xff\xff"));
    EXPECT_EQ(neg.I32(), -2);
}

TEST(VkReader, FirstFailureLatchesAndLaterReadsGiveZeros) {
    Reader r(bytes("abcdef"));
    EXPECT_EQ(r.Take(4).view(), "abcd");
    EXPECT_EQ(r.U32(), 0u); // 2 bytes left
    ASSERT_TRUE(r.Err);
    EXPECT_EQ(r.Err.message(), "truncated VelkoFactory data at 4: need 4 bytes, have 6");
    EXPECT_EQ(r.Pos, 4);
    const vk::Error first = r.Err;
    EXPECT_EQ(r.U16(), 0); // would fit, but the reader has failed
    EXPECT_TRUE(r.Take(1).empty());
    EXPECT_EQ(r.PString(), "");
    r.Seek(0);
    EXPECT_EQ(r.Pos, 4);
    EXPECT_EQ(r.Err, first);
}

TEST(VkReader, TakeRejectsBadPositionsAndCounts) {
    struct Case {
        int64_t seek, n;
        const char* want;
    };
    const Case cases[] = {
        {0, -1, "truncated VelkoFactory data at 0: need -1 bytes, have 4"},
        {5, 0, "truncated VelkoFactory data at 5: need 0 bytes, have 4"},
        {-1, 1, "truncated VelkoFactory data at -1: need 1 bytes, have 4"},
        {2, INT64_MAX, "truncated VelkoFactory data at 2: need 9223372036854775807 bytes, have 4"},
    };
    for (const auto& c : cases) {
        Reader r(bytes("wxyz"));
        r.Seek(c.seek);
        EXPECT_TRUE(r.Take(c.n).empty());
        ASSERT_TRUE(r.Err);
        EXPECT_EQ(r.Err.message(), c.want);
        EXPECT_EQ(r.Pos, c.seek);
    }
    Reader end(bytes("wxyz"));
    end.Seek(4);
    EXPECT_TRUE(end.Take(0).empty());
    EXPECT_FALSE(end.Err); // zero bytes at the very end is fine
}

TEST(VkReader, TakeSharesTheOwnerOfTheData) {
    Bytes kept;
    {
        Reader r(bytes("long enough to be on the heap: 0123456789"));
        r.Skip(31);
        kept = r.Take(10);
    }
    EXPECT_TRUE(kept.owned());
    EXPECT_EQ(kept.view(), "0123456789");
}

TEST(VkReader, PascalStrings) {
    // Field of 15 over a length byte of 20: moves past 16 bytes and fails.
    Reader over(bytes(std::string(1, '\x14') + std::string(30, 'a')));
    EXPECT_EQ(over.PString(15), "");
    EXPECT_EQ(over.Pos, 16);
    ASSERT_TRUE(over.Err);
    EXPECT_EQ(over.Err.message(), "Pascal string length 20 exceeds field 15");

    Reader empty(bytes(std::string("\0xyz", 4)));
    EXPECT_EQ(empty.PString(), "");
    EXPECT_EQ(empty.Pos, 1);
    EXPECT_FALSE(empty.Err);

    // Each byte becomes the code point of its value; no byte ends the string.
    Reader high(bytes(std::string("\x04\x8e\0A\xff____", 9)));
    EXPECT_EQ(high.PString(7), std::string("\xc2\x8e\0A\xc3\xbf", 6));
    EXPECT_EQ(high.Pos, 8);

    // A field running past the end latches the truncation error first.
    Reader cut(bytes("\x03\x61"));
    EXPECT_EQ(cut.PString(), "");
    EXPECT_EQ(cut.Err.message(), "truncated VelkoFactory data at 1: need 3 bytes, have 2");
}

TEST(VkReader, TableChecksRecordsFit) {
    struct Case {
        int64_t count, start, size;
        bool ok;
    };
    const Case cases[] = {
        {3, 4, 2, true},  {4, 4, 2, false}, {0, 10, 2, true}, {0, 11, 2, false},
        {-1, 0, 2, false}, {1, -1, 2, false}, {1, 0, 0, false}, {INT32_MAX, 0, 1, false},
    };
    for (const auto& c : cases) {
        Reader r(bytes("0123456789"));
        EXPECT_EQ(r.table(c.count, c.start, c.size), c.ok ? c.count : 0) << c.count << " " << c.start;
        EXPECT_EQ(!r.Err, c.ok);
    }
    Reader r(bytes("0123456789"));
    r.table(6, 0, 2);
    EXPECT_EQ(r.Err.message(), "invalid asset table: 6 records of 2 bytes at 0 in 10 bytes");
}

} // namespace
