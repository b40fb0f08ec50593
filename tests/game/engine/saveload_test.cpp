// Snapshots of a running game and their restore: the round trip through
// the trailer, the refusals that must change nothing, and the restore's
// handling of actors, walks and instanced members.
#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "game/save/metadata.h"
#include "game/save/raw.h"
#include "game/vk/text.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/game/engine/world_fixture.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/asset_files.h"
#include "tests/support/set_file.h"

namespace engine {
namespace {

using test::Runner;

struct SetCall {
    std::string set, scene, view;
};

// A session with the set "harbour" on disc, a cast of "Guard" and "Marina",
// and set travel recorded.
struct SaveHub : Runner {
    std::vector<SetCall> travels;
    std::string scene = "dock", view = "south";

    SaveHub() {
        files["harbour.set"] =
            orvik::test::SetFile({"Harbour", {{"Dock", {{"North", 0, 5}, {"South", 3.14159, 6}}, ""}}});
        orvik::test::CastWriter cast;
        const int body = cast.add(test::Solid(2, 2, 4));
        cast.member("Guard", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
        cast.member("Marina", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
        files["crew.cst"] = cast.build();
        EXPECT_TRUE(s->OpenCastFile("crew.cst"));
        s->CurrentSceneName = [this] { return scene; };
        s->CurrentViewName = [this] { return view; };
        s->OnSetChange = [this](const std::string& set, const std::string& sc, const std::string& v) {
            travels.push_back({set, sc, v});
            return vk::Error();
        };
        s->CurrentSetFile = "harbour";
    }

    ActorInstance& actor(const std::string& name) {
        ActorRef a = s->Dispatch.Actors->Get(name);
        EXPECT_TRUE(a) << name;
        return *a;
    }
    std::string global(const std::string& name) { return test::Shown(s->Interp.Globals.Get(name)); }
};

// Save bytes carrying `doc` in the trailer.
std::vector<uint8_t> SaveOf(const save::Metadata& doc) {
    auto [bytes, err] = save::AppendMetadata(save::NeutralTemplate(), doc);
    EXPECT_FALSE(err) << err.message();
    return bytes;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(SaveLoad, SnapshotRestoresGlobalsActorsLoopsAndPlace) {
    SaveHub h;
    h.s->Interp.Globals.Set("score", script::Num(5));
    h.s->Interp.Globals.Set("name", script::Str("Ann"));
    h.s->Interp.Globals.Set("__internal", script::Num(1));
    h.s->Dispatch.Actors->Instance("guard", "Guard3");
    ActorInstance& g3 = h.actor("guard3");
    g3.SetName = "harbour", g3.StarName = "gate", g3.PoseName = "walkleft";
    g3.WorldX = 10, g3.WorldY = 20, g3.WorldZ = 30, g3.Deg = 44, g3.Visible = true, g3.Scale = 500;
    g3.Owner = script::Str("inventory");
    h.s->Scheduler->MakeLoop("actor", "guard", "tick()", 10);
    h.s->Scheduler->Loops[0]->Count = 4;
    h.s->Clock.FrameCounter = 77;

    auto [bytes, err] = h.s->SnapshotSave();
    ASSERT_FALSE(err) << err.message();
    auto parsed = save::Parse(bytes);
    ASSERT_FALSE(parsed.err) << parsed.err.message();
    EXPECT_EQ(parsed.value.Set, "harbour");
    EXPECT_EQ(parsed.value.Scene, "dock");
    EXPECT_FALSE(parsed.value.Theme) << "no theme plays";

    h.s->Interp.Globals.Set("extra", script::Num(1));
    h.s->Interp.Globals.Set("score", script::Num(9));
    h.s->Interp.Globals.Set("__internal", script::Num(2));
    h.s->Dispatch.Actors->Remove("guard3");
    h.actor("guard").Owner = script::Str("bob");
    h.s->Scheduler->Reset();
    h.s->Clock.FrameCounter = 900;
    h.s->SetName = "elsewhere";

    auto [restored, lerr] = h.s->LoadGame(bytes);
    ASSERT_FALSE(lerr) << lerr.message();
    EXPECT_TRUE(restored);
    EXPECT_EQ(h.global("score"), "5");
    EXPECT_EQ(h.global("name"), "\"Ann\"");
    EXPECT_FALSE(h.s->Interp.Globals.Has("extra"));
    EXPECT_EQ(h.global("__internal"), "2") << "names beginning with __ are left alone";
    EXPECT_EQ(h.global("lockevents"), "0");
    EXPECT_EQ(h.s->Clock.FrameCounter, 77);
    EXPECT_EQ(h.actor("guard").Owner.String(), "none");
    ActorInstance& back = h.actor("guard3");
    EXPECT_EQ(back.Member, h.actor("guard").Member) << "re-instanced from guard";
    EXPECT_EQ(back.Owner.String(), "inventory");
    EXPECT_EQ(back.PoseName, "walkleft");
    EXPECT_EQ(back.Deg, 44);
    EXPECT_EQ(back.Scale, 500);
    EXPECT_TRUE(back.Visible);
    ASSERT_EQ(h.s->Scheduler->Loops.size(), 1u);
    EXPECT_EQ(h.s->Scheduler->Loops[0]->Count, 4);
    EXPECT_EQ(h.s->Scheduler->Loops[0]->Period, 4) << "the remaining count becomes the period";
    ASSERT_EQ(h.travels.size(), 1u);
    EXPECT_EQ(h.travels[0].set, "harbour.set");
    EXPECT_EQ(h.travels[0].scene, "dock");
    EXPECT_EQ(h.travels[0].view, "south");
    EXPECT_EQ(h.s->SetName, "none");
    EXPECT_FALSE(h.s->RestoringSave);
}

// Everything a refused restore might have touched stays as it was.
TEST(SaveLoad, RefusedSavesChangeNothing) {
    save::Metadata doc;
    doc.Set = "harbour";
    doc.Globals = {{"score", 1}};
    save_test::SaveFixture other;
    other.Title = save_test::Buffer(272);
    save::writeField(other.Title, 0, "Brimsal 2.0", 15);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(SaveHub&)> prepare;
        std::string line;
    } cases[] = {
        {"garbage", {1, 2, 3}, nullptr, "opengame: not a valid saved game file ("},
        {"other version", other.bytes(), nullptr, "opengame: saved game is from a different version (\"Brimsal 2.0\")"},
        {"set missing", SaveOf(doc), [](SaveHub& h) { h.files.erase("harbour.set"); },
         "opengame: the saved set \"harbour.set\" cannot be opened (file not available); nothing restored"},
        {"set unparsable", SaveOf(doc), [](SaveHub& h) { h.files["harbour.set"] = "not a set file"; },
         "opengame: the saved set \"harbour.set\" cannot be parsed ("},
    };
    for (Case& c : cases) {
        SaveHub h;
        if (c.prepare) c.prepare(h);
        h.s->Interp.Globals.Set("score", script::Num(9));
        h.s->Dispatch.Actors->Instance("guard", "guard3");
        h.s->Scheduler->MakeLoop("prop", "lamp", "glow", 5);
        const uint64_t epoch = h.s->Interp.Epoch();

        auto [restored, err] = h.s->LoadGame(c.bytes);
        EXPECT_FALSE(restored) << c.name;
        EXPECT_FALSE(err) << c.name;
        ASSERT_FALSE(h.log.lines.empty()) << c.name;
        EXPECT_EQ(h.log.lines.back().substr(0, c.line.size()), c.line) << c.name;
        EXPECT_EQ(h.global("score"), "9") << c.name;
        EXPECT_TRUE(h.s->Dispatch.Actors->Get("guard3")) << c.name;
        EXPECT_EQ(h.s->Scheduler->Loops.size(), 1u) << c.name;
        EXPECT_EQ(h.s->Interp.Epoch(), epoch) << c.name << ": running handlers were not abandoned";
        EXPECT_EQ(h.s->CurrentSetFile, "harbour") << c.name;
        EXPECT_TRUE(h.travels.empty()) << c.name;
    }
}

TEST(SaveLoad, RestoreResetsTheCastAndStandsWalksThatCannotResume) {
    SaveHub h;
    h.s->Dispatch.Actors->Instance("guard", "guard5"); // not in the save: removed
    h.actor("marina").Visible = true;                   // not in the save: reset
    h.actor("marina").PoseName = "sit";

    save::Metadata doc;
    doc.Set = "harbour";
    save::SavedActor guard{"guard", "hall", 3, {}};
    guard.Placement = {"harbour", "gate", "walkleft", 1, 2, 3, 300, 0, 0, 0, 0, true};
    save::SavedActor ghost{"phantom7", "none", 0, {}};
    save::SavedActor bare{"marina", "dock", 8, {}}; // empty set: only owner and value
    doc.Actors = {guard, ghost, bare};
    save::SavedWalk walk;
    walk.Actor = "phantom7"; // dropped above: its walk cannot resume
    walk.Type = 1;
    walk.Star = "gate";
    doc.Walks = {walk};

    auto [restored, err] = h.s->LoadGame(SaveOf(doc));
    ASSERT_FALSE(err) << err.message();
    EXPECT_TRUE(restored);
    EXPECT_FALSE(h.s->Dispatch.Actors->Get("guard5"));
    EXPECT_FALSE(h.s->Dispatch.Actors->Get("phantom7"));
    EXPECT_TRUE(HasLine(h.log.lines, "loadgame: no cast member to re-instance \"phantom7\" from; dropped"));
    ActorInstance& g = h.actor("guard");
    EXPECT_EQ(g.Owner.String(), "hall");
    EXPECT_EQ(g.Deg, 300 % 256);
    EXPECT_EQ(g.PoseName, "walkleft");
    EXPECT_FALSE(h.s->Scheduler->IsWalk("phantom7"));
    EXPECT_TRUE(HasLine(h.log.lines,
                        "loadgame: phantom7 was saved mid-walk; standing them at their saved position"));
    ActorInstance& m = h.actor("marina");
    EXPECT_EQ(m.Owner.String(), "dock");
    EXPECT_EQ(m.Value.Num(), 8);
    EXPECT_FALSE(m.Visible);
    EXPECT_EQ(m.PoseName, "stand");
}

TEST(SaveLoad, ABinarySaveStandsWalkersThatCannotResumeFacingTheirWay) {
    SaveHub h;
    orvik::test::CastWriter cast;
    const int body = cast.add(test::Solid(2, 2, 4));
    cast.member("Walker", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}},
                           {"standleft", {{body, 0, 0, 0, 0}}, {}, {}},
                           {"walkleft", {{body, 0, 0, 0, 0}}, {}, {}}});
    h.files["walkers.cst"] = cast.build();
    ASSERT_TRUE(h.s->OpenCastFile("walkers.cst"));

    // The game's own save layout: the place, the actor grid and the walk
    // table, with no trailer. Both actors were saved mid-walk on a route
    // (type 3) whose path was not saved, so neither walk can resume.
    save_test::SaveFixture f;
    save_test::putText(f.Place, 596, "Harbour");
    save_test::putText(f.Place, 612, "Dock");
    save_test::putText(f.Place, 628, "South");
    struct Saved {
        const char* name;
        const char* pose;
        const char* stands;  // the pose the restore leaves
    } actors[] = {{"Walker", "walkleft", "standleft"}, {"Guard", "walkright", "stand"}};
    f.Actors.assign(160 * std::size(actors), 0);
    for (size_t r = 0; r < std::size(actors); ++r) {
        const size_t a = 160 * r + 80;
        save_test::putText(f.Actors, a, actors[r].name);
        save_test::putText(f.Actors, a + 16, "Harbour");
        save_test::putText(f.Actors, a + 48, actors[r].pose);
        save_test::putText(f.Actors, a + 64, "Hall");
        save_test::putU16(f.Actors, a - 80, 1);
        const size_t w = 110 * r;
        save_test::putU16(f.Walks, w, 1);
        save_test::putU16(f.Walks, w + 4, 3);
        save_test::putText(f.Walks, w + 46, actors[r].name);
        save_test::putText(f.Walks, w + 62, "Gate");
    }

    auto [restored, err] = h.s->LoadGame(f.bytes());
    ASSERT_FALSE(err) << err.message();
    ASSERT_TRUE(restored) << (h.log.lines.empty() ? "" : h.log.lines.back());
    for (const Saved& s : actors) {
        const std::string name = vk::ToLower(s.name);
        EXPECT_EQ(h.actor(name).PoseName, s.stands) << name;
        EXPECT_EQ(h.actor(name).Step, 0) << name;
        EXPECT_FALSE(h.s->Scheduler->IsWalk(name)) << name;
        EXPECT_TRUE(HasLine(h.log.lines, "loadgame: " + name + " was saved mid-walk; standing them at their saved position"))
            << name;
    }
}

TEST(SaveLoad, WalksAndTurnsResume) {
    SaveHub h;
    save::Metadata doc;
    doc.Set = "harbour";
    save::SavedWalk walk;
    walk.Actor = "guard";
    walk.Type = 1;
    walk.Star = "gate";
    walk.StartX = 1, walk.DestX = 11, walk.Dist = 10, walk.Progress = 4, walk.TurnTo = -1;
    save::SavedWalk turn;
    turn.Actor = "marina";
    turn.Type = 0;
    turn.TurnTo = 64;
    doc.Walks = {walk, turn};

    auto [restored, err] = h.s->LoadGame(SaveOf(doc));
    ASSERT_FALSE(err) << err.message();
    EXPECT_TRUE(restored);
    const Walk* w = h.s->Scheduler->Walks.Find("guard");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DX, 10);
    EXPECT_EQ(w->Progress, 4);
    EXPECT_FALSE(w->TurnTo);
    EXPECT_EQ(w->ArriveStar.value_or(""), "gate");
    const Walk* t = h.s->Scheduler->Walks.Find("marina");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->TurnOnly);
    EXPECT_EQ(t->TurnTo.value_or(-1), 64);
    EXPECT_TRUE(HasLine(h.log.lines, "loadgame: guard was saved walking to \"gate\"; resuming it"));
    EXPECT_TRUE(HasLine(h.log.lines, "loadgame: marina was saved mid-turn; resuming it"));

    // A snapshot of the resumed walks writes them back as they were.
    auto [bytes, serr] = h.s->SnapshotSave();
    ASSERT_FALSE(serr) << serr.message();
    auto parsed = save::Parse(bytes);
    ASSERT_EQ(parsed.value.Walks.size(), 2u);
    EXPECT_EQ(parsed.value.Walks[0].Type, 1);
    EXPECT_EQ(parsed.value.Walks[0].DestX, 11);
    EXPECT_EQ(parsed.value.Walks[1].Type, 0);
    EXPECT_EQ(parsed.value.Walks[1].TurnTo, 64);
}

TEST(SaveLoad, InstanceSourceTriesShorterNames) {
    SaveHub h;
    h.s->Dispatch.Actors->Instance("guard", "gu1");
    EXPECT_EQ(h.s->instanceSource("guard3"), "guard");
    EXPECT_EQ(h.s->instanceSource("gus"), "gu1");
    EXPECT_EQ(h.s->instanceSource("guard"), "gu1") << "the name itself is never its own source";
    EXPECT_EQ(h.s->instanceSource("xy"), "");
}

TEST(SaveLoad, SnapshotFailsOnANumberTheTrailerCannotHold) {
    SaveHub h;
    h.s->Interp.Globals.Set("bad", script::Num(std::numeric_limits<double>::infinity()));
    auto [bytes, err] = h.s->SnapshotSave();
    EXPECT_TRUE(err);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
} // namespace engine
