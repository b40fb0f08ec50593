#include "game/vk/puppet.h"

#include <gtest/gtest.h>

#include "tests/game/vk/asset_blob.h"
#include "tests/game/vk/seed_writer.h"
#include "tests/support/puppet_writer.h"

namespace vk::test {
namespace {

using LinePlan = orvik::test::PuppetLinePlan;

// Idle timers (10 + t, 100 + t), band in slot 1.
Blob puppetHead(ByteOrder order, const std::vector<LinePlan>& lines) {
    return orvik::test::PuppetHead(order, lines, TestPalette(), {{{10, 100}, {11, 101}, {12, 102}, {13, 103}}}, 1);
}

Blob scripts(ByteOrder order, int64_t count, const std::vector<std::pair<std::string, int64_t>>& refs) {
    return orvik::test::PuppetScripts(order, count, refs);
}

// A stance whose layer L claims `counts[L]` frames (slots 200 + f) and has
// anchors (L, -L).
Blob stance(ByteOrder order, std::vector<int> counts, size_t size = 2904) {
    counts.resize(11, 1);
    return orvik::test::PuppetStance(order, {}, counts, size);
}

Blob stanceList(ByteOrder order, const std::vector<int64_t>& slots) {
    return orvik::test::PuppetStanceList(order, slots);
}

// Frame i poses every layer l at (i, l, -l); `extra` bytes follow.
Blob animation(ByteOrder order, size_t frames, size_t extra = 0) {
    std::vector<std::vector<orvik::test::PuppetLayerPose>> poses(frames);
    for (size_t i = 0; i < frames; ++i)
        for (int64_t l = 0; l < 11; ++l) poses[i].push_back({static_cast<int64_t>(i), l, -l});
    Blob a(0, order);
    a.bytes(0, orvik::test::PuppetAnimation(order, poses)).resize(82 * frames + extra);
    return a;
}

TEST(VkPuppet, ReadsEverythingInTheFileByteOrder) {
    for (ByteOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        ContainerWriter w(order);
        w.add(puppetHead(order, {{"Hello", "Caf\x8E", 2, 9, 7},
                                 {"Bye", "So long", -1, 10, 0},
                                 {"HELLO", "Again", 3, 11, 8}})
                  .str());
        w.add("band");
        w.add(scripts(order, 2, {{"OnTalk", 12}, {"idle", 13}}).str());
        w.add(stanceList(order, {5, 6, 0, 5}).str());
        w.add("");
        w.add(stance(order, {40, -1, 0}).str());
        w.add(stance(order, {2}).str());
        w.add(animation(order, 2).str());
        w.add(animation(order, 1, 81).str());
        w.add(animation(order, 0, 81).str());
        WriteSeed("vk_read_puppet", OrderName(order), w.build());
        auto [pup, err] = ReadPuppet(FileBytes(w.build()));
        ASSERT_TRUE(err.ok()) << err.message();
        EXPECT_EQ(pup->Encoding, "macintosh");
        EXPECT_EQ(pup->PaletteRaw.str(), TestPalette());
        EXPECT_EQ(pup->PupName, "Marina");
        EXPECT_EQ(pup->BandLocation, 1);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(pup->IdleTimers[t].MinTicks, 10 + t);
            EXPECT_EQ(pup->IdleTimers[t].MaxTicks, 100 + t);
        }

        // "HELLO" replaces "Hello" under one key and keeps its place.
        EXPECT_EQ(pup->DialogueOrder, (std::vector<std::string>{"hello", "bye"}));
        ASSERT_EQ(pup->Dialogue.size(), 2u);
        const PuppetDialogue& hello = pup->Dialogue.at("hello");
        EXPECT_EQ(hello.Ident, "HELLO");
        EXPECT_EQ(hello.Raw, "Again");
        EXPECT_EQ((std::array<int64_t, 4>{hello.Stance, hello.AudioLocation, hello.AnimLogicLocation,
                                          hello.Record}),
                  (std::array<int64_t, 4>{3, 11, 8, 2160 + 2 * 312}));
        EXPECT_EQ(pup->Dialogue.at("bye").Stance, -1);

        ASSERT_EQ(pup->Scripts.size(), 2u);
        EXPECT_EQ(pup->Scripts[0].Name, "ontalk");
        EXPECT_EQ(pup->Scripts[0].Location, 12);

        // The list's third entry (0) ends it.
        ASSERT_EQ(pup->Stances.size(), 2u);
        const PuppetStance& s = pup->Stances[0];
        EXPECT_EQ(s.Location, 5);
        EXPECT_EQ(s.Layers[0].Frames.size(), 32u); // 40 asked
        EXPECT_EQ(s.Layers[0].Frames[31], 231);
        EXPECT_TRUE(s.Layers[1].Frames.empty()); // -1 asked
        EXPECT_TRUE(s.Layers[2].Frames.empty());
        EXPECT_EQ(s.Layers[3].Frames, (std::vector<int64_t>{200}));
        EXPECT_EQ(s.Layers[10].AnchorY, 10);
        EXPECT_EQ(s.Layers[10].AnchorX, -10);
        EXPECT_EQ(pup->Stances[1].Layers[0].Frames.size(), 2u);

        std::vector<PuppetAnimFrame> anim = pup->AnimLogic(7);
        ASSERT_EQ(anim.size(), 2u);
        EXPECT_EQ(anim[1].Layers[0].Frame, 1);
        EXPECT_EQ(anim[1].Layers[10].Y, 10);
        EXPECT_EQ(anim[1].Layers[10].X, -10);
        for (int64_t slot : {8, 9, 4, -1, 99})
            EXPECT_TRUE(pup->AnimLogic(slot).empty()) << slot; // 163, 81, 0 bytes
    }
}

TEST(VkPuppet, LineTextIsDecodedFromMacRoman) {
    ContainerWriter w;
    w.add(puppetHead(ByteOrder::Little, {{"a", "Caf\x8E", 0, 0, 0}}).str());
    auto [pup, err] = ReadPuppet(FileBytes(w.build()));
    ASSERT_NE(pup, nullptr);
    const PuppetDialogue& d = pup->Dialogue.at("a");
    EXPECT_EQ(d.Raw, "Caf\xC2\x8E");  // U+008E
    EXPECT_EQ(d.Text, "Caf\xC3\xA9"); // U+00E9
}

TEST(VkPuppet, VersionOneHasOneStanceInSlotThree) {
    for (ByteOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        Blob head = puppetHead(order, {});
        // The version word is little-endian in every file: a big-endian 1 is
        // 16777216, and slot 3 is then read as a stance list.
        const std::string one =
            order == ByteOrder::Little ? std::string("\1\0\0\0", 4) : std::string("\0\0\0\1", 4);
        head.bytes(2, one);
        ContainerWriter w(order);
        w.add(head.str());
        w.add("");
        w.add(scripts(order, 0, {}).str());
        w.add(stance(order, {0}).str()); // as a list its first entry is 0
        auto [pup, err] = ReadPuppet(FileBytes(w.build()));
        ASSERT_TRUE(err.ok()) << err.message();
        if (order == ByteOrder::Little) {
            ASSERT_EQ(pup->Stances.size(), 1u);
            EXPECT_EQ(pup->Stances[0].Location, 3);
        } else {
            EXPECT_TRUE(pup->Stances.empty());
        }
    }
}

TEST(VkPuppet, ScriptAndStanceLimits) {
    struct Case {
        const char* name;
        Blob scriptData;
        size_t wantScripts;
        std::vector<int64_t> list;
        size_t wantStances;
    };
    const ByteOrder le = ByteOrder::Little;
    const Case cases[] = {
        {"script count beyond the data", scripts(le, 10, {{"a", 1}, {"b", 2}}).resize(104), 2, {4}, 1},
        {"script container of 30 bytes", scripts(le, 10, {}).resize(30), 0, {4}, 1},
        {"negative script count", scripts(le, -2, {{"a", 1}}), 0, {4}, 1},
        {"short stance ends the list", scripts(le, 0, {}), 0, {4, 5, 4}, 1},
        {"stance slot out of range", scripts(le, 0, {}), 0, {4, 99, 4}, 1},
        {"every entry used", scripts(le, 0, {}), 0, std::vector<int64_t>(64, 4), 64},
    };
    for (const Case& c : cases) {
        ContainerWriter w;
        w.add(puppetHead(le, {}).str());
        w.add("");
        w.add(c.scriptData.str());
        w.add(stanceList(le, c.list).str());
        w.add(stance(le, {1}).str());
        w.add(stance(le, {1}, 2903).str());
        auto [pup, err] = ReadPuppet(FileBytes(w.build()));
        ASSERT_TRUE(err.ok()) << c.name << ": " << err.message();
        EXPECT_EQ(pup->Scripts.size(), c.wantScripts) << c.name;
        EXPECT_EQ(pup->Stances.size(), c.wantStances) << c.name;
    }
}

TEST(VkPuppet, MissingPartsReportTheFirstFailure) {
    {
        // No script container and no stance list.
        ContainerWriter w;
        w.add(puppetHead(ByteOrder::Little, {{"a", "x", 0, 0, 0}}).str());
        auto [pup, err] = ReadPuppet(FileBytes(w.build()));
        ASSERT_NE(pup, nullptr);
        EXPECT_EQ(err.message(), "truncated VelkoFactory data at 22: need 2 bytes, have 0");
        EXPECT_TRUE(pup->Scripts.empty());
        EXPECT_TRUE(pup->Stances.empty());
        EXPECT_EQ(pup->Dialogue.size(), 1u);
        EXPECT_EQ(pup->PupName, "Marina");
    }
    {
        // A head too short for anything but the version word.
        ContainerWriter w;
        w.add(Blob(40).version(4).str());
        w.add("");
        w.add(scripts(ByteOrder::Little, 0, {}).str());
        w.add(stanceList(ByteOrder::Little, {}).str());
        auto [pup, err] = ReadPuppet(FileBytes(w.build()));
        ASSERT_NE(pup, nullptr);
        EXPECT_EQ(err.message(), "truncated VelkoFactory data at 58: need 2048 bytes, have 40");
        ASSERT_EQ(pup->IdleTimers.size(), 4u);
        EXPECT_EQ(pup->IdleTimers[3].MaxTicks, 0);
        EXPECT_TRUE(pup->Dialogue.empty());
    }
}

} // namespace
} // namespace vk::test
