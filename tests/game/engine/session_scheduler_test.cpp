#include "game/engine/session_scheduler.h"

#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"

namespace engine {
namespace {

using test::Inst;
using Lines = std::vector<std::string>;

struct SchedulerHub {
    std::unique_ptr<Session> s = NewSession(nullptr, nullptr);
    test::LogLines log;
    SchedulerHub() { s->Dispatch.Log = log.sink(); }
    double Global(const std::string& name) { return s->Interp.Globals.Get(name).Num(); }
};

TEST(SessionScheduler, LoopsAndTheGameClockRunTheSessionsScripts) {
    SchedulerHub h;
    h.s->Dispatch.FlatScripts.Set(
        "menu", Inst("menu", "code blink()\n global blinks\n blinks = blinks + 1\nendcode"));
    h.s->Dispatch.BootScripts.push_back(
        Inst("boot1", "code calctime()\n global ticks\n ticks = ticks + 1\nendcode"));
    h.s->RefreshFallbacks();
    h.s->CurrentFlatName = [] { return std::string("menu"); };

    h.s->Scheduler->MakeLoop("flat", "menu", "blink()", 1);
    h.s->Scheduler->MakeLoop("flat", "elsewhere", "blink", 1); // falls back to the flat shown
    ASSERT_FALSE(h.s->TickTime(1000));
    ASSERT_FALSE(h.s->TickTime(1100));
    h.s->Scheduler->ServiceFrameLoops();
    h.s->Pump(false, 0, 1100);
    EXPECT_EQ(h.Global("blinks"), 2);
    EXPECT_EQ(h.Global("ticks"), 2);
    EXPECT_EQ(h.s->Exec.Now(), 1100);
    EXPECT_FALSE(h.s->ScriptBusy());
}

TEST(SessionScheduler, HandlersAreLookedUpInFlatAndCastScriptsByExactName) {
    SchedulerHub h;
    sessionScheduler host(*h.s);
    h.s->Dispatch.FlatScripts.Set("menu", Inst("menu", "code show()\nendcode"));
    h.s->Dispatch.CastScripts.Set("bob", Inst("bob", "code endwalk()\nendcode"));
    EXPECT_TRUE(host.HasHandler("flat", "menu", "show"));
    EXPECT_TRUE(host.HasHandler("actor", "bob", "endwalk"));
    EXPECT_FALSE(host.HasHandler("actor", "Bob", "endwalk"));
    EXPECT_FALSE(host.HasHandler("actor", "bob", "ENDWALK"));
    EXPECT_FALSE(host.HasHandler("prop", "menu", "show"));
    EXPECT_EQ(host.CurrentSet(), "none");
}

TEST(SessionScheduler, NavigationIsArmedForTheBodyAndRestoredAfterwards) {
    SchedulerHub h;
    Lines calls;
    h.s->OnNavigate = [&](const std::string& to) { calls.push_back("hook " + to); };
    h.s->NavDriver = [&](const std::string& to) { calls.push_back("driver " + to); };
    h.s->NavFromScript = false;
    h.s->NavGestureActive = false;
    sessionScheduler host(*h.s);
    vk::Error err = host.WithNavigation([&] {
        EXPECT_TRUE(h.s->NavFromScript && h.s->NavGestureActive);
        h.s->OnNavigate("left");
        return vk::Error::New("scene failed");
    });
    EXPECT_EQ(err.message(), "scene failed");
    h.s->OnNavigate("right");
    EXPECT_EQ(calls, (Lines{"driver left", "hook right"}));
    EXPECT_FALSE(h.s->NavFromScript || h.s->NavGestureActive);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(SessionScheduler, WalksMoveTheSessionsLiveActors) {
    SchedulerHub h;
    auto bob = std::make_shared<ActorInstance>();
    bob->Name = "Bob";
    bob->PoseName = "walk";
    bob->Speed = 50;
    bob->Turn = 255;
    h.s->Dispatch.Actors->Actors.Set("bob", bob);
    h.s->Scheduler->StartWalk("BOB", "door", 100, 0, 0);
    ASSERT_FALSE(h.s->TickTime(1000));
    ASSERT_FALSE(h.s->TickTime(1150)); // turn, then two moves
    EXPECT_EQ(bob->WorldX, 100);
    EXPECT_EQ(bob->PoseName, "stand");
    EXPECT_EQ(bob->StarName, "door");
}

} // namespace
} // namespace engine
