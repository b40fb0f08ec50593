#include <gtest/gtest.h>

#include "game/engine/viewer.h"
#include "tests/game/engine/viewer_fixture.h"

namespace engine {
namespace {

using test::Fixture;
using namespace test;
using Names = std::vector<std::string>;

TEST(SetViewerNavigation, TurnFramesEndByPictureMode) {
    struct Case {
        std::string mode;
        std::vector<int> frames;
    } cases[] = {
        {"original", {kNorthToSouth, kSouth0, kSouth1}},
        {"sharp", {kNorthToSouth, kSouth1}},
        {"soft", {kNorthToSouth, kSouth0}},
        {"transition", {kNorthToSouth, kSouth0, kSouth1}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.s->PictureMode = c.mode;
        ASSERT_FALSE(f.v->Turn(0));
        EXPECT_EQ(f.animation(), c.frames) << c.mode;
    }
}

TEST(SetViewerNavigation, ATurnClosesAndReopensTheScene) {
    Fixture f;
    ASSERT_FALSE(f.v->Turn(1));
    EXPECT_EQ(f.animation(), (std::vector<int>{kNorthToSouthL, kSouth1}));
    EXPECT_EQ(f.s->CurrentViewName(), "moving");
    EXPECT_TRUE(f.v->Busy());
    EXPECT_FALSE(f.v->Turn(0)); // ignored while animating
    f.pump();
    EXPECT_EQ(f.notes, (Names{"closescene Gate"}));
    EXPECT_EQ(f.v->Scripts->LastSceneIdx, -1);
    f.v->AdvanceRoom(1000);
    EXPECT_EQ(f.shown(), kNorthToSouthL);
    f.v->AdvanceRoom(1050);
    EXPECT_EQ(f.v->ViewIdx, 1);
    EXPECT_FALSE(f.v->Animation());
    EXPECT_EQ(f.shown(), kSouth1);
    EXPECT_EQ(f.s->CurrentViewName(), "south");
    f.pump();
    EXPECT_EQ(f.notes, (Names{"closescene Gate", "openscene Gate"}));
    EXPECT_EQ(f.v->Scripts->LastSceneIdx, 0);
}

TEST(SetViewerNavigation, TheOnlyStandingFrameTurnsAFullCircle) {
    Fixture f;
    ASSERT_TRUE(f.v->JumpTo("pond", "").value);
    f.pump();
    f.notes.clear();
    ASSERT_FALSE(f.v->Turn(0));
    EXPECT_EQ(f.animation(), (std::vector<int>{kEast0, kEast1}));
    f.v->AdvanceRoom(1);
    f.v->AdvanceRoom(100);
    f.pump();
    EXPECT_EQ(f.v->ViewIdx, 0);
    EXPECT_EQ(f.notes, (Names{"closescene Pond", "openscene Pond"}));
}

TEST(SetViewerNavigation, AnimationPace) {
    // 25 ms: the first frame at once, then four frames for a tick 100 ms later.
    Fixture f;
    ASSERT_FALSE(f.v->Walk(25));
    f.v->AdvanceRoom(1000);
    EXPECT_EQ(f.shown(), kWalk);
    f.v->AdvanceRoom(1100);
    EXPECT_EQ(f.shown(), kWalk + 4);

    // 100 ms with ticks every 16 ms: a frame only once 100 ms have passed,
    // the next timed from that tick.
    Fixture g;
    ASSERT_FALSE(g.v->Walk(100));
    g.v->AdvanceRoom(1000);
    std::vector<int> seen;
    for (double t = 1016; t <= 1224; t += 16) {
        g.v->AdvanceRoom(t);
        seen.push_back(g.shown());
    }
    // 1016..1096 show the first; 1112 the second; 1224 the third (1112 + 112).
    EXPECT_EQ(seen, (std::vector<int>{kWalk, kWalk, kWalk, kWalk, kWalk, kWalk, kWalk + 1, kWalk + 1,
                                      kWalk + 1, kWalk + 1, kWalk + 1, kWalk + 1, kWalk + 1, kWalk + 2}));

    // Instant: the whole list in one call, ending the walk in it.
    Fixture h;
    h.s->MoveSpeed = "instant";
    ASSERT_FALSE(h.v->Walk());
    h.v->AdvanceRoom(5);
    EXPECT_FALSE(h.v->Animation());
    EXPECT_EQ(h.v->SceneIdx, 1);
    EXPECT_EQ(h.shown(), kEast1);
}

TEST(SetViewerNavigation, AWalkArrivesAndMatchesHeights) {
    Fixture f;
    ASSERT_FALSE(f.v->Walk());
    ASSERT_EQ(f.animation().size(), 6u);
    const auto& frames = *f.v->Animation();
    EXPECT_EQ(frames.front()->Camera->Z, 30); // the standing height at North
    EXPECT_EQ(frames.back()->Camera->Z, 50);  // and at East
    EXPECT_EQ(frames[1]->Camera->Z, 40);
    auto [table, err] = f.v->Rings->Ensure(&f.set->Transitions[0].FrameRegisters[0]);
    const FramePtr cached = table->at(kWalk);
    EXPECT_EQ(cached->Camera->Z, 40); // the cache keeps its frame
    EXPECT_NE(cached->ID, frames.front()->ID);
    for (double t = 1; f.v->Animation(); t += 50) f.v->AdvanceRoom(t);
    f.pump();
    EXPECT_EQ(f.v->SceneIdx, 1);
    EXPECT_EQ(f.v->ViewIdx, 0);
    EXPECT_EQ(f.shown(), kEast1);
    EXPECT_EQ(f.notes, (Names{"closescene Gate", "openscene Pond"}));

    Fixture g;
    g.s->PictureMode = "transition";
    ASSERT_FALSE(g.v->Walk());
    std::vector<int> want = {kWalk, kWalk + 1, kWalk + 2, kWalk + 3, kWalk + 4, kWalk + 5, kEast0, kEast1};
    EXPECT_EQ(g.animation(), want);
}

TEST(SetViewerNavigation, ARoadToNowhereReopensTheScene) {
    Fixture f(false);
    f.set->Transitions[0].FrameRegisters[0].Destination = 5;
    f.set->Transitions[0].ViewIDend = 999;
    f.make();
    f.s->MoveSpeed = "instant";
    ASSERT_FALSE(f.v->Walk());
    f.v->AdvanceRoom(1);
    f.pump();
    EXPECT_EQ(f.v->SceneIdx, 0);
    EXPECT_EQ(f.v->ViewIdx, 0);
    EXPECT_EQ(f.notes, (Names{"closescene Gate", "openscene Gate"}));
}

TEST(SetViewerNavigation, JumpsAndTheirReports) {
    Fixture f;
    f.s->SceneJumpDriver("pond");
    EXPECT_EQ(f.v->SceneIdx, 0); // a scene jump alone moves nothing
    EXPECT_TRUE(f.s->NavHappened);
    f.s->ViewJumpDriver("east");
    EXPECT_EQ(f.v->SceneIdx, 1);
    f.pump();
    EXPECT_EQ(f.notes, (Names{"openscene Pond"})); // a view change, no closescene in the scene

    f.notes.clear();
    f.s->ViewJumpDriver("EAST"); // the view shown: settled
    f.pump();
    EXPECT_EQ(f.notes, (Names{"openscene Pond"}));
    EXPECT_EQ(f.v->SceneIdx, 1);

    // A view jump without a pending scene stays in the scene; an unknown
    // scene does nothing.
    f.s->SceneJumpDriver("nowhere");
    f.s->ViewJumpDriver("east");
    EXPECT_EQ(f.v->SceneIdx, 1);
}

// A jump to another scene whose views match no name must not keep a view
// index the new scene does not have.
TEST(SetViewerNavigation, TeleportKeepsTheViewInsideTheNewScene) {
    Fixture f;
    ASSERT_TRUE(f.v->JumpTo("gate", "south").value);
    const std::string pond = "pond";
    ASSERT_FALSE(f.v->Teleport(&pond, "attic"));
    EXPECT_EQ(f.v->SceneIdx, 1);
    EXPECT_EQ(f.v->ViewIdx, 0);
    EXPECT_EQ(f.shown(), kEast1);
    EXPECT_EQ(f.s->CurrentViewName(), "east");

    // Back in a scene where the kept index exists, it is kept.
    const std::string gate = "gate";
    ASSERT_FALSE(f.v->Teleport(&gate, "attic"));
    EXPECT_EQ(f.v->ViewIdx, 0);
}

TEST(SetViewerNavigation, KeysAndNavigationHooks) {
    Fixture f(false);
    // A boot script turns on any key and passes it on.
    f.make();
    f.s->Interp.Register("go", [&](script::Interpreter&, const std::vector<script::Value>&,
                                   const script::Expr&, script::Frame*) {
        f.s->OnNavigate("right");
        return script::Result{};
    });
    f.s->Dispatch.BootScripts = {Inst("boot1", "code keydown(k)\n go()\n passcode\nendcode\n")};
    auto [handled, err] = f.v->RoomKeyDown("x");
    EXPECT_TRUE(handled); // nobody took the key, but it navigated
    EXPECT_TRUE(f.v->Animation());
    EXPECT_FALSE(f.s->NavGestureActive); // the hooks are put back

    // Disarming without a saved copy: jumps work, directions do nothing.
    Fixture g;
    g.v->DisarmNavHooks(nullptr);
    g.s->OnNavigate("right");
    EXPECT_FALSE(g.v->Animation());
    g.s->OnSceneJump("pond");
    g.s->OnViewJump("east");
    EXPECT_EQ(g.v->SceneIdx, 1);
}

TEST(SetViewerNavigation, ArrowKeys) {
    struct Case {
        std::string key;
        int firstFrame;
    } cases[] = {{"rightarrow", kNorthToSouth},
                 {"pagedown", kNorthToSouth},
                 {"leftarrow", kNorthToSouthL},
                 {"uparrow", kWalk}};
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_FALSE(f.v->PressNav(c.key));
        ASSERT_FALSE(f.animation().empty()) << c.key;
        EXPECT_EQ(f.animation()[0], c.firstFrame) << c.key;
    }
}

TEST(SetViewerNavigation, QueuedInputReplaysWhenTheRoomRests) {
    Fixture f;
    f.s->MoveSpeed = "instant";
    ASSERT_FALSE(f.v->Turn(0));
    f.s->Events.Post("keydown", "leftarrow", false, false, 0, 0);
    f.v->AdvanceRoom(1); // ends the turn; the key waits for a resting tick
    EXPECT_EQ(f.s->Events.Len(), 1);
    f.pump();
    f.v->AdvanceRoom(2);
    EXPECT_EQ(f.s->Events.Len(), 0);
    EXPECT_EQ(f.s->Events.Taken, 1u);
    f.pump();
    EXPECT_EQ(f.animation(), (std::vector<int>{kSouthToNorthL, kNorth1}));

    // A queued press becomes a click on the room.
    Fixture g;
    g.s->SetPointer(1, 1);
    g.s->Events.Post("mousedown", "", false, false, 1, 1);
    g.v->AdvanceRoom(1);
    g.pump();
    EXPECT_EQ(g.notes, (Names{"mousedown " + std::to_string(PackPoint(1, 1))}));
}

TEST(SetViewerNavigation, ScriptedDirectionsWaitForTheScreen) {
    Fixture f;
    f.s->HasRealFrames = true;
    f.s->NavFromScript = true;
    ASSERT_FALSE(f.v->Turn(0, 50));
    f.s->NavDriver("left"); // busy: waits in a task
    f.pump();
    f.v->AdvanceRoom(1);
    f.v->AdvanceRoom(51);
    f.v->AdvanceRoom(101);
    EXPECT_FALSE(f.v->Animation());
    EXPECT_EQ(f.v->ViewIdx, 1);
    f.pump();
    EXPECT_EQ(f.animation(), (std::vector<int>{kSouthToNorthL, kNorth1}));

    // "strait" waits for a queued fade, then walks.
    Fixture g;
    g.s->HasRealFrames = true;
    g.s->Fade.Queue.push_back({});
    g.s->NavDriver("strait");
    EXPECT_FALSE(g.v->Animation());
    g.pump();
    EXPECT_FALSE(g.v->Animation());
    g.s->Fade.Queue.clear();
    g.pump();
    EXPECT_TRUE(g.v->Animation());
}

} // namespace
} // namespace engine
