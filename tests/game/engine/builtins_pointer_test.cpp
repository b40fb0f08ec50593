// The pointer built-ins, run as script snippets against a real hub.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/support/script_assembler.h"
#include "tests/support/stage_writer.h"

namespace engine {
namespace {

using test::Runner;

TEST(PointerBuiltins, PackedPoints) {
    Runner r;
    struct Case {
        std::string call;
        double want;
    } cases[] = {
        {"pointx(makepoint(100, -5))", 100},  {"pointy(makepoint(100, -5))", -5},
        {"pointy(makepoint(0, 40000))", -25536}, {"makepoint(1.9, 2.9)", 65538},
        {"pointx(makepoint(-3, 7))", -3},     {"pointx(sqrt(-1))", 0},
        {"mousedown(5)", 5},                  {"mousedown()", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(r.eval(c.call).Number, c.want) << c.call;
    r.s->PointerX = 10, r.s->PointerY = 20;
    EXPECT_EQ(r.eval("mouse()").Number, 10 * 65536 + 20);
    EXPECT_EQ(r.eval("mousedown(7)").Number, 7); // whatever the pointer does
}

TEST(PointerBuiltins, HitTests) {
    Runner r;
    EXPECT_EQ(r.eval("hittest(0)").Text, ""); // unwired hooks give their defaults
    EXPECT_EQ(r.eval("pointinset(0)").Number, 0);
    std::vector<std::pair<double, double>> asked;
    r.s->HitTestAt = [&](double x, double y) {
        asked.push_back({x, y});
        return x < 100 ? HitTarget{"Marina", "actor"} : HitTarget{"hall", "scene"};
    };
    r.s->PointInSet = [](double x, double) { return x == 5; };
    r.s->PointInStage = [](double, double y) { return y == -6; };
    EXPECT_EQ(r.eval("hittest(makepoint(50, -2))").Text, "Marina");
    EXPECT_EQ(asked.back(), std::make_pair(50.0, -2.0));
    EXPECT_EQ(r.eval("result()").Text, "actor");
    EXPECT_EQ(r.eval("pointinactor(\"MARINA\", makepoint(50, 0))").Number, 1);
    EXPECT_EQ(r.eval("pointinactor(\"hall\", makepoint(150, 0))").Number, 0); // not an actor
    r.exec("hittest(makepoint(150, 0))");
    r.exec("pointinactor(\"marina\", makepoint(50, 0))");
    EXPECT_EQ(r.s->LastResult, "scene"); // only hittest writes it
    EXPECT_EQ(r.eval("pointinset(makepoint(5, 9))").Number, 1);
    EXPECT_EQ(r.eval("pointinstage(makepoint(5, -6))").Number, 1);
}

TEST(PointerBuiltins, ButtonAndStillDownPoll) {
    Runner r;
    r.s->PointerDown = true;
    r.s->Exec.AdvanceClock(40);
    EXPECT_EQ(r.eval("button()").Number, 1); // without real frames nothing waits
    EXPECT_EQ(r.s->lastInputPoll, 40);
    EXPECT_EQ(r.failure("stilldown()"), "waiting builtin called outside a game task");
    r.s->HasRealFrames = true;
    EXPECT_EQ(r.failure("button()"), "waiting builtin called outside a game task");

    // Two stilldown calls in a row let at least 32 ms of game time pass.
    Runner t;
    t.s->HasRealFrames = true;
    Runner::TaskRun run = t.task("return stilldown() + stilldown()", 1, false, 100);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.pumps, 33);
    EXPECT_EQ(t.s->RealYieldSeq, 2u);
    // button waits one frame with real frames.
    run = t.task("return button()", 0, true);
    EXPECT_EQ(run.pumps, 2);
}

TEST(PointerBuiltins, TextsOverTheFrame) {
    Runner r;
    r.exec("drawstring(\"one\", makepoint(10, 20), 1)\n drawstring(\"caf\x8E\", makepoint(10, 20), 0)\n"
           "drawstring(\"three\", makepoint(10, 20), 0, 14)\n flushevents()");
    ASSERT_EQ(r.s->TextOverlay.size(), 2u);
    EXPECT_EQ(r.s->TextOverlay[0].Text, "caf\xC3\xA9"); // replaced in place, whatever its colour
    EXPECT_EQ(r.s->TextOverlay[0].Size, 12);
    EXPECT_EQ(r.s->TextOverlay[1].Size, 14);
    EXPECT_EQ(r.s->TextOverlay[1].Y, 20);
    EXPECT_EQ(r.eval("stringwidth(\"abc\", 99, 20)").Number, 36);
    EXPECT_EQ(r.eval("stringwidth(\"abc\", 20)").Number, 22);

    r.s->Events.Post("mousedown", "", false, false, 1, 2);
    r.exec("flushevents()");
    EXPECT_EQ(r.s->Events.Len(), 0);
    EXPECT_EQ(r.s->Events.Dropped, 1u);
}

TEST(PointerBuiltins, RegionAndPropRectangles) {
    Runner r;
    orvik::test::StageWriter stage;
    const int regions = stage.add(orvik::test::StageRegions(4, {{10, 20, 30, 40, -1, "Door"}}));
    stage.flat({"Hall", -1, -1, regions});
    r.files["main.stg"] = stage.build();
    r.files["toys.shp"] = test::PropShop();
    r.exec("openstagefile(\"main.stg\")\n openshopfile(\"toys.shp\")\n propxy(\"lamp\", 100, 50)");
    struct Case {
        std::string call;
        double want;
    } cases[] = {
        {"pointinbutton(\"hall\", \"DOOR\", makepoint(40, 30))", 1}, // edges inclusive
        {"pointinbutton(\"hall\", \"door\", makepoint(20, 10))", 1},
        {"pointinbutton(\"hall\", \"door\", makepoint(41, 30))", 0},
        {"pointinbutton(\"hall\", \"window\", makepoint(30, 20))", 0},
        {"pointinprop(\"LAMP\", makepoint(99, 49))", 1}, // the origin is (1, 1)
        {"pointinprop(\"lamp\", makepoint(102, 50))", 1},
        {"pointinprop(\"lamp\", makepoint(103, 50))", 0}, // right and bottom edges excluded
        {"pointinprop(\"lamp\", makepoint(100, 51))", 1},
        {"pointinprop(\"lamp\", makepoint(100, 52))", 0},
        {"pointinprop(\"nothing\", makepoint(100, 50))", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(r.eval(c.call).Number, c.want) << c.call;
    r.exec("propview(\"lamp\", \"broken\")");
    EXPECT_EQ(r.failure("pointinprop(\"lamp\", 0)"), "sprite container 99 is unavailable");
}

} // namespace
} // namespace engine
