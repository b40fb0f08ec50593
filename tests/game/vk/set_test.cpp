#include "game/vk/set.h"

#include <gtest/gtest.h>

#include "game/vk/container.h"
#include "tests/game/vk/asset_blob.h"
#include "tests/game/vk/seed_writer.h"
#include "tests/support/set_writer.h"

namespace vk::test {
namespace {

using orvik::test::PutStarRecord;
using orvik::test::StarPathContainer;

// One frame record of a frame register.
void putFrame(Blob& b, int k, int64_t motion, int64_t viewID, int64_t picture = 0) {
    const size_t rec = 12 + 60 * k;
    b.f64(rec, 1.25 * k).f64(rec + 8, -2.0).f64(rec + 16, 3.5).f64(rec + 24, 90);
    b.i16(rec + 32, 10 + k).i16(rec + 34, -20).i16(rec + 36, 30).i16(rec + 38, 64);
    b.i32(rec + 40, motion)
        .i32(rec + 44, picture)
        .i32(rec + 48, 100 + k)
        .i32(rec + 52, 7)
        .i32(rec + 56, viewID);
}

Blob frameRegister(int count, int64_t destination) {
    Blob b;
    b.i32(4, count).i32(8, destination).resize(12 + 60 * count);
    return b;
}

// A ring of 8 frames: frame 2 shows view 5, frame 6 view 7; the others are
// in-between frames.
Blob turnRing() {
    Blob b = frameRegister(8, 3);
    for (int k = 0; k < 8; ++k) putFrame(b, k, 0, -1, 40 + k);
    putFrame(b, 2, 1, 5, 42);
    putFrame(b, 6, 1, 7, 46);
    return b;
}

enum Slot { kHead, kScenes, kViews, kTurn0, kObjects, kTransitions, kInfo, kRun, kStars, kRoute, kSlots };

// A set with one scene of two views (the first with one object), a ring of
// turning frames, one transition and three star records.
std::vector<Blob> setSlots() {
    std::vector<Blob> s(kSlots);
    Blob& head = s[kHead];
    head.version(4);
    head.i32(8, 77); // Turns 1 of the scene names slot 0: its Destination
    head.i32(24, 11).i32(28, -12).i16(36, 300).i16(38, 400).i16(44, 50).i16(46, 60);
    head.i32(84, kTransitions).i32(88, kStars).i32(92, 42).i32(96, kScenes).i32(100, 1);
    head.pstr(112, "Harbour").i16(132, 512).i16(134, 384);
    head.bytes(242, TestPalette());
    head.i16(2554, 6).i16(2568, 900);
    head.pstr(2574, "Dock").pstr(2590, "North");

    Blob& scenes = s[kScenes];
    scenes.i16(4, 1).i16(6, 2).i16(8, 3).i32(10, kViews).i32(14, kTurn0).i32(18, 0).i32(22, 31);
    scenes.pstr(26, "Pier").resize(42);

    Blob& views = s[kViews];
    views.f64(0, 1.5).f64(8, 2.5).f64(16, -3.5).i32(48, 2);
    views.f64(52, 45.0).i16(60, 32).i32(62, 2).f64(66, 1.7).i32(74, 5).i32(78, kObjects).pstr(82, "EastView");
    views.f64(98, 90.0).i16(106, 64).i32(108, 1).f64(112, 1.8).i32(120, 7).i32(124, 0).pstr(128, "SouthView");
    views.resize(52 + 2 * 46);

    Blob& objects = s[kObjects];
    objects.i32(0, 1);
    objects.i16(12, 8).i16(16, 100).i16(18, 200).i16(20, 150).i16(22, 260).i32(24, 33).pstr(28, "Door");
    objects.resize(8 + 36);

    s[kTurn0] = turnRing();

    Blob& transitions = s[kTransitions];
    transitions.i32(4, 1).i32(8, kInfo).i32(12, kRun).i32(16, kTurn0).resize(8 + 16);

    Blob& info = s[kInfo];
    info.i32(6, 5).i32(10, 7);
    info.f64(14, 1).f64(22, 2).f64(30, 3).f64(38, 4).f64(46, 5).f64(54, 6);
    info.pstr(62, "ToStairs").i32(78, 2);
    info.f64(82, 7).f64(90, 8).f64(98, 9).f64(106, 10).f64(114, 11).f64(122, 12);

    Blob& run = s[kRun];
    run = frameRegister(2, 9);
    putFrame(run, 0, 2, -1, 50);
    putFrame(run, 1, 2, 7, 51);

    Blob& stars = s[kStars];
    stars.i32(0, 3);
    PutStarRecord(stars, 0, {4, 1, 2, 3, "Start"}, {0, 0, 0, 0, "ghost-1"}, kRoute);
    PutStarRecord(stars, 1, {8, 5, 6, 7, "gate.a"}, {16, 0, 0, 5, "Gate_B"}, kRoute);
    PutStarRecord(stars, 2, {1, 1, 1, 1, "well"}, {2, 2, 2, 2, "no way"}, kRoute);

    s[kRoute] = Blob().bytes(0, StarPathContainer(4, {{1, 2, 3, 0}, {4, 5, 6, 9}}));
    return s;
}

std::string buildFile(const std::vector<Blob>& slots, ByteOrder order) {
    ContainerWriter w(order);
    for (const Blob& b : slots) w.add(b.str());
    return w.build();
}

TEST(VkSet, ReadsEveryTableInBothByteOrders) {
    for (ByteOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        const std::string file = buildFile(setSlots(), order);
        WriteSeed("vk_read_set", OrderName(order), file);
        auto [set, err] = ReadSet(FileBytes(file));
        ASSERT_TRUE(err.ok()) << err.message();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->Version, 4);
        EXPECT_EQ(set->ColorCount, 128);
        EXPECT_FALSE(set->FocalLength.has_value());
        EXPECT_EQ(set->File->Order, order == ByteOrder::Little ? vk::ByteOrder::Little : vk::ByteOrder::Big);
        EXPECT_EQ(set->MapLight, 11);
        EXPECT_EQ(set->MapDark, -12);
        EXPECT_EQ(set->MapHeight, 300);
        EXPECT_EQ(set->MapWidth, 400);
        EXPECT_EQ(set->SetDimensionsY, 50);
        EXPECT_EQ(set->SetDimensionsX, 60);
        EXPECT_EQ(set->MainScript, 42);
        EXPECT_EQ(set->SetName, "Harbour");
        EXPECT_EQ(set->ViewPortWidth, 512);
        EXPECT_EQ(set->ViewPortHeight, 384);
        EXPECT_EQ(set->ZLevelCount, 6);
        EXPECT_EQ(set->ZFarMax, 900);
        EXPECT_EQ(set->PaletteRaw.str(), TestPalette());
        EXPECT_EQ(set->DefaultSceneName, "Dock");
        EXPECT_EQ(set->DefaultViewName, "North");

        ASSERT_EQ(set->Scenes.size(), 1u);
        const Scene& sc = set->Scenes[0];
        EXPECT_EQ(sc.SceneName, "Pier");
        EXPECT_EQ(sc.Record, 0);
        EXPECT_EQ((std::array<int64_t, 3>{sc.XAxisMap, sc.ZAxisMap, sc.YAxisMap}),
                  (std::array<int64_t, 3>{1, 2, 3}));
        EXPECT_EQ(sc.LocationScript, 31);
        EXPECT_EQ(sc.SceneLocation, (std::array<double, 3>{1.5, 2.5, -3.5}));
        ASSERT_EQ(sc.Views.size(), 2u);
        const SceneView& v0 = sc.Views[0];
        EXPECT_EQ(v0.Rotation, 45.0);
        EXPECT_EQ(v0.Rotation8, 32);
        EXPECT_EQ(v0.ViewPairType, 2);
        EXPECT_EQ(v0.CameraHeight, 1.7);
        EXPECT_EQ(v0.ViewID, 5);
        EXPECT_EQ(v0.ViewName, "EastView");
        EXPECT_EQ(v0.Record, 52);
        ASSERT_EQ(v0.Objects.size(), 1u);
        const ObjectEntry& o = v0.Objects[0];
        EXPECT_EQ(o.Rotation8, 8);
        EXPECT_EQ(o.StartRegionY, 100);
        EXPECT_EQ(o.StartRegionX, 200);
        EXPECT_EQ(o.EndRegionY, 150);
        EXPECT_EQ(o.EndRegionX, 260);
        EXPECT_EQ(o.LocationScript, 33);
        EXPECT_EQ(o.Identifier, "Door");
        EXPECT_EQ(o.Record, 8);
        EXPECT_EQ(sc.Views[1].ViewName, "SouthView");
        EXPECT_EQ(sc.Views[1].Record, 98);
        EXPECT_TRUE(sc.Views[1].Objects.empty());

        ASSERT_EQ(sc.Turns[0].Frames.size(), 8u);
        EXPECT_EQ(sc.Turns[0].Destination, 3);
        const FrameInfo& f = sc.Turns[0].Frames[2];
        EXPECT_EQ(f.PosX, 2.5);
        EXPECT_EQ(f.PosZ, -2.0);
        EXPECT_EQ(f.PosY, 3.5);
        EXPECT_EQ(f.AxisX, 90);
        EXPECT_EQ(f.PosX16, 12);
        EXPECT_EQ(f.PosZ16, -20);
        EXPECT_EQ(f.PosY16, 30);
        EXPECT_EQ(f.AxisX8, 64);
        EXPECT_EQ(f.MotionInfo, 1);
        EXPECT_EQ(f.FrameContainerLoc, 42);
        EXPECT_EQ(f.FramePairID, 102);
        EXPECT_EQ(f.TransitionLog, 7);
        EXPECT_EQ(f.ViewID, 5);
        // A turn register in slot 0 is read from the head container like any other.
        EXPECT_EQ(sc.Turns[1].Destination, 77);
        EXPECT_TRUE(sc.Turns[1].Frames.empty());

        ASSERT_EQ(set->Transitions.size(), 1u);
        const Transition& t = set->Transitions[0];
        EXPECT_EQ(t.LocationTransitionInfo, kInfo);
        EXPECT_EQ(t.ViewIDstart, 5);
        EXPECT_EQ(t.ViewIDend, 7);
        EXPECT_EQ(t.Start, (std::array<double, 3>{1, 2, 3}));
        EXPECT_EQ(t.End, (std::array<double, 3>{4, 5, 6}));
        EXPECT_EQ(t.TransitionName, "ToStairs");
        ASSERT_EQ(t.Waypoints.size(), 2u);
        EXPECT_EQ(t.Waypoints[1], (std::array<double, 3>{10, 11, 12}));
        EXPECT_EQ(t.FrameRegisters[0].Destination, 9);
        ASSERT_EQ(t.FrameRegisters[0].Frames.size(), 2u);
        EXPECT_EQ(t.FrameRegisters[0].Frames[1].FrameContainerLoc, 51);
        EXPECT_EQ(t.FrameRegisters[1].Frames.size(), 8u);
    }
}

TEST(VkSet, StarsAndRoutesNeedValidIdentifiers) {
    auto [set, err] = ReadSet(FileBytes(buildFile(setSlots(), ByteOrder::Little)));
    ASSERT_TRUE(err.ok()) << err.message();
    // The second star of the first record stands at (0, 0, 0) and the one of
    // the last record holds a space: neither is added.
    struct Want {
        const char* id;
        int64_t rot, x, z, y, record, limit;
    };
    const Want want[] = {
        {"Start", 4, 1, 2, 3, 12, 17},
        {"gate.a", 8, 5, 6, 7, 66, 17},
        {"Gate_B", 16, 0, 0, 5, 92, 15},
        {"well", 1, 1, 1, 1, 120, 17},
    };
    ASSERT_EQ(set->Actors.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const Actor& a = set->Actors[i];
        EXPECT_EQ(a.Identifier, want[i].id);
        EXPECT_EQ(
            (std::array<int64_t, 6>{a.Rotation8, a.PositionX, a.PositionZ, a.PositionY, a.Record, a.IDLimit}),
            (std::array<int64_t, 6>{want[i].rot, want[i].x, want[i].z, want[i].y, want[i].record,
                                    want[i].limit}))
            << want[i].id;
    }
    // Routes need both identifiers valid, position or not.
    ASSERT_EQ(set->StarPaths.size(), 2u);
    EXPECT_EQ(set->StarPaths[0].A, "Start");
    EXPECT_EQ(set->StarPaths[0].B, "ghost-1");
    EXPECT_EQ(set->StarPaths[1].A, "gate.a");
    EXPECT_EQ(set->StarPaths[1].B, "Gate_B");
    EXPECT_EQ(set->StarPaths[1].Container, kRoute);
}

TEST(VkSet, RouteSlotZeroMakesNoPath) {
    std::vector<Blob> slots = setSlots();
    Blob stars;
    stars.i32(0, 1);
    PutStarRecord(stars, 0, {0, 1, 1, 1, "a"}, {0, 1, 1, 1, "b"}, 0);
    slots[kStars] = stars;
    auto [set, err] = ReadSet(FileBytes(buildFile(slots, ByteOrder::Little)));
    ASSERT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(set->Actors.size(), 2u);
    EXPECT_TRUE(set->StarPaths.empty());
}

TEST(VkSet, StarIdentifierRule) {
    const struct {
        const char* id;
        bool valid;
    } cases[] = {
        {"", false},
        {"a", true},
        {"Az09-._", true},
        {"abcdefghijklmnopqrst", true},
        {"abcdefghijklmnopqrstu", false},
        {"two words", false},
        {"caf\xc3\xa9", false},
        {"a/b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidStarIdentifier(c.id), c.valid) << c.id;
}

TEST(VkSet, RejectsOtherVersionsAndBrokenFiles) {
    const struct {
        Blob head;
        const char* want;
    } cases[] = {
        {Blob(3000).version(1), "unsupported SET version 1"},
        {Blob(3000).version(5), "unsupported SET version 5"},
        {Blob(5).version(4).resize(5), "unsupported SET version 0"}, // too short to hold the word
    };
    for (const auto& c : cases) {
        auto [set, err] = ReadSet(FileBytes(buildFile({c.head}, ByteOrder::Little)));
        EXPECT_EQ(set, nullptr);
        EXPECT_EQ(err.message(), c.want);
    }
    auto [set, err] = ReadSet(FileBytes(ContainerWriter().build()));
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(err.message(), "asset has no header");
}

TEST(VkSet, BrokenTablesKeepTheRestOfTheSet) {
    {
        // A scene count the scene table cannot hold: no scenes, the table
        // failure, and the transitions and stars still read.
        std::vector<Blob> slots = setSlots();
        slots[kHead].i32(100, 3);
        auto [set, err] = ReadSet(FileBytes(buildFile(slots, ByteOrder::Little)));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(err.message(), "invalid asset table: 3 records of 42 bytes at 0 in 42 bytes");
        EXPECT_TRUE(set->Scenes.empty());
        EXPECT_EQ(set->Transitions.size(), 1u);
        EXPECT_EQ(set->Actors.size(), 4u);
    }
    {
        // A view table pointing nowhere: the scene keeps its record fields.
        std::vector<Blob> slots = setSlots();
        slots[kScenes].i32(10, 99);
        auto [set, err] = ReadSet(FileBytes(buildFile(slots, ByteOrder::Little)));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(err.message(), "truncated VelkoFactory data at 0: need 8 bytes, have 0");
        ASSERT_EQ(set->Scenes.size(), 1u);
        EXPECT_EQ(set->Scenes[0].SceneName, "Pier");
        EXPECT_TRUE(set->Scenes[0].Views.empty());
        EXPECT_EQ(set->Scenes[0].Turns[0].Frames.size(), 8u);
    }
    {
        // A name too long for its field latches the string failure.
        std::vector<Blob> slots = setSlots();
        slots[kHead].pstr(2574, "AVeryLongSceneName");
        auto [set, err] = ReadSet(FileBytes(buildFile(slots, ByteOrder::Little)));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(err.message(), "Pascal string length 18 exceeds field 15");
        EXPECT_EQ(set->DefaultSceneName, "");
        EXPECT_EQ(set->DefaultViewName, "");
        EXPECT_EQ(set->Scenes.size(), 1u);
    }
}

TEST(VkSet, StarPathLayoutsAndMissingSlots) {
    ContainerWriter w;
    w.add(Blob(6).version(4).str());
    w.gap();
    const int v4 = w.add(setSlots()[kRoute].str());
    const int v1 = w.add(StarPathContainer(1, {{-7, 8, 9, 10}}));
    const int short4 = w.add(std::string(4, '\0'));
    const int overfull = w.add(Blob().i32(8, 3).resize(20 + 16).str());
    auto [file, err] = ReadFile(FileBytes(w.build()));
    ASSERT_TRUE(err.ok()) << err.message();

    auto [points, perr] = ReadStarPath(file, v4, 4);
    ASSERT_TRUE(perr.ok()) << perr.message();
    ASSERT_EQ(points.size(), 2u);
    // Stored X, Z, Y, FromPrev.
    EXPECT_EQ((std::array<int64_t, 4>{points[1].X, points[1].Z, points[1].Y, points[1].FromPrev}),
              (std::array<int64_t, 4>{4, 5, 6, 9}));

    auto [old, oerr] = ReadStarPath(file, v1, 1);
    ASSERT_TRUE(oerr.ok()) << oerr.message();
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].X, -7);
    EXPECT_EQ(old[0].Y, 9);

    for (int64_t slot : {int64_t{1}, int64_t{-1}, int64_t{99}}) {
        auto [none, nerr] = ReadStarPath(file, slot, 4);
        EXPECT_TRUE(none.empty());
        EXPECT_TRUE(nerr.ok()) << slot;
    }
    EXPECT_EQ(ReadStarPath(file, short4, 4).err.message(),
              "truncated VelkoFactory data at 8: need 4 bytes, have 4");
    EXPECT_EQ(ReadStarPath(file, overfull, 4).err.message(),
              "invalid asset table: 3 records of 8 bytes at 20 in 36 bytes");
}

std::vector<int64_t> pictures(const std::vector<FrameInfo>& frames) {
    std::vector<int64_t> out;
    for (const FrameInfo& f : frames) out.push_back(f.FrameContainerLoc);
    return out;
}

TEST(VkSet, TurnRingWalksToTheNextView) {
    auto [set, err] = ReadSet(FileBytes(buildFile(setSlots(), ByteOrder::Little)));
    ASSERT_TRUE(err.ok()) << err.message();
    const Scene& sc = set->Scenes[0];
    const struct {
        int64_t view, direction, wantView;
        std::vector<int64_t> wantPictures; // frame k shows picture 40 + k
    } cases[] = {
        {5, 0, 7, {43, 44, 45, 46}},
        {7, 0, 5, {47, 40, 41, 42}}, // wraps round the ring
        {9, 0, 9, {}},               // no frame shows view 9
        {5, 2, 5, {}},               // no such direction
        {5, -1, 5, {}},
        {5, 1, 5, {}}, // the other ring is empty
    };
    for (const auto& c : cases) {
        TurnResult r = sc.TurnRing(c.view, c.direction);
        EXPECT_EQ(r.ViewID, c.wantView) << c.view << "/" << c.direction;
        EXPECT_EQ(pictures(r.Frames), c.wantPictures) << c.view << "/" << c.direction;
    }

    // A ring where only the start frame shows a view comes all the way round.
    Scene lone;
    lone.Turns[0].Frames.resize(3);
    for (int k = 0; k < 3; ++k) lone.Turns[0].Frames[k].FrameContainerLoc = k;
    lone.Turns[0].Frames[1].MotionInfo = 1;
    lone.Turns[0].Frames[1].ViewID = -4;
    TurnResult r = lone.TurnRing(-4, 0);
    EXPECT_EQ(r.ViewID, -4);
    EXPECT_EQ(pictures(r.Frames), (std::vector<int64_t>{2, 0, 1}));
}

} // namespace
} // namespace vk::test
