#include "game/save/legacy.h"

#include <gtest/gtest.h>

#include "tests/game/save/save_fixture.h"

namespace {

using save_test::Buffer;
using save_test::putText;
using save_test::putU16;
using save_test::putU32;

save::Game parsed(const save_test::SaveFixture& f) {
    auto [game, err] = save::ParseLegacy(f.bytes());
    EXPECT_FALSE(err) << err.message();
    return game;
}

// A prop record of 158 bytes whose name field (the anchor) is at 80.
void putProp(Buffer& b, size_t record, std::string_view name, int16_t x = 0) {
    const size_t a = 158 * record + 80;
    putText(b, a, name);
    putText(b, a + 48, "Open");
    putText(b, a + 64, "Hero");
    putU16(b, a - 78, 1);
    putU16(b, a - 56, uint16_t(x));
    putU32(b, a - 8, 0xFFFFFFFE);
}

std::vector<std::string> propNames(const save::Game& g) {
    std::vector<std::string> names;
    for (const auto& p : g.Inventory) names.push_back(p.Name);
    return names;
}

TEST(SaveLegacy, PropGridNeedsTwoNeighbouringRecordsToAnchor) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<std::string> records; // "" leaves a record blank
        Names expected;
    };
    const Case cases[] = {
        {"single", {"Lamp"}, {}},
        {"two", {"Lamp", "Key2"}, {"lamp", "key2"}},
        {"gap then two", {"Lamp", "", "Key", "Coin"}, {"key", "coin"}},
        {"one-letter name", {"L", "Key"}, {}},
        {"leading digit", {"2Lamp", "Key"}, {}},
        {"21 letters", {"Abcdefghijklmnopqrstu", "Key"}, {}},
    };
    for (const Case& c : cases) {
        save_test::SaveFixture f;
        f.Inventory.assign(158 * c.records.size(), 0);
        for (size_t i = 0; i < c.records.size(); ++i)
            if (!c.records[i].empty()) putProp(f.Inventory, i, c.records[i]);
        EXPECT_EQ(propNames(parsed(f)), c.expected) << c.name;
    }

    save_test::SaveFixture f;
    f.Inventory.assign(316, 0);
    putProp(f.Inventory, 0, "Lamp", -3);
    putProp(f.Inventory, 1, "Key");
    const save::SavedProp lamp = parsed(f).Inventory.at(0);
    EXPECT_EQ(lamp.View, "open");
    EXPECT_EQ(lamp.Owner, "hero");
    EXPECT_TRUE(lamp.Visible);
    EXPECT_EQ(lamp.X, -3);
    EXPECT_EQ(lamp.Value, -2);
}

TEST(SaveLegacy, ActorsAreReadFromTheirGrid) {
    save_test::SaveFixture f;
    f.Actors.assign(320, 0);
    for (size_t r = 0; r < 2; ++r) {
        const size_t a = 160 * r + 80;
        putText(f.Actors, a, r ? "Guard" : "Mira");
        putText(f.Actors, a + 16, "HallA");
        putText(f.Actors, a + 64, "Stage");
        putU16(f.Actors, a - 80, 1);
        putU16(f.Actors, a - 52, uint16_t(-7));
    }
    const save::Game g = parsed(f);
    ASSERT_EQ(g.Actors.size(), 2u);
    EXPECT_EQ(g.Actors[0].Name, "mira");
    EXPECT_EQ(g.Actors[0].Placement.Set, "halla");
    EXPECT_EQ(g.Actors[0].Placement.Star, "");
    EXPECT_EQ(g.Actors[0].Placement.Y, -7);
    EXPECT_TRUE(g.Actors[0].Placement.Visible);
    EXPECT_EQ(g.Actors[1].Owner, "stage");
}

TEST(SaveLegacy, SchedulerTables) {
    save_test::SaveFixture f;
    // Loops: record 0 in use with kind 5 (skipped), record 1 a prop loop, record 2 not in use.
    for (size_t r : {0, 1, 2}) {
        putU16(f.Loops, 42 * r, r == 2 ? 0 : 1);
        putU16(f.Loops, 42 * r + 4, r == 0 ? 5 : 2);
        putU32(f.Loops, 42 * r + 6, 300);
        putText(f.Loops, 42 * r + 10, "Blink");
        putText(f.Loops, 42 * r + 26, "OnBlink");
    }
    putU16(f.Crickets, 74, 1);
    putU16(f.Crickets, 74 + 4, uint16_t(-5));
    putU32(f.Crickets, 74 + 16, uint32_t(-40));
    putText(f.Crickets, 74 + 58, "Chirp");

    // Walks: 0 a straight walk, 1 with a path that does not add up, 2 with a good path.
    auto walk = [&](size_t r, int16_t type, bool path) {
        const size_t w = 110 * r;
        putU16(f.Walks, w, 1);
        putU16(f.Walks, w + 4, uint16_t(type));
        putU16(f.Walks, w + 12, 100);
        putU16(f.Walks, w + 14, 50);
        putU32(f.Walks, w + 18, path ? 1 : 0);
        putU32(f.Walks, w + 22, 7);
        putU32(f.Walks, w + 26, 30);
        putU32(f.Walks, w + 30, uint32_t(-20));
        putU32(f.Walks, w + 38, 36);
        putText(f.Walks, w + 46, "Mira");
        putText(f.Walks, w + 62, "Door");
    };
    walk(0, 1, false);
    walk(1, 0, true);
    walk(2, 0, true);
    auto pathOf = [](uint32_t total) {
        Buffer p(36, 0);
        putU32(p, 0, total);
        putU32(p, 8, 2);
        putU16(p, 20, 10);
        putU16(p, 26, 4);
        putU16(p, 28, 20);
        putU16(p, 34, 6);
        return p;
    };
    f.Paths = {pathOf(99), pathOf(10)};

    const save::Game g = parsed(f);
    ASSERT_EQ(g.Loops.size(), 1u);
    EXPECT_EQ(g.Loops[0].Kind, "prop");
    EXPECT_EQ(g.Loops[0].Name, "blink");
    EXPECT_EQ(g.Loops[0].Handler, "onblink");
    EXPECT_EQ(g.Loops[0].Period, 300);
    ASSERT_EQ(g.Crickets.size(), 1u);
    EXPECT_EQ(g.Crickets[0].Name, "chirp");
    EXPECT_EQ(g.Crickets[0].X, -5);
    EXPECT_EQ(g.Crickets[0].Jitter, -40);

    ASSERT_EQ(g.Walks.size(), 3u);
    const save::SavedWalk& straight = g.Walks[0];
    EXPECT_EQ(straight.Star, "Door");
    EXPECT_EQ(straight.DestX, 70);
    EXPECT_EQ(straight.DestY, 70);
    EXPECT_EQ(straight.Dist, 36);
    EXPECT_EQ(straight.Progress, 7);
    EXPECT_TRUE(g.Walks[1].Path.empty());
    EXPECT_EQ(g.Walks[1].Progress, 0);
    EXPECT_EQ(g.Walks[1].DestX, 100);
    ASSERT_EQ(g.Walks[2].Path.size(), 2u);
    EXPECT_EQ(g.Walks[2].Path[1].X, 20);
    EXPECT_EQ(g.Walks[2].Path[1].Cum, 10);
    EXPECT_EQ(g.Walks[2].Dist, 10);
    EXPECT_EQ(g.Walks[2].Progress, 7);
}

TEST(SaveLegacy, ThemeIsTheBusiestTrackAndLaterWinsTies) {
    save_test::SaveFixture f;
    f.Tracks.push_back({"Rain.trk", {0, 1, 1}, {{}, {{90, "drip"}}, {{20, "drip"}}}});
    f.Tracks.push_back({"", {0, 0, 0}, {}});
    f.Tracks.push_back({"Wind.TRK", {5, 2, 0}, {{{1, "x"}, {1, "x"}, {1, "x"}, {1, "x"}, {1, "x"}},
                                                  {{70, "Gust"}, {80, "Howl"}}, {}}});
    const save::Game g = parsed(f);
    ASSERT_TRUE(g.Theme);
    EXPECT_EQ(g.Theme->Track, "wind.trk");
    EXPECT_EQ(g.Theme->Volume, 70);
    EXPECT_EQ(g.Theme->Extras, 1); // rain's one distinct sound name
    EXPECT_EQ(g.TrackFiles, (std::vector<std::string>{"rain.trk", "wind.trk"}));
}

// Variable nodes every 32 bytes, names at 24 + 32k, with the shared tag 12 bytes after each name.
struct Node {
    std::string name;
    uint16_t type;
    uint32_t value;
};
Buffer globalsOf(const std::vector<Node>& nodes) {
    Buffer b(32 * nodes.size() + 32, 0);
    for (size_t k = 0; k < nodes.size(); ++k) {
        const size_t m = 24 + 32 * k;
        putU16(b, m - 16, nodes[k].type);
        putU32(b, m - 14, nodes[k].value);
        putText(b, m, nodes[k].name);
        putU32(b, m + 12, 0x00C3B2A1);
    }
    return b;
}

TEST(SaveLegacy, VariablesAndTheGlobalsBuiltFromThem) {
    std::vector<Node> nodes = {{"clock", 1, 540},  {"hallside", 3, 0}, {"Score", 1, uint32_t(-4)},
                               {"bad", 3, 900},    {"hallside", 3, 4}, {"Score", 1, 9},
                               {"n7", 1, 7},       {"n8", 1, 8}};
    save_test::SaveFixture f;
    f.Globals = globalsOf(nodes);
    f.Pool.assign(16, 0);
    putText(f.Pool, 0, "up");
    putText(f.Pool, 4, "down");
    putText(f.Place, 596, "HallB");
    const save::Game g = parsed(f);
    ASSERT_EQ(g.Vars.size(), 8u);
    EXPECT_EQ(g.Vars[3].Name, "bad");
    EXPECT_FALSE(g.Vars[3].Str);
    EXPECT_EQ(g.Vars[3].Num, 900);
    EXPECT_EQ(g.StrGlobals, (std::map<std::string, std::string>{{"hallside", "up"}}));
    EXPECT_EQ(g.NumGlobalOrder, (std::vector<std::string>{"clock", "Score", "n7", "n8"}));
    EXPECT_EQ(g.NumGlobals.at("Score"), -4);
    EXPECT_EQ(g.Hallside, "up");
    EXPECT_EQ(g.Clock, "540");
    EXPECT_EQ(g.Savedeck, "b");

    nodes.pop_back(); // seven tags are not enough to trust them
    f.Globals = globalsOf(nodes);
    EXPECT_TRUE(parsed(f).Vars.empty());
}

} // namespace
