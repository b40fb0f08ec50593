#include "game/vk/container.h"

#include <gtest/gtest.h>

#include "game/vk/asset_decoder.h"
#include "tests/support/container_writer.h"

namespace {

using orvik::test::ByteWriter;
using orvik::test::ContainerWriter;
using BO = orvik::test::ByteOrder;

vk::Bytes container_bytes(const std::string& s) { return vk::Bytes::Copy(s); }

TEST(VkContainer, ReadsSlotsInEitherByteOrder) {
    for (BO order : {BO::Little, BO::Big}) {
        ContainerWriter w(order);
        w.fourcc("SET ").type(0);
        w.add(77, "first");
        w.gap();
        w.add("");
        auto [f, err] = vk::ReadFile(container_bytes(w.build()));
        ASSERT_FALSE(err) << err.message();
        EXPECT_EQ(f.Order, order == BO::Big ? vk::ByteOrder::Big : vk::ByteOrder::Little);
        EXPECT_EQ(f.Header.ContainerCount, 3);
        EXPECT_EQ(f.Header.FileSize, static_cast<int32_t>(f.Source.size()));
        ASSERT_EQ(f.Containers.size(), 3u);
        EXPECT_EQ(f.Containers[0].ID, 77);
        EXPECT_EQ(f.Containers[0].Data.view(), "first");
        EXPECT_TRUE(f.Containers[1].Gap);
        EXPECT_EQ(f.Containers[1].ID, 1);
        EXPECT_EQ(f.Containers[1].Data.view(), std::string(8, '\0'));
        EXPECT_EQ(f.Containers[2].Data.size(), 0u);
        EXPECT_EQ(std::string(f.HeaderRaw.begin(), f.HeaderRaw.begin() + 4), "SET ");
        EXPECT_EQ(f.HeaderRaw.size(), 1024u);
    }
}

TEST(VkContainer, ContainersKeepTheFileAlive) {
    ContainerWriter w;
    w.add("payload");
    const std::string raw = w.build();
    vk::Bytes data;
    {
        auto [f, err] = vk::ReadFile(container_bytes(raw));
        ASSERT_FALSE(err);
        data = f.Containers[0].Data;
    }
    EXPECT_TRUE(data.owned());
    EXPECT_EQ(data.view(), "payload");
}

TEST(VkContainer, ContainersAreViewsNotCopies) {
    ContainerWriter w;
    w.add("abc");
    w.add("defg");
    auto [f, err] = vk::ReadFile(container_bytes(w.build()));
    ASSERT_FALSE(err);
    EXPECT_EQ(f.Containers[0].Data.data(), f.Source.data() + w.data_offset(0));
    EXPECT_EQ(f.Containers[1].Data.data(), f.Source.data() + w.data_offset(1));
}

TEST(VkContainer, ByteOrderDetection) {
    // 0x00000400 little-endian reads 0x00040000 big-endian; build a file whose
    // length matches only the big-endian reading.
    std::string be(1024, '\0');
    be[4] = 0, be[5] = 0, be[6] = 4, be[7] = 0; // BE 1024, LE 0x40000
    EXPECT_EQ(vk::DetectOrder(container_bytes(be)), vk::ByteOrder::Big);
    std::string le(1024, '\0');
    le[5] = 4; // LE 1024
    EXPECT_EQ(vk::DetectOrder(container_bytes(le)), vk::ByteOrder::Little);
    std::string neither(1024, '\0');
    neither[4] = 1;
    EXPECT_EQ(vk::DetectOrder(container_bytes(neither)), vk::ByteOrder::Little);
    // A length whose four bytes read the same both ways: little-endian.
    std::string both(0x00010100, '\0'); // bytes 00 01 01 00 either way
    both[5] = 1, both[6] = 1;
    EXPECT_EQ(vk::DetectOrder(container_bytes(both)), vk::ByteOrder::Little);
    EXPECT_EQ(vk::DetectOrder(container_bytes("1234567")), vk::ByteOrder::Little);
}

TEST(VkContainer, BadFilesFailWithTheirTexts) {
    struct Case {
        const char* name;
        std::string file;
        const char* want;
    };
    ContainerWriter three;
    three.add("a");
    three.add("b");
    three.add("c");
    std::string short_table = three.build().substr(0, 1035);

    ContainerWriter past;
    past.add("x");
    past.offset_slot(5000);

    ContainerWriter huge;
    huge.add("x");
    huge.raw_record(ByteWriter().i32(9).u32(100000).str());

    ContainerWriter cut;
    cut.add("x");
    cut.raw_record(ByteWriter().i32(9).u32(40).zeros(10).str());

    ContainerWriter at_end;
    at_end.add("x");
    at_end.offset_slot(1024 + 8 + 9); // exactly the file's length

    auto count_file = [](int32_t count, size_t length) {
        ContainerWriter w;
        w.container_count(count);
        std::string f = w.build();
        f.resize(length, '\0');
        return f;
    };

    const Case cases[] = {
        {"seven bytes", std::string(7, '\0'), "truncated VelkoFactory data at 4: need 4 bytes, have 7"},
        {"1023 bytes", count_file(0, 1023), "invalid container count 0 for 1023 bytes"},
        {"negative count", count_file(-1, 2048), "invalid container count -1 for 2048 bytes"},
        {"table too short", short_table, "invalid container count 3 for 1035 bytes"},
        {"offset past the end", past.build(), "container 1 position 5000 exceeds file"},
        {"size above the file", huge.build(), "container 1: container at 1041: invalid size 100000"},
        {"size above what is left", cut.build(),
         "container 1: truncated VelkoFactory data at 1049: need 40 bytes, have 1059"},
        {"offset at the end", at_end.build(),
         "container 1: truncated VelkoFactory data at 1041: need 4 bytes, have 1041"},
    };
    for (const auto& c : cases) {
        auto [f, err] = vk::ReadFile(container_bytes(c.file));
        ASSERT_TRUE(err) << c.name;
        EXPECT_EQ(err.message(), c.want) << c.name;
        EXPECT_TRUE(f.Containers.empty()) << c.name;
    }
}

TEST(VkContainer, ContainerRecordErrorsWrapTheCause) {
    ContainerWriter w;
    w.add("x");
    w.raw_record(ByteWriter().i32(1).u32(0x7fffffff).str());
    auto [f, err] = vk::ReadFile(container_bytes(w.build()));
    ASSERT_TRUE(err);
    ASSERT_TRUE(err.cause());
    EXPECT_EQ(err.cause().message(), "container at 1041: invalid size 2147483647");
}

TEST(VkContainer, GapSlotsByType) {
    struct Case {
        int32_t type, gap_where;
        std::vector<bool> gaps;
    };
    // Slot 0's offset (1000) points into the head, where a record was put by
    // hand; slots 1..6 hold ordinary records.
    const Case cases[] = {
        {0, 0, {true, false, false, false, false, false, false}},
        {1, 3, {false, false, false, true, false, false, false}},
        {2, 0, {true, false, false, false, false, false, false}},
        {2, 5, {false, false, false, false, true, true, false}},
    };
    for (const auto& c : cases) {
        ContainerWriter w;
        w.type(c.type).gap_where(c.gap_where);
        w.head_bytes(1000, ContainerWriter::record(50, "head", BO::Little));
        w.offset_slot(1000);
        for (int i = 1; i < 7; ++i) w.add("slot");
        auto [f, err] = vk::ReadFile(container_bytes(w.build()));
        ASSERT_FALSE(err) << c.type << ": " << err.message();
        for (size_t i = 0; i < c.gaps.size(); ++i)
            EXPECT_EQ(f.Containers[i].Gap, c.gaps[i]) << "type " << c.type << " slot " << i;
        if (!c.gaps[0]) {
            EXPECT_EQ(f.Containers[0].Data.view(), "head");
        }
    }

    // Type 0: offset 1024 is still a gap, 1025 is read (here an empty record
    // whose head overlaps the offset table).
    ContainerWriter at1024;
    at1024.offset_slot(1024);
    EXPECT_TRUE(vk::ReadFile(container_bytes(at1024.build())).value.Containers.at(0).Gap);
    ContainerWriter at1025;
    at1025.offset_slot(1025);
    at1025.tail(std::string(5, '\0'));
    auto [f, err] = vk::ReadFile(container_bytes(at1025.build()));
    ASSERT_FALSE(err) << err.message();
    EXPECT_FALSE(f.Containers[0].Gap);
    EXPECT_EQ(f.Containers[0].ID, 4);
}

TEST(VkContainer, VersionWordIsLittleEndianAtByteTwo) {
    for (BO order : {BO::Little, BO::Big}) {
        ContainerWriter w(order);
        w.add(std::string("\0\0\x05\x01\0\0", 6));
        auto [f, err] = vk::ReadFile(container_bytes(w.build()));
        ASSERT_FALSE(err);
        EXPECT_EQ(vk::VersionWord(f), 0x105);
    }
    ContainerWriter short_head;
    short_head.add("abcde");
    EXPECT_EQ(vk::VersionWord(vk::ReadFile(container_bytes(short_head.build())).value), 0);
    ContainerWriter gap;
    gap.gap();
    EXPECT_EQ(vk::VersionWord(vk::ReadFile(container_bytes(gap.build())).value), 0);
}

TEST(VkAssetDecoder, ReadersOverSlotsAndTheFirstErrorInOrderMade) {
    ContainerWriter w(BO::Big);
    w.add(ByteWriter(BO::Big).u32(0x01020304).str());
    w.gap();
    auto [dec, err] = vk::openAsset(container_bytes(w.build()));
    ASSERT_FALSE(err);
    vk::Reader& le = dec.containerReader(0);
    vk::Reader& be = dec.containerReader(0, dec.file->Order);
    vk::Reader& gap = dec.containerReader(1);
    vk::Reader& out = dec.containerReader(9);
    EXPECT_EQ(be.U32(), 0x01020304u);
    EXPECT_EQ(le.U32(), 0x04030201u);
    EXPECT_FALSE(dec.err());
    out.U8();
    gap.Seek(4);
    gap.U32();
    EXPECT_EQ(gap.Err.message(), "truncated VelkoFactory data at 4: need 4 bytes, have 0");
    // The gap reader was made before the out-of-range one: its error comes first.
    EXPECT_EQ(dec.err(), gap.Err);
    EXPECT_EQ(dec.containerReader(-1).Data.size(), 0u);
}

TEST(VkAssetDecoder, OpenFailures) {
    ContainerWriter empty; // exactly the 1024-byte head: a file with no containers
    auto [f, ferr] = vk::ReadFile(container_bytes(empty.build()));
    ASSERT_FALSE(ferr);
    EXPECT_EQ(f.Source.size(), 1024u);
    EXPECT_TRUE(f.Containers.empty());
    auto [dec, err] = vk::openAsset(container_bytes(empty.build()));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), "asset has no header");
    auto [dec2, err2] = vk::openAsset(container_bytes("tiny"));
    EXPECT_EQ(err2.message(), "truncated VelkoFactory data at 4: need 4 bytes, have 4");
}

} // namespace
