#include "game/vk/sound_bank.h"

#include <gtest/gtest.h>

#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"

namespace {

using orvik::test::ByteWriter;
using orvik::test::ContainerWriter;
using BO = orvik::test::ByteOrder;
using orvik::test::bank_head;
using orvik::test::bank_loop_table;
using orvik::test::bank_one_shot_table;
using LoopChunk = orvik::test::BankChunkPlan;

vk::Result<vk::AudioBank> readBank(const ContainerWriter& w) {
    auto [f, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
    if (err) return {{}, err};
    return vk::ReadAudioBankFrom(f);
}

TEST(VkSoundBank, ReadsLoopsAndSinglesInEitherOrder) {
    for (BO order : {BO::Little, BO::Big}) {
        ContainerWriter w(order);
        w.add(bank_head(order, 3, 1, 2, "Theme.WAV"));
        // Play order: 2, 0 (skipped), 1, 9 (skipped), 2.
        w.add(bank_loop_table(order, {2, 0, 1, 9, 2}, {{10, "intro"}, {11, "loop"}}));
        w.add(bank_one_shot_table(order, {{20, "sfx/Door"}, {21, "Bell"}, {22, "other/DOOR"}, {23, ""}}));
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
        w.add(bank_head(order, 1, 0, 0, "x"));
        EXPECT_EQ(readBank(w).err.message(), "unsupported v1 SND bank");
    }
    // A loop table under 270 bytes is ignored; a one-shot table too short
    // for its count fails the bank.
    ContainerWriter short_loop;
    short_loop.add(bank_head(BO::Little, 2, 1, 0, "track"));
    short_loop.add(std::string(269, '\x01'));
    auto [b1, e1] = readBank(short_loop);
    ASSERT_FALSE(e1) << e1.message();
    EXPECT_TRUE(b1.LoopChunks.empty());
    EXPECT_EQ(b1.TrackName, "track");

    ContainerWriter short_single;
    short_single.add(bank_head(BO::Little, 2, 0, 1, ""));
    short_single.add("abc");
    EXPECT_EQ(readBank(short_single).err.message(), "truncated VelkoFactory data at 4: need 4 bytes, have 3");

    ContainerWriter many;
    many.add(bank_head(BO::Little, 2, 0, 1, ""));
    many.add(ByteWriter().zeros(4).i32(3).zeros(26 * 2).str());
    EXPECT_EQ(readBank(many).err.message(), "invalid asset table: 3 records of 26 bytes at 8 in 60 bytes");

    // A head too short for its track name fails the bank once tables are read.
    ContainerWriter short_head;
    short_head.add(std::string(30, '\0'));
    EXPECT_EQ(readBank(short_head).err.message(), "truncated VelkoFactory data at 36: need 1 bytes, have 30");
}

TEST(VkSoundBank, OneShotTablesWithFollowNames) {
    const std::string table = bank_one_shot_table(BO::Big, {{5, "a"}, {6, "b"}}, 15, {"b", ""});
    auto [chunks, err] = vk::ReadOneShotChunks(vk::Bytes::Copy(table), 15, 15, vk::ByteOrder::Big);
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].Follow, "b");
    EXPECT_EQ(chunks[1].ContainerLoc, 6);
    EXPECT_EQ(chunks[1].IDOffset, 18 + 42);

    auto [loop, err2] = vk::ReadLoopTable(vk::Bytes::Copy(bank_loop_table(BO::Little, {}, {{1, "x"}})),
                                          vk::ByteOrder::Little);
    ASSERT_FALSE(err2);
    EXPECT_TRUE(loop.PlayOrder.empty());
    EXPECT_EQ(loop.Chunks.at(0).IDOffset, 280);
}

} // namespace
