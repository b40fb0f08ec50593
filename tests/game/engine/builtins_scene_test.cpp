// The set, scene and stage built-ins, run as script snippets against a
// real hub with a set bound and a stage file opened by the scripts.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "game/engine/setscripts.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/support/stage_writer.h"

namespace engine {
namespace {

using test::Runner;


// Binds a set of two scenes: "Dock" (axes 3, 5, 7) with the views "North"
// (id 10, two paintings) and "South" (id 11), and "Pier" with the view
// "East" (id 20). One transition joins North to East.
void bindSet(Session& s) {
    auto set = std::make_shared<vk::Set>();
    vk::Scene dock;
    dock.SceneName = "Dock";
    dock.XAxisMap = 3, dock.ZAxisMap = 5, dock.YAxisMap = 7;
    vk::SceneView north, south, east;
    north.ViewName = "North", north.ViewID = 10;
    vk::ObjectEntry door, lamp;
    door.Identifier = "Door", lamp.Identifier = "Lamp";
    north.Objects = {door, lamp};
    south.ViewName = "South", south.ViewID = 11;
    dock.Views = {north, south};
    vk::Scene pier;
    pier.SceneName = "Pier";
    east.ViewName = "East", east.ViewID = 20;
    pier.Views = {east};
    set->Scenes = {dock, pier};
    vk::Transition t;
    t.ViewIDstart = 10, t.ViewIDend = 20;
    set->Transitions = {t};
    auto binding = std::make_shared<SetScripts>();
    binding->Set = set;
    binding->Session = &s;
    s.CurrentBinding = binding;
}

TEST(SceneBuiltins, NothingBound) {
    Runner r;
    for (const char* call : {"countscenes()", "roadahead(\"dock\", \"north\")", "countviews(\"dock\")",
                             "scenexyz(\"dock\")", "stagevisible()", "countflats()", "countshops()"}) {
        EXPECT_EQ(test::Shown(r.eval(call)), "0") << call;
    }
    for (const char* call : {"indextoscene(1)", "indextoview(\"dock\", 1)", "indextoshop(1)"}) {
        EXPECT_EQ(test::Shown(r.eval(call)), "\"\"") << call;
    }
    EXPECT_EQ(r.eval("currentset()").Text, "none");
    EXPECT_EQ(r.eval("currentstage()").Text, "none");
    EXPECT_EQ(r.eval("indextoflat(1)").Text, "none");
}

TEST(SceneBuiltins, ScenesViewsAndPaintings) {
    Runner r;
    bindSet(*r.s);
    struct Case {
        std::string call, want;
    } cases[] = {
        {"countscenes()", "2"},
        {"indextoscene(2)", "\"Pier\""},
        {"indextoscene(0)", "\"\""},
        {"indextoscene(1.5)", "\"\""},
        {"indextoscene(3)", "\"\""},
        {"countviews(\"DOCK\")", "2"},
        {"countviews(\"harbour\")", "0"},
        {"indextoview(\"dock\", 2)", "\"South\""},
        {"indextoview(\"dock\", 3)", "\"\""},
        {"scenexyz(\"dock\")", "3"},
        {"scenexyz(\"dock\", 2)", "5"},
        {"scenexyz(\"dock\", 3)", "7"},
        {"scenexyz(\"dock\", 4)", "196613"},
        {"scenexyz(\"dock\", 5)", "0"},
        {"countpaintings(\"dock\", \"NORTH\")", "2"},
        {"indextopainting(\"dock\", \"north\", 2)", "\"Lamp\""},
        {"indextopainting(\"dock\", \"north\", 3)", "\"\""},
        {"indextopainting(\"dock\", \"west\", 1)", "\"\""},
        {"roadahead(\"dock\", \"north\")", "1"},
        {"roadahead(\"pier\", \"east\")", "1"},
        {"roadahead(\"dock\", \"south\")", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(r.eval(c.call)), c.want) << c.call;
}

TEST(SceneBuiltins, MovingThePlayer) {
    Runner r;
    std::vector<std::string> calls;
    r.s->OnSceneJump = [&](const std::string& n) { calls.push_back("scene " + n); };
    r.s->OnNavigate = [&](const std::string& n) { calls.push_back("nav " + n); };
    r.s->OnViewJump = [&](const std::string& n) { calls.push_back("view " + n); };
    r.s->CurrentSceneName = [] { return std::string("dock"); };
    for (const char* name : {"Scene12", "SCENE", "Left", "scen"}) {
        EXPECT_EQ(test::Shown(r.eval("currentscene(\"" + std::string(name) + "\")")), "0");
    }
    EXPECT_EQ(r.eval("currentview(\"North\")").Number, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"scene scene12", "scene scene", "nav left", "nav scen", "view north"}));
    EXPECT_EQ(r.eval("currentscene()").Text, "dock");
    EXPECT_EQ(r.eval("currentview()").Text, "");
}

TEST(SceneBuiltins, SetVisibilityCameraAndClosing) {
    Runner r;
    EXPECT_EQ(r.eval("setvisible()").Number, 0); // no set open
    r.s->SetName = "harbour";
    EXPECT_EQ(r.eval("setvisible()").Number, 1);
    r.exec("setvisible(\"\")");
    EXPECT_FALSE(r.s->SetVisible);
    struct Case {
        std::string arg;
        double want;
    } cases[] = {{"\"4294967297\"", 1}, {"0 - 1.5", -1}, {"\"0x10\"", 16}, {"\"soft\"", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.eval("camerahi(" + c.arg + ")").Number, 0);
        EXPECT_EQ(r.eval("camerahi()").Number, c.want) << c.arg;
    }
    std::vector<std::string> opened;
    r.s->OnSetChange = [&](const std::string& set, const std::string& scene, const std::string& view) {
        opened.push_back(set + "/" + scene + "/" + view);
        return vk::Error::New("no disc");
    };
    EXPECT_EQ(r.failure("opensetfile(\"Harbour.SET\", \"Dock\", \"North\")"), "no disc");
    EXPECT_EQ(opened, (std::vector<std::string>{"harbour.set/dock/north"}));
    bindSet(*r.s);
    r.exec("closesetfile()");
    EXPECT_EQ(r.s->SetName, "none");
    EXPECT_EQ(r.eval("countscenes()").Number, 2); // the binding stays
}

TEST(SceneBuiltins, StagesShopsAndFiles) {
    Runner r;
    orvik::test::StageWriter stage;
    const int hall = stage.add(orvik::test::StageRegions(4, {{0, 0, 9, 9, -1, "Door"}, {0, 10, 9, 19, -1, "Bell"}}));
    stage.refName("Castle").flat({"Hall", -1, -1, hall}).flat({"none", -1, -1, hall}).flat({"Yard"});
    r.files["main.stg"] = stage.build();
    r.files["toys.shp"] = test::PropShop();
    r.files["empty.dat"] = "";
    EXPECT_EQ(r.eval("openstagefile(\"gone.stg\")").Number, 0);
    EXPECT_EQ(r.eval("openstagefile(\"Main.STG\")").Number, 1);
    struct Case {
        std::string call, want;
    } cases[] = {
        {"stagevisible(1, 2)", "1"},
        {"currentstage()", "\"Castle\""},
        {"result()", "\"main.stg\""},
        {"countflats()", "3"},
        {"indextoflat(3)", "\"Yard\""},
        {"indextoflat(0)", "\"none\""},
        {"indextoflat(1.5)", "\"none\""},
        {"indextoflat(4)", "\"none\""},
        {"flattoindex(\"YARD\")", "3"},
        {"flattoindex(\"attic\")", "0"},
        {"countbuttons(\"hall\")", "2"},
        {"countbuttons(\"none\")", "0"}, // even though the stage has a flat of that name
        {"countbuttons(\"attic\")", "0"},
        {"indextobutton(\"hall\", 2)", "\"Bell\""},
        {"indextobutton(\"hall\", 3)", "\"\""},
        {"fileexists(\"TOYS.SHP\")", "1"},
        {"fileexists(\"empty.dat\")", "1"},
        {"fileexists(\"nothing\")", "0"},
        {"fileexists(\"\")", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(r.eval(c.call)), c.want) << c.call;
    r.exec("gotoflat(2)");
    EXPECT_EQ(r.eval("currentflat()").Text, "none");
    r.exec("gotoflat(\"yard\")");
    EXPECT_EQ(r.eval("currentflat()").Text, "Yard");
    r.exec("closestagefile()");
    EXPECT_EQ(r.eval("stagevisible()").Number, 0);

    r.exec("openshopfile(\"toys.shp\")\n openshopfile(\"missing.shp\")");
    EXPECT_EQ(r.eval("countshops()").Number, 1);
    EXPECT_EQ(r.eval("indextoshop(1)").Text, "toys.shp");
    r.exec("closeshopfile(\"Toys.shp\")");
    EXPECT_EQ(r.eval("countshops()").Number, 0);
}

} // namespace
} // namespace engine
