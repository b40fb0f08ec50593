#include <gtest/gtest.h>

#include "game/engine/achievements_tracker.h"
#include "game/engine/session.h"
#include "game/engine/stage.h"

namespace {

using engine::AchievementCatalogue;

// A fixture table: event, state, touring and count rows, with the last
// count row standing before the rows it counts.
constexpr const char* kTable = R"([
  {"id": "all_but_one", "category": "meta", "trigger": "count:*>=6"},
  {"id": "first", "category": "meta", "trigger": "count:*>=1"},
  {"id": "date", "category": "story", "trigger": "movie:datebed.mov"},
  {"id": "line", "category": "character", "trigger": "speak:bsea2.06"},
  {"id": "mission", "category": "story", "trigger": "global:mission>=2"},
  {"id": "bridge", "category": "exploration", "trigger": "set:bridge"},
  {"id": "tour_bridge", "category": "exploration", "trigger": "set:bridge & global:tour=true"},
  {"id": "ending", "category": "ending", "trigger": "flat:narend.stg/07"},
  {"id": "two_stories", "category": "meta", "trigger": "count:story>=2"}
])";

struct TrackerFixture {
    AchievementCatalogue cat = engine::decodeAchievements(kTable);
    std::vector<std::string> granted;
    std::unique_ptr<engine::Session> s = engine::NewSession(nullptr, nullptr);
    std::unique_ptr<engine::AchievementTracker> t;

    explicit TrackerFixture(const std::vector<std::string>& restored = {}) {
        auto [tracker, err] = engine::NewAchievementTracker(
            restored, [this](const engine::Achievement& a) { granted.push_back(a.ID); }, cat);
        EXPECT_FALSE(err) << err.message();
        t = std::move(tracker);
    }
    void global(const char* name, script::Value v) { s->Interp.Globals.Set(name, std::move(v)); }
    std::vector<std::string> take() { return std::exchange(granted, {}); }
};

using Ids = std::vector<std::string>;

TEST(AchievementTracker, EventsGrantOnceByKindAndNormalisedName) {
    TrackerFixture f;
    f.t->Event(f.s.get(), "voice", "bsea2.06");
    EXPECT_EQ(f.take(), Ids{}) << "a voice is not a spoken line";
    f.t->Event(f.s.get(), "speak", "BSEA2.06");
    EXPECT_EQ(f.take(), (Ids{"line", "first"}));
    f.t->Event(f.s.get(), "speak", "bsea2.06");
    EXPECT_EQ(f.take(), Ids{});
    f.t->Event(f.s.get(), "movie", "D:\\MOVIES\\DateBed.MOV");
    EXPECT_EQ(f.take(), Ids{"date"});
    f.t->Off = true;
    f.global("mission", script::Num(3));
    f.t->Poll(f.s.get());
    EXPECT_EQ(f.take(), Ids{});
    f.t->Off = false;
    f.t->Poll(f.s.get());
    EXPECT_EQ(f.take(), (Ids{"mission", "two_stories"})) << "counts settle in the same call";
    f.t->Event(nullptr, "speak", "x");
}

TEST(AchievementTracker, StateRulesFollowTheGame) {
    TrackerFixture f;
    f.global("mission", script::Str(" "));
    f.s->CurrentSetFile = "bridge";
    f.s->SetName = "none";
    f.t->Poll(f.s.get());
    EXPECT_EQ(f.take(), Ids{}) << "an empty text is no number; no set is shown";
    f.global("tour", script::Num(1));
    f.s->SetName = "Bridge";
    f.t->Poll(f.s.get());
    EXPECT_EQ(f.take(), (Ids{"tour_bridge", "first"})) << "while touring only touring rules count";
    f.global("tour", script::Num(0));
    f.s->StageCtrl->Name = "narend.stg";
    f.s->StageCtrl->CurrentFlat = "07";
    f.t->Poll(f.s.get());
    EXPECT_EQ(f.take(), (Ids{"bridge", "ending"}));
}

TEST(AchievementTracker, ComparisonsAndMissingNames) {
    struct Case {
        script::Value current;
        const char* op;
        const char* value;
        bool holds;
    } cases[] = {
        {script::Num(1), "=", "true", true},      {script::Num(0), "=", "FALSE", true},
        {script::Str("2"), ">=", "2", true},       {script::Str(""), ">=", "0", false},
        {script::Num(3), "<", "x", false},         {script::Str("Halden"), "=", "halden", true},
        {script::Str("halden"), "!=", "csea", true}, {script::Str("12abc"), ">", "11.5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::achCompare(c.current, c.op, c.value), c.holds) << c.current.String() << c.op << c.value;
    auto s = engine::NewSession(nullptr, nullptr);
    for (const char* kind : {"prop", "actor", "global"}) {
        EXPECT_TRUE(engine::achStateHolds(*s, kind, "nobody", "!=", "x")) << kind;
        EXPECT_FALSE(engine::achStateHolds(*s, kind, "nobody", "=", "x")) << kind;
    }
    EXPECT_EQ(engine::achStageName("C:\\Game\\NAREND.STG"), "narend.stg");
}

TEST(AchievementTracker, RestoredIdsCountWithoutHooksAndCountRulesSettleInPasses) {
    TrackerFixture f({"date", "line", "mission", "bridge", "nothing", "date"});
    EXPECT_EQ(f.t->Total(), 4);
    f.t->Poll(f.s.get());
    // "first" and "two_stories" at once; they make six, which the earlier
    // row only sees in the next pass.
    EXPECT_EQ(f.take(), (Ids{"first", "two_stories", "all_but_one"}));
}

TEST(AchievementTracker, ABrokenCatalogueGivesNoTracker) {
    const AchievementCatalogue bad = engine::decodeAchievements(R"([{"id":"a","trigger":"x"}])");
    auto [tracker, err] = engine::NewAchievementTracker({}, nullptr, bad);
    EXPECT_EQ(tracker, nullptr);
    EXPECT_EQ(err.message(), "a: invalid condition \"x\"");
}

} // namespace
