#include <gtest/gtest.h>

#include "game/engine/achievements.h"

namespace {

using engine::achCond;

TEST(AchievementRules, ConditionsParseIntoKindNameOperatorAndValue) {
    struct Case {
        const char* text;
        achCond want;
    } cases[] = {
        {"  SET:Bridge ", {"set", "bridge", "", ""}},
        {"movie:C:\\Films/Intro/DateBed.MOV", {"movie", "datebed.mov", "", ""}},
        {"movie:clips///", {"movie", "clips", "", ""}},
        {"movie:///", {"movie", "/", "", ""}},
        {"flat:NarEnd.stg/07", {"flat", "narend.stg/07", "", ""}},
        {"speak:bsea2.06", {"speak", "bsea2.06", "", ""}},
        {"global:Mission >= 2", {"global", "mission", ">=", "2"}},
        {"global:tour=True", {"global", "tour", "=", "True"}},
        {"global:a<=b=c", {"global", "a", "<=", "b=c"}},  // "<=" is tried before "="
        {"global:x!=", {"global", "x", "!=", ""}},
        {"prop:Photo1 = Halden", {"prop", "photo1", "=", "Halden"}},
        {"actor:csea!=thanks2", {"actor", "csea", "!=", "thanks2"}},
        {"count:*>=261", {"count", "*", ">=", "261"}},
        {"count:character>=+20", {"count", "character", ">=", "+20"}},
    };
    for (const Case& c : cases) {
        auto [got, err] = engine::parseAchCond(c.text);
        ASSERT_FALSE(err) << c.text << ": " << err.message();
        EXPECT_EQ(std::tie(got.kind, got.name, got.op, got.value), std::tie(c.want.kind, c.want.name, c.want.op, c.want.value))
            << c.text;
    }
}

TEST(AchievementRules, BadConditionsGiveTheirMessage) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"set", "invalid condition \"set\""},
        {"set:", "invalid condition \"set:\""},
        {" weather:rain", "invalid condition \" weather:rain\""},
        {"global:=2", "condition \"global:=2\" needs a comparison"},
        {"global:mission", "condition \"global:mission\" needs a comparison"},
        {"prop:photo1>=2", "condition \"prop:photo1>=2\" can only compare with = or !="},
        {"actor:csea<x", "condition \"actor:csea<x\" can only compare with = or !="},
        {"count:*>5", "condition \"count:*>5\" must be count:CATEGORY>=N"},
        {"count:*>=five", "condition \"count:*>=five\" must be count:CATEGORY>=N"},
        {"count:*>=+-1", "condition \"count:*>=+-1\" must be count:CATEGORY>=N"},
        {"count:*>=99999999999999999999", "condition \"count:*>=99999999999999999999\" must be count:CATEGORY>=N"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::parseAchCond(c.text).err.message(), c.message) << c.text;
}

TEST(AchievementRules, TriggersSplitOnSpacedAmpersands) {
    auto [rule, err] = engine::parseAchRule("tour_bridge", "Captain", "", "exploration", false,
                                            "set:bridge & global:tour=true & count:*>=3 & voice:n.04");
    ASSERT_FALSE(err) << err.message();
    ASSERT_TRUE(rule.event);
    EXPECT_EQ(rule.event->kind, "voice");
    ASSERT_EQ(rule.state.size(), 2u);
    EXPECT_EQ(rule.counts.size(), 1u);
    EXPECT_TRUE(rule.tour);
    EXPECT_EQ(rule.achievement.Category, "exploration");

    auto [joined, jerr] = engine::parseAchRule("x", "", "", "", false, "global:a=b&c");
    ASSERT_FALSE(jerr);
    EXPECT_EQ(joined.state.at(0).value, "b&c") << "an ampersand without spaces is part of the condition";
    EXPECT_FALSE(engine::parseAchRule("x", "", "", "", false, "global:tourist=1").value.tour);

    EXPECT_EQ(engine::parseAchRule("two", "", "", "", false, "movie:a.mov & speak:b").err.message(),
              "two: more than one event condition");
    const vk::Error bad = engine::parseAchRule("bad", "", "", "", false, "set:x & global:y").err;
    EXPECT_EQ(bad.message(), "bad: condition \"global:y\" needs a comparison");
    EXPECT_FALSE(bad.cause().ok());
    EXPECT_EQ(engine::parseAchRule("empty", "", "", "", false, "").err.message(), "empty: invalid condition \"\"");
}

TEST(AchievementCatalogue, DecodesRowsAndStopsAtTheFirstBadOne) {
    const auto ok = engine::decodeAchievements(
        R"([{"ID":"a","Title":"A","category":"meta","HIDDEN":true,"trigger":"count:*>=1","extra":5},)"
        R"({"id":"b","trigger":"stage:narend.stg"}])");
    ASSERT_FALSE(ok.err) << ok.err.message();
    ASSERT_EQ(ok.rules.size(), 2u);
    EXPECT_TRUE(ok.rows[0].Hidden);
    EXPECT_EQ(engine::AchievementsJSON(ok.rows).dump(),
              R"([{"id":"a","title":"A","description":"","category":"meta","hidden":true,"trigger":"count:*>=1"},)"
              R"({"id":"b","title":"","description":"","category":"","trigger":"stage:narend.stg"}])");

    struct Case {
        const char* table;
        const char* message;
        size_t rules;
    } cases[] = {
        {R"([{"id":"a","trigger":"set:x"},{"id":"a","trigger":"set:y"}])", "duplicate or empty achievement id \"a\"", 1},
        {R"([{"id":"","trigger":"set:x"}])", "duplicate or empty achievement id \"\"", 0},
        {R"([{"id":"a","trigger":"set:x"},{"id":"b","trigger":"nope"},{"id":"c","trigger":"set:z"}])",
         "b: invalid condition \"nope\"", 1},
        {R"([{"id":"a","hidden":"yes"}])", "achievement row 0: \"hidden\" must be true or false", 0},
        {R"({"id":"a"})", "achievement table is not a JSON array", 0},
    };
    for (const Case& c : cases) {
        const auto cat = engine::decodeAchievements(c.table);
        EXPECT_EQ(cat.err.message(), c.message) << c.table;
        EXPECT_EQ(cat.rules.size(), c.rules) << c.table;
    }
}

TEST(AchievementCatalogue, TheBuiltInTableLoadsOnceWithItsLastMetaRowCountingTheOthers) {
    const auto& cat = engine::loadAchievements();
    ASSERT_FALSE(cat.err) << cat.err.message();
    EXPECT_EQ(&cat, &engine::loadAchievements());
    ASSERT_EQ(cat.rules.size(), cat.rows.size());
    EXPECT_EQ(cat.rules.back().counts.at(0).value, std::to_string(cat.rows.size() - 1));
}

} // namespace
