#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "tests/game/engine/scheduler_fixture.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/asset_files.h"
#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"

namespace engine {
namespace {

using orvik::test::AssembleScript;
using Lines = std::vector<std::string>;

// A session over a table of game files that counts its reads.
struct Game {
    std::map<std::string, std::string> files;
    Lines reads;
    test::LogLines log;
    std::unique_ptr<Session> s = NewSession(
        [this](const std::string& name) -> vk::Result<vk::Bytes> {
            reads.push_back(name);
            auto it = files.find(name);
            if (it == files.end()) return {};
            return {vk::Bytes::Copy(it->second), {}};
        },
        nullptr);
    Game() {
        s->Dispatch.Log = log.sink();
        s->Interp.Globals.Set("trail", script::Str(""));
    }
};

// A container file: container 0 a placeholder, then one per source (an
// empty source makes a gap).
std::string Scripts(const std::vector<std::string>& sources) {
    orvik::test::ContainerWriter w;
    w.add("head");
    for (const std::string& src : sources) {
        if (src.empty()) {
            w.gap();
        } else {
            w.add(AssembleScript(src));
        }
    }
    return w.build();
}

TEST(SessionResources, BootScriptsAreNamedByContainerAndBecomeTheFallbacks) {
    Game g;
    g.files["bootfile"] = Scripts({"code a()\nendcode\ncode b()\nendcode", "", "code calctime()\nendcode"});
    g.s->Dispatch.StageScript = test::Inst("stage", "code calctime()\nendcode");
    g.s->Interp.Globals.Set("seldir", script::Str("south"));
    g.s->loadBootLibrary();
    ASSERT_EQ(g.s->Dispatch.BootScripts.size(), 2u);
    EXPECT_EQ(g.s->Dispatch.BootScripts[0]->Name, "boot1");
    EXPECT_EQ(g.s->Dispatch.BootScripts[1]->Name, "boot3");
    ASSERT_EQ(g.s->Interp.Fallbacks().size(), 3u);
    EXPECT_EQ(g.s->Interp.Fallbacks()[0]->Name, "stage");
    EXPECT_EQ(g.log.lines, (Lines{"boot scripts loaded (2+1 handlers)"}));

    // Seeded once "handitem" is missing, over what was there.
    EXPECT_EQ(g.s->Interp.Globals.Get("seldir").String(), "north");
    EXPECT_TRUE(g.s->Interp.Globals.Get("handitem").IsString);
    EXPECT_EQ(g.s->Interp.Globals.Get("themevolume").Num(), 24);
    g.s->Interp.Globals.Delete("seldir");
    g.s->loadBootLibrary(); // read once; "handitem" exists: nothing seeded
    EXPECT_FALSE(g.s->Interp.Globals.Has("seldir"));
    EXPECT_EQ(g.reads, (Lines{"bootfile"}));
}

TEST(SessionResources, BootFileFailures) {
    Game g;
    g.s->loadBootScripts(); // no file: nothing, no log
    g.files["bootfile"] = "garbage";
    g.s->loadBootScripts();
    g.files["bootfile"] = Scripts({});
    g.s->loadBootScripts();
    EXPECT_TRUE(g.s->Dispatch.BootScripts.empty());
    ASSERT_EQ(g.log.lines.size(), 2u);
    EXPECT_TRUE(g.log.lines[0].starts_with("bootfile: ")) << g.log.lines[0];
    EXPECT_EQ(g.log.lines[1], "boot scripts loaded (handlers)");
}

TEST(SessionResources, TheBootPlanIsReadOnceEvenWhenMissing) {
    Game g;
    EXPECT_TRUE(g.s->BootPlan().Resources.empty());
    g.files["bootfile"] = Scripts({"code boot()\n opentrackfile(\"a.trk\")\nendcode"});
    EXPECT_TRUE(g.s->BootPlan().Resources.empty());
    EXPECT_EQ(g.reads, (Lines{"bootfile"}));
}

TEST(SessionResources, TrackFilesOpenOnceUnderTheLowerCasedName) {
    Game g;
    g.files["fx.trk"] = test::SoundBank({{"door", test::Samples(1)}}).str();
    g.files["bad.trk"] = "not a bank";
    EXPECT_TRUE(g.s->OpenTrackFile("FX.TRK"));
    EXPECT_TRUE(g.s->OpenTrackFile("fx.trk"));
    EXPECT_FALSE(g.s->OpenTrackFile("bad.trk"));
    EXPECT_FALSE(g.s->OpenTrackFile("Gone.trk"));
    EXPECT_EQ(g.s->AudioLib->Order(), (Lines{"fx.trk"}));
    EXPECT_EQ(g.log.lines, (Lines{"opentrackfile: \"Gone.trk\" not available"}));
}

TEST(SessionResources, ScriptCopiesShareTheMembersScriptAndOnlyCopiesAreDropped) {
    Game g;
    auto main = test::Inst("people.cst", "code x()\nendcode");
    g.s->Dispatch.CastScripts.Set(
        "bob", script::NewInstance("bob", test::Inst("b", "code hi()\nendcode")->Script, main));
    g.s->InstanceCastScript("BOB", "Bob2");
    g.s->InstanceCastScript("nobody", "x");
    InstanceRef copy = g.s->Dispatch.CastScripts.Get("bob2");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name, "bob2");
    EXPECT_EQ(copy->Script, g.s->Dispatch.CastScripts.Get("bob")->Script);
    EXPECT_EQ(copy->Parent, main);
    EXPECT_FALSE(g.s->Dispatch.CastScripts.Has("x"));

    g.s->DropInstancedScript("bob"); // a member's own script stays
    g.s->DropInstancedScript("BOB2");
    EXPECT_EQ(g.s->Dispatch.CastScripts.Keys(), (Lines{"bob"}));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// Puts `data` at container slot `slot` of a cast or shop writer, filling
// the slots before it with empty ones.
template <class W> void PutAt(W& w, int slot, const std::string& data) {
    while (w.add("") < slot - 1) {
    }
    w.add(data);
}

std::string ResourceTrail(const std::string& event) {
    return "code " + event + "()\n global trail\n trail = trail @ \"" + event + ";\"\nendcode\n";
}

TEST(SessionResources, CastsOpenWithTheirScriptsAndEventsOnce) {
    Game g;
    orvik::test::CastWriter cw;
    cw.member("Bob", {});
    PutAt(cw, 5, AssembleScript(ResourceTrail("opencast")));
    PutAt(cw, 60, AssembleScript(ResourceTrail("openactor")));
    g.files["people.cst"] = cw.build();

    EXPECT_TRUE(g.s->OpenCastFile("People.CST"));
    EXPECT_TRUE(g.s->OpenCastFile("people.cst"));
    EXPECT_EQ(g.reads, (Lines{"people.cst"}));
    EXPECT_EQ(g.s->Interp.Globals.Get("trail").String(), "opencast;openactor;");
    InstanceRef bob = g.s->Dispatch.CastScripts.Get("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->Parent, g.s->Dispatch.CastMains.Get("people.cst"));
    EXPECT_TRUE(g.s->Dispatch.Actors->Casts.Has("people.cst"));
    EXPECT_EQ(g.log.lines, (Lines{"cast loaded: people.cst (1 characters)"}));

    g.s->InstanceCastScript("bob", "bob2");
    g.s->Dispatch.Actors->Instance("bob", "bob2");
    g.s->CloseCastFile("PEOPLE.cst");
    EXPECT_EQ(g.s->Dispatch.CastScripts.Len(), 0u);
    EXPECT_FALSE(g.s->Dispatch.CastMains.Has("people.cst"));
    EXPECT_FALSE(g.s->Dispatch.Actors->Casts.Has("people.cst"));

    EXPECT_FALSE(g.s->OpenCastFile("Gone.cst"));
    g.files["bad.cst"] = "not a cast";
    EXPECT_FALSE(g.s->OpenCastFile("Bad.cst"));
    ASSERT_EQ(g.log.lines.size(), 3u);
    EXPECT_EQ(g.log.lines[1], "opencastfile: \"Gone.cst\" not available");
    EXPECT_TRUE(g.log.lines[2].starts_with("opencastfile: Bad.cst: ")) << g.log.lines[2];
}

TEST(SessionResources, ShopsFireOpenpropBeforeOpenshopAndReenter) {
    Game g;
    orvik::test::ShopWriter sw;
    sw.group("Lamp", {});
    PutAt(sw, 12, AssembleScript(ResourceTrail("openshop") + ResourceTrail("closeshop")));
    PutAt(sw, 70, AssembleScript(ResourceTrail("openprop")));
    g.files["inven.shp"] = sw.build();

    EXPECT_TRUE(g.s->OpenShop("INVEN.SHP"));
    EXPECT_TRUE(g.s->OpenShop("inven.shp"));
    EXPECT_EQ(g.reads, (Lines{"inven.shp"}));
    EXPECT_EQ(g.s->Interp.Globals.Get("trail").String(), "openprop;openshop;openshop;");
    ASSERT_TRUE(g.s->Dispatch.Props->Shops.Get("inven.shp"));
    EXPECT_TRUE(g.s->Dispatch.Props->Shops.Get("inven.shp")->Persistent);
    ASSERT_TRUE(g.s->Dispatch.PropScripts.Get("lamp"));
    EXPECT_EQ(g.s->Dispatch.PropScripts.Get("lamp")->Name, "Lamp");
    EXPECT_EQ(g.log.lines, (Lines{"shop loaded: inven.shp (1 props)"}));

    g.s->CloseShop("Inven.shp");
    EXPECT_EQ(g.s->Interp.Globals.Get("trail").String(), "openprop;openshop;openshop;closeshop;");
    EXPECT_FALSE(g.s->Dispatch.ShopMains.Has("inven.shp"));
    EXPECT_FALSE(g.s->Dispatch.PropScripts.Has("lamp"));
    EXPECT_FALSE(g.s->Dispatch.Props->Shops.Has("inven.shp"));

    g.files["bad.shp"] = "not a shop";
    EXPECT_FALSE(g.s->OpenShop("Bad.shp"));
    EXPECT_TRUE(g.log.lines.back().starts_with("openshopfile: Bad.shp: ")) << g.log.lines.back();
}

TEST(SessionResources, EnsureBootedOpensThePlansResourcesOnce) {
    Game g;
    g.files["bootfile"] = Scripts(
        {"code boot()\n opentrackfile(\"fx.trk\")\n openshopfile(\"inven.shp\")\nendcode\n" + ResourceTrail("x")});
    g.files["fx.trk"] = test::SoundBank({{"door", test::Samples(1)}}).str();
    orvik::test::ShopWriter sw;
    sw.group("themetoggle", {});
    PutAt(sw, 12, AssembleScript(ResourceTrail("initprops")));
    g.files["inven.shp"] = sw.build();
    g.s->Interp.Globals.Set("handitem", script::Str("")); // nothing is seeded over the volume
    g.s->Interp.Globals.Set("themevolume", script::Num(128));

    g.s->EnsureBooted();
    g.s->EnsureBooted();
    EXPECT_EQ(g.s->AudioLib->Order(), (Lines{"fx.trk"}));
    EXPECT_EQ(g.s->Interp.Globals.Get("trail").String(), "initprops;");
    EXPECT_EQ(g.s->Interp.Globals.Get("__propsinit").Num(), 1);
    ASSERT_TRUE(g.s->Dispatch.Props->Get("themetoggle"));
    EXPECT_EQ(g.s->Dispatch.Props->Get("themetoggle")->Deg.Num(), 2);

    EXPECT_TRUE(g.s->BootedByGame());
    EXPECT_FALSE(g.s->Dispatch.ShopMains.Has("inven.shp"));
    EXPECT_FALSE(g.s->Interp.Globals.Has("__propsinit"));
    EXPECT_EQ(std::count(g.reads.begin(), g.reads.end(), "bootfile"), 2); // the plan and the scripts
}

} // namespace
} // namespace engine
