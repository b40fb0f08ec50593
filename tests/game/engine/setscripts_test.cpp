#include "game/engine/setscripts.h"

#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/script_assembler.h"

namespace engine {
namespace {

using test::Inst;

// Builds a set in memory: each script source becomes a container of the
// set's file, in slot order from 1.
struct SetBuilder {
    std::shared_ptr<vk::Set> set = std::make_shared<vk::Set>();
    std::shared_ptr<vk::File> file = std::make_shared<vk::File>();
    SetBuilder() {
        file->Containers.resize(1);
        file->Containers[0].Gap = true;
        set->File = file;
    }
    int64_t script(std::string_view source) {
        vk::Container c;
        c.Data = vk::Bytes::Copy(orvik::test::AssembleScript(source));
        file->Containers.push_back(c);
        return static_cast<int64_t>(file->Containers.size() - 1);
    }
    vk::Scene& scene(const std::string& name, int64_t script_slot) {
        vk::Scene s;
        s.Index = static_cast<int64_t>(set->Scenes.size());
        s.SceneName = name;
        s.LocationScript = script_slot;
        set->Scenes.push_back(s);
        return set->Scenes.back();
    }
};

struct ScriptsHub {
    std::unique_ptr<Session> s = NewSession(nullptr, nullptr);
    std::vector<std::string> notes;
    test::LogLines log;
    ScriptsHub() {
        s->Interp.Register("note", [this](script::Interpreter&, const std::vector<script::Value>& args,
                                          const script::Expr&, script::Frame*) {
            std::string line;
            for (const auto& a : args) line += (line.empty() ? "" : " ") + a.String();
            notes.push_back(line);
            return script::Result{};
        });
    }
    std::shared_ptr<SetScripts> open(const SetBuilder& b) {
        auto rec = NewSetScripts(b.set, *s);
        rec->Log = log.sink();
        return rec;
    }
};

// A handler that notes its event and instance, taking the event unless told
// to pass it on.
std::string handler(const std::string& event, bool pass = false) {
    return "code " + event + "()\n note(\"" + event + "\", me)\n" + (pass ? " passcode\n" : "") + "endcode\n";
}

TEST(SetScripts, LifecycleChainStopsAtTheFirstTaker) {
    ScriptsHub h;
    SetBuilder b;
    b.set->SetName = "Garden";
    b.set->MainScript = b.script(handler("openset") + handler("openscene", true) + handler("closeset", true));
    b.scene("Gate", 0); // no script: events start at the main script
    b.scene("Pond", b.script(handler("openscene") + handler("closescene")));
    h.s->Dispatch.StageScript = Inst("main.stg", handler("openscene", true) + handler("closeset"));
    h.s->Dispatch.BootScripts = {Inst("boot1", handler("openset") + handler("openscene"))};

    auto rec = h.open(b);
    EXPECT_EQ(h.s->CurrentBinding, rec);
    EXPECT_EQ(h.s->Dispatch.Binding, rec);
    EXPECT_EQ(h.s->SetName, "garden");

    rec->OpenSet();
    rec->OpenScene(0);
    rec->CloseScene(0);
    rec->CloseSet();
    EXPECT_EQ(h.notes, (std::vector<std::string>{
                           "openset Garden",     // taken by the main script
                           "openscene Garden",   // passes on
                           "openscene main.stg", // passes on
                           "openscene boot1",    // taken
                           "closeset Garden",    // passes on
                           "closeset main.stg",  // taken
                       }));

    // Closing with a scene open fires its "closescene" first.
    h.notes.clear();
    rec->OpenScene(1);
    h.notes.clear();
    rec->CloseSet();
    EXPECT_EQ(h.notes, (std::vector<std::string>{"closescene Pond", "closeset Garden", "closeset main.stg"}));
    EXPECT_EQ(rec->LastSceneIdx, -1);
}

TEST(SetScripts, RestoreRecordsTheSceneWithoutFiring) {
    ScriptsHub h;
    SetBuilder b;
    b.scene("Hall", b.script(handler("openscene") + handler("closescene")));
    auto rec = h.open(b);
    h.s->RestoringSave = true;
    rec->OpenSet();
    rec->OpenScene(0);
    EXPECT_TRUE(h.notes.empty());
    EXPECT_EQ(rec->LastSceneIdx, 0);
    h.s->RestoringSave = false;
    rec->CloseSet();
    EXPECT_EQ(h.notes, (std::vector<std::string>{"closescene Hall"}));
}

TEST(SetScripts, ViewChangeAndFailures) {
    ScriptsHub h;
    SetBuilder b;
    b.scene("Hall",
            b.script("code openscene()\n note(\"open\")\n for i = 1 to 2 step 0\n endfor\nendcode\n"));
    b.set->MainScript = b.script(handler("openscene"));
    b.set->SetName = "House";
    auto rec = h.open(b);
    h.s->Dispatch.BootScripts = {Inst("boot1", "code closescene()\n note(\"boot closescene\", me)\nendcode")};
    rec->ViewChanged(0);
    // A failing handler is logged and the chain goes on to the main script.
    EXPECT_EQ(h.notes, (std::vector<std::string>{"boot closescene boot1", "open", "openscene House"}));
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{
                               "script error in Hall.openscene (view change): for loop with step 0"}));

    // A boot script that consumes "closescene" stops the view change.
    h.notes.clear();
    h.s->Dispatch.BootScripts = {Inst("boot1", "code closescene()\n note(\"stop\")\n exitcode\nendcode")};
    rec->ViewChanged(0);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(rec->InLifecycle());
}

TEST(SetScripts, PaintingEventsAndLookups) {
    ScriptsHub h;
    SetBuilder b;
    b.set->MainScript = b.script("code nothing()\nendcode");
    b.set->SetName = "Gallery";
    vk::Scene& west = b.scene("West", b.script("code mousedown()\n note(\"scene\", me, target)\nendcode"));
    vk::SceneView view;
    view.ViewName = "Wall";
    vk::ObjectEntry portrait;
    portrait.Identifier = "Portrait";
    portrait.LocationScript = b.script("code setcursor()\n note(\"object\", me, target)\nendcode");
    view.Objects.push_back(portrait);
    west.Views.push_back(view);
    b.scene("East", 0);
    b.scene("east", b.script("code x()\nendcode"));
    auto rec = h.open(b);

    // The object script lacks the handler; its scene script takes it.
    EXPECT_TRUE(rec->PaintingEvent("WEST", "wall", "PORTRAIT", "mousedown", {}, nullptr));
    EXPECT_TRUE(rec->PaintingEvent("west", "WALL", "portrait", "setcursor", {}, nullptr));
    EXPECT_FALSE(rec->PaintingEvent("west", "wall", "statue", "mousedown", {}, nullptr));
    EXPECT_FALSE(rec->PaintingEvent("west", "wall", "portrait", "keydown", {}, nullptr));
    EXPECT_EQ(h.notes, (std::vector<std::string>{"scene West PORTRAIT", "object Portrait portrait"}));

    // The first scene of a name decides, even without a script.
    EXPECT_EQ(rec->FindInstance("EAST"), nullptr);
    EXPECT_EQ(rec->FindInstance("west"), rec->Scenes[0]);
    EXPECT_EQ(rec->FindInstance("portrait")->Name, "Portrait");
    EXPECT_EQ(rec->FindInstance("gallery"), rec->Main);
    EXPECT_EQ(rec->Scenes[0]->Parent, rec->Main);

    // The send form reaches the painting through the bound set.
    h.notes.clear();
    auto caller =
        Inst("c", "code go()\n note(sendtopainting(\"west\", \"wall\", \"portrait\", mousedown()))\nendcode");
    EXPECT_FALSE(h.s->Interp.Run(caller, "go", {}, nullptr, {"c", ""}).err);
    EXPECT_EQ(h.notes, (std::vector<std::string>{"scene West portrait", "1"}));
}

TEST(SetScripts, KeysGoToTheBootLibraryFirst) {
    ScriptsHub h;
    SetBuilder b;
    b.set->MainScript = b.script("code keydown(k)\n note(\"set\", k)\n exitcode\nendcode");
    b.scene("Hall", b.script("code keydown(k)\n note(\"scene\", k, target)\nendcode"));
    auto rec = h.open(b);
    EXPECT_TRUE(rec->KeyDown(0, "a")); // the scene takes it, the main script consumes it
    EXPECT_EQ(h.notes, (std::vector<std::string>{"scene a a", "set a"}));

    h.notes.clear();
    h.s->Dispatch.BootScripts = {Inst("boot1", "code other()\nendcode"),
                                 Inst("boot2", "code keydown(k)\n note(\"boot\", k)\nendcode")};
    EXPECT_FALSE(rec->KeyDown(0, "b")); // taken without exitcode: not consumed
    EXPECT_EQ(h.notes, (std::vector<std::string>{"boot b"}));
}

TEST(SetScripts, UnknownCallsAreReportedThroughTheBoundSet) {
    ScriptsHub h;
    SetBuilder b;
    b.set->MainScript = b.script("code openset()\n frobnicate(1, \"two\")\n frobnicate(3)\nendcode");
    auto rec = h.open(b);
    rec->OpenSet();
    EXPECT_EQ(h.log.lines, (std::vector<std::string>{"? frobnicate(1, two)"}));
}

TEST(SetScripts, StarsOfTheShownSetThenOfEarlierSets) {
    ScriptsHub h;
    SetBuilder b;
    vk::Actor here;
    here.Identifier = "Door";
    here.PositionX = 1;
    b.set->Actors.push_back(here);
    vk::Actor earlier;
    earlier.Identifier = "Well";
    earlier.PositionX = 2;
    h.s->StarRegistry.Set("well", earlier);
    h.s->StarRegistry.Set("door", earlier);
    builtinContext c{h.s.get()};
    EXPECT_EQ(c.star("door")->PositionX, 2); // no set bound yet: the registry answers
    h.open(b);
    EXPECT_EQ(c.star("DOOR")->PositionX, 1);
    EXPECT_EQ(c.star("well")->PositionX, 2);
    EXPECT_FALSE(c.star("nowhere").has_value());
}

} // namespace
} // namespace engine
