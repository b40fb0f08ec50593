#include "game/vk/puppet.h"

#include <gtest/gtest.h>

#include "tests/game/vk/asset_blob.h"
#include "tests/game/vk/seed_writer.h"

namespace vk::test {
namespace {

struct LineSpec {
    std::string ident, raw;
    int64_t stance, audio, anim;
};

Blob puppetHead(ByteOrder order, const std::vector<LineSpec>& lines) {
    Blob h(0, order);
    h.version(4).bytes(58, TestPalette());
    for (int t = 0; t < 4; ++t) h.i32(2106 + 4 * t, 10 + t).i32(2122 + 4 * t, 100 + t);
    h.i32(2138, 1).pstr(2142, "Marina").i16(2158, static_cast<int64_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t rec = 2160 + 312 * i;
        h.i16(rec, lines[i].stance).i32(rec + 8, lines[i].audio).i32(rec + 12, lines[i].anim);
        h.pstr(rec + 24, lines[i].raw).pstr(rec + 280, lines[i].ident);
    }
    h.resize(2160 + 312 * lines.size());
    return h;
}

Blob scripts(ByteOrder order, int64_t count, const std::vector<std::pair<std::string, int64_t>>& refs) {
    Blob s(0, order);
    s.i16(22, count);
    for (size_t i = 0; i < refs.size(); ++i)
        s.i32(24 + 40 * i, refs[i].second).pstr(32 + 40 * i, refs[i].first);
    s.resize(24 + 40 * refs.size());
    return s;
}

// A stance whose layer L has `counts[L]` frames (slots 200 + f) and anchors
// (L, -L).
Blob stance(ByteOrder order, std::vector<int> counts, size_t size = 2904) {
    Blob s(0, order);
    counts.resize(11, 1);
    for (int l = 0; l < 11; ++l) {
        const size_t at = 22 + 262 * l;
        s.i16(at, counts[l]).i16(at + 2, l).i16(at + 4, -l);
        for (int f = 0; f < 32; ++f) s.i32(at + 6 + 4 * f, 200 + f);
    }
    s.resize(size);
    return s;
}

Blob stanceList(ByteOrder order, const std::vector<int64_t>& slots) {
    Blob s(0, order);
    for (size_t e = 0; e < slots.size(); ++e) s.i32(22 + 4 * e, slots[e]);
    s.resize(22 + 4 * 64);
    return s;
}

Blob animation(ByteOrder order, size_t frames, size_t extra = 0) {
    Blob a(0, order);
    for (size_t i = 0; i < frames; ++i)
        for (int l = 0; l < 11; ++l) {
            const size_t at = 82 * i + 16 + 6 * l;
            a.i16(at, static_cast<int64_t>(i)).i16(at + 2, l).i16(at + 4, -l);
        }
    a.resize(82 * frames + extra);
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
