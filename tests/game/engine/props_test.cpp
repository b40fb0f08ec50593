#include "game/engine/props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "game/vk/shop.h"
#include "tests/game/engine/world_fixture.h"

namespace engine::test {
namespace {

using orvik::test::ShopStatePlan;
using orvik::test::ShopWriter;

// Each sprite is 4 × 4 of one palette index with its origin at the middle
// of the bottom edge; the index drawn tells which frame was chosen.
enum PropIndex { kIdle = 10, kA = 20, kB = 30, kC = 40, kD = 50, kHoledProp = 60 };

std::shared_ptr<const vk::Shop> ReadOrFail(const std::string& bytes) {
    auto [shop, err] = vk::ReadShop(vk::Bytes::Copy(bytes));
    EXPECT_TRUE(err.ok()) << err.message();
    return shop;
}

// "Lamp" turns by heading (four frames at 0, 64, 128, 192); "Door" swings
// through four frames once; "Crate" has no states.
std::string ToysFile(int32_t version = 4) {
    ShopWriter w;
    auto solid = [&](int index, std::vector<int> clear = {}) {
        return w.add(Solid(4, 4, index, 2, 4, clear));
    };
    const int idle = solid(kIdle), a = solid(kA), b = solid(kB), c = solid(kC), d = solid(kD);
    const int holed = solid(kHoledProp, {5});
    w.group("Lamp",
            {ShopStatePlan{"Idle", {{idle, 0, 100}}, {}, {}},
             ShopStatePlan{"spin", {{a, 0, 100}, {b, 64, 100}, {c, 128, 100}, {d, 192, 100}}, {}, {}}});
    w.group("Door", {ShopStatePlan{"swing", {{a, 0, 100}, {b, 0, 100}, {c, 0, 100}, {d, 0, 100}}, {}, {}}});
    w.group("Crate", {});
    w.group("Net", {ShopStatePlan{"idle", {{holed, 0, 100}}, {}, {}}});
    return w.build(version);
}

int Shown(const PropInstance& p) {
    auto [rect, err] = p.ScreenRect();
    EXPECT_TRUE(err.ok()) << err.message();
    return rect ? rect->F->Indexed.at(0) : 0;
}

std::vector<std::string> names(const std::vector<PropRef>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p->Name);
    return out;
}

std::vector<std::string> names(const std::vector<PropDrawEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.P->Name);
    return out;
}

TEST(Props, ShopsMakePropsAndTakeThemAway) {
    PropRuntime rt;
    auto shop = ReadOrFail(ToysFile());
    auto toys = rt.AddShop("Toys.SHP", shop);
    EXPECT_EQ(toys->Name, "toys.shp");
    EXPECT_FALSE(toys->Persistent);
    EXPECT_EQ(rt.Props.Keys(), (std::vector<std::string>{"lamp", "door", "crate", "net"}));

    PropRef lamp = rt.Get("LAMP");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->Name, "Lamp");
    EXPECT_EQ((std::array{lamp->AnchorX, lamp->AnchorY, lamp->DegEvent}), (std::array{256.0, 192.0, -1.0}));
    EXPECT_TRUE(lamp->Owner.IsString && lamp->Owner.Text == "none");
    EXPECT_FALSE(lamp->Visible || lamp->WorldSpace || lamp->Hidden || lamp->Animating);
    EXPECT_EQ(lamp->Group, &shop->Groups[0]);
    EXPECT_EQ(lamp->Shop, toys);
    EXPECT_LT(toys->groupIDs.at(&shop->Groups[0]), toys->groupIDs.at(&shop->Groups[1]));

    // Instances copy what a clone shows, not where it stands or its script state.
    lamp->Visible = true, lamp->StateName = "spin", lamp->SetName = "harbor", lamp->Deg = script::Str("64");
    lamp->Dist = 3, lamp->WorldSpace = true, lamp->Directional = true;
    lamp->WorldX = 5, lamp->Scale = 700, lamp->StarName = "door", lamp->Owner = script::Str("marina");
    lamp->Hidden = true, lamp->Animating = true, lamp->FrameIdx = 2;
    rt.Instance("lamp", "Lamp2");
    PropRef twin = rt.Get("lamp2");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->Name, "Lamp2");
    EXPECT_TRUE(twin->Visible && twin->WorldSpace && twin->Directional);
    EXPECT_EQ(twin->StateName, "spin");
    EXPECT_EQ(twin->SetName, "harbor");
    EXPECT_EQ(twin->Deg.Text, "64");
    EXPECT_EQ(twin->Dist, 3);
    EXPECT_EQ((std::array{twin->WorldX, twin->Scale}), (std::array{0.0, 0.0}));
    EXPECT_EQ(twin->StarName, "");
    EXPECT_EQ(twin->Owner.Text, "none");
    EXPECT_FALSE(twin->Hidden || twin->Animating);
    EXPECT_EQ(twin->FrameIdx, 0);
    rt.Instance("nothing", "x");
    rt.Instance("door", "LAMP2");
    EXPECT_FALSE(rt.Get("x"));
    EXPECT_EQ(rt.Get("lamp2")->Group, lamp->Group);

    // A shop whose group is named like a live prop replaces it in its place.
    ShopWriter w;
    w.group("DOOR", {});
    auto other = rt.AddShop("more.shp", ReadOrFail(w.build()));
    EXPECT_EQ(rt.Props.Keys(), (std::vector<std::string>{"lamp", "door", "crate", "net", "lamp2"}));
    EXPECT_EQ(rt.Get("door")->Shop, other);
    EXPECT_EQ(rt.Get("door")->Name, "DOOR");

    rt.RemoveShop("unknown.shp");
    rt.RemoveShop("TOYS.shp");
    EXPECT_EQ(rt.Props.Keys(), (std::vector<std::string>{"door"}));
    EXPECT_EQ(rt.Shops.Keys(), (std::vector<std::string>{"more.shp"}));
    rt.Remove("Door");
    EXPECT_EQ(rt.Props.Len(), 0u);
    EXPECT_TRUE(rt.Props.Valid());
}

TEST(Props, FrameChoice) {
    PropRuntime rt;
    rt.AddShop("toys.shp", ReadOrFail(ToysFile()));
    PropInstance& lamp = *rt.Get("lamp");
    PropInstance& door = *rt.Get("door");
    const struct {
        const char* name;
        PropInstance* prop;
        std::string state;
        script::Value deg;
        int64_t frameIdx;
        std::optional<std::vector<int64_t>> order;
        int want;
    } cases[] = {
        {"empty state name: the first state", &lamp, "", script::Num(0), 0, {}, kIdle},
        {"state by lower-cased identifier", &lamp, "idle", script::Num(0), 0, {}, kIdle},
        {"no fall-back for an unknown state", &lamp, "dance", script::Num(0), 0, {}, 0},
        {"by heading", &lamp, "spin", script::Num(130), 0, {}, kC},
        {"heading wraps round", &lamp, "spin", script::Num(250), 0, {}, kA},
        {"heading as hexadecimal text", &lamp, "spin", script::Str(" 0x40 "), 0, {}, kB},
        {"unreadable heading counts as 0", &lamp, "spin", script::Str("north"), 0, {}, kA},
        {"a play order stops the heading choice", &lamp, "spin", script::Num(130), 0, std::vector<int64_t>{3},
         kD},
        {"animation position", &door, "swing", script::Num(0), 2, {}, kC},
        {"position past the end stays on the last", &door, "swing", script::Num(0), 9, {}, kD},
        {"position in the play order", &door, "swing", script::Num(0), 5, std::vector<int64_t>{3, 1}, kB},
        {"negative position", &door, "swing", script::Num(0), -1, std::vector<int64_t>{3, 1}, 0},
        {"order naming no frame", &door, "swing", script::Num(0), 0, std::vector<int64_t>{7}, 0},
        {"empty order", &door, "swing", script::Num(0), 0, std::vector<int64_t>{}, 0},
    };
    for (const auto& c : cases) {
        c.prop->StateName = c.state;
        c.prop->Deg = c.deg;
        c.prop->FrameIdx = c.frameIdx;
        c.prop->FrameOrder = c.order;
        EXPECT_EQ(Shown(*c.prop), c.want) << c.name;
    }
    // No state, or a state without frames: no rectangle at all.
    EXPECT_EQ(Shown(*rt.Get("crate")), 0);

    // Screen rectangle: the anchor less the sprite's origin.
    lamp.StateName = "", lamp.FrameOrder.reset(), lamp.AnchorX = 100, lamp.AnchorY = 50;
    auto [rect, err] = lamp.ScreenRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ((std::array{rect->X, rect->Y, rect->K}), (std::array{98.0, 46.0, 1.0}));
    EXPECT_TRUE(rect->screen);
}

vk::PropState Headings(std::vector<int64_t> degrees) {
    vk::PropState s;
    s.Degrees = degrees;
    s.Frames = std::vector<int64_t>(degrees.size(), 1);
    return s;
}

TEST(Props, FrameIndexForDegree) {
    const struct {
        std::vector<int64_t> degrees;
        double heading;
        int64_t want;
    } cases[] = {
        {{0, 64, 128, 192}, 250, 0},
        {{0, 64, 128, 192}, 32, 0}, // equally far from 0 and 64: the earlier
        {{0, 64, 128, 192}, 100, 2},
        {{0, 96}, 47.5, 0},
        {{0, 96}, 48.5, 1}, // rounds half up to 49
        {{0, 64, 128, 192}, -64, 3},
        {{0, 64, 128, 192}, 256 * 1e12 + 64, 1},
        {{0, 64, 128, 192}, INFINITY, 0},
        {{0, 64, 128, 192}, NAN, 0},
        {{300, -200}, 44, 0}, // stored headings wrap too: 300 is 44, −200 is 56
        {{}, 90, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameIndexForDegree(Headings(c.degrees), c.heading), c.want) << c.heading;
    }
}

TEST(Props, DegreeVariantsAndPlaySequence) {
    using List = std::optional<std::vector<int64_t>>;
    const struct {
        const char* name;
        std::vector<int64_t> degrees;
        double heading;
        List want;
    } variants[] = {
        {"pairs", {0, 0, 1, 1, 2, 2, 3, 3}, 1, std::vector<int64_t>{2, 3}},
        {"pairs in any order", {1, 0, 1, 0}, 0, std::vector<int64_t>{1, 3}},
        {"unequal groups", {0, 0, 0, 1, 1}, 0, std::nullopt},
        {"a heading of 8", {0, 0, 8, 8}, 0, std::nullopt},
        {"one group", {2, 2, 2}, 0, std::nullopt},
        {"first group of one", {0, 1, 2}, 0, std::nullopt},
        {"too few frames", {0, 1}, 0, std::nullopt},
    };
    for (const auto& c : variants) {
        EXPECT_EQ(DegreeVariantFrames(Headings(c.degrees), c.heading), c.want) << c.name;
    }
    vk::PropState unequal = Headings({0, 0, 1, 1});
    unequal.Frames.pop_back();
    EXPECT_EQ(DegreeVariantFrames(unequal, 0), std::nullopt);

    const struct {
        const char* name;
        List playOrder, frames, want;
    } sequences[] = {
        {"positions", std::vector<int64_t>{2, 0, 1}, std::vector<int64_t>{4, 5, 6},
         std::vector<int64_t>{6, 4, 5}},
        {"values that all occur", std::vector<int64_t>{5, 6}, std::vector<int64_t>{4, 5, 6},
         std::vector<int64_t>{5, 6}},
        {"a value that does not occur", std::vector<int64_t>{7}, std::vector<int64_t>{4, 5, 6},
         std::vector<int64_t>{4, 5, 6}},
        {"no play order", std::nullopt, std::vector<int64_t>{4, 5}, std::vector<int64_t>{4, 5}},
        {"no frames", std::vector<int64_t>{1, 0}, std::nullopt, std::vector<int64_t>{1, 0}},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : sequences) {
        vk::PropState s;
        s.PlayOrder = c.playOrder;
        EXPECT_EQ(PlaySequence(s, c.frames), c.want) << c.name;
    }
}

TEST(Props, AnimationStepsOnceThrough) {
    PropRuntime rt;
    rt.AddShop("toys.shp", ReadOrFail(ToysFile()));
    PropInstance& door = *rt.Get("door");
    door.Visible = true;
    door.Animating = true;
    std::vector<int64_t> shown;
    for (double t : {1000.0, 1049.0, 1050.0, 1080.0, 1100.0, 1150.0, 1200.0, 1250.0}) {
        rt.Tick(t, 50);
        shown.push_back(door.FrameIdx);
    }
    EXPECT_EQ(shown, (std::vector<int64_t>{0, 0, 1, 1, 2, 3, 3, 3}));
    EXPECT_FALSE(door.Animating);

    // A play order sets the length; locked or invisible props do not move;
    // a prop with fewer than two frames stops at once.
    const struct {
        const char* name;
        std::function<void(PropInstance&)> setup;
        int64_t want;
        bool animating;
    } cases[] = {
        {"play order of two",
         [](PropInstance& p) {
             p.FrameOrder = std::vector<int64_t>{2, 0};
         },
         1, false},
        {"locked", [](PropInstance& p) { p.FrameLocked = true; }, 0, true},
        {"invisible", [](PropInstance& p) { p.Visible = false; }, 0, true},
        {"no state", [](PropInstance& p) { p.StateName = "nothing"; }, 0, false},
    };
    for (const auto& c : cases) {
        PropRuntime fresh;
        fresh.AddShop("toys.shp", ReadOrFail(ToysFile()));
        PropInstance& p = *fresh.Get("door");
        p.Visible = true, p.Animating = true;
        c.setup(p);
        for (double t : {10.0, 60.0, 110.0, 160.0}) fresh.Tick(t, 50);
        EXPECT_EQ(p.FrameIdx, c.want) << c.name;
        EXPECT_EQ(p.Animating, c.animating) << c.name;
    }
}

TEST(Props, SettleStarsMakesWorldProps) {
    const StarPoint stars[] = {{"Pier", 1, 2, 3}};
    const struct {
        const char* name;
        std::string set, star;
        bool version1;
        double scale;
        bool placed;
        double wantScale;
    } cases[] = {
        {"version 1 gives scale 1000", "harbor", "pier", true, 0, true, 1000},
        {"other versions keep scale 0", "harbor", "pier", false, 0, true, 0},
        {"a set scale stays", "harbor", "pier", true, 250, true, 250},
        {"set names match exactly", "Harbor", "pier", true, 0, false, 0},
        {"star names are stored lower case", "harbor", "Pier", true, 0, false, 0},
    };
    for (const auto& c : cases) {
        PropRuntime rt;
        rt.AddShop("toys.shp", ReadOrFail(ToysFile()));
        rt.CurrentSet = "harbor";
        PropInstance& p = *rt.Get("door");
        p.SetName = c.set, p.StarName = c.star, p.StarPending = true, p.Scale = c.scale;
        p.FrameOrder = std::vector<int64_t>{1}, p.FrameLocked = true, p.DegVariants = true;
        EXPECT_EQ(rt.SettleStars(stars, c.version1), c.placed ? 1 : 0) << c.name;
        EXPECT_EQ(p.Scale, c.wantScale) << c.name;
        EXPECT_EQ(p.WorldSpace, c.placed) << c.name;
        EXPECT_EQ(p.StarPending, !c.placed) << c.name;
        if (c.placed) {
            EXPECT_EQ((std::array{p.WorldX, p.WorldY, p.WorldZ}), (std::array{1.0, 3.0, 2.0})) << c.name;
            EXPECT_FALSE(p.FrameOrder || p.FrameLocked || p.DegVariants) << c.name;
        }
    }
}

TEST(Props, DrawListsFilterAndSort) {
    PropRuntime rt;
    rt.AddShop("toys.shp", ReadOrFail(ToysFile()));
    ShopWriter w;
    const int s = w.add(Solid(1, 1, 1));
    w.group("Bag", {ShopStatePlan{"idle", {{s, 0, 0}}, {}, {}}});
    auto inven = rt.AddShop("inven.shp", ReadOrFail(w.build()));
    inven->Persistent = true;
    rt.CurrentSet = "harbor";
    for (const char* n : {"lamp", "door", "crate", "net", "bag"}) rt.Get(n)->Visible = true;
    rt.Get("lamp")->Dist = 1;
    rt.Get("lamp")->SetName = "cave"; // screen props ignore the set
    rt.Get("door")->Dist = 2;
    rt.Get("net")->Hidden = true;
    EXPECT_EQ(names(rt.ScreenDrawList(false)), (std::vector<std::string>{"Door", "Lamp", "Bag"}));
    EXPECT_EQ(names(rt.ScreenDrawList(true)), (std::vector<std::string>{"Bag"}));
    rt.Get("door")->StateName = "gone";
    EXPECT_EQ(names(rt.ScreenDrawList(false)), (std::vector<std::string>{"Lamp", "Bag"}));

    const WorldCamera camera = AlongX();
    for (const char* n : {"lamp", "door", "net", "bag"}) {
        PropInstance& p = *rt.Get(n);
        p.WorldSpace = true, p.Scale = 1000, p.WorldX = 100, p.Hidden = false, p.StateName = "";
    }
    rt.Get("bag")->WorldX = 300;
    rt.Get("lamp")->SetName = "";
    EXPECT_EQ(names(rt.WorldDrawList(camera)), (std::vector<std::string>{"Bag", "Lamp", "Door", "Net"}));
    rt.Get("lamp")->SetName = "cave";
    rt.Get("door")->Scale = 0;
    rt.Get("net")->WorldX = -5;
    EXPECT_EQ(names(rt.WorldDrawList(camera)), (std::vector<std::string>{"Bag"}));
}

// A 64 × 48 room: the camera looks along +x. A directional lamp stands at
// depth 100 drawn 4 × 4 round (32, 24), with the room's depth mask hiding
// column 31 from levels above 8 (mask scale 10); the net is a screen prop
// at (10, 10) and the door a screen prop at (50, 40).
struct Room {
    PropRuntime rt;
    WorldCamera camera = AlongX();
    Occlusion occ;
    PropRef lamp, net, door;
    Room() {
        rt.AddShop("toys.shp", ReadOrFail(ToysFile()));
        rt.CurrentSet = "harbor";
        lamp = rt.Get("lamp"), net = rt.Get("net"), door = rt.Get("door");
        lamp->Visible = true, lamp->WorldSpace = true, lamp->WorldX = 100, lamp->Scale = 1000;
        lamp->StateName = "spin", lamp->Directional = true, lamp->Deg = script::Num(192);
        net->Visible = true, net->AnchorX = 10, net->AnchorY = 10;
        door->Visible = true, door->AnchorX = 50, door->AnchorY = 40, door->FrameIdx = 1;
        occ.W = 64, occ.H = 48, occ.Scale = 10;
        occ.Z.assign(64 * 48, 255);
        for (int y = 0; y < 48; ++y) occ.Z[static_cast<size_t>(31 + 64 * y)] = 8;
    }
};

TEST(Props, CompositionWorldThenScreen) {
    Room r;
    Frame f(64, 48);
    const auto pal = TestRGBA();
    ASSERT_TRUE(r.rt.Composite(f.target(), pal, -INFINITY, &r.camera, false, &r.occ, nullptr).ok());
    // Directional: heading 192 less the bearing to the camera (128) is 64.
    EXPECT_EQ(f.at(30, 20), kB);
    EXPECT_EQ(f.at(31, 20), 0); // level 10 behind the mask's 8
    EXPECT_EQ(f.at(33, 23), kB);
    EXPECT_EQ(f.at(8, 6), kHoledProp);
    EXPECT_EQ(f.at(9, 7), 0); // the net's transparent pixel
    EXPECT_EQ(f.at(48, 36), kB);
    ExpectGolden(f, "props_scene.png");

    // Without a camera only screen props; those above the lowest anchor
    // are left out; without Directional the heading picks the frame as is.
    Frame g(64, 48);
    ASSERT_TRUE(r.rt.Composite(g.target(), pal, 20, nullptr, false, &r.occ, nullptr).ok());
    EXPECT_EQ(g.at(30, 20), 0);
    EXPECT_EQ(g.at(8, 6), 0);
    EXPECT_EQ(g.at(48, 36), kB);
    Frame h(64, 48);
    r.lamp->Directional = false;
    ASSERT_TRUE(r.rt.Composite(h.target(), pal, -INFINITY, &r.camera, false, nullptr, nullptr).ok());
    EXPECT_EQ(h.at(31, 20), kD);
}

TEST(Props, HitTests) {
    Room r;
    auto hit = [&](const WorldCamera* camera, bool persistentOnly, double x, double y) {
        auto [p, err] = r.rt.PropAtPoint(camera, persistentOnly, &r.occ, x, y);
        EXPECT_TRUE(err.ok()) << err.message();
        return p ? p->Name : std::string("none");
    };
    EXPECT_EQ(hit(&r.camera, false, 30, 21), "Lamp");
    EXPECT_EQ(hit(&r.camera, false, 31, 21), "none"); // behind the scenery
    EXPECT_EQ(hit(&r.camera, false, 8, 6), "Net");
    EXPECT_EQ(hit(&r.camera, false, 9, 7), "none"); // transparent
    EXPECT_EQ(hit(nullptr, false, 30, 21), "none");
    EXPECT_EQ(hit(&r.camera, true, 8, 6), "none"); // not a persistent shop
    r.rt.Shops.Get("toys.shp")->Persistent = true;
    EXPECT_EQ(hit(&r.camera, true, 8, 6), "Net");

    // A screen prop over a world prop takes the click; of two screen props
    // the one drawn last does.
    r.net->AnchorX = 32, r.net->AnchorY = 25;
    EXPECT_EQ(hit(&r.camera, false, 30, 21), "Net");
    r.door->AnchorX = 32, r.door->AnchorY = 25, r.door->Dist = -1;
    EXPECT_EQ(hit(&r.camera, false, 30, 21), "Door");

    // A world prop behind a hidden nearer one gets the click.
    r.net->Visible = false, r.door->Visible = false;
    r.rt.Instance("lamp", "far");
    PropRef far = r.rt.Get("far");
    far->WorldX = 200, far->Scale = 2000, far->Zclip = 150; // level 5
    r.lamp->Zclip = -100;                                   // level 20
    r.occ.Z[static_cast<size_t>(30 + 64 * 21)] = 12;
    EXPECT_EQ(hit(&r.camera, false, 30, 21), "far");
}

TEST(Props, ZeroReferenceScaleIsNeitherDrawnNorHit) {
    // The shop reader stores 0 as 96; a shop made otherwise may hold 0.
    auto read = ReadOrFail(ToysFile());
    auto copy = std::make_shared<vk::Shop>(*read);
    for (auto& s : copy->Groups[0].States) std::fill(s.RefScales.begin(), s.RefScales.end(), 0);
    Room r;
    r.rt.AddShop("toys.shp", copy);
    PropRef lamp = r.rt.Get("lamp");
    lamp->Visible = true, lamp->WorldSpace = true, lamp->WorldX = 100, lamp->Scale = 1000;
    auto [rect, err] = r.rt.WorldRect(*lamp, *ProjectPoint(r.camera, 100, 0, 0), r.camera);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->K, 0);
    Frame f(64, 48);
    const auto pal = TestRGBA();
    ASSERT_TRUE(r.rt.Composite(f.target(), pal, -INFINITY, &r.camera, false, nullptr, nullptr).ok());
    EXPECT_EQ(f.at(32, 23), 0);
    EXPECT_FALSE(r.rt.PropAtPoint(&r.camera, false, nullptr, 32, 23).value);
}

TEST(Props, DrawSignatureFollowsWhatIsShown) {
    auto sig = [](const PropRuntime& rt) {
        engine::DrawSignature d;
        d.Reset();
        rt.DrawSignature(d);
        return d;
    };
    const struct {
        const char* name;
        std::function<void(Room&)> change;
        bool changes;
    } cases[] = {
        {"moving an invisible prop", [](Room& r) { r.rt.Get("crate")->AnchorX = 1; }, false},
        {"hiding an invisible prop", [](Room& r) { r.rt.Get("crate")->Hidden = true; }, true},
        {"a screen prop's world position", [](Room& r) { r.net->WorldX = 9; }, false},
        {"a screen prop's anchor", [](Room& r) { r.net->AnchorX = 9; }, true},
        {"a world prop's position", [](Room& r) { r.lamp->WorldZ = 9; }, true},
        {"a world prop's set", [](Room& r) { r.lamp->SetName = "harbor"; }, true},
        {"frame", [](Room& r) { r.door->FrameIdx = 2; }, true},
        {"empty play order", [](Room& r) { r.door->FrameOrder = std::vector<int64_t>{}; }, true},
        {"heading as text", [](Room& r) { r.lamp->Deg = script::Str("192"); }, true},
        {"persistence", [](Room& r) { r.rt.Shops.Get("toys.shp")->Persistent = true; }, true},
        {"state", [](Room& r) { r.net->StateName = "idle"; }, true},
        {"shown set", [](Room& r) { r.rt.CurrentSet = "cave"; }, true},
    };
    for (const auto& c : cases) {
        Room r;
        const engine::DrawSignature start = sig(r.rt);
        EXPECT_EQ(sig(r.rt), start) << c.name;
        c.change(r);
        EXPECT_EQ(sig(r.rt) != start, c.changes) << c.name;
    }
}

TEST(Props, SpriteFailuresPassThrough) {
    ShopWriter w;
    w.group("Ghost", {ShopStatePlan{"idle", {{99, 0, 100}}, {}, {}}});
    auto [shop, readErr] = vk::ReadShop(vk::Bytes::Copy(w.build()));
    ASSERT_TRUE(shop);
    PropRuntime rt;
    rt.AddShop("ghost.shp", shop);
    PropRef ghost = rt.Get("ghost");
    ghost->Visible = true;
    const std::string want = "sprite container 99 is unavailable";
    EXPECT_EQ(ghost->ScreenRect().err.message(), want);
    Frame f(64, 48);
    const auto pal = TestRGBA();
    const WorldCamera camera = AlongX();
    EXPECT_EQ(rt.Composite(f.target(), pal, -INFINITY, nullptr, false, nullptr, nullptr).message(), want);
    EXPECT_EQ(rt.PropAtPoint(nullptr, false, nullptr, 0, 0).err.message(), want);
    ghost->WorldSpace = true, ghost->Scale = 1000, ghost->WorldX = 100;
    EXPECT_EQ(rt.Composite(f.target(), pal, -INFINITY, &camera, false, nullptr, nullptr).message(), want);
    EXPECT_EQ(rt.PropAtPoint(&camera, false, nullptr, 0, 0).err.message(), want);
}

} // namespace
} // namespace engine::test
