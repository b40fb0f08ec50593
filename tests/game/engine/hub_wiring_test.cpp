// The hub's parts reaching one another through the wiring that NewSession
// and NewSetViewer put in place: boot resources opening the stage, sends
// reaching live props and actors, the stage asking which prop lies under a
// click, and a set viewer placing, naming and clicking the hub's actors.
#include <gtest/gtest.h>

#include <map>

#include "game/engine/session.h"
#include "game/engine/viewer.h"
#include "tests/game/engine/scripts.h"
#include "tests/game/engine/viewer_fixture.h"
#include "tests/game/engine/world_fixture.h"
#include "tests/support/asset_files.h"
#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/stage_writer.h"

namespace engine {
namespace {

using orvik::test::AssembleScript;
using Lines = std::vector<std::string>;

// A table of game files behind a read hook.
struct Files {
    std::map<std::string, std::string> table;
    Session::ReadHook hook() {
        return [this](const std::string& name) -> vk::Result<vk::Bytes> {
            auto it = table.find(name);
            if (it == table.end()) return {};
            return {vk::Bytes::Copy(it->second), {}};
        };
    }
};

// Puts `data` at container slot `slot` of a cast or shop writer, filling
// the slots before it with empty ones.
template <class W> void PutAt(W& w, int slot, const std::string& data) {
    while (w.add("") < slot - 1) {
    }
    w.add(data);
}

// A handler that appends its event to the global "trail".
std::string Trail(const std::string& event) {
    return "code " + event + "()\n global trail\n trail = trail @ \"" + event + ";\"\nendcode\n";
}

// A boot file whose one script is `source`.
std::string BootFile(const std::string& source) {
    orvik::test::ContainerWriter w;
    w.add("head");
    w.add(AssembleScript(source));
    return w.build();
}

struct WiringHub {
    Files files;
    test::LogLines log;
    std::unique_ptr<Session> s = NewSession(files.hook(), nullptr);
    WiringHub() {
        s->Dispatch.Log = log.sink();
        s->Interp.Globals.Set("trail", script::Str(""));
    }
    std::string trail() const { return s->Interp.Globals.Get("trail").String(); }
};

TEST(HubWiring, BootResourcesOpenTheStageThroughTheStageController) {
    WiringHub h;
    h.files.table["bootfile"] =
        BootFile("code boot()\n openshopfile(\"inven.shp\")\n openstagefile(\"Main.STG\")\nendcode\n");
    orvik::test::ShopWriter shop;
    shop.group("lamp", {});
    PutAt(shop, 12, AssembleScript(Trail("openshop")));
    h.files.table["inven.shp"] = shop.build();
    orvik::test::StageWriter stage;
    const int main = stage.add(AssembleScript(Trail("openstage")));
    stage.mainScript(main).flat({"Hall"});
    h.files.table["main.stg"] = stage.build();

    h.s->EnsureBooted();
    EXPECT_EQ(h.s->StageCtrl->Name, "main.stg");
    EXPECT_EQ(h.s->CurrentFlatName(), "Hall");
    EXPECT_EQ(h.trail(), "openshop;openstage;"); // in the plan's order
    ASSERT_TRUE(h.s->Dispatch.StageScript);

    // A stage file that does not parse leaves no stage and is logged; the
    // boot goes on.
    WiringHub bad;
    bad.files.table["bootfile"] = BootFile("code boot()\n openstagefile(\"x.stg\")\nendcode\n");
    bad.files.table["x.stg"] = "not a stage";
    bad.s->EnsureBooted();
    EXPECT_EQ(bad.s->StageCtrl->Name, "none");
    EXPECT_FALSE(bad.log.lines.empty());
}

TEST(HubWiring, SendsReachLivePropsAndActorsThroughTheirFiles) {
    WiringHub h;
    orvik::test::ShopWriter shop;
    shop.group("lamp", {});
    PutAt(shop, 12, AssembleScript(Trail("dim")));
    PutAt(shop, 70, AssembleScript(Trail("glow")));
    h.files.table["toys.shp"] = shop.build();
    orvik::test::CastWriter cast;
    cast.member("bob", {});
    PutAt(cast, 5, AssembleScript(Trail("wave")));
    h.files.table["people.cst"] = cast.build();
    ASSERT_TRUE(h.s->OpenShop("toys.shp"));
    ASSERT_TRUE(h.s->OpenCastFile("people.cst"));
    h.s->Dispatch.Props->Instance("lamp", "Lamp2");
    h.s->Dispatch.Actors->Instance("bob", "Twin");

    // A clone's send reaches its group's script, else its shop's main
    // script; an actor clone's reaches its cast's main script.
    auto boot =
        test::Inst("boot1", "code go()\n sendtoprop(\"lamp2\", glow())\n sendtoprop(\"lamp2\", dim())\n"
                            " sendtoactor(\"twin\", wave())\nendcode");
    script::RunResult r = h.s->Interp.Run(boot, "go", {}, nullptr, {"boot1", ""});
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(h.trail(), "glow;dim;wave;");
}

// A stage whose one flat has a button over (0, 0)-(9, 9) that notes clicks.
struct ClickHub : WiringHub {
    PropRef lamp;
    explicit ClickHub(const std::string& lampScript) {
        orvik::test::ShopWriter shop;
        const int sprite = shop.add(test::Solid(4, 4, 7));
        shop.group("lamp", {orvik::test::ShopStatePlan{"idle", {{sprite, 0, 100}}, {}, {}}});
        PutAt(shop, 70, AssembleScript(lampScript));
        files.table["toys.shp"] = shop.build();
        orvik::test::StageWriter stage;
        const int door = stage.add(AssembleScript(Trail("mousedown")));
        const int regions = stage.add(orvik::test::StageRegions(4, {{0, 0, 9, 9, door, "Door"}}));
        stage.flat({"Hall", -1, -1, regions});
        files.table["a.stg"] = stage.build();
        EXPECT_TRUE(s->OpenShop("toys.shp"));
        EXPECT_TRUE(s->StageCtrl->OpenStageFile("a.stg"));
        lamp = s->Dispatch.Props->Get("lamp");
        lamp->Visible = true;
        lamp->AnchorX = 2, lamp->AnchorY = 2; // covers (2, 2)-(5, 5)
    }
};

TEST(HubWiring, AScreenPropWithAClickHandlerTakesTheClickFromTheButtonBelow) {
    ClickHub h(Trail("mousedown"));
    auto [taken, err] = h.s->StageCtrl->ClickAtPoint(3, 3);
    EXPECT_FALSE(err) << err.message();
    EXPECT_FALSE(taken); // left to the prop
    EXPECT_EQ(h.trail(), "");

    // Beside the prop, or with the prop hidden, the button takes it.
    EXPECT_TRUE(h.s->StageCtrl->ClickAtPoint(8, 8).value);
    h.lamp->Hidden = true;
    EXPECT_TRUE(h.s->StageCtrl->ClickAtPoint(3, 3).value);
    EXPECT_EQ(h.trail(), "mousedown;mousedown;");
}

TEST(HubWiring, APropWithoutAClickHandlerLeavesTheClickToTheButton) {
    ClickHub h(Trail("glow"));
    EXPECT_TRUE(h.s->StageCtrl->ClickAtPoint(3, 3).value);
    EXPECT_EQ(h.trail(), "mousedown;");
}

TEST(HubWiring, APropsBrokenSpriteFailsTheStageClick) {
    ClickHub h(Trail("mousedown"));
    // A state whose sprite's rows overrun its width.
    orvik::test::ShopWriter shop;
    const int junk = shop.add(orvik::test::SpriteRuns(2, 2, {{orvik::test::SpriteFill(9), 1}, {}}));
    shop.group("lamp", {orvik::test::ShopStatePlan{"idle", {{junk, 0, 100}}, {}, {}}});
    h.files.table["broken.shp"] = shop.build();
    ASSERT_TRUE(h.s->OpenShop("broken.shp")) << h.log.lines.back();
    h.s->Dispatch.Props->Get("lamp")->Visible = true;
    auto [taken, err] = h.s->StageCtrl->ClickAtPoint(3, 3);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(err);
    EXPECT_EQ(h.trail(), "");
}

// The viewer fixture's set "garden" with two stars, and a cast whose
// members wait for them.
struct RoomHub {
    Files files;
    std::unique_ptr<test::Fixture> f;
    ActorRef bob, ann;
    RoomHub() {
        orvik::test::CastWriter cast;
        const int sprite = cast.add(test::Solid(2, 2, 9));
        const orvik::test::CastPosePlan stand{"stand", {{sprite, 0, 0, 0, 100}}, {}, {}};
        cast.member("bob", {stand}).member("ann", {stand});
        PutAt(cast, 60, AssembleScript("code mousedown(who)\n note(\"clicked\", who, me)\nendcode\n"));
        files.table["people.cst"] = cast.build();
        f = std::make_unique<test::Fixture>(false, files.hook());
        vk::Actor bobStar, annStar;
        bobStar.Identifier = "BobStar";
        bobStar.PositionX = 7, bobStar.PositionY = 9, bobStar.PositionZ = 8; // Y is the height
        annStar.Identifier = "AnnStar";
        f->set->Actors = {bobStar, annStar};
        EXPECT_TRUE(f->s->OpenCastFile("people.cst"));
        bob = f->s->Dispatch.Actors->Get("bob");
        ann = f->s->Dispatch.Actors->Get("ann");
        for (const ActorRef& a : {bob, ann}) {
            a->SetName = "garden";
            a->StarPending = true;
        }
        bob->StarName = "bobstar";
        ann->StarName = "annstar";
    }
};

TEST(HubWiring, ASetViewerSettlesTheHubsActorsButNotAWalkingOne) {
    RoomHub h;
    h.f->s->Dispatch.Props->CurrentSet = "elsewhere";
    h.f->s->Scheduler->StartWalk("ann", std::nullopt, 50, 50, 0);
    ASSERT_TRUE(h.f->s->Scheduler->IsWalk("ann"));
    h.f->make();

    EXPECT_EQ(h.f->s->Dispatch.Actors->CurrentSet, "garden");
    EXPECT_EQ(h.f->s->Dispatch.Props->CurrentSet, "garden");
    EXPECT_FALSE(h.bob->StarPending);
    // The star's height lands in the world's Z.
    EXPECT_EQ(h.bob->WorldX, 7);
    EXPECT_EQ(h.bob->WorldY, 8);
    EXPECT_EQ(h.bob->WorldZ, 9);
    EXPECT_TRUE(h.ann->StarPending);
}

TEST(HubWiring, ASetViewerHitsAndClicksTheHubsScreenActors) {
    RoomHub h;
    h.f->make();
    h.bob->Visible = true;
    h.bob->WorldSpace = false;
    h.bob->AnchorX = 1, h.bob->AnchorY = 0; // covers (1, 0)-(2, 1) of the 4 × 2 room

    auto [hit, err] = h.f->v->RoomHitTest(1, 1);
    ASSERT_FALSE(err) << err.message();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Name, "bob");
    EXPECT_EQ(hit->Type, "actor");
    EXPECT_EQ(h.f->v->RoomHitTest(0, 0).value->Type, "scene");

    EXPECT_TRUE(h.f->v->RoomClickAt(2, 1).value);
    EXPECT_EQ(h.f->notes, Lines{"clicked bob bob"});
}

} // namespace
} // namespace engine
