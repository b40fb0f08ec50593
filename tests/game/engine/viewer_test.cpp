#include "game/engine/viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "tests/game/engine/allocation_count.h"
#include "tests/game/engine/viewer_fixture.h"

namespace engine {
namespace {

using test::Fixture;
using namespace test;

TEST(SetViewer, ConstructionRefusesSetsWithoutScenesOrViews) {
    Fixture f(false);
    auto set = std::make_shared<vk::Set>(*f.set);
    set->Scenes.clear();
    auto [v1, e1] = NewSetViewer(set, *f.s, "", "", nullptr, nullptr);
    EXPECT_FALSE(v1);
    EXPECT_EQ(e1.message(), "set \"Garden\" has no scenes");
    set = std::make_shared<vk::Set>(*f.set);
    set->Scenes[1].Views.clear();
    auto [v2, e2] = NewSetViewer(set, *f.s, "", "", nullptr, nullptr);
    EXPECT_FALSE(v2);
    EXPECT_EQ(e2.message(), "set \"Garden\" scene \"Pond\" has no views");
}

TEST(SetViewer, OpensAtTheDefaultsMatchedByteForByte) {
    struct Case {
        std::string scene, view;
        int64_t wantScene, wantView;
    } cases[] = {
        {"Gate", "South", 0, 1},
        {"Pond", "East", 1, 0},
        {"pond", "East", 0, 0}, // case differs: scene 0, whose views have no "East"
        {"Nowhere", "south", 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f(false);
        f.set->DefaultSceneName = c.scene;
        f.set->DefaultViewName = c.view;
        f.make();
        EXPECT_EQ(f.v->SceneIdx, c.wantScene) << c.scene;
        EXPECT_EQ(f.v->ViewIdx, c.wantView) << c.view;
    }
}

TEST(SetViewer, ConstructionWiresTheHubAndLogsTheBanks) {
    Fixture f(false);
    vk::Actor a;
    a.Identifier = "Bench";
    a.PositionX = 1, a.PositionY = 2, a.PositionZ = 3;
    f.set->Actors = {a};
    std::vector<RoomStar> settled;
    std::string current;
    RoomRuntimes rt;
    rt.SetCurrentSet = [&](const std::string& s) { current = s; };
    rt.SettleStars = [&](const std::vector<RoomStar>& stars, bool v1) {
        settled = stars;
        EXPECT_FALSE(v1);
    };
    std::vector<std::string> reads;
    f.s->Read = [&](const std::string& name) {
        reads.push_back(name);
        return vk::Result<vk::Bytes>{};
    };
    auto [v, err] = NewSetViewer(f.set, *f.s, "pond", "", nullptr, nullptr, rt);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(current, "garden");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].Identifier, "Bench");
    EXPECT_EQ(settled[0].PositionZ, 3);
    EXPECT_TRUE(f.s->StarRegistry.Has("bench"));
    EXPECT_EQ(reads, (std::vector<std::string>{"garden.trk", "garden.sfx", "garden.11k", "unilib.trk"}));
    EXPECT_EQ(f.s->CurrentSceneName(), "pond");
    EXPECT_EQ(f.s->CurrentViewName(), "east");
    auto listener = f.s->Listener();
    ASSERT_TRUE(listener);

    // A failing bank read ends construction.
    f.s->Read = [](const std::string&) { return vk::Result<vk::Bytes>{{}, vk::Error::New("disc gone")}; };
    auto [none, e2] = NewSetViewer(f.set, *f.s, "", "", nullptr, nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(e2.message(), "disc gone");
}

TEST(SetViewer, StatusLines) {
    Fixture f;
    EXPECT_EQ(f.hud, (std::vector<std::string>{})); // the start view is shown before OnHUD is set
    ASSERT_FALSE(f.v->ShowView());
    EXPECT_EQ(f.hud.back(), "Garden — Gate / North  ·  ↑ path");
    auto [found, err] = f.v->JumpTo("gate", "south");
    EXPECT_TRUE(found);
    EXPECT_EQ(f.hud.back(), "Garden — Gate / South");

    // Two roads in transition order, and the hot spots counted.
    auto set = std::make_shared<vk::Set>(*f.set);
    vk::Transition back = set->Transitions[0];
    back.TransitionName = "loop";
    back.ViewIDstart = 99, back.ViewIDend = 10;
    back.FrameRegisters[1] = back.FrameRegisters[0];
    set->Transitions.push_back(back);
    set->Scenes[0].Views[0].Objects.resize(2);
    Fixture g(false);
    g.set = set;
    g.make();
    ASSERT_FALSE(g.v->ShowView());
    EXPECT_EQ(g.hud.back(), "Garden — Gate / North  ·  ↑ path, loop  ·  2 hotspot(s)");
    auto roads = g.v->AvailableRoads();
    ASSERT_EQ(roads.size(), 2u);
    EXPECT_EQ(roads[1].Register, 1);
    EXPECT_EQ(roads[1].ArriveViewID, 99);
}

TEST(SetViewer, ARoadFromAViewToItselfIsOneRoad) {
    Fixture f(false);
    f.set->Transitions[0].ViewIDend = 10;
    f.set->Transitions[0].FrameRegisters[1] = f.set->Transitions[0].FrameRegisters[0];
    f.make();
    auto roads = f.v->AvailableRoads();
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_EQ(roads[0].Register, 0);
}

TEST(SetViewer, StandingImageByPictureMode) {
    struct Case {
        std::string mode;
        int want;
    } cases[] = {{"original", kNorth1}, {"sharp", kNorth1}, {"soft", kNorth0}};
    for (const Case& c : cases) {
        Fixture f(false);
        f.s->PictureMode = c.mode;
        f.make();
        EXPECT_EQ(f.shown(), c.want) << c.mode;
    }
    // Soft falls back to ring 1 when ring 0 has no image; a view without a
    // standing record in ring 0 shows nothing, without an error.
    Fixture f(false);
    f.s->PictureMode = "soft";
    f.set->Scenes[0].Turns[0].Frames[0].FrameContainerLoc = 0; // no picture
    f.set->Scenes[0].Turns[0].Frames[2].MotionInfo = 0;
    f.make();
    EXPECT_EQ(f.shown(), kNorth1);
    auto [found, err] = f.v->JumpTo("gate", "south");
    EXPECT_FALSE(err);
    EXPECT_EQ(f.v->RoomFrame(), nullptr);
}

TEST(SetViewer, JumpToMatchesNamesIgnoringCase) {
    Fixture f;
    auto [missing, e0] = f.v->JumpTo("nowhere", "north");
    EXPECT_FALSE(missing);
    EXPECT_EQ(f.v->SceneIdx, 0);
    EXPECT_EQ(f.shown(), kNorth1);

    // An unknown view name lands on the view nearest the remembered
    // heading, which is used once; then on the heading of the view shown.
    f.s->LastRotation = 3.0;
    auto [found, e1] = f.v->JumpTo("GATE", "attic");
    EXPECT_TRUE(found);
    EXPECT_EQ(f.v->ViewIdx, 1);
    EXPECT_FALSE(f.s->LastRotation);
    auto [again, e2] = f.v->JumpTo("gate", "attic");
    EXPECT_EQ(f.v->ViewIdx, 1); // nearest to South's own heading
    auto [pond, e3] = f.v->JumpTo("Pond", "");
    EXPECT_EQ(f.v->SceneIdx, 1);
    EXPECT_EQ(f.v->ViewIdx, 0);
    EXPECT_EQ(f.shown(), kEast1);
}

TEST(SetViewer, Headings) {
    EXPECT_NEAR(angularDistance(0.1, 2 * std::numbers::pi - 0.1), 0.2, 1e-12);
    EXPECT_NEAR(angularDistance(-std::numbers::pi, std::numbers::pi), 0, 1e-12);
    vk::Scene s;
    EXPECT_EQ(nearestView(s, 1), 0);
    s.Views.resize(3);
    s.Views[0].Rotation = 1, s.Views[1].Rotation = 3, s.Views[2].Rotation = -1;
    EXPECT_EQ(nearestView(s, 0), 0); // equally near: the first
    EXPECT_EQ(nearestView(s, 2.9), 1);
}

TEST(SetViewer, PalettesAndTheirIdentities) {
    Fixture f;
    DrawSignature a;
    a.Reset();
    f.v->RoomSignature(a);
    const uint64_t id = f.v->PaletteID();

    f.v->RefreshRoomGamma(); // unchanged gamma: nothing rebuilt
    EXPECT_EQ(f.v->PaletteID(), id);
    const Palette before = f.v->RoomPalette();
    f.v->ApplyRoomClut(ClutDim{0, 255, 255});
    EXPECT_NE(f.v->PaletteID(), id);
    EXPECT_EQ(f.v->RoomPalette()[4 * 5], 0); // dimmed to black
    EXPECT_NE(before[4 * 5], 0);
    DrawSignature b;
    b.Reset();
    f.v->RoomSignature(b);
    EXPECT_NE(a, b);
    f.v->ApplyRoomClut(std::nullopt);
    EXPECT_EQ(f.v->RoomPalette(), before);

    // The banded prop palette: set colours below ColorCount, the stage's above.
    Palette stage(1024, 7);
    Palette band = f.v->BandPropPalette(stage);
    EXPECT_EQ(band[4 * 10], f.v->RoomPropPalette()[4 * 10]);
    EXPECT_NE(band[4 * 200], f.v->RoomPropPalette()[4 * 200]);
    EXPECT_EQ(f.v->BandPropPalette(stage), band);
}

TEST(SetViewer, BandedPaletteOfAFullSetPaletteIsTheSets) {
    Fixture f(false);
    f.set->ColorCount = 256;
    f.make();
    EXPECT_EQ(f.v->BandPropPalette(Palette(1024, 7)), f.v->RoomPropPalette());
}

TEST(SetViewer, Cameras) {
    Fixture f(false);
    f.set->CameraSetback = 10;
    f.make();
    WorldCamera c = f.v->CurrentWorldCamera();
    EXPECT_EQ(c.CX, 256);
    EXPECT_EQ(c.CY, 132);
    EXPECT_EQ(c.F, 256);
    EXPECT_EQ(c.ClipW, 512);
    EXPECT_EQ(c.X, 100 - 10); // the standing frame's position, set back along heading 0
    EXPECT_EQ(c.Y, 200);
    EXPECT_EQ(c.Z, 30);

    // Without a standing record: the scene's map position and the view's height.
    Fixture g(false);
    g.set->Scenes[0].Turns[0].Frames.clear();
    g.set->Scenes[0].Views[0].CameraHeight = 0.5;
    g.set->Scenes[0].Views[0].Rotation8 = -1;
    g.set->CameraSetback = 100;
    g.set->ViewPortWidth = 600, g.set->ViewPortHeight = 300;
    g.make();
    WorldCamera d = g.v->CurrentWorldCamera();
    g.set->Scenes[0].Views[0].Rotation8 = 255;
    WorldCamera e = g.v->CurrentWorldCamera();
    EXPECT_EQ(d.X, e.X);
    EXPECT_EQ(d.Y, e.Y);
    EXPECT_EQ(d.Z, 256);
    EXPECT_EQ(d.F, 300);
    EXPECT_EQ(d.X, 5 - std::floor(std::cos(255 * 2 * std::numbers::pi / 256) * 100 + 0.5));
}

TEST(SetViewer, FramesWithoutDepthGiveNoMask) {
    Fixture f;
    EXPECT_FALSE(f.v->RoomOcclusion());
}

TEST(SetViewer, ThemeStartsOnlyWithoutOne) {
    Fixture f;
    f.s->CurrentThemeName = "other.trk";
    EXPECT_FALSE(f.v->StartTheme());
    EXPECT_EQ(f.s->CurrentThemeName, "other.trk");
    f.s->CurrentThemeName = "none";
    EXPECT_FALSE(f.v->StartTheme()); // no bank holds a theme
    EXPECT_EQ(f.s->CurrentThemeName, "none");
}

TEST(SetViewer, StartFiresOpenSetAndScene) {
    Fixture f;
    f.v->Start();
    EXPECT_EQ(f.notes, (std::vector<std::string>{"openscene Gate"}));
    EXPECT_EQ(f.v->Scripts->LastSceneIdx, 0);
    Fixture g;
    g.s->RestoringSave = true;
    g.v->Start();
    EXPECT_TRUE(g.notes.empty());
    EXPECT_EQ(g.v->Scripts->LastSceneIdx, 0);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// A room whose pictures do not decode is reported, never shown half-made.
TEST(SetViewer, CorruptRoomsAreReported) {
    test::Fixture f(false);
    const int64_t script = f.set->Scenes[0].LocationScript; // not a picture
    f.set->Scenes[1].Turns[0].Frames[0].FrameContainerLoc = script;
    f.make();
    auto [found, err] = f.v->JumpTo("pond", "east");
    EXPECT_TRUE(found);
    EXPECT_TRUE(err);
    EXPECT_EQ(f.shown(), test::kNorth1); // the old frame stays

    f.set->DefaultSceneName = "Pond";
    auto [none, e2] = NewSetViewer(f.set, *f.s, "", "", nullptr, nullptr);
    EXPECT_FALSE(none);
    EXPECT_TRUE(e2);
}

TEST(SetViewer, BackgroundWarmingGivesUpAfterItsAttempts) {
    test::Fixture f;
    f.v->Rings->Background = true;
    // Gate's rings and the road take 112 bytes, past half of this budget.
    f.v->Rings->Budget = 200;
    for (int i = 0; i < 2000 && !f.v->WarmDone(); ++i) {
        auto [frame, err] = f.v->AdvanceRoom(i);
        ASSERT_FALSE(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // lets the decode jobs end
    }
    // The current scene and the road decode; Pond's rings would pass the budget.
    EXPECT_TRUE(f.v->WarmDone());
    EXPECT_FALSE(f.v->Rings->NeedsDecode(&f.set->Transitions[0].FrameRegisters[0]));
    EXPECT_TRUE(f.v->Rings->NeedsDecode(&f.set->Scenes[1].Turns[1]));
    EXPECT_LT(f.v->WarmTicks(), SetViewer::kMaxWarmTicks);
}

// Keeps an allocation from being optimised away.
volatile int keptValue = 0;
void keepAlive(std::unique_ptr<int> p) {
    keptValue = keptValue + *p;
}

TEST(SetViewer, DecodedViewsAndTurnFramesAreShownWithoutDecodingOrAllocating) {
    test::Fixture f;
    f.v->OnHUD = [](const std::string&) {};
    // Decode every ring the two views of Gate and their road need.
    for (int64_t view : {1, 0}) {
        f.v->ViewIdx = view;
        ASSERT_FALSE(f.v->ShowView());
        for (int i = 0; i < 8 && !f.v->WarmDone(); ++i) ASSERT_FALSE(f.v->AdvanceRoom(i).err);
    }
    const int64_t decodes = f.v->Rings->ForegroundDecodes();

    test::AllocationCount atRest;
    for (int i = 0; i < 4; ++i) {
        f.v->ViewIdx = i % 2;
        ASSERT_FALSE(f.v->ShowView());
        ASSERT_FALSE(f.v->AdvanceRoom(100 + i).err);
        ASSERT_EQ(f.shown(), i % 2 ? test::kSouth1 : test::kNorth1);
    }
    const int64_t restAllocations = atRest.Since();

    ASSERT_FALSE(f.v->Turn(0, 50));
    const size_t frames = f.v->Animation() ? f.v->Animation()->size() : 0;
    ASSERT_GE(frames, 2u);
    test::AllocationCount turning;
    double now = 1000;
    // Every frame but the last, whose end shows the new view and starts
    // the scene's scripts.
    for (size_t i = 0; i + 1 < frames; ++i, now += 50) ASSERT_FALSE(f.v->AdvanceRoom(now).err);
    const int64_t turnAllocations = turning.Since();
    EXPECT_EQ(f.v->Rings->ForegroundDecodes(), decodes);
    if (!test::AllocationCount::Counting()) GTEST_SKIP() << "allocations are counted only under a sanitizer";
    test::AllocationCount probe; // the count sees an allocation
    keepAlive(std::make_unique<int>(1));
    EXPECT_EQ(probe.Since(), 1);
    EXPECT_EQ(restAllocations, 0);
    EXPECT_EQ(turnAllocations, 0);
}

} // namespace
} // namespace engine
