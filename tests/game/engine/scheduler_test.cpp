#include "game/engine/scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/engine/scheduler_fixture.h"

namespace engine::test {
namespace {

using Sched = SchedulerFixture;

TEST(LoopHandlerName, KeepsTheWordOfAnEmptyCallAndAnythingElseAsGiven) {
    const std::pair<const char*, const char*> cases[] = {
        {"tick()", "tick"},
        {"  tick ( )  ", "tick"},
        {"()", ""},
        {" tick ", " tick "},
        {"tick(x)", "tick(x)"},
        {"tick)", "tick)"},
        {"On Tick\t()", "On Tick"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(loopHandlerName(in), out) << '"' << in << '"';
}

TEST_F(Sched, TimeAdvancesInWholeStepsAndDropsALongStall) {
    ASSERT_FALSE(s.TickTime(1000));
    EXPECT_EQ(actors->animation_steps, 0); // the first call only records the time
    ASSERT_FALSE(s.TickTime(1120));
    EXPECT_EQ(actors->animation_steps, 2);
    EXPECT_EQ(s.TimeLastTick(), 1100);
    EXPECT_EQ(host->exec.Now(), 1120);

    ASSERT_FALSE(s.TickTime(11120)); // 200 steps due
    EXPECT_EQ(actors->animation_steps, 66);
    EXPECT_EQ(s.TimeLastTick(), 11100);
    ASSERT_FALSE(s.TickTime(11150));
    EXPECT_EQ(actors->animation_steps, 67);
}

TEST_F(Sched, TimesThatAreNotFiniteAreIgnored) {
    for (double t : {std::nan(""), std::numeric_limits<double>::infinity()}) ASSERT_FALSE(s.TickTime(t));
    ASSERT_FALSE(s.TickTime(1000));
    ASSERT_FALSE(s.TickTime(1100));
    EXPECT_EQ(s.TimeLastTick(), 1100);
    EXPECT_EQ(actors->animation_steps, 2);
    ASSERT_FALSE(s.TickTime(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(s.TimeLastTick(), 1100);
}

TEST_F(Sched, StepLoopsFireOnceInATaskAndFrameLoopsAtTheFrameService) {
    s.MakeLoop("Actor", "Bob", "wave()", 3);
    s.MakeLoop("prop", "lamp", "flicker", 1);
    s.MakeLoop("prop", "clock", "tock", 2.5);
    EXPECT_TRUE(s.IsLoop("actor", "BOB"));

    Steps(2);
    EXPECT_EQ(TakeEvents(), Lines{});
    s.ServiceFrameLoops();
    EXPECT_EQ(TakeEvents(), (Lines{"track script loops", "script loops: sendtoprop(lamp).flicker me=lamp"}));

    Steps(1);
    EXPECT_EQ(TakeEvents(), (Lines{"track script loops", "script loops: sendtoactor(bob).wave me=bob",
                                   "script loops: sendtoprop(clock).tock me=clock"}));
    EXPECT_TRUE(s.Loops.empty());
    EXPECT_FALSE(s.IsLoop("actor", "bob"));
}

TEST_F(Sched, BusyScriptsHoldDueLoopsUntilTheyEnd) {
    s.MakeLoop("prop", "a", "go", 2);
    host->busy = true;
    Steps(4);
    s.ServiceFrameLoops();
    EXPECT_EQ(TakeEvents(), Lines{});
    host->busy = false;
    Steps(1);
    EXPECT_EQ(TakeEvents(), (Lines{"track script loops", "script loops: sendtoprop(a).go me=a"}));
}

TEST_F(Sched, LoopsStoppedOrReplacedAfterBeingFoundDueAreNotFired) {
    s.MakeLoop("prop", "a", "one", 1);
    s.MakeLoop("prop", "b", "two", 1);
    s.MakeLoop("prop", "c", "three", 1);
    s.ServiceFrameLoops(); // all three listed; the task has not run yet
    s.StopLoop("prop", "a");
    s.MakeLoop("prop", "b", "again", 1);
    EXPECT_EQ(TakeEvents(), (Lines{"track script loops", "script loops: sendtoprop(c).three me=c"}));
    ASSERT_EQ(s.Loops.size(), 1u);
    EXPECT_EQ(s.Loops[0]->Handler, "again");
}

TEST_F(Sched, LoopTableOperationsByKindNameAndAll) {
    s.MakeLoop("actor", "a", "x", 5);
    s.MakeLoop("prop", "a", "x", 5);
    s.MakeLoop("actor", "b", "x", 5);
    s.MakeLoop("actor", "a", "y", 7); // replaces and moves to the end
    ASSERT_EQ(s.Loops.size(), 3u);
    EXPECT_EQ(s.Loops[2]->Handler, "y");
    EXPECT_EQ(s.Loops[2]->Count, 7);
    EXPECT_FALSE(s.IsLoop("actor", "all"));

    s.PauseLoop("actor", "all", true);
    EXPECT_TRUE(s.Loops[1]->Paused && s.Loops[2]->Paused && !s.Loops[0]->Paused);
    s.StopLoop("ACTOR", "all");
    ASSERT_EQ(s.Loops.size(), 1u);
    EXPECT_EQ(s.Loops[0]->Kind, "prop");

    for (int i = 0; i < 32; ++i) s.MakeLoop("prop", "p" + std::to_string(i), "x", 2);
    EXPECT_EQ(s.Loops.size(), 32u);
    EXPECT_EQ(TakeEvents(), (Lines{"log makeloop: loop table full (32), dropping prop/p31"}));
}

TEST_F(Sched, LoopSendsByKindWithFlatFallbackNavigationAndLoggedErrors) {
    host->handlers["flat/menu.show"] = true;
    s.MakeLoop("flat", "menu", "show", 1);
    s.MakeLoop("flat", "gone", "show", 1);
    s.MakeLoop("scene", "hall", "enter", 1);
    s.MakeLoop("thing", "x", "poke", 1);
    s.ServiceFrameLoops();
    EXPECT_EQ(TakeEvents(), (Lines{"track script loops", "script loops: sendtoflat(menu).show me=menu",
                                   "script loops: sendtoflat(stageflat).show me=stageflat",
                                   "script loops: sendtoscene(hall).enter me=hall nav",
                                   "script loops: sendtoprop(x).poke me=x"}));

    host->send_err = vk::Error::New("boom");
    s.MakeLoop("actor", "a", "x", 1);
    s.MakeLoop("actor", "b", "y", 1);
    s.ServiceFrameLoops();
    EXPECT_EQ(TakeEvents(),
              (Lines{"track script loops", "script loops: sendtoactor(a).x me=a", "log loop actor/a.x: boom",
                     "script loops: sendtoactor(b).y me=b", "log loop actor/b.y: boom"}));
}

TEST_F(Sched, ForcedUpdateFiresFrameLoopsAndDueStepLoopsExceptTheCallers) {
    s.MakeLoop("prop", "me", "tick", 1);
    s.MakeLoop("prop", "other", "tick", 1);
    s.MakeLoop("prop", "late", "step", 2);
    s.MakeLoop("prop", "early", "step", 2);
    s.Loops[3]->Count = 0;
    host->busy = true; // not consulted
    s.PumpFrameLoops("ME");
    EXPECT_EQ(TakeEvents(), (Lines{"track script loops", "track script loops",
                                   "script loops: sendtoprop(other).tick me=other",
                                   "script loops: sendtoprop(early).step me=early"}));
    ASSERT_EQ(s.Loops.size(), 2u);
    EXPECT_EQ(s.Loops[0]->Name, "me"); // the caller's own loop is left alone
    EXPECT_EQ(s.Loops[0]->Count, 1);
}

TEST_F(Sched, CricketsReplayAtBasePlusJitterAndOneShotsDisappear) {
    ASSERT_FALSE(lib->OpenBank("fx.trk", SoundBank({{"chirp", Samples(3)}, {"owl", Samples(5)}})));
    host->randoms = {0.5}; // owl's first count: 2 + (floor(0.5 * 2) + 1); later draws give 0
    s.MakeCricket("Chirp", 0, 0, 1, 0, -1);
    s.MakeCricket("owl", 0, 0, 1, 2, 2);
    EXPECT_EQ(s.Crickets[0]->SetName, "house");
    EXPECT_EQ(s.Crickets[1]->Count, 4);

    Steps(1);
    EXPECT_EQ(TakePlays(), (Lines{"play sound 3 overlap vol=1 pan=0"}));
    EXPECT_FALSE(s.IsCricket("chirp"));
    Steps(3);
    EXPECT_EQ(TakePlays(), (Lines{"play sound 5 overlap vol=1 pan=0"}));
    EXPECT_EQ(s.Crickets[0]->Count, 3); // 2 + rand(2) with the random source at 0
    EXPECT_EQ(s.CurrentSound(2), "owl");

    // The next play waits for the last one to end.
    Steps(5);
    EXPECT_EQ(TakePlays(), Lines{});
    sink->last().done = true;
    Steps(1);
    EXPECT_EQ(TakePlays(), (Lines{"play sound 5 overlap vol=1 pan=0"}));
}

TEST_F(Sched, CricketsOfAnotherSetAreSilencedAndWaitForTheirSet) {
    ASSERT_FALSE(lib->OpenBank("fx.trk", SoundBank({{"frog", Samples(2)}})));
    s.MakeCricket("frog", 0, 0, 1, 1, 0);
    Steps(1);
    EXPECT_EQ(TakePlays().size(), 1u);
    host->set = "street";
    Steps(3);
    EXPECT_TRUE(sink->last().stopped);
    EXPECT_EQ(TakePlays(), Lines{});
    host->set = "house";
    Steps(1);
    EXPECT_EQ(TakePlays().size(), 1u);
}

TEST_F(Sched, CricketVolumeAndPanFollowTheListener) {
    ASSERT_FALSE(lib->OpenBank("fx.trk", SoundBank({{"c", Samples(1)}})));
    struct Case {
        double x, y, deg;
        const char* play; // empty: out of earshot
    } cases[] = {
        {10, 20, 0, "vol=1 pan=0"},      // at the listener
        {10, 25, 0, "vol=0.5 pan=1"},    // +Y, heading 0
        {10, 15, 0, "vol=0.5 pan=-1"},   // -Y
        {15, 20, 0, "vol=0.5 pan=0"},    // straight along +X
        {15, 20, 64, "vol=0.5 pan=-1"},  // +X seen facing +Y
        {10, 20.5, 0, "vol=0.95 pan=0"}, // within one unit: centred
        {20, 20, 0, ""},                 // at the radius
    };
    host->listener = Listener{10, 20, 0};
    for (const Case& c : cases) {
        host->listener->Deg = c.deg;
        s.MakeCricket("c", c.x, c.y, 10, 0, -1);
        Steps(1);
        Lines plays = TakePlays();
        if (*c.play == 0) {
            EXPECT_EQ(plays, Lines{}) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(plays, Lines{std::string("play sound 1 overlap ") + c.play}) << c.x << "," << c.y;
        }
        EXPECT_FALSE(s.IsCricket("c")); // one-shot: gone, played or missed
    }
}

TEST_F(Sched, CricketTableIsBoundedButReplacingANameInAFullTableWorks) {
    for (int i = 0; i < 16; ++i) s.MakeCricket("c" + std::to_string(i), 0, 0, 1, 5, 0);
    s.MakeCricket("extra", 0, 0, 1, 5, 0);
    s.RestoreCricket("saved", "House", 0, 0, 0, 1, 0, 3);
    s.MakeCricket("C3", 1, 1, 1, 5, 0);
    EXPECT_EQ(s.Crickets.size(), 16u);
    EXPECT_EQ(s.Crickets.back()->Name, "c3");
    EXPECT_EQ(TakeEvents(), (Lines{"log makecricket: table full (16), dropping extra",
                                   "log loadgame: cricket table full (16), dropping saved"}));
    s.StopCricket("all");
    s.RestoreCricket("Saved", "House", 1, 2, 0, 4, 1, 3);
    EXPECT_EQ(s.Crickets[0]->SetName, "house");
    EXPECT_EQ(s.Crickets[0]->Radius, 1);
    EXPECT_EQ(s.Crickets[0]->Count, 3);
}

// A cricket whose sound cannot be decoded fails the step once; it is re-armed
// (or, as a one-shot, removed) first, so later steps run normally.
TEST_F(Sched, ACricketThatCannotBeDecodedFailsOneStepOnly) {
    ASSERT_FALSE(lib->OpenBank("fx.trk", SoundBank({{"broken", "not audio"}, {"once", "also not audio"}})));
    s.MakeCricket("broken", 0, 0, 1, 3, 0);
    s.MakeCricket("once", 0, 0, 1, 1, -1);
    s.MakeLoop("prop", "p", "go", 2);
    ASSERT_FALSE(s.TickTime(1000));

    int failures = 0;
    for (int step = 1; step <= 8; ++step) {
        if (vk::Error err = s.TickTime(1000 + 50 * step)) {
            ++failures;
            EXPECT_EQ(err.message(), "audio container: bad header");
        }
    }
    // "once" (served first, from the table's end) fails at step 1 and is
    // gone; "broken" fails at steps 4 and 7 and is re-armed each time.
    EXPECT_EQ(failures, 3);
    EXPECT_FALSE(s.IsCricket("once"));
    ASSERT_TRUE(s.IsCricket("broken"));
    EXPECT_EQ(s.Crickets[0]->Count, 2);
    EXPECT_GT(actors->animation_steps, 4);
}

TEST_F(Sched, FirstSlotSoundsHaltTheChannelAndLoopingSoundsPlayOnce) {
    ASSERT_FALSE(lib->OpenBank("fx.trk", SoundBank({{"door", Samples(1)}, {"hum", Samples(2)}})));
    s.SetSoundVol("DOOR", 51);
    s.SetSoundPan("door", 0);
    ASSERT_FALSE(s.PlaySound("Door.wav", false));
    ASSERT_FALSE(s.PlaySound("door", true));
    // Volumes and pans are kept under the name as played, ".wav" included.
    EXPECT_EQ(TakePlays(), (Lines{"play sound 1 vol=1 pan=0", "play sound 1 overlap vol=0.2 pan=-1"}));
    EXPECT_EQ(s.CurrentSound(1), "door.wav");
    sink->handles[0]->done = true;
    EXPECT_EQ(s.CurrentSound(1), "");
    EXPECT_EQ(s.CurrentSound(3), "");

    s.SoundLoop("hum", true);
    ASSERT_FALSE(s.PlaySound("HUM", false));
    ASSERT_FALSE(s.PlaySound("hum", false)); // still playing: not restarted
    EXPECT_EQ(TakePlays(), (Lines{"play sound 2 loop overlap vol=1 pan=0"}));
    s.SoundLoop("hum", false);
    EXPECT_TRUE(sink->last().stopped);

    ASSERT_FALSE(s.PlaySound("nothing", false));
    lib->CloseBank("fx.trk");
    ASSERT_FALSE(s.PlaySound("door", false));
    EXPECT_EQ(TakeEvents(), (Lines{"log sound not found: nothing (banks: fx.trk)",
                                   "log sound not found: door (banks: none)"}));
    EXPECT_EQ(s.GetSoundVol("other"), 255);
    EXPECT_EQ(s.GetSoundPan("other"), 128);
}

TEST_F(Sched, TheGameClockRunsCalctimeInOneIdleTaskAtATime) {
    ASSERT_FALSE(s.TickTime(1000));
    ASSERT_FALSE(s.TickTime(5000)); // no handler: time does not accumulate
    host->has_calctime = true;
    ASSERT_FALSE(s.TickTime(5120));
    EXPECT_EQ(s.ClockLastMS(), 5100);
    ASSERT_FALSE(s.TickTime(5200)); // the task has not run yet: no second one
    EXPECT_EQ(TakeEvents(), (Lines{"track game clock idle", "game clock: calctime", "game clock: calctime"}));
    EXPECT_FALSE(s.ClockDispatching());

    ASSERT_FALSE(s.TickTime(9200)); // 80 runs due, 20 in the task
    Lines events = TakeEvents();
    EXPECT_EQ(events.size(), 21u);

    host->send_err = vk::Error::New("no clock");
    ASSERT_FALSE(s.TickTime(9400));
    EXPECT_EQ(TakeEvents(), (Lines{"track game clock idle", "game clock: calctime"}));
    EXPECT_FALSE(s.ClockDispatching());

    host->busy = true;
    ASSERT_FALSE(s.TickTime(20000));
    EXPECT_EQ(s.ClockLastMS(), 20000);
}

TEST_F(Sched, ResetEmptiesTheTablesAndKeepsVolumesAndTimes) {
    ASSERT_FALSE(lib->OpenBank("fx.trk", SoundBank({{"c", Samples(1)}})));
    s.SetSoundVol("c", 10);
    s.MakeLoop("prop", "p", "x", 2);
    s.MakeCricket("c", 0, 0, 1, 0, 0);
    Steps(1);
    s.SoundLoop("c", true);
    actors->table["bob"] = WalkActor{};
    s.StartWalk("bob", std::nullopt, 10, 0, 0);
    s.Reset();
    EXPECT_TRUE(s.Loops.empty() && s.Crickets.empty());
    EXPECT_EQ(s.Walks.Len(), 0u);
    EXPECT_EQ(s.LoopFlags.Len(), 0u);
    EXPECT_TRUE(sink->handles[0]->stopped);
    EXPECT_EQ(s.GetSoundVol("c"), 10);
    EXPECT_EQ(s.TimeLastTick(), 1050);
}

} // namespace
} // namespace engine::test
