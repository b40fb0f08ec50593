#include <gtest/gtest.h>

#include "game/engine/viewer.h"
#include "tests/game/engine/viewer_fixture.h"

namespace engine {
namespace {

using test::Fixture;
using namespace test;
using Names = std::vector<std::string>;

vk::ObjectEntry spot(const std::string& id, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    vk::ObjectEntry o;
    o.Identifier = id;
    o.StartRegionX = x0, o.StartRegionY = y0, o.EndRegionX = x1, o.EndRegionY = y1;
    return o;
}

// North's hot spots on its 4 × 2 frame: "wall" covers it all; "door" is
// given end corner first; "crack" has no width.
Fixture withSpots(bool build = true) {
    Fixture f(false);
    f.set->Scenes[0].Views[0].Objects = {spot("wall", 0, 0, 3, 1), spot("door", 2, 1, 1, 0),
                                         spot("crack", 2, 0, 2, 1), spot("twin", 0, 0, 1, 1)};
    if (build) f.make();
    return f;
}

TEST(SetViewerInput, HitTestPrefersTheSmallestSpot) {
    Fixture f = withSpots();
    struct Case {
        double x, y;
        std::string want;
    } cases[] = {
        {2, 1, "crack"}, // in wall, door and crack: area 0 wins
        {1, 0, "door"},  // door (1) and twin (1) are equal: the first listed
        {3, 1, "wall"},  // on wall's edge only
        {0, 0, "twin"},
    };
    for (const Case& c : cases) {
        auto hit = f.v->HitTest(c.x, c.y);
        ASSERT_TRUE(hit) << c.x << "," << c.y;
        EXPECT_EQ(hit->Object->Identifier, c.want) << c.x << "," << c.y;
    }
    EXPECT_FALSE(f.v->HitTest(4, 0));

    // While a turn animates nothing is hit.
    ASSERT_FALSE(f.v->Turn(0));
    EXPECT_FALSE(f.v->HitTest(2, 1));
    auto [target, err] = f.v->RoomHitTest(2, 1);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Type, "scene");
}

TEST(SetViewerInput, RoomHitTestNamesWhatLiesUnderThePoint) {
    Fixture f = withSpots(false);
    f.set->Scenes[0].Views[0].Objects.pop_back();
    f.make();
    struct Case {
        double x, y;
        std::optional<HitTarget> want;
    } cases[] = {
        {2, 1, HitTarget{"crack", "painting"}},
        {0, 0, HitTarget{"wall", "painting"}},
        {4, 0, std::nullopt}, // right of the frame
        {0, 2, std::nullopt}, // below it
        {-1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        auto [target, err] = f.v->RoomHitTest(c.x, c.y);
        EXPECT_FALSE(err);
        EXPECT_EQ(target.has_value(), c.want.has_value()) << c.x << "," << c.y;
        EXPECT_EQ(f.v->PointInRoomImage(c.x, c.y), c.want.has_value());
        if (target && c.want) {
            EXPECT_EQ(target->Name, c.want->Name);
            EXPECT_EQ(target->Type, c.want->Type);
        }
    }
    // A hidden set has no room image.
    f.s->SetVisible = false;
    EXPECT_FALSE(f.v->PointInRoomImage(0, 0));

    // Actors come first; a failing actor test is passed on.
    Fixture g = withSpots(false);
    RoomRuntimes rt;
    rt.ActorAt = [](const WorldCamera* cam, const Occlusion*, double x,
                    double) -> vk::Result<std::optional<std::string>> {
        EXPECT_NE(cam, nullptr);
        if (x == 3) return {std::nullopt, vk::Error::New("actor art missing")};
        if (x == 0) return {std::string("Bob"), {}};
        return {std::nullopt, {}};
    };
    auto [v, err] = NewSetViewer(g.set, *g.s, "", "", nullptr, nullptr, rt);
    ASSERT_FALSE(err);
    auto [bob, e1] = v->RoomHitTest(0, 0);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->Name, "Bob");
    EXPECT_EQ(bob->Type, "actor");
    auto [none, e2] = v->RoomHitTest(3, 0);
    EXPECT_EQ(e2.message(), "actor art missing");
    auto [scene, e3] = v->RoomHitTest(1, 1);
    ASSERT_TRUE(scene);
}

TEST(SetViewerInput, Clicks) {
    Fixture f = withSpots();
    // The hot spot's chain reaches the scene's script.
    auto [taken, err] = f.v->RoomClickAt(2, 1);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(err);
    EXPECT_EQ(f.notes, (Names{"mousedown crack"}));
    EXPECT_EQ(f.log.lines.back(), "click crack");

    // A hot spot no script handles still takes the click.
    Fixture u = withSpots(false);
    u.set->Scenes[0].LocationScript = 0;
    u.make();
    auto [unhandled, e1] = u.v->RoomClickAt(2, 1);
    EXPECT_TRUE(unhandled);
    EXPECT_EQ(u.log.lines.back(), "click crack (unhandled)");

    // Off the spots the scene gets the session's packed pointer, not the click's point.
    f.s->SetPointer(300, 7);
    Fixture g;
    g.s->SetPointer(300, 7);
    auto [scene, e2] = g.v->RoomClickAt(1, 1);
    EXPECT_TRUE(scene);
    EXPECT_EQ(g.notes, (Names{"mousedown " + std::to_string(PackPoint(300, 7))}));

    // Below the room frame nothing takes the click.
    auto [below, e3] = f.v->RoomClickAt(1, 2);
    EXPECT_FALSE(below);
}

TEST(SetViewerInput, ActorClicksRunTheCastScript) {
    Fixture f = withSpots(false);
    RoomRuntimes rt;
    rt.ActorAt = [](const WorldCamera*, const Occlusion*, double x,
                    double) -> vk::Result<std::optional<std::string>> {
        if (x == 0) return {std::string("Bob"), {}};
        if (x == 1) return {std::string("Ann"), {}};
        return {std::nullopt, {}};
    };
    auto [v, err] = NewSetViewer(f.set, *f.s, "", "", nullptr, nullptr, rt);
    ASSERT_FALSE(err);
    test::LogLines log;
    v->Log = log.sink();
    f.s->Dispatch.CastScripts.Set("Bob", Inst("Bob", "code mousedown(n)\n note(\"hello\", n)\nendcode\n"));
    f.s->Dispatch.CastScripts.Set("Ann", Inst("Ann", "code other()\nendcode\n"));
    auto [bob, e1] = v->RoomClickAt(0, 0);
    EXPECT_TRUE(bob);
    EXPECT_EQ(f.notes, (Names{"hello Bob"}));
    EXPECT_EQ(log.lines.back(), "click actor Bob");
    // Ann's script has no "mousedown": the click falls to the hot spot under her.
    auto [ann, e2] = v->RoomClickAt(1, 0);
    EXPECT_TRUE(ann);
    EXPECT_EQ(log.lines.back(), "click door");
}

TEST(SetViewerInput, HotspotOutline) {
    Fixture f = withSpots();
    DrawContext ctx;
    f.v->DrawRoomHotspots(ctx);
    EXPECT_TRUE(ctx.Commands.empty());
    f.v->ShowHotspots = true;
    f.v->DrawRoomHotspots(ctx);
    ASSERT_EQ(ctx.Commands.size(), 8u);
    for (size_t i = 0; i < ctx.Commands.size(); ++i) {
        EXPECT_EQ(ctx.Commands[i].Op, i % 2 == 0 ? "stroke" : "text");
    }
    const DrawCommand& door = ctx.Commands[2];
    EXPECT_EQ(door.X, 1.5);
    EXPECT_EQ(door.Y, 0.5);
    EXPECT_EQ(door.W, 1);
    EXPECT_EQ(door.H, 1);
    EXPECT_EQ(door.Color, "rgba(255, 220, 120, 0.9)");
    EXPECT_EQ(ctx.Commands[3].Text, "door");
    EXPECT_EQ(ctx.Commands[3].X, 3);
    EXPECT_EQ(ctx.Commands[3].Y, 10);
    EXPECT_EQ(ctx.Commands[3].Font, "10px sans-serif");
    EXPECT_TRUE(ctx.stack.empty());
    EXPECT_EQ(ctx.style.Font, "12px Arial");
}

} // namespace
} // namespace engine
