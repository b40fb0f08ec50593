// The cursor, message and timing built-ins, run as script snippets.
#include <gtest/gtest.h>

#include <limits>

#include "game/engine/builtins.h"
#include "tests/game/engine/builtin_runner.h"

namespace engine {
namespace {

using test::Runner;

TEST(TimingBuiltins, CursorAndMessage) {
    Runner r;
    r.exec("cursor(\"Arrow\")");
    EXPECT_EQ(r.s->CursorName, "Arrow");
    r.exec("cursor()");
    EXPECT_EQ(r.s->CursorName, "");
    r.exec("message(3, \"apples\")\n message()");
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"msg: 3 apples", "msg: "}));
}

TEST(TimingBuiltins, DelayWaitsInTicksOfExecutorTime) {
    struct Case {
        std::string ticks;
        int pumps; // at 50 ms per pump; the task starts in the first
    } cases[] = {
        {"60", 21},       // 1000 ms
        {"0", 1},         // the same pump
        {"-5", 1},        // like 0
        {"sqrt(-1)", 1},  // NaN: no clock time would ever satisfy it
        {"\"3\"", 2},     // 50 ms
    };
    for (const Case& c : cases) {
        Runner r;
        Runner::TaskRun run = r.task("delay(" + c.ticks + ")", 50);
        EXPECT_TRUE(run.done) << c.ticks;
        EXPECT_EQ(run.pumps, c.pumps) << c.ticks;
        EXPECT_FALSE(run.result.err) << c.ticks;
    }
}

TEST(TimingBuiltins, WaitingOutsideATaskFails) {
    Runner r;
    for (const char* body : {"delay(1)", "forceupdate()"}) {
        EXPECT_EQ(r.failure(body), "waiting builtin called outside a game task") << body;
    }
}

TEST(TimingBuiltins, LoopTable) {
    Runner r;
    r.exec("makeloop(\"Prop\", \"Lamp\", \"blink( )\", 5)\n makeloop(\"actor\", \"Ann\", \"wave\")");
    EXPECT_EQ(r.eval("isloop(\"PROP\", \"lamp\")").Number, 1);
    EXPECT_EQ(r.eval("countloops()").Number, 2);
    EXPECT_EQ(r.s->Scheduler->Loops[0]->Handler, "blink");
    struct Case {
        std::string n, name;
    } cases[] = {{"1", "lamp"}, {"2", "ann"}, {"0", ""}, {"1.5", ""}, {"3", ""}, {"", ""}};
    for (const Case& c : cases) {
        script::Value v = r.eval("indextoloop(" + c.n + ")");
        EXPECT_TRUE(v.IsString) << c.n;
        EXPECT_EQ(v.Text, c.name) << c.n;
    }
    for (const auto& [args, paused] : std::vector<std::pair<std::string, bool>>{
             {"\"prop\", \"lamp\"", true}, {"\"prop\", \"lamp\", 0", false}, {"\"prop\", \"all\"", true},
             {"\"prop\", \"lamp\", \"\"", false}}) {
        r.exec("pauseloop(" + args + ")");
        EXPECT_EQ(r.s->Scheduler->Loops[0]->Paused, paused) << args;
    }
    r.exec("stoploop(\"prop\", \"all\")");
    EXPECT_EQ(r.eval("isloop(\"prop\", \"lamp\")").Number, 0);
    EXPECT_EQ(r.eval("countloops()").Number, 1);
}

TEST(TimingBuiltins, FullTablesLogAndDrop) {
    Runner r;
    r.exec("for i = 1 to 40\n makeloop(\"prop\", \"p\" @ i, \"h\", 2)\n makecricket(\"c\" @ i)\n endfor");
    EXPECT_EQ(r.eval("countloops()").Number, 32);
    EXPECT_EQ(r.eval("countcrickets()").Number, 16);
    r.log.lines.clear();
    r.exec("makeloop(\"Prop\", \"Extra\", \"h\")\n makecricket(\"Extra\")");
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"makeloop: loop table full (32), dropping Prop/Extra",
                                                     "makecricket: table full (16), dropping Extra"}));
}

TEST(TimingBuiltins, CricketsByNameOrAll) {
    Runner r;
    r.exec("makecricket(\"Frog\", 1, 2, 3, 4, 5)\n makecricket(7)\n makecricket(\"owl\")");
    EXPECT_EQ(r.eval("indextocricket(1)").Text, "frog");
    const Cricket& frog = *r.s->Scheduler->Crickets[0];
    EXPECT_EQ((std::vector<double>{frog.X, frog.Y, frog.Radius, frog.Base, frog.Jitter}),
              (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.s->Scheduler->Crickets[2]->Jitter, -1); // plays once by default
    r.exec("pausecricket()");
    EXPECT_TRUE(r.s->Scheduler->Crickets[1]->Paused);
    r.exec("pausecricket(\"frog\", 0)");
    EXPECT_FALSE(r.s->Scheduler->Crickets[0]->Paused);
    r.exec("stopcricket(7)");
    EXPECT_EQ(r.eval("iscricket(\"7\")").Number, 0);
    EXPECT_EQ(r.eval("countcrickets()").Number, 2);
    r.exec("stopcricket()");
    EXPECT_EQ(r.eval("countcrickets()").Number, 0);
}

TEST(TimingBuiltins, SoundLoopMarks) {
    Runner r;
    r.exec("soundloop(\"Rain\")");
    EXPECT_TRUE(r.s->Scheduler->LoopFlags.Has("rain"));
    r.exec("soundloop(\"rain\", 0)");
    EXPECT_FALSE(r.s->Scheduler->LoopFlags.Has("rain"));
}

TEST(TimingBuiltins, ForceUpdateWithoutRealFramesAdvancesFiftyMilliseconds) {
    Runner r;
    Runner::TaskRun run = r.task("forceupdate()\n return tick()", 0, false);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(r.s->Exec.Now(), 50);
    EXPECT_EQ(run.result.value.Number, 3);
}

TEST(TimingBuiltins, ForceUpdateWithRealFramesWaitsForTheFrameRate) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        int pumps; // at 10 ms per frame
    } cases[] = {
        {3, 5},   // three ticks: 50 ms
        {0.2, 2}, // at least one frame, here until the next tick
        {inf, 5}, // no whole number of ticks: the default three
        {-inf, 5},
        {std::numeric_limits<double>::quiet_NaN(), 5},
    };
    for (const Case& c : cases) {
        Runner r;
        r.s->HasRealFrames = true;
        r.s->Clock.FrameRate = c.rate;
        Runner::TaskRun run = r.task("forceupdate()", 10, true, 100);
        EXPECT_TRUE(run.done) << c.rate;
        EXPECT_EQ(run.pumps, c.pumps) << c.rate;
        EXPECT_EQ(r.s->RealYieldSeq, 1u) << c.rate;
    }
}

} // namespace
} // namespace engine
