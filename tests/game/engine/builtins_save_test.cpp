// The save built-ins against a real hub: savegame hands a snapshot to the
// host's save hook, opengame restores what the load hook gives and puts the
// fade back whenever nothing was loaded.
#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "game/save/metadata.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/support/set_file.h"

namespace engine {
namespace {

using test::Runner;

struct SaveRunner : Runner {
    SaveRunner() {
        files["harbour.set"] = orvik::test::SetFile({"Harbour", {{"Dock", {{"North", 0, 5}}, ""}}});
        s->OnSetChange = [](const std::string&, const std::string&, const std::string&) { return vk::Error(); };
        s->CurrentSetFile = "harbour";
    }
};

TEST(SaveBuiltins, SavegameHandsTheSnapshotToTheHostUnderItsName) {
    SaveRunner r;
    r.s->Interp.Globals.Set("score", script::Num(12));
    std::vector<uint8_t> written;
    std::string name;
    bool frozenDuringHook = false;
    r.s->OnSaveGame = [&](const std::vector<uint8_t>& data, const std::string& n) {
        written = data;
        name = n;
        frozenDuringHook = r.s->Clock.Frozen();
        return vk::Error();
    };
    EXPECT_FALSE(r.exec("savegame(\"Slot One\")").err);
    EXPECT_EQ(name, "Slot One");
    EXPECT_TRUE(frozenDuringHook);
    EXPECT_FALSE(r.s->Clock.Frozen());
    auto parsed = save::Parse(written);
    ASSERT_FALSE(parsed.err) << parsed.err.message();
    EXPECT_EQ(parsed.value.NumGlobals.at("score"), 12);

    r.s->OnSaveGame = [](const std::vector<uint8_t>&, const std::string&) { return vk::Error::New("disk full"); };
    EXPECT_EQ(r.failure("savegame(\"x\")"), "disk full");
    EXPECT_FALSE(r.s->Clock.Frozen()) << "thawed on the failing way out too";

    r.s->Clock.Freeze();
    EXPECT_EQ(r.failure("savegame(\"x\")"), "disk full");
    EXPECT_TRUE(r.s->Clock.Frozen()) << "a clock frozen by someone else stays frozen";
}

TEST(SaveBuiltins, OpengameRestoresOrPutsTheFadeBack) {
    SaveRunner r;
    r.s->Interp.Globals.Set("score", script::Num(3));
    const std::vector<uint8_t> good = r.s->SnapshotSave().value;
    r.s->Interp.Globals.Set("score", script::Num(99));

    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> data;
        double wantLevel;
        size_t wantRamps;
        const char* wantScore;
    } cases[] = {
        {"host chose nothing", std::nullopt, 0.5, 2, "99"},
        {"not a save", std::vector<uint8_t>{1, 2, 3}, 0.5, 2, "99"},
        {"a save", good, 0, 0, "3"},
    };
    for (const Case& c : cases) {
        r.s->Fade.Level = 0.5;
        r.s->Fade.Queue = {{1, 30}, {0, 30}};
        r.s->Fade.PendingReveal = true;
        std::string asked;
        r.s->OnLoadGame = [&](const std::string& n) {
            asked = n;
            EXPECT_EQ(r.s->Fade.Level, 1) << "blacked out while the host chooses";
            return vk::Result<std::optional<std::vector<uint8_t>>>{c.data, {}};
        };
        EXPECT_FALSE(r.exec("opengame(\"Slot\")").err) << c.name;
        EXPECT_EQ(asked, "Slot") << c.name;
        EXPECT_EQ(r.s->Fade.Level, c.wantLevel) << c.name;
        EXPECT_EQ(r.s->Fade.Queue.size(), c.wantRamps) << c.name;
        EXPECT_EQ(test::Shown(r.s->Interp.Globals.Get("score")), c.wantScore) << c.name;
        EXPECT_FALSE(r.s->Clock.Frozen()) << c.name;
    }

    r.s->Fade.Level = 0.5;
    r.s->OnLoadGame = [](const std::string&) {
        return vk::Result<std::optional<std::vector<uint8_t>>>{std::nullopt, vk::Error::New("no disk")};
    };
    EXPECT_EQ(r.failure("opengame(\"Slot\")"), "no disk");
    EXPECT_EQ(r.s->Fade.Level, 1) << "a failed load leaves the screen black";
    EXPECT_TRUE(r.s->Fade.Queue.empty());
}

} // namespace
} // namespace engine
