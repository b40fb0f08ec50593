#include "game/engine/stage.h"

#include <gtest/gtest.h>

#include <map>

#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"
#include "tests/game/vk/seed_writer.h"
#include "tests/support/byte_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/stage_writer.h"

namespace engine {
namespace {

using orvik::test::AssembleScript;
using orvik::test::StageRegions;
using orvik::test::StageWriter;
using Strings = std::vector<std::string>;

// A frame of palette indexes; an empty row leaves the row of the picture
// below unchanged.
std::string Picture(int width, const std::vector<std::vector<uint8_t>>& rows) {
    orvik::test::ByteWriter f;
    f.i16(static_cast<int16_t>(rows.size())).i16(static_cast<int16_t>(width));
    for (const auto& row : rows) {
        if (row.empty()) {
            f.u8(10 << 2); // row unchanged
            continue;
        }
        f.u8(1 << 2); // literal row
        for (uint8_t p : row) f.u8(p);
    }
    return f.str();
}

// A raw palette whose entry 1 is (0x11, 0x22, 0x33).
std::string RawPalette() {
    std::string p(2048, '\0');
    p[8 + 3] = 0x11;
    p[8 + 5] = 0x22;
    p[8 + 7] = 0x33;
    return p;
}

// Scripts that note what they hear, with `me` and what they were given.
std::string Noting(const std::string& label, const Strings& events) {
    std::string src;
    for (const std::string& e : events) {
        src += "code " + e + "(a)\n note(\"" + label + " " + e + " \" @ me @ \" \" @ a)\nendcode\n";
    }
    return src;
}

// A controller over its own interpreter and dispatch, with game files in
// memory and every hook and the scripts' "note" noted in one list.
struct Rig {
    script::Interpreter in;
    ScriptDispatch d{in};
    FadeState fade;
    std::map<std::string, std::string> files;
    Strings reads, events;
    test::LogLines log;
    StageController ctl{d, fade, [this](const std::string& name) {
                            reads.push_back(name);
                            auto it = files.find(name);
                            if (it == files.end()) return vk::Result<vk::Bytes>{};
                            return vk::Result<vk::Bytes>{vk::Bytes::Copy(it->second), {}};
                        }};

    Rig() {
        d.Log = log.sink();
        auto reg = [this](const char* name,
                          std::function<script::Result(const std::vector<script::Value>&)> fn) {
            in.Register(name, [fn](script::Interpreter&, const std::vector<script::Value>& args,
                                   const script::Expr&, script::Frame*) { return fn(args); });
        };
        reg("note", [this](const std::vector<script::Value>& args) {
            std::string line;
            for (const auto& a : args) line += (line.empty() ? "" : " ") + a.String();
            events.push_back(line);
            return script::Result{};
        });
        reg("jumpflat", [this](const std::vector<script::Value>& args) {
            ctl.GotoFlat(args.at(0).String());
            return script::Result{};
        });
        reg("fail", [](const std::vector<script::Value>&) {
            return script::Result{{}, vk::Error::New("broken")};
        });
        ctl.ResetClut = [this] { events.push_back("reset clut"); };
        ctl.ResetPlugins = [this] { events.push_back("reset plug-ins"); };
        ctl.ClearText = [this] { events.push_back("clear text"); };
        ctl.SetPointer = [this](double x, double y) {
            events.push_back("pointer " + script::Num(x).String() + " " + script::Num(y).String());
        };
    }

    Strings take() { return std::exchange(events, {}); }
};

// Two flats with scripts, the second with a region list.
std::string TwoFlatStage(const std::string& label, const std::string& first, const std::string& second,
                         const std::string& main_extra = "") {
    StageWriter w;
    const int main = w.add(AssembleScript(Noting(label, {"openstage", "closestage"}) + main_extra));
    const int s1 = w.add(AssembleScript(Noting(first, {"openflat", "closeflat"})));
    const int s2 = w.add(AssembleScript(Noting(second, {"openflat", "closeflat"})));
    w.mainScript(main).flat({first, s1}).flat({second, s2});
    return w.build();
}

TEST(StageController, OpeningAndClosingFireTheStageAndFlatEventsInOrder) {
    Rig r;
    r.files["a.stg"] = TwoFlatStage("A", "Hall", "Attic");
    r.files["b.stg"] = TwoFlatStage("B", "Deck", "Hold");
    const script::InstanceRef boot = test::Inst("boot1", "code x()\nendcode");
    r.d.BootScripts = {boot};

    ASSERT_TRUE(r.ctl.OpenStageFile("A.Stg"));
    EXPECT_EQ(r.take(), (Strings{"reset clut", "A openstage a.stg 0", "clear text", "Hall openflat Hall 0"}));
    EXPECT_EQ(r.ctl.Name, "a.stg");
    EXPECT_EQ(r.ctl.CurrentFlat, "Hall");
    EXPECT_EQ(r.ctl.FlatNames, (Strings{"Hall", "Attic"}));
    EXPECT_EQ(r.d.StageScript->Name, "a.stg");
    EXPECT_EQ(r.d.FlatScripts.Keys(), (Strings{"hall", "attic"}));
    EXPECT_EQ(r.in.Fallbacks(), (std::vector<script::InstanceRef>{r.d.StageScript, boot}));
    EXPECT_EQ(r.log.lines, (Strings{"stage loaded: a.stg (2 flat(s))"}));

    // The open stage, in any case, opens at once and fires nothing.
    EXPECT_TRUE(r.ctl.OpenStageFile("a.STG"));
    EXPECT_TRUE(r.take().empty());
    EXPECT_EQ(r.reads, (Strings{"a.stg"}));

    r.ctl.GotoFlat("attic");
    EXPECT_EQ(r.take(), (Strings{"Hall closeflat Hall 0", "clear text", "Attic openflat Attic 0"}));

    ASSERT_TRUE(r.ctl.OpenStageFile("B.stg"));
    EXPECT_EQ(r.take(), (Strings{"A closestage a.stg 0", "Attic closeflat Attic 0", "reset plug-ins",
                                 "reset clut", "B openstage b.stg 0", "clear text", "Deck openflat Deck 0"}));
    EXPECT_EQ(r.d.FlatScripts.Keys(), (Strings{"deck", "hold"}));

    r.ctl.CloseStageFile();
    EXPECT_EQ(r.take(), (Strings{"B closestage b.stg 0", "Deck closeflat Deck 0", "reset plug-ins"}));
    EXPECT_EQ(r.ctl.Name, "none");
    EXPECT_EQ(r.ctl.CurrentFlat, "none");
    EXPECT_EQ(r.ctl.File, nullptr);
    EXPECT_TRUE(r.ctl.FlatNames.empty());
    EXPECT_EQ(r.d.StageScript, nullptr);
    EXPECT_EQ(r.d.FlatScripts.Len(), 0u);
    EXPECT_EQ(r.in.Fallbacks(), (std::vector<script::InstanceRef>{boot}));

    // Closing with no stage open only resets.
    r.ctl.CloseStageFile();
    EXPECT_EQ(r.take(), (Strings{"reset plug-ins"}));
}

TEST(StageController, TheOpeningHandlerChoosesTheFlat) {
    Rig r;
    r.files["a.stg"] = TwoFlatStage("A", "Hall", "Attic", "code openstage()\n jumpflat(\"2\")\nendcode\n");
    ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));
    EXPECT_EQ(r.take(), (Strings{"reset clut", "clear text", "Attic openflat Attic 0"}));
    EXPECT_EQ(r.ctl.CurrentFlat, "Attic");

    // A stage without flats shows none.
    StageWriter empty;
    r.files["empty.stg"] = empty.build();
    ASSERT_TRUE(r.ctl.OpenStageFile("empty.stg"));
    EXPECT_EQ(r.ctl.CurrentFlat, "none");
    EXPECT_EQ(r.ctl.FlatNames, Strings{});
    EXPECT_EQ(r.log.lines.back(), "stage loaded: empty.stg (0 flat(s))");
}

TEST(StageController, MissingOrBrokenStagesAreReportedAndLeaveNoStage) {
    Rig r;
    r.files["a.stg"] = TwoFlatStage("A", "Hall", "Attic");
    r.files["empty.stg"] = "";
    r.files["junk.stg"] = "not a stage file";
    ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));
    r.log.lines.clear();

    EXPECT_FALSE(r.ctl.OpenStageFile("Gone.STG"));
    EXPECT_EQ(r.ctl.Name, "none"); // the old stage was closed first
    EXPECT_EQ(r.d.StageScript, nullptr);
    EXPECT_FALSE(r.ctl.OpenStageFile("Empty.stg"));
    EXPECT_FALSE(r.ctl.OpenStageFile("Junk.stg"));
    EXPECT_EQ(r.reads, (Strings{"a.stg", "gone.stg", "empty.stg", "junk.stg"}));
    ASSERT_EQ(r.log.lines.size(), 3u);
    EXPECT_EQ(r.log.lines[0], "openstagefile: \"Gone.STG\" not available");
    EXPECT_EQ(r.log.lines[1], "openstagefile: \"Empty.stg\" not available");
    EXPECT_EQ(r.log.lines[2].rfind("openstagefile: Junk.stg: ", 0), 0u) << r.log.lines[2];
    EXPECT_EQ(r.ctl.Name, "none");
    EXPECT_EQ(r.ctl.File, nullptr);

    // A read failure counts as not available, and the controller survives
    // having no read hook at all.
    r.ctl.Read = [](const std::string&) { return vk::Result<vk::Bytes>{{}, vk::Error::New("disc gone")}; };
    EXPECT_FALSE(r.ctl.OpenStageFile("a.stg"));
    r.ctl.Read = nullptr;
    EXPECT_FALSE(r.ctl.OpenStageFile("a.stg"));
    EXPECT_EQ(r.log.lines.back(), "openstagefile: \"a.stg\" not available");
}

TEST(StageController, OpeningClearsTheFadeUnlessTheScreenIsBlankedBlack) {
    const struct {
        const char* name;
        bool blanked;
        double level;
        bool reveal;
        double level_after;
        bool cleared;
    } cases[] = {
        {"blanked black", true, 1, true, 1, false},
        {"blanked half way", true, 0.5, false, 0, true},
        {"black, not blanked", false, 1, false, 0, true},
    };
    for (const auto& c : cases) {
        Rig r;
        r.files["a.stg"] = StageWriter().build();
        r.fade.Blanked = c.blanked;
        r.fade.Level = c.level;
        r.fade.Queue.push_back({1, 30});
        r.fade.Snapshot = std::make_shared<RGBAFrame>();
        ASSERT_TRUE(r.ctl.OpenStageFile("a.stg")) << c.name;
        EXPECT_EQ(r.fade.PendingReveal, c.reveal) << c.name;
        EXPECT_EQ(r.fade.Level, c.level_after) << c.name;
        EXPECT_EQ(r.fade.Queue.empty(), c.cleared) << c.name;
        EXPECT_EQ(r.fade.Snapshot == nullptr, c.cleared) << c.name;
    }
}

TEST(StageController, FlatsResolveByNameThenByPlace) {
    Rig r;
    StageWriter w;
    w.flat({"Hall"}).flat({"Attic"}).flat({"2"});
    r.files["a.stg"] = w.build();
    ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));
    const struct {
        const char* text;
        const char* resolved;
        int64_t index;
    } cases[] = {
        {"hALL", "Hall", 1}, {"1", "Hall", 1}, {"2", "2", 3}, // a flat named 2 wins
        {"3", "2", 3},       {"0", "0", 0},    {"2.5", "2.5", 0}, {"4", "4", 0}, {"cellar", "cellar", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.ctl.ResolveFlat(c.text), c.resolved) << c.text;
        EXPECT_EQ(r.ctl.FlatToIndex(c.text), c.index) << c.text;
    }
    // A name that no flat has still becomes current.
    r.ctl.GotoFlat("cellar");
    EXPECT_EQ(r.ctl.CurrentFlat, "cellar");
}

// A stage with flat "Hall": a button "Door" at (0,0)-(9,9) with its own
// script and a hot spot "Rug" at (20,20)-(29,29) without one.
struct ClickStage {
    Rig r;
    ClickStage(const std::string& door_script =
                   "code mousedown(a)\n note(\"door \" @ me @ \" \" @ a)\n passcode\n"
                   "endcode\n") {
        StageWriter w;
        const int main = w.add(AssembleScript(Noting("stage", {"mousedown"})));
        const int hall = w.add(AssembleScript(Noting("hall", {"mousedown"})));
        const int door = w.add(AssembleScript(door_script));
        const int regions = w.add(StageRegions(4, {{0, 0, 9, 9, door, "Door"}, {20, 20, 29, 29, -1, "Rug"}}));
        w.mainScript(main).flat({"Hall", hall, -1, regions});
        r.files["a.stg"] = w.build();
        vk::test::WriteSeed("engine_stage", "clicks", r.files["a.stg"]);
        EXPECT_TRUE(r.ctl.OpenStageFile("a.stg"));
        r.take();
    }
};

TEST(StageController, ClicksOnButtonsAndHotSpots) {
    ClickStage c;
    Rig& r = c.r;
    // Bounds are inclusive; the button's script runs first, with the flat's
    // script behind it, and the click counts as taken.
    auto [taken, err] = r.ctl.ClickAtPoint(9, 9);
    EXPECT_FALSE(err);
    EXPECT_TRUE(taken);
    EXPECT_EQ(r.take(), (Strings{"pointer 9 9", "door Door Door", "hall mousedown Hall Door"}));

    // A hot spot tells the flat and the stage, and is not taken.
    auto hot = r.ctl.ClickAtPoint(29, 20);
    EXPECT_FALSE(hot.value);
    EXPECT_EQ(r.take(), (Strings{"pointer 29 20", "hall mousedown Hall Rug", "stage mousedown a.stg Rug"}));

    EXPECT_FALSE(r.ctl.ClickAtPoint(10, 5).value);
    EXPECT_FALSE(r.ctl.ClickAtPoint(-1, 0).value);
    EXPECT_TRUE(r.take().empty());
}

TEST(StageController, APropWithAClickHandlerTakesTheClickFromTheButton) {
    ClickStage c;
    Rig& r = c.r;
    r.d.PropScripts.Set("lamps", test::Inst("Lamps", "code mousedown()\nendcode"));
    r.d.PropScripts.Set("rugs", test::Inst("Rugs", "code keydown()\nendcode"));
    std::optional<std::string> group = "LAMPS";
    vk::Error hit_err;
    r.ctl.PropGroupAt = [&](double, double) {
        return vk::Result<std::optional<std::string>>{group, hit_err};
    };

    EXPECT_FALSE(r.ctl.ClickAtPoint(5, 5).value);
    EXPECT_TRUE(r.take().empty());

    group = "rugs"; // no click handler: the button takes it
    EXPECT_TRUE(r.ctl.ClickAtPoint(5, 5).value);
    EXPECT_EQ(r.take().size(), 3u);

    hit_err = vk::Error::New("no camera");
    auto [taken, err] = r.ctl.ClickAtPoint(5, 5);
    EXPECT_FALSE(taken);
    EXPECT_EQ(err.message(), "no camera");
    EXPECT_TRUE(r.take().empty());
}

TEST(StageController, FailingClickHandlersAreLogged) {
    ClickStage c("code mousedown(a)\n fail()\nendcode\n");
    Rig& r = c.r;
    EXPECT_TRUE(r.ctl.ClickAtPoint(0, 0).value);
    EXPECT_EQ(r.log.lines.back(), "stage region Door: broken");

    r.d.StageScript = test::Inst("a.stg", "code mousedown(a)\n fail()\nendcode");
    EXPECT_FALSE(r.ctl.ClickAtPoint(25, 25).value);
    EXPECT_EQ(r.log.lines.back(), "stage hotspot Rug: broken");
    // The flat's handler ran before the stage's failed.
    EXPECT_EQ(r.take(), (Strings{"pointer 0 0", "pointer 25 25", "hall mousedown Hall Rug"}));
}

TEST(StageController, ButtonsHearMessagesWithTheCurrentFlatBehindThem) {
    Rig r;
    StageWriter w;
    const int main = w.add(AssembleScript("code chime(a)\n note(\"stage chime \" @ me @ \" \" @ target)\n"
                                          " return 7\nendcode\n"));
    const int hall = w.add(AssembleScript("code helper()\n note(\"hall helper\")\nendcode\n"));
    const int attic = w.add(AssembleScript("code helper()\n note(\"attic helper\")\nendcode\n"
                                           "code chime(a)\n note(\"attic chime\")\nendcode\n"));
    const int bell = w.add(AssembleScript("code ring(a)\n note(\"ring \" @ me @ \" \" @ target @ \" \" @ a)\n"
                                          " helper()\n return a + 1\nendcode\n"));
    const int regions = w.add(StageRegions(4, {{0, 0, 5, 5, bell, "Bell"}}));
    w.mainScript(main).flat({"Hall", hall}).flat({"Attic", attic, -1, regions});
    r.files["a.stg"] = w.build();
    vk::test::WriteSeed("engine_stage", "buttons", r.files["a.stg"]);

    // No stage: nothing, and nothing logged.
    EXPECT_FALSE(r.ctl.SendToButton("attic", "bell", "ring", "me", {script::Num(1)}, nullptr).err);
    EXPECT_TRUE(r.log.lines.empty());

    ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));
    ASSERT_EQ(r.ctl.CurrentFlat, "Hall");
    r.take();

    // The button is on the attic, but the hall is shown: the hall backs it.
    script::Result rung = r.ctl.SendToButton("attic", "BELL", "ring", "caller", {script::Num(4)}, nullptr);
    EXPECT_FALSE(rung.err);
    EXPECT_EQ(rung.value.Num(), 5);
    EXPECT_EQ(r.take(), (Strings{"ring Bell Bell 4", "hall helper"}));

    // A message the button lacks goes to the hall, then the stage.
    script::Result chimed = r.ctl.SendToButton("Attic", "Bell", "chime", "caller", {}, nullptr);
    EXPECT_EQ(chimed.value.Num(), 7);
    EXPECT_EQ(r.take(), (Strings{"stage chime Bell Bell"}));

    EXPECT_FALSE(r.ctl.SendToButton("attic", "Gong", "ring", "caller", {}, nullptr).err);
    EXPECT_EQ(r.log.lines.back(), "sendtobutton: no region \"Gong\" in flat attic");
    EXPECT_FALSE(r.ctl.SendToButton("attic", "Bell", "nothing", "caller", {}, nullptr).err);
    EXPECT_TRUE(r.take().empty());
}

TEST(StageController, RegionListsAreCachedPerFlat) {
    Rig r;
    StageWriter w;
    const int regions = w.add(StageRegions(4, {{0, 0, 5, 5, -1, "Bell"}, {6, 6, 9, 9, -1, "Rope"}}));
    w.flat({"Hall", -1, -1, regions}).flat({"Attic"});
    r.files["a.stg"] = w.build();
    EXPECT_EQ(r.ctl.regionsFor("Hall"), nullptr); // no stage
    ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));

    EXPECT_EQ(r.ctl.FlatButtonNames("hall"), (Strings{"Bell", "Rope"}));
    EXPECT_EQ(r.ctl.CurrentFlatRegions(), r.ctl.regionsFor("Hall"));
    EXPECT_EQ(r.ctl.FlatRegion("HALL", "rope")->Left, 6);
    EXPECT_FALSE(r.ctl.FlatRegion("hall", "gong"));
    EXPECT_EQ(r.ctl.regionsFor("none"), nullptr);
    EXPECT_TRUE(r.ctl.regionsFor("Attic")->empty());
    auto cellar = r.ctl.regionsFor("cellar");
    ASSERT_NE(cellar, nullptr);
    EXPECT_TRUE(cellar->empty());
    EXPECT_EQ(r.ctl.regionsFor("cellar"), cellar); // the empty list is cached too
}

TEST(StageController, KeysGoToTheFlatThenTheStage) {
    const struct {
        const char* name;
        const char* stage;
        const char* flat;
        const char* want;
    } cases[] = {
        {"flat first", "code keydown()\nendcode", "code keydown()\nendcode", "Hall"},
        {"stage next", "code keydown()\nendcode", "code openflat()\nendcode", "a.stg"},
        {"nobody", "code openstage()\nendcode", "code openflat()\nendcode", ""},
    };
    for (const auto& c : cases) {
        Rig r;
        StageWriter w;
        const int main = w.add(AssembleScript(c.stage));
        const int hall = w.add(AssembleScript(c.flat));
        w.mainScript(main).flat({"Hall", hall});
        r.files["a.stg"] = w.build();
        ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));
        script::InstanceRef target = r.ctl.KeydownTarget();
        EXPECT_EQ(target ? target->Name : "", c.want) << c.name;
    }
    Rig none;
    EXPECT_EQ(none.ctl.KeydownTarget(), nullptr);
}

TEST(StageController, FlatPicturesAndNumberedChanges) {
    Rig r;
    StageWriter w;
    w.palette(RawPalette());
    auto flat = [&](const std::string& name, const std::string& picture) {
        w.flat({name, -1, w.add(picture)});
    };
    flat("a.b", Picture(2, {{1, 2}, {3, 4}}));
    flat("a.b.1", Picture(2, {{}, {9, 9}}));                // over a.b
    flat("a.b.2", Picture(2, {{7, 7}, {}}));                // over a.b.1
    flat("Plain", Picture(2, {{}, {5, 5}}));                // over whatever was shown
    flat("x.y.1", Picture(2, {{6, 6}, {}}));                // its base x.y is missing
    flat("Broken", std::string("\x02\x00\x02\x00\xff", 5)); // a bad row mode
    r.files["a.stg"] = w.build();
    vk::test::WriteSeed("engine_stage", "pictures", r.files["a.stg"]);
    EXPECT_EQ(r.ctl.FlatImage("a.b"), nullptr); // no stage
    ASSERT_TRUE(r.ctl.OpenStageFile("a.stg"));
    ASSERT_EQ(r.ctl.CurrentFlat, "a.b");

    FlatImageRef top = r.ctl.FlatImage("A.B.2"); // decodes a.b.1 on the way
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Pixels, (std::vector<uint8_t>{7, 7, 9, 9}));
    EXPECT_EQ(top->Width, 2);
    EXPECT_EQ(top->Height, 2);
    ASSERT_EQ(top->Palette.size(), 1024u);
    EXPECT_EQ(std::vector<uint8_t>(top->Palette.begin() + 4, top->Palette.begin() + 8),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xff}));
    EXPECT_EQ(r.ctl.FlatImage("a.b.1")->Pixels, (std::vector<uint8_t>{1, 2, 9, 9}));
    EXPECT_EQ(r.ctl.FlatImage("a.b.2"), top); // cached
    EXPECT_EQ(r.ctl.FlatImage("3"), top);     // by place

    // A plain flat, and a change whose base is missing, are drawn over the
    // picture shown when the flat change began.
    r.ctl.GotoFlat("a.b.2");
    r.ctl.GotoFlat("Plain");
    EXPECT_EQ(r.ctl.FlatImage("Plain")->Pixels, (std::vector<uint8_t>{7, 7, 5, 5}));
    r.ctl.GotoFlat("a.b");
    EXPECT_EQ(r.ctl.FlatImage("x.y.1")->Pixels, (std::vector<uint8_t>{6, 6, 5, 5}));

    EXPECT_EQ(r.ctl.FlatImage("none"), nullptr);
    EXPECT_EQ(r.ctl.FlatImage("cellar"), nullptr);
    // A picture that does not decode is not cached: each try logs again.
    r.log.lines.clear();
    EXPECT_EQ(r.ctl.FlatImage("Broken"), nullptr);
    EXPECT_EQ(r.ctl.FlatImage("Broken"), nullptr);
    ASSERT_EQ(r.log.lines.size(), 2u);
    EXPECT_EQ(r.log.lines[0].rfind("flat image a.stg:Broken: frame: ", 0), 0u) << r.log.lines[0];
}

TEST(StageController, OverlayStackAndReferenceName) {
    Rig r;
    r.in.Globals.Set("saveflat2", script::Str("Hall"));
    r.ctl.ResetOverlayStack();
    for (const char* name :
         {"savestage1", "saveflat1", "savestage2", "saveflat2", "savestage3", "saveflat3"}) {
        EXPECT_TRUE(r.in.Globals.Get(name).IsString) << name;
        EXPECT_EQ(r.in.Globals.Get(name).Text, "") << name;
    }
    EXPECT_EQ(r.ctl.StageRefName(), "none");
    r.files["a.stg"] = StageWriter().refName("Lighthouse").build();
    r.files["b.stg"] = StageWriter().build();
    ASSERT_TRUE(r.ctl.OpenStageFile("A.stg"));
    EXPECT_EQ(r.ctl.StageRefName(), "Lighthouse");
    ASSERT_TRUE(r.ctl.OpenStageFile("b.stg"));
    EXPECT_EQ(r.ctl.StageRefName(), "b.stg");
}

TEST(StageController, TheHubWiresItsHooksAndButtonSends) {
    std::map<std::string, std::string> files;
    std::unique_ptr<Session> s = NewSession(
        [&](const std::string& name) {
            auto it = files.find(name);
            if (it == files.end()) return vk::Result<vk::Bytes>{};
            return vk::Result<vk::Bytes>{vk::Bytes::Copy(it->second), {}};
        },
        nullptr);
    Strings cluts;
    s->OnClut = [&](const std::string& name, std::optional<ClutDim> dim) {
        cluts.push_back(name + (dim ? " dimmed" : ""));
    };
    s->XRay = XRayReveal{};
    s->TextOverlay.push_back({"hello"});

    StageWriter w;
    const int bell = w.add(AssembleScript("code ring(a)\n hits = hits + a\nendcode\n"));
    const int regions = w.add(StageRegions(4, {{0, 0, 5, 5, bell, "Bell"}}));
    w.flat({"Hall", -1, -1, regions});
    files["a.stg"] = w.build();
    ASSERT_TRUE(s->StageCtrl->OpenStageFile("a.stg"));
    EXPECT_EQ(cluts, Strings{"stage"});
    EXPECT_TRUE(s->TextOverlay.empty()); // cleared by the flat change
    EXPECT_EQ(s->CurrentFlatName(), "Hall");

    // The send form reaches the button.
    s->Interp.Globals.Set("hits", script::Num(0));
    s->Dispatch.BootScripts = {
        test::Inst("boot1", "code go()\n sendtobutton(\"hall\", \"bell\", ring(3))\nendcode")};
    script::RunResult run = s->Interp.Run(s->Dispatch.BootScripts[0], "go", {}, nullptr, {"boot1", ""});
    ASSERT_FALSE(run.err) << run.err.message();
    EXPECT_EQ(s->Interp.Globals.Get("hits").Num(), 3);

    EXPECT_TRUE(s->StageCtrl->ClickAtPoint(4, 5).value);
    EXPECT_EQ(s->PointerX, 4);
    EXPECT_EQ(s->PointerY, 5);

    s->StageCtrl->CloseStageFile();
    EXPECT_FALSE(s->XRay.has_value());
}

} // namespace
} // namespace engine
