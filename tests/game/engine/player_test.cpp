// The player driven the way the bridge drives it, over an in-memory host:
// boot, ticks and the state report, dialogs and menus, saving and loading
// through the host, gamma steps, autosave checkpoints and assisted pointing.
#include "game/engine/player.h"

#include <gtest/gtest.h>

#include "game/save/metadata.h"
#include "tests/support/container_writer.h"
#include "tests/support/memory_player_bridge.h"
#include "tests/support/script_assembler.h"
#include "tests/support/set_file.h"

namespace engine {
namespace {

using orvik::test::MemoryPlayerBridge;
using Events = std::vector<PlayerValue>;

const char* kGameScripts =
    "code boot()\n global score\n score = 1\nendcode\n"
    "code advanceday()\n opensetfile(\"Harbour.set\")\nendcode\n";

std::string GameBootFile() {
    orvik::test::ContainerWriter w;
    w.add("head");
    w.add(orvik::test::AssembleScript(kGameScripts));
    return w.build();
}

// A player over a bridge that serves a boot file and the set "harbour".
struct PlayerRig {
    std::shared_ptr<MemoryPlayerBridge> bridge = std::make_shared<MemoryPlayerBridge>();
    std::unique_ptr<Player> p;
    PlayerConfig config;

    explicit PlayerRig(bool withBoot = true) {
        if (withBoot) bridge->files["/cd1/bootfile"] = GameBootFile();
        bridge->files["/cd1/harbour.set"] =
            orvik::test::SetFile({"Harbour", {{"Dock", {{"North", 0, 5}, {"South", 3.14159, 6}}, ""}}});
        for (const char* name : {"bootfile", "harbour.set"}) config.Index[std::string("1/") + name] = std::string("/cd1/") + name;
        config.Testing = true;
        p = std::make_unique<Player>(bridge);
        p->Now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1741539942)); };
    }
    void boot() { ASSERT_FALSE(p->Boot(config)); }
    void tick(int n = 1, double dt = 20) {
        for (int i = 0; i < n; ++i) ASSERT_FALSE(p->Tick(dt));
    }
    // The events since the last call, without the audio queue's own.
    Events take() {
        Events out;
        for (PlayerValue& e : p->TakeEvents())
            if (e.value("type", "").rfind("audio_", 0) != 0) out.push_back(std::move(e));
        return out;
    }
    static std::vector<std::string> types(const Events& e) {
        std::vector<std::string> out;
        for (const PlayerValue& v : e) out.push_back(v.value("type", ""));
        return out;
    }
    vk::Error command(PlayerValue json) {
        auto [cmd, err] = DecodePlayerCommand(json);
        EXPECT_FALSE(err) << err.message();
        return p->Command(cmd);
    }
    // The open dialog of the last events, or null.
    static PlayerValue dialogOf(const Events& e) {
        for (const PlayerValue& v : e)
            if (v.value("type", "") == "dialog") return v;
        return nullptr;
    }
};

bool HasEvent(const Events& e, const PlayerValue& want) {
    return std::find(e.begin(), e.end(), want) != e.end();
}

TEST(Player, BootsOnceAndReportsItsState) {
    PlayerRig r;
    EXPECT_EQ(r.p->State(), PlayerValue::object());
    EXPECT_FALSE(r.p->Tick(-1)) << "before boot a tick does nothing";
    r.boot();
    const Events booted = r.take();
    EXPECT_TRUE(HasEvent(booted, {{"type", "ready"}}));
    EXPECT_TRUE(r.p->Ready);
    EXPECT_EQ(r.p->Boot(r.config).message(), "player already booted");
    r.tick(3);
    const PlayerValue st = r.p->State();
    EXPECT_EQ(st.size(), 14u);
    EXPECT_EQ(st["set"], "harbour");
    EXPECT_TRUE(st["movie"].is_null());
    EXPECT_TRUE(st["choices"].is_array() && st["choices"].empty());
    EXPECT_TRUE(st["regions"].is_array() && st["regions"].empty());
    EXPECT_EQ(st["disc"], 1);
    EXPECT_TRUE(st["viewShowing"]);
    EXPECT_EQ(r.p->TestOperation({"get_global", "SCORE", nullptr}).value.Value, 1);
    EXPECT_TRUE(r.p->TakeFrame()) << "the first frame after rendering is handed out";
    EXPECT_FALSE(r.p->TakeFrame()) << "and not again until the overlay changes";
}

TEST(Player, TickRefusesBadDurationsAndFailsOnceWhenAsked) {
    PlayerRig r;
    r.boot();
    for (double dt : std::initializer_list<double>{-1.0, std::nan(""), INFINITY})
        EXPECT_EQ(r.p->Tick(dt).message(), "invalid frame duration") << dt;
    const double before = r.p->HostTime();
    EXPECT_FALSE(r.p->Tick(0));
    EXPECT_EQ(r.p->HostTime(), before);
    ASSERT_FALSE(r.p->TestOperation({"fail_tick", "", nullptr}).err);
    EXPECT_EQ(r.p->Tick(10).message(), "expected tick failure test");
    EXPECT_FALSE(r.p->Tick(10));
    ASSERT_FALSE(r.command({{"action", "pause"}, {"On", true}}));
    EXPECT_FALSE(r.p->Tick(-5)) << "paused: the duration is not even checked";
    EXPECT_EQ(r.p->TestOperation({"dance", "", nullptr}).err.message(), "unknown test operation \"dance\"");
    EXPECT_EQ(r.p->TestOperation({"set_global", "x", PlayerValue::array()}).err.message(),
              "unsupported test value");
}

TEST(Player, BootWithAnUnreadableSaveReportsIt) {
    PlayerRig r;
    r.config.Save = "/saves/none.sav";
    r.boot();
    const Events e = r.take();
    EXPECT_TRUE(r.p->Ready);
    const std::vector<std::string> t = PlayerRig::types(e);
    const auto ready = std::find(t.begin(), t.end(), "ready");
    ASSERT_NE(ready, t.end());
    EXPECT_TRUE(HasEvent(e, {{"type", "log"}, {"text", "script error: cannot read save"}}));
    EXPECT_TRUE(HasEvent(e, {{"type", "error"}, {"text", "cannot read save"}}));
}

TEST(Player, MenuDialogFreezesTheClockUntilReplied) {
    PlayerRig r;
    r.boot();
    r.tick();
    r.take();
    ASSERT_FALSE(r.command({{"action", "new"}}));
    const PlayerValue d = PlayerRig::dialogOf(r.take());
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["kind"], "question");
    EXPECT_EQ(d["text"], "Return to the main menu? Unsaved progress will be lost.");
    EXPECT_TRUE(r.p->State()["frozen"]);
    ASSERT_FALSE(r.command({{"action", "new"}}));
    EXPECT_TRUE(PlayerRig::dialogOf(r.take()).is_null()) << "a second menu action is dropped";
    r.tick(2);
    EXPECT_TRUE(r.p->State()["frozen"]);
    ASSERT_FALSE(r.command({{"action", "reply"}, {"id", d["id"]}, {"value", "yes"}}));
    EXPECT_TRUE(HasEvent(r.take(), {{"type", "restart"}}));
    EXPECT_FALSE(r.p->State()["frozen"]);
}

TEST(Player, NamedSaveIsRestoredByASecondPlayer) {
    PlayerRig r;
    r.boot();
    r.tick(2);
    ASSERT_FALSE(r.p->TestOperation({"set_global", "score", 77}).err);
    r.take();
    ASSERT_FALSE(r.command({{"action", "save"}}));
    const PlayerValue d = PlayerRig::dialogOf(r.take());
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["kind"], "save");
    EXPECT_EQ(d["value"], "harbour 2025-03-09-17-05-42");
    ASSERT_FALSE(r.command({{"action", "reply"}, {"id", d["id"]}, {"value", "Evening"}}));
    EXPECT_TRUE(HasEvent(r.take(), {{"type", "saved"}, {"name", "Evening"}}));
    ASSERT_EQ(r.bridge->written.count("save:Evening"), 1u);

    PlayerRig second;
    second.bridge->written = r.bridge->written;
    second.config.Save = "save:Evening";
    second.boot();
    second.tick(2);
    EXPECT_EQ(second.p->TestOperation({"get_global", "score", nullptr}).value.Value, 77);
    EXPECT_EQ(second.p->State()["set"], "harbour");
}

TEST(Player, ImportWritesUnderTheLastPathPartAndRefusesEmptyNames) {
    PlayerRig r;
    r.boot();
    r.tick();
    const std::vector<uint8_t> snap = r.p->TestOperation({"snapshot", "", nullptr}).value.Raw.value();
    for (const char* path : {"C:\\games\\saves\\old.sav", "d/", "d\\", "a/..", "a/."})
        r.bridge->files[path] = std::string(snap.begin(), snap.end());
    r.take();
    ASSERT_FALSE(r.command({{"action", "import"}, {"path", "C:\\games\\saves\\old.sav"}}));
    EXPECT_TRUE(HasEvent(r.take(), {{"type", "restart"}, {"save", "C:\\games\\saves\\old.sav"}}));
    EXPECT_EQ(r.bridge->written.count("save:old.sav"), 1u);
    for (const char* path : {"d/", "d\\", "a/..", "a/."}) {
        r.bridge->written.clear();
        ASSERT_FALSE(r.command({{"action", "import"}, {"path", path}}));
        const Events e = r.take();
        EXPECT_TRUE(r.bridge->written.empty()) << path;
        EXPECT_FALSE(HasEvent(e, {{"type", "restart"}, {"save", path}})) << path;
        EXPECT_EQ(PlayerRig::types(e).back(), "error") << path;
    }
}

TEST(Player, LoadWithoutPathAsksAndAnEmptyReplyEndsQuietly) {
    PlayerRig r;
    r.boot();
    r.tick();
    r.take();
    for (PlayerValue reply : {PlayerValue(""), PlayerValue(false), PlayerValue(0), PlayerValue(nullptr)}) {
        ASSERT_FALSE(r.command({{"action", "load"}}));
        const PlayerValue d = PlayerRig::dialogOf(r.take());
        ASSERT_FALSE(d.is_null());
        EXPECT_EQ(d["kind"], "load");
        ASSERT_FALSE(r.command({{"action", "reply"}, {"id", d["id"]}, {"value", reply}}));
        EXPECT_TRUE(r.take().empty()) << reply.dump();
    }
}

TEST(Player, GammaSteps) {
    PlayerRig r;
    r.boot();
    r.take();
    struct Case {
        PlayerValue key;
        std::array<double, 3> want;
    } cases[] = {
        {4, {0.65 * 1.05, 0.65, 0.65}},
        {9, {0.65, 0.65, 0.65}},
        {"x", {0.65 * 1.05, 0.65 * 1.05, 0.65 * 1.05}},
        {9, {0.65, 0.65, 0.65}},
        {-3, {0.65 / 1.05, 0.65 / 1.05, 0.65 / 1.05}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(r.command({{"action", "gamma"}, {"key", c.key}}));
        const Events e = r.take();
        ASSERT_FALSE(e.empty());
        const PlayerValue ch = e.back()["channels"];
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(ch[i].get<double>(), c.want[i]) << c.key.dump() << " " << i;
    }
}

TEST(Player, CheckpointAutosavesAfterHalfASecondOfQuiet) {
    PlayerRig r;
    r.boot();
    r.p->checkpointMovieFinished();
    EXPECT_FALSE(r.p->CheckpointPending()) << "never able to save yet: nothing armed";
    r.tick();
    EXPECT_TRUE(r.p->CheckpointArmed());
    r.p->checkpointMovieStarted("Movies\\Intro\\MENU.MOV");
    EXPECT_FALSE(r.p->CheckpointArmed());
    r.tick();
    r.p->checkpointMovieFinished();
    EXPECT_TRUE(r.p->CheckpointPending());
    r.take();
    r.tick(24, 20);
    EXPECT_TRUE(r.take().empty()) << "480 ms of quiet is not enough";
    r.tick(1, 20);
    const Events e = r.take();
    EXPECT_EQ(PlayerRig::types(e), (std::vector<std::string>{"autosaving", "autosaved"}));
    EXPECT_EQ(r.bridge->written.count("autosave:harbour 2025-03-09-17-05-42"), 1u);
}

TEST(Player, ArtworkThatCannotOpenIsReportedAndChangesRenderAtOnce) {
    PlayerRig r;
    r.config.HDPack = "/packs/none";
    r.config.VectorUI = "/packs/vector";
    r.boot();
    const Events e = r.take();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front()["text"].get<std::string>().rfind("HD pack unavailable: ", 0), 0u) << e.front().dump();
    for (const PlayerValue& v : e)
        EXPECT_EQ(v.value("text", "").find("SVG interface"), std::string::npos) << "no rasteriser: passed over";
    r.tick();
    (void)r.p->TakeFrame();
    r.take();
    ASSERT_FALSE(r.command({{"action", "artwork"}, {"value", {{"hd_pack", "/packs/none"}, {"vector_ui", "/packs/vector"}}}}));
    EXPECT_TRUE(r.take().empty()) << "the same roots again do nothing";
    EXPECT_FALSE(r.p->TakeFrame());
    ASSERT_FALSE(r.command({{"action", "artwork"}, {"value", "not an object"}}));
    EXPECT_TRUE(r.p->TakeFrame()) << "new roots render at once";
}

TEST(Player, RepliesAndTheirText) {
    struct Case {
        PlayerValue v;
        bool truth;
        std::string text;
    } cases[] = {
        {nullptr, false, ""}, {0, false, ""}, {NAN, false, ""}, {false, false, ""}, {"", false, ""},
        {3, true, "3"}, {0.5, true, "0.5"}, {true, true, "true"}, {"no", true, "no"},
        {PlayerValue::array({1, "a"}), true, "[1,\"a\"]"}, {{{"k", 1}}, true, "{\"k\":1}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replyTruth(c.v), c.truth) << c.v.dump();
        EXPECT_EQ(playerString(c.v), c.text) << c.v.dump();
    }
}

TEST(Player, TargetOffsetsRunNearestFirst) {
    const std::vector<TargetOffset>& t = targetOffsets();
    ASSERT_EQ(t.size(), 612u);
    EXPECT_EQ(t.front().D2, 1);
    EXPECT_EQ(t.back().D2, 196);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](auto& a, auto& b) { return a.D2 < b.D2; }));
}

TEST(Player, ConfigKeysMatchAnyCaseAndWrongTypesAreErrors) {
    auto [c, err] = DecodePlayerConfig({{"Testing", true}, {"GAMMA", {1, 2, 3}}, {"other", 5}, {"save", nullptr}});
    ASSERT_FALSE(err) << err.message();
    EXPECT_TRUE(c.Testing);
    EXPECT_EQ(c.Gamma.size(), 3u);
    EXPECT_EQ(DecodePlayerConfig({{"testing", "yes"}}).err.message(),
              "player config: \"testing\" must be true or false");
    EXPECT_TRUE(DecodePlayerConfig(PlayerValue::array()).err);
}

bool HasAchievement(const Events& e, const std::string& id) {
    return std::any_of(e.begin(), e.end(), [&](const PlayerValue& v) {
        return v.value("type", "") == "achievement" && v.value("id", "") == id;
    });
}

// Restored ids raise the counts without events; the poll every 15th tick
// grants the count rule they satisfy; switched off, nothing is granted.
TEST(Player, AchievementsArePolledEveryFifteenthTickAndCanBeSwitchedOff) {
    PlayerRig r;
    r.config.Achievements = {"mission_two", "no_such_row"};
    r.boot();
    r.tick(14);
    EXPECT_FALSE(HasAchievement(r.take(), "first_steps"));
    r.tick();
    const Events polled = r.take();
    EXPECT_TRUE(HasEvent(polled, {{"type", "achievement"}, {"id", "first_steps"}, {"title", "A Matter of Record"},
                                  {"description", ""}, {"category", "meta"}}));

    PlayerRig off;
    off.config.Achievements = {"mission_two"};
    off.boot();
    ASSERT_FALSE(off.command({{"action", "achievements"}, {"On", false}}));
    off.tick(15);
    EXPECT_FALSE(HasAchievement(off.take(), "first_steps"));
    ASSERT_FALSE(off.command({{"action", "achievements"}, {"On", true}}));
    off.tick(15);
    EXPECT_TRUE(HasAchievement(off.take(), "first_steps"));
}

} // namespace
} // namespace engine
