#include "game/vk/movie.h"

#include <gtest/gtest.h>

#include "tests/support/container_writer.h"
#include "tests/support/movie_writer.h"

namespace {

using orvik::test::ByteWriter;
using orvik::test::ContainerWriter;
using BO = orvik::test::ByteOrder;

using orvik::test::MovieCueTable;
using orvik::test::MovieLoopTable;
using orvik::test::MovieOneShots;

struct FramePlan {
    int32_t image = 1;
    int32_t click = 0;
    std::string name = "f";
};

struct SegmentPlan {
    int version = 4;
    int32_t next = 0;
    int32_t sounds = 0, bed = 0, cues = 0;
    std::vector<FramePlan> frames;
};

std::string segment(BO order, const SegmentPlan& s) {
    orvik::test::MovieSegmentPlan plan;
    plan.version = s.version;
    plan.next = s.next;
    plan.sounds = s.sounds, plan.bed = s.bed, plan.cues = s.cues;
    for (const FramePlan& f : s.frames) plan.frames.push_back({f.image, f.click, f.name, 100, 200});
    return orvik::test::MovieSegment(order, plan);
}

std::string field(uint8_t length, std::string_view chars) { return orvik::test::MovieField(length, chars); }
std::string field(std::string_view s) { return orvik::test::MovieField(s); }

struct RegionPlan {
    std::string sound, event, target; // 16-byte fields
};

// Regions i have type 10 + i and corners (1, 2)..(3, 4); the frame's own
// fields are "snd", "evt" and "tgt".
std::string clickRegion(BO order, int16_t type, int32_t hold, uint8_t flags, std::vector<RegionPlan> regions,
                        int32_t claimed = -1, size_t length = 0) {
    std::vector<orvik::test::MovieRegionPlan> out;
    for (size_t i = 0; i < regions.size(); ++i) {
        out.push_back({static_cast<int16_t>(10 + i), 1, 2, 3, 4, regions[i].sound, regions[i].event, regions[i].target});
    }
    return orvik::test::MovieClickRegion(order, type, hold, flags, out, claimed, length, field("snd"), field("evt"),
                                         field("tgt"));
}

std::string oneShots(BO order, std::vector<std::pair<int32_t, std::string>> sounds, std::vector<std::string> follows) {
    return MovieOneShots(order, sounds, follows);
}

std::string loopTable(BO order, std::vector<int16_t> play, std::vector<int32_t> locs) {
    return MovieLoopTable(order, play, locs);
}

std::string cueTable(BO order, int32_t claimed, std::vector<std::pair<int32_t, std::string>> cues) {
    return MovieCueTable(order, claimed, cues);
}

vk::Result<vk::Movie> read(const ContainerWriter& w) { return vk::ReadMovie(vk::Bytes::Copy(w.build())); }

TEST(VkMovie, ReadsSegmentsInEitherOrder) {
    for (BO order : {BO::Little, BO::Big}) {
        // Slots: 0 segment A, 1 image, 2 click region, 3 sounds, 4 bed,
        // 5 cues, 6 segment B.
        ContainerWriter w(order);
        w.add(segment(order, {4, 6, 3, 4, 5, {{1, 2, "Open"}, {1, 0, "Plain"}}}));
        w.add("image");
        w.add(clickRegion(order, 2, 30, 0x0D,
                          {{field("knock"), field("go"), field("door")},
                           {field("bad\x7f"), field(16, "xxxxxxxxxxxxxxx"), field(0, "")}}));
        w.add(oneShots(order, {{7, "Voice/Hello"}, {8, "voice/HELLO"}, {9, ""}}, {"next", "", ""}));
        w.add(loopTable(order, {2, 1, 2, 0}, {10, 11}));
        w.add(cueTable(order, 5, {{120, "bell"}})); // claims 5, holds 1
        w.add(segment(order, {4, 0, 0, 0, 0, {}}));

        auto [movie, err] = read(w);
        ASSERT_FALSE(err) << err.message();
        ASSERT_EQ(movie.Segments.size(), 2u);
        const vk::MovieSegment& a = movie.Segments[0];
        EXPECT_EQ(a.Bias, 0);
        EXPECT_EQ(a.Flags, 0x101);
        EXPECT_TRUE(a.KeySkips);
        EXPECT_EQ(a.MinHoldTicks, 5);
        EXPECT_EQ(a.OriginX, -3);
        EXPECT_EQ(a.OriginY, 40);
        EXPECT_EQ(a.ActionFrame1, "act1");
        EXPECT_EQ(a.ActionFrame2, "act2");
        ASSERT_EQ(a.PaletteRaw.size(), 2048u);
        EXPECT_EQ(a.PaletteRaw[300], 300 & 0xFF);
        EXPECT_TRUE(a.PaletteRaw.owned());
        EXPECT_EQ(a.Height, 384);
        EXPECT_EQ(a.Width, 512);

        ASSERT_EQ(a.Frames.size(), 2u);
        const vk::MovieFrame& open = a.Frames[0];
        EXPECT_EQ(open.Name, "Open");
        EXPECT_EQ(open.Height, 100);
        EXPECT_EQ(open.Width, 200);
        EXPECT_EQ(open.LocationFrame, 1);
        EXPECT_EQ(open.LocationClickRegion, 2);
        EXPECT_EQ(open.Record, 2172);
        EXPECT_EQ(open.Type, 2);
        EXPECT_EQ(open.HoldTicks, 30);
        EXPECT_TRUE(open.WaitsForVoice);
        EXPECT_TRUE(open.PlaysThroughRegions);
        EXPECT_TRUE(open.HoldsDeadline);
        EXPECT_EQ(open.Sound, "snd");
        EXPECT_EQ(open.Event, "evt");
        EXPECT_EQ(open.Target, "tgt");
        ASSERT_EQ(open.Regions.size(), 2u);
        const vk::MovieRegion& r0 = open.Regions[0];
        EXPECT_EQ(r0.Type, 10);
        EXPECT_EQ(r0.Y0, 1);
        EXPECT_EQ(r0.X0, 2);
        EXPECT_EQ(r0.Y1, 3);
        EXPECT_EQ(r0.X1, 4);
        EXPECT_EQ(r0.Sound, "knock");
        EXPECT_EQ(r0.Event, "go");
        EXPECT_EQ(r0.Target, "door");
        EXPECT_EQ(r0.Record, 1094);
        // A byte 0x7F, a length of 16 and a length of 0 all read as empty.
        EXPECT_EQ(open.Regions[1].Sound, "");
        EXPECT_EQ(open.Regions[1].Event, "");
        EXPECT_EQ(open.Regions[1].Target, "");
        EXPECT_EQ(a.Frames[1].Type, vk::kMovieFramePlain);
        EXPECT_EQ(a.Frames[1].LocationClickRegion, 0);

        EXPECT_EQ(a.AudioChunks, (std::vector<int64_t>{11, 10, 11}));
        EXPECT_TRUE(a.AudioLoops);
        EXPECT_EQ(a.SoundOrder, std::vector<std::string>{"voice/hello"});
        EXPECT_EQ(a.Sounds.at("voice/hello"), 8);
        EXPECT_EQ(a.SoundFollows.at("voice/hello"), "next");
        ASSERT_EQ(a.Cues.size(), 1u);
        EXPECT_EQ(a.Cues[0].Tick, 120);
        EXPECT_EQ(a.Cues[0].Target, "bell");

        EXPECT_EQ(movie.Segments[1].Bias, 6);
        EXPECT_EQ(movie.Segments[1].File, a.File);
        EXPECT_FALSE(movie.Segments[1].AudioLoops);
    }
}

TEST(VkMovie, ChainEnds) {
    // Segments at 0 -> 1 -> 2, then the third's next index.
    for (int32_t next : {0, 2, 1, 99, -1}) {
        ContainerWriter w;
        w.add(segment(BO::Little, {4, 1, 0, 0, 0, {}}));
        w.add(segment(BO::Little, {4, 2, 0, 0, 0, {}}));
        w.add(segment(BO::Little, {4, next, 0, 0, 0, {}}));
        auto [movie, err] = read(w);
        ASSERT_FALSE(err) << next << ": " << err.message();
        EXPECT_EQ(movie.Segments.size(), 3u) << next;
    }
    ContainerWriter one;
    one.add(segment(BO::Little, {4, 0, 0, 0, 0, {}}));
    EXPECT_EQ(read(one).value.Segments.size(), 1u);
}

TEST(VkMovie, ClickRegionRecordsTooShort) {
    ContainerWriter w;
    w.add(segment(BO::Little, {4, 0, 0, 0, 0, {{1, 1, "a"}, {1, 2, "b"}, {1, 3, "c"}, {1, 4, "d"}}}));
    w.add(clickRegion(BO::Little, 2, 9, 0, {}, 0, 65));
    w.add(clickRegion(BO::Little, 2, 9, 0, {}, 3, 1100));
    w.gap();
    w.add(clickRegion(BO::Little, 3, 9, 0, {}, 0, 66));
    auto [movie, err] = read(w);
    ASSERT_FALSE(err) << err.message();
    const auto& f = movie.Segments.at(0).Frames;
    EXPECT_EQ(f[0].Type, vk::kMovieFramePlain); // 65 bytes: not read at all
    EXPECT_EQ(f[0].Sound, "");
    EXPECT_EQ(f[1].Type, 2); // 1100 bytes: read, but no room for any region
    EXPECT_EQ(f[1].Sound, "snd");
    EXPECT_TRUE(f[1].Regions.empty());
    EXPECT_EQ(f[2].Type, vk::kMovieFramePlain); // a gap slot
    EXPECT_EQ(f[3].Type, 3);                     // 66 bytes: just long enough
    EXPECT_EQ(f[3].Target, "tgt");
}

TEST(VkMovie, BadMoviesFailWithTheirTexts) {
    struct Case {
        const char* name;
        ContainerWriter w;
        const char* want;
    };
    std::vector<Case> cases;
    cases.push_back({"no containers", ContainerWriter(), "asset has no header"});
    {
        ContainerWriter w;
        w.add("x");
        cases.push_back({"one-byte segment", w, "unsupported MOV version 0"});
    }
    {
        ContainerWriter w(BO::Big);
        w.add(segment(BO::Big, {3, 0, 0, 0, 0, {}}));
        cases.push_back({"version 3", w, "unsupported MOV version 3"});
    }
    {
        ContainerWriter w;
        std::string seg = segment(BO::Little, {4, 0, 0, 0, 0, {{}}});
        seg[2168] = 5;
        w.add(seg);
        cases.push_back({"frame count", w, "invalid asset table: 5 records of 42 bytes at 2172 in 2214 bytes"});
    }
    {
        ContainerWriter w;
        w.add(segment(BO::Little, {4, 0, 0, 0, 0, {}}).substr(0, 100));
        cases.push_back({"cut segment", w, "truncated VelkoFactory data at 100: need 4 bytes, have 100"});
    }
    {
        ContainerWriter w;
        w.add(segment(BO::Little, {4, 0, 1, 0, 0, {}}));
        w.add("abc");
        cases.push_back({"sound table", w, "truncated VelkoFactory data at 4: need 4 bytes, have 3"});
    }
    {
        ContainerWriter w;
        w.add(segment(BO::Little, {4, 1, 0, 0, 0, {}}));
        w.add(segment(BO::Little, {2, 0, 0, 0, 0, {}}));
        cases.push_back({"second segment", w, "unsupported MOV version 2"});
    }
    for (auto& c : cases) {
        auto [movie, err] = read(c.w);
        ASSERT_TRUE(err) << c.name;
        EXPECT_EQ(err.message(), c.want) << c.name;
        EXPECT_TRUE(movie.Segments.empty()) << c.name;
    }
}

} // namespace
