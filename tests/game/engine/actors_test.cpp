#include "game/engine/actors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "game/engine/hd_surface.h"
#include "game/vk/cast.h"
#include "tests/game/engine/world_fixture.h"

namespace engine::test {
namespace {

using orvik::test::CastPosePlan;
using orvik::test::CastWriter;

// Each sprite is 4 × 4 of one palette index with its origin at the middle
// of the bottom edge, so the index drawn tells which frame was chosen.
enum ActorIndex { kStand = 10, kFace64 = 20, kFace250 = 30, kFace128 = 40, kStep1 = 50, kHoled = 60 };

struct People {
    std::shared_ptr<const vk::Cast> cast;
    static People Make() {
        CastWriter w;
        auto solid = [&](int index, std::vector<int> clear = {}) {
            return w.add(Solid(4, 4, index, 2, 4, clear));
        };
        const int stand = solid(kStand), f64 = solid(kFace64), f250 = solid(kFace250), f128 = solid(kFace128);
        const int step1 = solid(kStep1), holed = solid(kHoled, {5});
        w.member("Marina", {CastPosePlan{"stand", {{stand, 0, 0, 0, 100}}, {}, {}},
                            CastPosePlan{"walk",
                                         {{f64, 0, 0, 64, 100},
                                          {f250, 0, 0, 250, 100},
                                          {f128, 0, 0, 128, 100},
                                          {step1, 1, 0, 0, 100}},
                                         {},
                                         {}},
                            // Frames without a step: no steps, an empty play list.
                            CastPosePlan{"blank", {{stand, -1, 0, 0, 100}}, {}, {}}});
        w.member("Gull", {});
        w.member("Ghost", {CastPosePlan{"stand", {{99, 0, 0, 0, 100}}, {}, {}}});
        w.member("Box", {CastPosePlan{"stand", {{holed, 0, 0, 0, 0}}, {}, {}}});
        auto [cast, err] = vk::ReadCast(vk::Bytes::Copy(w.build()));
        EXPECT_TRUE(err.ok()) << err.message();
        return {cast};
    }
};

// The palette index of the sprite an actor shows now (0 for none).
int Shown(const ActorRuntime& rt, const ActorInstance& a, const WorldCamera* camera = nullptr) {
    auto [sprite, err] = rt.FrameFor(a, camera);
    EXPECT_TRUE(err.ok()) << err.message();
    return sprite ? sprite->Indexed.at(0) : 0;
}

TEST(Actors, CastsMakeActorsAndTakeThemAway) {
    ActorRuntime rt;
    People people = People::Make();
    auto loaded = rt.AddCast("People.CST", people.cast);
    EXPECT_EQ(loaded->Name, "people.cst");
    EXPECT_EQ(rt.Actors.Keys(), (std::vector<std::string>{"marina", "gull", "ghost", "box"}));

    ActorRef marina = rt.Get("MARINA");
    ASSERT_TRUE(marina);
    EXPECT_EQ(marina->Name, "marina");
    EXPECT_EQ(marina->PoseName, "stand");
    EXPECT_TRUE(marina->WorldSpace);
    EXPECT_FALSE(marina->Visible);
    EXPECT_EQ(marina->Scale, 0);
    EXPECT_EQ(marina->Turn, 16);
    EXPECT_TRUE(marina->Owner.IsString && marina->Owner.Text == "none");
    EXPECT_TRUE(!marina->Value.IsString && marina->Value.Number == 0);
    EXPECT_EQ(marina->Member, &people.cast->Members[0]);
    EXPECT_EQ(marina->Cast, loaded);

    // Identities rise with every member and are never 0.
    uint64_t last = 0;
    for (const vk::CastMember& m : people.cast->Members) {
        EXPECT_GT(loaded->memberIDs.at(&m), last);
        last = loaded->memberIDs.at(&m);
    }

    // A second cast naming an existing actor leaves that actor alone, but
    // the member still gets its identity.
    CastWriter w;
    w.member("marina", {}).member("crab", {});
    auto [second, err] = vk::ReadCast(vk::Bytes::Copy(w.build()));
    ASSERT_TRUE(err.ok()) << err.message();
    auto shore = rt.AddCast("shore.cst", second);
    EXPECT_EQ(rt.Get("marina"), marina);
    EXPECT_EQ(marina->Cast, loaded);
    EXPECT_GT(shore->memberIDs.at(&second->Members[0]), last);

    // Instances: a fresh actor sharing the member; nothing else is copied.
    marina->Visible = true;
    marina->Scale = 500;
    rt.Instance("Marina", "Marina2");
    ActorRef twin = rt.Get("marina2");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->Name, "Marina2");
    EXPECT_EQ(twin->Member, marina->Member);
    EXPECT_EQ(twin->Cast, loaded);
    EXPECT_FALSE(twin->Visible);
    EXPECT_EQ(twin->Scale, 0);
    rt.Instance("nobody", "x");
    rt.Instance("gull", "MARINA2"); // taken, in another letter case
    EXPECT_FALSE(rt.Get("x"));
    EXPECT_EQ(rt.Get("marina2")->Member, marina->Member);

    // Closing a cast takes its members and every instance cloned from them.
    rt.RemoveCast("unknown.cst");
    rt.RemoveCast("PEOPLE.cst");
    EXPECT_EQ(rt.Actors.Keys(), (std::vector<std::string>{"crab"}));
    EXPECT_EQ(rt.Casts.Keys(), (std::vector<std::string>{"shore.cst"}));
    EXPECT_TRUE(rt.Actors.Valid());
    rt.Remove("CRAB");
    EXPECT_EQ(rt.Actors.Len(), 0u);
}

TEST(Actors, FrameChoiceByPoseStepAndHeading) {
    ActorRuntime rt;
    rt.AddCast("people.cst", People::Make().cast);
    ActorInstance& a = *rt.Get("marina");
    a.WorldX = 100; // the camera at the origin looks at her from bearing 128
    const WorldCamera camera = AlongX();
    const struct {
        const char* name;
        std::string pose;
        int64_t step;
        double deg;
        bool withCamera;
        int want;
    } cases[] = {
        {"named pose", "stand", 0, 0, false, kStand},
        {"unknown pose shows the first", "dance", 0, 0, false, kStand},
        {"pose names match exactly", "Walk", 0, 64, false, kStand},
        {"nearest heading", "walk", 0, 60, false, kFace64},
        {"heading wraps round", "walk", 0, 4, false, kFace250},
        {"equal distance takes the earlier frame", "walk", 0, 29, false, kFace64},
        {"second step", "walk", 1, 0, false, kStep1},
        {"step wraps through the play list", "walk", 3, 0, false, kStep1},
        {"negative step", "walk", -1, 0, false, 0},
        {"empty play list", "blank", 0, 0, false, 0},
        {"relative to the line of sight", "walk", 0, 132, true, kFace250},
        {"the same heading without a camera", "walk", 0, 132, false, kFace128},
        {"relative heading below zero", "walk", 0, 0, true, kFace128},
        {"NaN heading counts as 0", "walk", 0, std::nan(""), false, kFace250},
    };
    for (const auto& c : cases) {
        a.PoseName = c.pose;
        a.Step = c.step;
        a.Deg = c.deg;
        EXPECT_EQ(Shown(rt, a, c.withCamera ? &camera : nullptr), c.want) << c.name;
    }
    EXPECT_EQ(Shown(rt, *rt.Get("gull")), 0); // a member without poses shows nothing

    // Reference scale: the first frame's, 96 when it stores 0 or has none.
    EXPECT_EQ(ActorRuntime::ReferenceScale(a), 100);
    EXPECT_EQ(ActorRuntime::ReferenceScale(*rt.Get("box")), 96);
    EXPECT_EQ(ActorRuntime::ReferenceScale(*rt.Get("gull")), 96);
}

TEST(Actors, AnimationRunsThroughThePlayList) {
    ActorRuntime rt;
    rt.AddCast("people.cst", People::Make().cast);
    CastWriter w;
    const int s = w.add(Solid(1, 1, 1));
    // Three steps played 3, 1, 2.
    w.member("dancer",
             {CastPosePlan{"stand", {{s, 0, 0, 0, 0}, {s, 1, 0, 0, 0}, {s, 2, 0, 0, 0}}, {3, 1, 2}, {}}});
    auto [cast, err] = vk::ReadCast(vk::Bytes::Copy(w.build()));
    ASSERT_TRUE(err.ok()) << err.message();
    rt.AddCast("dance.cst", cast);

    ActorInstance& dancer = *rt.Get("dancer");
    ActorInstance& marina = *rt.Get("marina");
    marina.PoseName = "blank";
    marina.Step = 7;
    std::vector<int64_t> steps;
    for (int i = 0; i < 4; ++i) {
        rt.AdvanceAnimation();
        steps.push_back(dancer.Step);
    }
    EXPECT_EQ(steps, (std::vector<int64_t>{1, 2, 0, 1}));
    EXPECT_EQ(marina.Step, 7); // an empty play list leaves the step alone

    // Extreme steps stored by scripts advance without overflow.
    dancer.Step = std::numeric_limits<int64_t>::max();
    rt.AdvanceAnimation();
    EXPECT_EQ(dancer.Step, 2); // (2^63 − 1 + 1) mod 3
    dancer.Step = -5;
    rt.AdvanceAnimation();
    EXPECT_EQ(dancer.Step, -1); // remainder of signed division
    EXPECT_EQ(Shown(rt, dancer), 0);
}

TEST(Actors, SettleStarsPlacesPendingActors) {
    const StarPoint stars[] = {{"Door", 1, 2, 3}, {"door", 9, 9, 9}, {"Window", 4, 5, 6}};
    const struct {
        const char* name;
        std::string set, star;
        bool pending, walking;
        bool placed;
    } cases[] = {
        {"placed, star matched in any case", "Harbor", "DOOR", true, false, true},
        {"not pending", "harbor", "door", false, false, false},
        {"another set", "lighthouse", "door", true, false, false},
        {"no such star", "harbor", "roof", true, false, false},
        {"walking", "harbor", "window", true, true, false},
    };
    for (const auto& c : cases) {
        ActorRuntime rt;
        rt.AddCast("people.cst", People::Make().cast);
        rt.CurrentSet = "harbor";
        ActorInstance& a = *rt.Get("marina");
        a.SetName = c.set;
        a.StarName = c.star;
        a.StarPending = c.pending;
        a.WorldX = a.WorldY = a.WorldZ = -1;
        std::vector<std::string> asked;
        auto busy = [&](const std::string& key) {
            asked.push_back(key);
            return c.walking;
        };
        EXPECT_EQ(rt.SettleStars(stars, busy), c.placed ? 1 : 0) << c.name;
        EXPECT_EQ(a.StarPending, c.pending && !c.placed) << c.name;
        // The file's height (second) lands in Z.
        const std::array<double, 3> want =
            c.placed ? std::array{1.0, 3.0, 2.0} : std::array{-1.0, -1.0, -1.0};
        EXPECT_EQ((std::array{a.WorldX, a.WorldY, a.WorldZ}), want) << c.name;
        if (c.walking) {
            EXPECT_EQ(asked, std::vector<std::string>{"marina"});
        }
    }
}

// Four actors for the list tests, with keys in the order a, b, c, d.
struct Crowd {
    ActorRuntime rt;
    ActorRef a, b, c, d;
    Crowd() {
        rt.AddCast("people.cst", People::Make().cast);
        for (const char* n : {"a", "b", "c", "d"}) rt.Instance("marina", n);
        a = rt.Get("a"), b = rt.Get("b"), c = rt.Get("c"), d = rt.Get("d");
        rt.CurrentSet = "harbor";
        for (const ActorRef& x : {a, b, c, d}) {
            x->Visible = true;
            x->Scale = 1000;
            x->WorldX = 100;
        }
    }
};

std::vector<std::string> names(const std::vector<ActorDrawEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.A->Name);
    return out;
}

std::vector<std::string> names(const std::vector<ActorRef>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a->Name);
    return out;
}

TEST(Actors, DrawListsSortStablyAndFilter) {
    Crowd w;
    const WorldCamera camera = AlongX();
    w.a->WorldX = 50;  // nearest
    w.c->WorldX = 200; // farthest
    w.b->WorldX = 100; // b and d tie
    EXPECT_EQ(names(w.rt.DrawList(camera)), (std::vector<std::string>{"c", "b", "d", "a"}));

    w.a->Scale = 0;          // never in the world list
    w.b->SetName = "cave";   // another set
    w.c->WorldX = -10;       // behind the camera
    w.d->WorldSpace = false; // screen-placed, yet with a positive scale
    EXPECT_EQ(names(w.rt.DrawList(camera)), (std::vector<std::string>{"d"}));

    // The screen list: screen-placed actors with a sprite, largest Dist
    // first, equal distances (and NaN, read as 0) in key order.
    for (const ActorRef& x : {w.a, w.b, w.c}) x->WorldSpace = false;
    w.b->SetName = "";
    w.a->Dist = 0;
    w.b->Dist = std::nan("");
    w.c->Dist = 5;
    w.d->Dist = 0;
    auto [list, err] = w.rt.ScreenDrawList();
    ASSERT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(names(list), (std::vector<std::string>{"c", "a", "b", "d"}));

    w.a->PoseName = "blank"; // no sprite: not listed
    w.b->Visible = false;
    EXPECT_EQ(names(w.rt.ScreenDrawList().value), (std::vector<std::string>{"c", "d"}));
}

TEST(Actors, OnScreen) {
    Crowd w;
    const WorldCamera camera = AlongX();
    const ActorInstance& a = *w.a;
    EXPECT_TRUE(w.rt.OnScreen(a, camera).value);
    const struct {
        const char* name;
        std::function<void(ActorInstance&)> change;
        bool want;
    } cases[] = {
        {"invisible", [](ActorInstance& x) { x.Visible = false; }, false},
        {"another set", [](ActorInstance& x) { x.SetName = "cave"; }, false},
        {"no scale", [](ActorInstance& x) { x.Scale = 0; }, false},
        {"behind the camera", [](ActorInstance& x) { x.WorldX = -100; }, false},
        {"right of the clip area", [](ActorInstance& x) { x.WorldY = 100; }, false},
        {"screen-placed inside",
         [](ActorInstance& x) { x.WorldSpace = false, x.AnchorX = 10, x.AnchorY = 10; }, true},
        {"screen-placed above the top", [](ActorInstance& x) { x.WorldSpace = false, x.AnchorY = 0; }, false},
    };
    for (const auto& c : cases) {
        Crowd fresh;
        c.change(*fresh.a);
        auto [on, err] = fresh.rt.OnScreen(*fresh.a, camera);
        EXPECT_TRUE(err.ok()) << c.name;
        EXPECT_EQ(on, c.want) << c.name;
    }
}

// A 64 × 48 harbour: the camera looks along +x. "far" stands at depth 150
// and "near" at depth 50, both drawn 4 × 4 round (32, 24); a screen actor is
// pinned at (10, 10). The room's depth mask hides column 31 from objects
// deeper than level 12 (a mask scale of 10).
struct Scene {
    Crowd w;
    WorldCamera camera = AlongX();
    Occlusion occ;
    ActorRef far, near, pinned;
    Scene() {
        far = w.a, near = w.b, pinned = w.c;
        w.rt.Remove("d");
        far->WorldX = 150, far->Scale = 1500; // k = 100 × 1500 ÷ (1000 × 150) = 1
        near->WorldX = 50, near->Scale = 500,
        near->WorldY = 1;                         // one pixel right: X = 32 + trunc(100 / 50) = 34
        near->PoseName = "walk", near->Deg = 128; // faces away: the frame at 250, relative to bearing 128
        pinned->WorldSpace = false, pinned->AnchorX = 10, pinned->AnchorY = 10, pinned->PoseName = "walk";
        pinned->Deg = 64, pinned->Scale = 0; // a positive scale would list it in the world too
        occ.W = 64, occ.H = 48, occ.Scale = 10;
        occ.Z.assign(64 * 48, 255);
        for (int y = 0; y < 48; ++y) occ.Z[static_cast<size_t>(31 + 64 * y)] = 12;
    }
};

TEST(Actors, CompositionDrawsFarthestFirstBehindScenery) {
    Scene s;
    Frame f(64, 48);
    const auto pal = TestRGBA();
    auto hd = NewHDSurface(nullptr, 64, 48);
    hd->Clear();
    ASSERT_TRUE(s.w.rt.Composite(f.target(), pal, s.camera, &s.occ, hd.get()).ok());
    ASSERT_TRUE(s.w.rt.CompositeScreen(f.target(), pal, hd.get()).ok());
    // far covers (30..33, 20..23) at level 15, hidden at column 31; near
    // covers (32..35, 20..23) at level 5 and is drawn over far.
    EXPECT_EQ(f.at(30, 20), kStand);
    EXPECT_EQ(f.at(31, 20), 0);
    EXPECT_EQ(f.at(32, 23), kFace250);
    EXPECT_EQ(f.at(35, 23), kFace250);
    EXPECT_EQ(f.at(36, 23), 0);
    EXPECT_EQ(f.at(30, 24), 0);
    EXPECT_EQ(f.at(8, 6), kFace64);               // the pinned actor: anchor minus origin
    EXPECT_EQ(f.px[(30 + 20 * 64) * 4 + 3], 255); // the frame keeps its alpha
    ExpectGolden(f, "actors_scene.png");
    // The HD surface gets every sprite too, doubled, with the same occlusion.
    auto hdAt = [&](int64_t x, int64_t y) { return hd->Pixels[static_cast<size_t>((x + y * 128) * 4)]; };
    EXPECT_EQ(hdAt(61, 41), kStand);
    EXPECT_EQ(hdAt(62, 40), 0);
    EXPECT_EQ(hdAt(71, 47), kFace250);
    EXPECT_EQ(hdAt(16, 12), kFace64);

    // A large Zclip brings far in front of the scenery; the clip area cuts.
    Frame g(64, 48);
    s.far->Zclip = 100;
    s.camera.ClipW = 31;
    ASSERT_TRUE(s.w.rt.Composite(g.target(), pal, s.camera, &s.occ, nullptr).ok());
    EXPECT_EQ(g.at(30, 20), kStand);
    EXPECT_EQ(g.at(31, 20), 0);
    EXPECT_EQ(g.at(34, 20), 0);
}

TEST(Actors, HitTests) {
    Scene s;
    auto hit = [&](const WorldCamera* camera, double x, double y) {
        auto [a, err] = s.w.rt.ActorAtPoint(camera, &s.occ, x, y);
        EXPECT_TRUE(err.ok()) << err.message();
        return a ? a->Name : std::string("none");
    };
    EXPECT_EQ(hit(&s.camera, 33, 21), "b");    // near, in front
    EXPECT_EQ(hit(&s.camera, 30, 21), "a");    // far alone
    EXPECT_EQ(hit(&s.camera, 31, 21), "none"); // far hidden by scenery
    EXPECT_EQ(hit(&s.camera, 8, 6), "c");
    EXPECT_EQ(hit(nullptr, 33, 21), "none"); // world actors need a camera
    EXPECT_EQ(hit(nullptr, 8, 6), "c");

    // A screen actor wins over a world actor under the same point.
    s.pinned->AnchorX = 35, s.pinned->AnchorY = 25;
    EXPECT_EQ(hit(&s.camera, 33, 21), "c");

    // Near hidden by scenery at its pixel: the click goes to far behind it.
    s.pinned->Visible = false;
    s.near->Zclip = -200; // level 25
    s.far->Zclip = 50;    // level 10
    s.occ.Z[static_cast<size_t>(33 + 64 * 21)] = 20;
    EXPECT_EQ(hit(&s.camera, 33, 21), "a");

    // A transparent pixel is no hit.
    ActorRef box = s.w.rt.Get("box");
    box->Visible = true, box->WorldSpace = false, box->AnchorX = 2, box->AnchorY = 44;
    EXPECT_EQ(hit(nullptr, 0, 40), "box");
    EXPECT_EQ(hit(nullptr, 1, 41), "none");
}

TEST(Actors, DrawSignatureFollowsWhatIsShown) {
    Scene s;
    auto sig = [&] {
        engine::DrawSignature d;
        d.Reset();
        s.w.rt.DrawSignature(d);
        return d;
    };
    const engine::DrawSignature base = sig();
    EXPECT_EQ(sig(), base);

    // An invisible actor counts only through its flag.
    ActorRef box = s.w.rt.Get("box");
    box->WorldX = 77, box->PoseName = "walk", box->Step = 3;
    EXPECT_EQ(sig(), base);

    const struct {
        const char* name;
        std::function<void(Scene&)> change;
    } changes[] = {
        {"visibility", [](Scene& x) { x.w.rt.Get("box")->Visible = true; }},
        {"position", [](Scene& x) { x.far->WorldZ = 1; }},
        {"step", [](Scene& x) { x.near->Step = 1; }},
        {"pose", [](Scene& x) { x.near->PoseName = "stand"; }},
        {"anchor", [](Scene& x) { x.pinned->AnchorY = 11; }},
        {"set", [](Scene& x) { x.w.rt.CurrentSet = "cave"; }},
        {"another member", [](Scene& x) { x.far->Member = x.w.rt.Get("box")->Member; }},
    };
    for (const auto& c : changes) {
        Scene fresh;
        engine::DrawSignature before;
        before.Reset();
        fresh.w.rt.DrawSignature(before);
        c.change(fresh);
        engine::DrawSignature after;
        after.Reset();
        fresh.w.rt.DrawSignature(after);
        EXPECT_NE(after, before) << c.name;
    }
}

TEST(Actors, SpriteFailuresPassThrough) {
    Crowd w;
    const WorldCamera camera = AlongX();
    ActorRef ghost = w.rt.Get("ghost");
    ghost->Visible = true;
    ghost->Scale = 1000;
    ghost->WorldX = 100;
    const std::string want = "sprite container 99 is unavailable";
    EXPECT_EQ(w.rt.FrameFor(*ghost, nullptr).err.message(), want);
    EXPECT_EQ(w.rt.OnScreen(*ghost, camera).err.message(), want);
    Frame f(64, 48);
    const auto pal = TestRGBA();
    EXPECT_EQ(w.rt.Composite(f.target(), pal, camera, nullptr, nullptr).message(), want);
    EXPECT_EQ(w.rt.ActorAtPoint(&camera, nullptr, 0, 0).err.message(), want);
    ghost->WorldSpace = false;
    EXPECT_EQ(w.rt.ScreenDrawList().err.message(), want);
    EXPECT_EQ(w.rt.CompositeScreen(f.target(), pal, nullptr).message(), want);
    EXPECT_EQ(w.rt.ActorAtPoint(nullptr, nullptr, 0, 0).err.message(), want);
}

} // namespace
} // namespace engine::test
