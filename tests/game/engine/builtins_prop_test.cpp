// The prop built-ins and the generic accessor, run as script snippets
// against a real hub with a shop file opened through the scripts.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "tests/game/engine/builtin_runner.h"

namespace engine {
namespace {

using test::Runner;

struct ToyHub : Runner {
    ToyHub() {
        files["toys.shp"] = test::PropShop();
        exec("openshopfile(\"toys.shp\")");
        vk::Actor gate;
        gate.Identifier = "Gate";
        gate.Rotation8 = 300;
        gate.PositionX = 1, gate.PositionZ = 2, gate.PositionY = 3;
        s->StarRegistry.Set("gate", gate);
    }
    PropInstance& lamp() { return *s->Dispatch.Props->Get("lamp"); }
};


TEST(PropBuiltins, MissingPropsGiveTheDefaults) {
    ToyHub t;
    for (const char* call : {"propview(\"ghost\")", "propowner(\"ghost\")", "propset(\"ghost\", \"x\")",
                             "propstar(\"ghost\", \"gate\")"}) {
        EXPECT_EQ(test::Shown(t.eval(call)), "\"\"") << call;
    }
    for (const char* call : {"propvisible(\"ghost\")", "propdeg(\"ghost\", 5)", "propvalue(\"ghost\")",
                             "propxy(\"ghost\", 2)", "propxyz(\"lamp\")", "propexists(\"ghost\")",
                             "propis3d(\"lamp\")"}) {
        EXPECT_EQ(test::Shown(t.eval(call)), "0") << call;
    }
    t.exec("propdelete(\"ghost\")\n prophide(\"ghost\")\n propinstance(\"ghost\", \"g2\")");
    EXPECT_EQ(t.eval("countprops()").Number, 2);
}

TEST(PropBuiltins, AccessorsReadAndWrite) {
    ToyHub t;
    struct Case {
        std::string write, read, want;
    } cases[] = {
        {"propscale(\"lamp\", \"soft\")", "propscale(\"lamp\")", "0"},
        {"propscale(\"lamp\", \" 0b101 \")", "propscale(\"LAMP\")", "5"},
        {"propzclip(\"lamp\", \"0x10\")", "propzclip(\"lamp\")", "16"},
        {"propdist(\"lamp\", 7.5)", "propdist(\"lamp\")", "7.5"},
        {"propspeed(\"lamp\", \"0o17\")", "propspeed(\"lamp\")", "15"},
        {"propowner(\"lamp\", \"Ann\")", "propowner(\"lamp\")", "\"Ann\""},
        {"propvalue(\"lamp\", \"12\")", "propvalue(\"lamp\")", "\"12\""}, // stored as given
        {"propset(\"lamp\", \"Harbour\")", "propset(\"lamp\")", "\"harbour\""},
        {"propvisible(\"lamp\", \"0\")", "propvisible(\"lamp\")", "1"},
        {"propvisible(\"lamp\", \"\")", "propvisible(\"lamp\")", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::Shown(t.eval(c.write)), "0") << c.write;
        EXPECT_EQ(test::Shown(t.eval(c.read)), c.want) << c.write;
    }
    EXPECT_TRUE(t.lamp().WorldSpace); // a set name makes a world prop
}

TEST(PropBuiltins, Placing) {
    ToyHub t;
    struct Case {
        std::string call;
        double want;
    } cases[] = {
        {"propxyz(\"lamp\", 1, 2, 3)", 0}, {"propxyz(\"lamp\", 4)", 65538}, {"propxyz(\"lamp\", 3)", 3},
        {"propxyz(\"lamp\", 5)", 0},       {"propxyz(\"lamp\", 10, 20)", 0}, {"propxyz(\"lamp\", 3)", 0},
        {"propxy(\"lamp\", 10, \"0x20\")", 0}, {"propxy(\"lamp\", 2)", 32},  {"propxy(\"lamp\", 7)", 10},
        {"starxyz(\"GATE\")", 1},          {"starxyz(\"gate\", 2)", 2},      {"starxyz(\"gate\", 3)", 3},
        {"starxyz(\"gate\", 4)", 65538},   {"starxyz(\"gate\", 9)", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(t.eval(c.call).Number, c.want) << c.call;
    EXPECT_TRUE(t.lamp().ScreenPlaced);
    EXPECT_FALSE(t.lamp().WorldSpace);
    EXPECT_EQ(t.eval("starxyz(\"nowhere\")").Number, 0);
    EXPECT_EQ(t.log.lines.back(), "starxyz: no star \"nowhere\" in none");

    // On a star: the file's height becomes Z, the heading its low 8 bits.
    t.exec("propstar(\"lamp\", \"GATE\")");
    PropInstance& p = t.lamp();
    EXPECT_EQ((std::vector<double>{p.WorldX, p.WorldY, p.WorldZ, p.Deg.Num()}), (std::vector<double>{1, 2, 3, 44}));
    EXPECT_TRUE(p.WorldSpace);
    EXPECT_EQ(t.eval("propstar(\"lamp\")").Text, "gate");
    t.exec("propstar(\"lamp\", \"Far.Star\")");
    EXPECT_EQ(p.StarName, "far.star");
    EXPECT_TRUE(p.StarPending); // placed when its set opens
    t.exec("propstar(\"lamp\", \"nothing\")");
    EXPECT_FALSE(p.StarPending);
    EXPECT_EQ(p.WorldX, 1);
}

TEST(PropBuiltins, HidingAll) {
    ToyHub t;
    t.exec("propvisible(\"lamp\", 1)\n prophide(\"all\", 1)");
    EXPECT_TRUE(t.lamp().Hidden);
    EXPECT_FALSE(t.s->Dispatch.Props->Get("door")->Hidden); // invisible: skipped
    t.s->Dispatch.Props->Get("door")->Hidden = true;
    t.exec("prophide(\"ALL\", 0)");
    EXPECT_FALSE(t.lamp().Hidden);
    EXPECT_FALSE(t.s->Dispatch.Props->Get("door")->Hidden);
    t.exec("prophide(\"Door\")");
    EXPECT_TRUE(t.s->Dispatch.Props->Get("door")->Hidden);
}

TEST(PropBuiltins, ViewsAndHeadings) {
    ToyHub t;
    EXPECT_EQ(t.eval("propview(\"lamp\")").Text, "idle"); // the first state, lower-cased
    t.exec("propdeg(\"lamp\", 128)\n propview(\"lamp\", \"SPIN\")");
    PropInstance& p = t.lamp();
    EXPECT_EQ(p.StateName, "spin");
    EXPECT_TRUE(p.FrameLocked);
    EXPECT_EQ(p.FrameIdx, 2);
    EXPECT_FALSE(p.Animating);
    t.exec("propdeg(\"lamp\", \"192\")");
    EXPECT_EQ(p.FrameIdx, 3);
    EXPECT_TRUE(p.DegVariants);
    EXPECT_EQ(t.eval("propdeg(\"lamp\")").Text, "192"); // as stored
    // A world prop only turns its directional flag on.
    t.exec("propxyz(\"lamp\", 0, 0, 0)\n propdeg(\"lamp\", 64)");
    EXPECT_TRUE(p.Directional);
    EXPECT_EQ(p.FrameIdx, 3);
}

TEST(PropBuiltins, CountingIndexingAndCopies) {
    ToyHub t;
    t.exec("propinstance(\"Lamp\", \"Lamp2\")\n propinstance(\"lamp\", \"door\")");
    EXPECT_EQ(t.eval("countprops()").Number, 3);
    EXPECT_EQ(t.eval("indextoprop(3)").Text, "lamp2");
    EXPECT_EQ(t.s->LastResult, "toys.shp");
    for (const char* n : {"0", "1.5", "4", ""}) {
        t.s->LastResult = "stale";
        EXPECT_EQ(test::Shown(t.eval("indextoprop(" + std::string(n) + ")")), "\"\"") << n;
        EXPECT_EQ(t.s->LastResult, "") << n;
    }
    t.exec("propdelete(\"LAMP2\")");
    EXPECT_EQ(t.eval("propexists(\"lamp2\")").Number, 0);
}

TEST(PropBuiltins, ErrorLines) {
    ToyHub t;
    t.log.lines.clear();
    t.exec("error()\n error(1, \"a\", 2.5)");
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"script error(): ", "script error(): 1, a, 2.5"}));
}

TEST(PropBuiltins, ShowingAPropErasesTextUnderIt) {
    ToyHub t;
    t.exec("propxy(\"lamp\", 100, 50)\n drawstring(\"under\", makepoint(98, 52))\n"
           "drawstring(\"aside\", makepoint(300, 52))\n propvisible(\"lamp\", 1)");
    ASSERT_EQ(t.s->TextOverlay.size(), 1u);
    EXPECT_EQ(t.s->TextOverlay[0].Text, "aside");
    // Already visible: nothing is erased.
    t.exec("drawstring(\"again\", makepoint(98, 52))\n propvisible(\"lamp\", 1)");
    EXPECT_EQ(t.s->TextOverlay.size(), 2u);
    // A sprite that cannot be decoded fails, but the prop is shown.
    t.exec("propview(\"door\", \"shut\")\n propview(\"lamp\", \"broken\")\n propvisible(\"lamp\", 0)");
    EXPECT_EQ(t.failure("propvisible(\"lamp\", 1)"), "sprite container 99 is unavailable");
    EXPECT_TRUE(t.lamp().Visible);
}

} // namespace
} // namespace engine
