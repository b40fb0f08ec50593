#include <gtest/gtest.h>

#include "game/engine/scheduler.h"
#include "tests/game/engine/scheduler_fixture.h"

namespace engine::test {
namespace {

using Walks = SchedulerFixture;

TEST(StepDegree, TurnsTheShorterWayAtLeastOnePerStep) {
    struct Case {
        double c, t, rate, want;
    } cases[] = {
        {10, 250, 16, 250},  // 16 left the negative way: reached
        {0, 128, 10, 246},   // a half turn goes the negative way
        {132, 128, 10, 128}, // within reach: snaps
        {0, 5, 0, 1},         {0, 5, 0.4, 1},
        {0, 100, -20, 20},    {200, 10, 30, 230}, // positive way across 255
        {7, 7 + 256, 1, 263},                     // already there (mod 256): the target unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(stepDegree(c.c, c.t, c.rate), c.want) << c.c << "->" << c.t;
}

TEST_F(Walks, AStraightWalkTurnsFirstThenMovesAndArrives) {
    actors->table["bob"] = WalkActor{0, 0, 0, 0, 30, 64, "walk", 3, "start"};
    host->handlers["actor/bob.endwalk"] = true;
    s.StartWalk("Bob", "door", 0, 100, 7); // heading 64, length 100
    ASSERT_TRUE(s.IsWalk("BOB"));
    EXPECT_EQ(s.Walks.Find("bob")->Dist, 100);

    Steps(1); // the turn completes; no move in that step
    EXPECT_EQ(actors->table["bob"].Deg, 64);
    EXPECT_EQ(actors->table["bob"].WorldY, 0);
    EXPECT_EQ(TakeEvents(),
              (Lines{"track actor endturn", "actor endturn: sendtoactor(bob).endturn me=walk"}));

    Steps(3);
    EXPECT_EQ(actors->table["bob"].WorldY, 90);
    EXPECT_EQ(actors->table["bob"].WorldZ, 6); // floor(6.3 + 0.5)
    Steps(1);
    const WalkActor& bob = actors->table["bob"];
    EXPECT_EQ(bob.WorldY, 100);
    EXPECT_EQ(bob.WorldZ, 7);
    EXPECT_EQ(bob.PoseName, "stand");
    EXPECT_EQ(bob.Step, 0);
    EXPECT_EQ(bob.StarName, "door");
    EXPECT_FALSE(s.IsWalk("bob"));
    EXPECT_EQ(TakeEvents(),
              (Lines{"track actor endwalk", "actor endwalk: sendtoactor(bob).endwalk me=walk"}));
}

TEST_F(Walks, AWalkToTheSpotTurnsToZeroAndArrivesWithoutEndwalkHandler) {
    actors->table["amy"] = WalkActor{5, 5, 0, 200, 0, 100, "stand", 2, "x"};
    s.StartWalk("amy", std::nullopt, 5, 5, 0);
    EXPECT_EQ(s.Walks.Find("amy")->Dist, 1);
    EXPECT_EQ(s.Walks.Find("amy")->TurnTo, 0);
    Steps(2);
    EXPECT_EQ(actors->table["amy"].Deg, 0);
    EXPECT_EQ(actors->table["amy"].PoseName, "stand");
    EXPECT_EQ(actors->table["amy"].Step, 2); // not walking: the pose is left alone
    EXPECT_EQ(actors->table["amy"].StarName, "x");
    EXPECT_FALSE(s.IsWalk("amy"));
    EXPECT_EQ(TakeEvents(),
              (Lines{"track actor endturn", "actor endturn: sendtoactor(amy).endturn me=walk"}));
}

TEST_F(Walks, ARouteWalkPassesEveryPointFacingEachSegment) {
    actors->table["cat"] = WalkActor{50, 50, 0, 0, 10, 255, "walk", 0, ""};
    // (0,0) → (10,0) → (10,0) again (no length) → (10,20)
    s.StartWalkPath("cat", {{0, 0, 0, 0}, {10, 0, 0, 10}, {10, 0, 0, 0}, {10, 20, 0, 20}}, "end");
    EXPECT_EQ(s.Walks.Find("cat")->Dist, 30);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Steps(1);
        const WalkActor& c = actors->table["cat"];
        seen.push_back(vk::format("%g,%g@%g", c.WorldX, c.WorldY, c.Deg));
    }
    // The first step only turns (to heading 0, already faced); then one
    // segment length per step, measured from the route's first point.
    EXPECT_EQ(seen, (std::vector<std::string>{"50,50@0", "10,0@0", "10,10@64", "10,20@64"}));
    EXPECT_FALSE(s.IsWalk("cat"));
    EXPECT_EQ(actors->table["cat"].StarName, "end");

    // A route of one repeated point has no length anywhere.
    s.StartWalkPath("cat", {{3, 4, 5, 0}, {3, 4, 5, 0}, {3, 4, 5, 0}}, std::nullopt);
    Steps(2);
    EXPECT_EQ(vk::format("%g,%g,%g", actors->table["cat"].WorldX, actors->table["cat"].WorldY,
                         actors->table["cat"].WorldZ),
              "3,4,5");
    EXPECT_FALSE(s.IsWalk("cat"));
}

TEST_F(Walks, TurnsOnTheSpotAndOnAWalkingActor) {
    actors->table["dog"] = WalkActor{0, 0, 0, 0, 1, 10, "stand", 0, "kennel"};
    s.StartTurn("dog", 256); // the heading it has
    EXPECT_FALSE(s.IsWalk("dog"));
    s.StartTurn("dog", 30);
    Steps(2);
    EXPECT_EQ(actors->table["dog"].Deg, 20);
    Steps(1);
    EXPECT_EQ(actors->table["dog"].Deg, 30);
    EXPECT_FALSE(s.IsWalk("dog"));
    EXPECT_EQ(TakeEvents(), Lines{}); // a turn on the spot sends nothing

    s.StartWalk("dog", std::nullopt, 100, 0, 0);
    s.StartTurn("dog", 99);
    EXPECT_EQ(actors->table["dog"].Deg, 99); // at once, no turn record
    EXPECT_TRUE(s.Walks.Find("dog")->TurnTo.has_value());
    EXPECT_FALSE(s.Walks.Find("dog")->TurnOnly);
}

TEST_F(Walks, PausedStoppedAndOrphanedWalks) {
    actors->table["a"] = WalkActor{0, 0, 0, 0, 10, 255, "walk", 4, "s"};
    actors->table["b"] = WalkActor{0, 0, 0, 0, 10, 255, "walk", 4, "s"};
    actors->table["c"] = WalkActor{0, 0, 0, 0, 10, 255, "walk", 4, "s"};
    for (const char* n : {"a", "b", "c"}) s.StartWalk(n, "goal", 100, 0, 0);
    Steps(2);
    TakeEvents();
    s.PauseWalk("a", true);
    Steps(3);
    EXPECT_EQ(actors->table["a"].WorldX, 10);
    s.PauseWalk("A", false);
    Steps(1);
    EXPECT_EQ(actors->table["a"].WorldX, 20);

    s.StopWalk("b");
    EXPECT_EQ(actors->table["b"].PoseName, "stand");
    EXPECT_EQ(actors->table["b"].StarName, "s");
    actors->table.erase("c");
    Steps(1);
    EXPECT_FALSE(s.IsWalk("b"));
    EXPECT_FALSE(s.IsWalk("c"));
    EXPECT_EQ(TakeEvents(), Lines{});

    actors->table["b"].PoseName = "walk";
    s.StopWalk("b"); // no walk: the pose is left alone
    EXPECT_EQ(actors->table["b"].PoseName, "walk");
    s.StartWalk("ghost", std::nullopt, 1, 1, 1);
    EXPECT_FALSE(s.IsWalk("ghost"));
    EXPECT_FALSE(s.RestoreWalk("ghost", engine::Walk{}));
    engine::Walk saved;
    saved.Dist = 0;
    EXPECT_TRUE(s.RestoreWalk("B", saved));
    EXPECT_EQ(s.Walks.Find("b")->Dist, 1);
}

} // namespace
} // namespace engine::test
