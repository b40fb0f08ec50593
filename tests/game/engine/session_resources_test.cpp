#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "tests/game/engine/scheduler_fixture.h"
#include "tests/game/engine/scripts.h"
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
    Game() { s->Dispatch.Log = log.sink(); }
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
