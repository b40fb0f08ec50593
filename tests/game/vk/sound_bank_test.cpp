#include "game/vk/sound_bank.h"

#include <gtest/gtest.h>

#include "tests/support/container_writer.h"

namespace {

using orvik::test::ByteWriter;
using orvik::test::ContainerWriter;
using BO = orvik::test::ByteOrder;

// A bank head: the version (big-endian 16 bits at 0 in big-endian files, the
// version word at 2 in little-endian ones), the table slots and the track name.
std::string bankHead(BO order, int version, int32_t loops, int32_t singles, std::string_view track) {
    ByteWriter w(order);
    if (order == BO::Big) w.u16(static_cast<uint16_t>(version)).zeros(26);
    else w.u16(0).bytes(ByteWriter(BO::Little).i32(version).str()).zeros(22);
    w.i32(loops).i32(singles).u8(static_cast<uint8_t>(track.size())).bytes(track);
    return w.str();
}

ByteWriter& nameField(ByteWriter& w, std::string_view name, size_t width) {
    w.u8(static_cast<uint8_t>(name.size())).bytes(name).zeros(width - name.size());
    return w;
}

struct LoopChunk {
    int32_t loc;
    std::string name;
};

std::string loopTable(BO order, std::vector<int16_t> play, std::vector<LoopChunk> chunks) {
    ByteWriter w(order);
    w.zeros(4).i16(static_cast<int16_t>(play.size()));
    for (int i = 0; i < 130; ++i) w.i16(i < static_cast<int>(play.size()) ? play[i] : 0);
    w.i32(static_cast<int32_t>(chunks.size()));
    for (const auto& c : chunks) nameField(w.zeros(4).i32(c.loc).zeros(2), c.name, 15);
    return w.str();
}

std::string oneShotTable(BO order, std::vector<LoopChunk> chunks, size_t follow = 0,
                         std::vector<std::string> follows = {}) {
    ByteWriter w(order);
    w.zeros(4).i32(static_cast<int32_t>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        nameField(w.zeros(4).i32(chunks[i].loc).zeros(2), chunks[i].name, 15);
        if (follow) nameField(w, follows[i], follow);
    }
    return w.str();
}

vk::Result<vk::AudioBank> readBank(const ContainerWriter& w) {
    auto [f, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
    if (err) return {{}, err};
    return vk::ReadAudioBankFrom(f);
}

TEST(VkSoundBank, ReadsLoopsAndSinglesInEitherOrder) {
    for (BO order : {BO::Little, BO::Big}) {
        ContainerWriter w(order);
        w.add(bankHead(order, 3, 1, 2, "Theme.WAV"));
        // Play order: 2, 0 (skipped), 1, 9 (skipped), 2.
        w.add(loopTable(order, {2, 0, 1, 9, 2}, {{10, "intro"}, {11, "loop"}}));
        w.add(oneShotTable(order, {{20, "sfx/Door"}, {21, "Bell"}, {22, "other/DOOR"}, {23, ""}}));
        auto [bank, err] = readBank(w);
        ASSERT_FALSE(err) << err.message();
        EXPECT_EQ(bank.TrackName, "Theme");
        EXPECT_EQ(bank.LoopChunks, (std::vector<int64_t>{11, 10, 11}));
        EXPECT_EQ(bank.SingleOrder, (std::vector<std::string>{"door", "bell", ""}));
        EXPECT_EQ(bank.Singles.at("door").ContainerLoc, 22); // the later one wins
        EXPECT_EQ(bank.Singles.at("door").Identifier, "other/DOOR");
        EXPECT_EQ(bank.Singles.at("door").IDOffset, 18 + 26 * 2);
    }
}

TEST(VkSoundBank, TablesAndVersions) {
    // Version 1 is refused in either order.
    for (BO order : {BO::Little, BO::Big}) {
        ContainerWriter w(order);
        w.add(bankHead(order, 1, 0, 0, "x"));
        EXPECT_EQ(readBank(w).err.message(), "unsupported v1 SND bank");
    }
    // A loop table under 270 bytes is ignored; a one-shot table too short
    // for its count fails the bank.
    ContainerWriter short_loop;
    short_loop.add(bankHead(BO::Little, 2, 1, 0, "track"));
    short_loop.add(std::string(269, '\x01'));
    auto [b1, e1] = readBank(short_loop);
    ASSERT_FALSE(e1) << e1.message();
    EXPECT_TRUE(b1.LoopChunks.empty());
    EXPECT_EQ(b1.TrackName, "track");

    ContainerWriter short_single;
    short_single.add(bankHead(BO::Little, 2, 0, 1, ""));
    short_single.add("abc");
    EXPECT_EQ(readBank(short_single).err.message(), "truncated VelkoFactory data at 4: need 4 bytes, have 3");

    ContainerWriter many;
    many.add(bankHead(BO::Little, 2, 0, 1, ""));
    many.add(ByteWriter().zeros(4).i32(3).zeros(26 * 2).str());
    EXPECT_EQ(readBank(many).err.message(), "invalid asset table: 3 records of 26 bytes at 8 in 60 bytes");

    // A head too short for its track name fails the bank once tables are read.
    ContainerWriter short_head;
    short_head.add(std::string(30, '\0'));
    EXPECT_EQ(readBank(short_head).err.message(), "truncated VelkoFactory data at 36: need 1 bytes, have 30");
}

TEST(VkSoundBank, OneShotTablesWithFollowNames) {
    const std::string table = oneShotTable(BO::Big, {{5, "a"}, {6, "b"}}, 15, {"b", ""});
    auto [chunks, err] = vk::ReadOneShotChunks(vk::Bytes::Copy(table), 15, 15, vk::ByteOrder::Big);
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].Follow, "b");
    EXPECT_EQ(chunks[1].ContainerLoc, 6);
    EXPECT_EQ(chunks[1].IDOffset, 18 + 42);

    auto [loop, err2] = vk::ReadLoopTable(vk::Bytes::Copy(loopTable(BO::Little, {}, {{1, "x"}})),
                                          vk::ByteOrder::Little);
    ASSERT_FALSE(err2);
    EXPECT_TRUE(loop.PlayOrder.empty());
    EXPECT_EQ(loop.Chunks.at(0).IDOffset, 280);
}

} // namespace
