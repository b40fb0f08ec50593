#include "game/engine/director.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/engine/movie_fixture.h"
#include "tests/game/engine/puppet_fixture.h"
#include "tests/game/engine/viewer_fixture.h"
#include "tests/support/stage_writer.h"

namespace engine {
namespace {

// The garden set of the viewer tests, shown by the real set viewer with a
// real director as its ViewerDirector.
struct Stage {
    test::Fixture f{false};
    std::unique_ptr<ScreenDirector> d;
    DrawContext dc;
    explicit Stage(bool withRoom = true) {
        d = NewScreenDirector(*f.s, 512, 384);
        d->Log = f.log.sink();
        if (!withRoom) return;
        auto [viewer, err] = NewSetViewer(f.set, *f.s, "", "", d->Gamma, d.get());
        EXPECT_FALSE(err) << err.message();
        f.v = viewer;
        d->SetRoom(viewer);
    }
    // The frame's red, green and blue at a pixel, as one number.
    uint32_t rgb(int64_t x, int64_t y) const {
        const uint8_t* p = d->Screen->Frame.data() + 4 * (y * d->Screen->Width + x);
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
};

std::shared_ptr<RGBAFrame> solid(int64_t w, int64_t h, uint8_t r, uint8_t g, uint8_t b) {
    auto f = std::make_shared<RGBAFrame>();
    f->Width = w, f->Height = h;
    f->RGBA.resize(static_cast<size_t>(4 * w * h));
    for (size_t i = 0; i < f->RGBA.size(); i += 4) f->RGBA[i] = r, f->RGBA[i + 1] = g, f->RGBA[i + 2] = b, f->RGBA[i + 3] = 255;
    return f;
}

TEST(ScreenDirector, MadeWithoutARoom) {
    Stage s(false);
    ScreenDirector& d = *NewScreenDirector(*s.f.s, 0, -5).release();
    std::unique_ptr<ScreenDirector> own(&d);
    EXPECT_EQ(d.Screen->Frame.size(), 786432u);
    auto [frame, err] = d.Tick(16);
    EXPECT_FALSE(frame);
    EXPECT_FALSE(err);
    EXPECT_FALSE(s.f.s->PointInSet(1, 1));
    EXPECT_FALSE(d.Busy());
    s.f.s->Fade.Queue.push_back({1, 10});
    EXPECT_TRUE(d.Busy());
    EXPECT_TRUE(d.ChoiceRects().empty());
}

TEST(ScreenDirector, ChoiceRectsWhileAChoiceIsAwaited) {
    test::PuppetHub h;
    auto d = NewScreenDirector(*h.s, 512, 384);
    ASSERT_TRUE(h.ctrl().OpenPuppetFile("marina.pup"));
    for (int i = 0; i < 3; ++i) h.ctrl().Bevel("c", i);
    EXPECT_TRUE(d->ChoiceRects().empty());
    h.s->Exec.Start("wait", [&h](Task& t) {
        h.ctrl().Event(t);
        return vk::Error();
    });
    h.at(1);
    std::vector<double> ys;
    for (const ScreenRect& r : d->ChoiceRects()) ys.push_back(r.Y);
    EXPECT_EQ(ys, (std::vector<double>{264, 288, 312}));
    EXPECT_TRUE(d->Busy()) << "a visible conversation";
}

TEST(ScreenDirector, GrabPhotoClampsToTheScreen) {
    Stage s(false);
    ScreenDirector& d = *s.d;
    for (int64_t y = 0; y < 384; ++y)
        for (int64_t x = 0; x < 512; ++x) {
            uint8_t* p = d.Screen->Frame.data() + 4 * (y * 512 + x);
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(x >> 8), p[2] = static_cast<uint8_t>(y);
        }
    EXPECT_FALSE(d.GrabPhoto(0, 0)) << "nothing composed yet";
    d.Screen->FrameValid = true;
    struct Case {
        double x, y;
        int64_t left, top;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{511.6, 383.6, 192, 144}, Case{300, 200, 140, 80}}) {
        std::shared_ptr<RGBAFrame> photo = d.GrabPhoto(c.x, c.y);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->Width, 320);
        EXPECT_EQ(photo->RGBA[0] | photo->RGBA[1] << 8, c.left) << c.x;
        EXPECT_EQ(photo->RGBA[2], c.top) << c.y;
    }
}

TEST(ScreenDirector, FlatPaletteIsCachedUntilGammaOrDimChange) {
    Stage s(false);
    ScreenDirector& d = *s.d;
    const Palette pal(1024, 100);
    auto a = d.FlatPalette(pal);
    EXPECT_EQ(d.FlatPalette(pal), a);
    d.Gamma->Step(true, true, true, true);
    auto b = d.FlatPalette(pal);
    EXPECT_NE(b, a);
    d.SetClut("stage", ClutDim{0, 255, 255});
    auto c = d.FlatPalette(pal);
    EXPECT_NE(c, b);
    EXPECT_EQ((*c)[0], 0) << "dimmed to black";
}

TEST(ScreenDirector, SetClutCancelsAFadeOnlyOnTheVisibleLayer) {
    Stage s;
    ScreenDirector& d = *s.d;
    s.f.s->Fade.Level = 0.5;
    s.f.s->SetVisible = false; // the set is not showing
    d.SetClut("set", ClutDim{0, 10, 20});
    EXPECT_EQ(s.f.s->Fade.Level, 0.5) << "the room got the dim, the fade stays";
    s.f.s->SetVisible = true;
    d.SetClut("Current", ClutDim{0, 10, 20});
    EXPECT_EQ(s.f.s->Fade.Level, 0);
}

TEST(ScreenDirector, RenderSkipsUnchangedFramesUpToSixty) {
    Stage s;
    ScreenDirector& d = *s.d;
    ASSERT_FALSE(d.Render(s.dc));
    EXPECT_EQ(d.Paints(), 1);
    for (int i = 0; i < 59; ++i) ASSERT_FALSE(d.Render(s.dc));
    EXPECT_EQ(d.Paints(), 1);
    ASSERT_FALSE(d.Render(s.dc));
    EXPECT_EQ(d.Paints(), 2) << "the 60th unchanged frame is painted again";
    s.f.s->TextOverlay.push_back({"hi", 1, 2, 0, 12});
    ASSERT_FALSE(d.Render(s.dc));
    EXPECT_EQ(d.Paints(), 3);
    ASSERT_EQ(s.dc.Commands.size(), 1u);
    EXPECT_EQ(s.dc.Commands[0].Text, "hi");
    // A held frame changes nothing at all.
    s.f.s->Fade.PendingReveal = true;
    s.f.s->TextOverlay.clear();
    const uint64_t version = s.dc.Version;
    ASSERT_FALSE(d.Render(s.dc));
    EXPECT_EQ(s.dc.Version, version);
    EXPECT_EQ(d.ScreenOwner(), "held");
}

TEST(ScreenDirector, ANewSnapshotOfSamePixelsChangesTheSignature) {
    Stage s;
    ScreenDirector& d = *s.d;
    s.f.s->Fade.Snapshot = solid(512, 384, 1, 2, 3);
    const DrawSignature first = d.BuildSignature(s.dc);
    EXPECT_EQ(d.BuildSignature(s.dc), first);
    s.f.s->Fade.Snapshot = solid(512, 384, 1, 2, 3);
    EXPECT_NE(d.BuildSignature(s.dc), first);
    ASSERT_FALSE(d.Render(s.dc));
    EXPECT_EQ(d.ScreenOwner(), "faded");
    EXPECT_EQ(s.rgb(100, 100), 0x010203u);
}

TEST(ScreenDirector, WipesPutBackTheOldColumns) {
    struct Case {
        const char* name;
        std::string dir;
        double step, steps;
        std::vector<std::pair<int64_t, bool>> columns; // column, still old
    };
    const Case cases[] = {
        {"left half way", "left", 5, 10, {{255, true}, {256, false}}},
        {"right half way", "right", 5, 10, {{255, false}, {256, true}}},
        {"close half way", "close", 5, 10, {{127, false}, {128, true}, {383, true}, {384, false}}},
        {"open with one column", "open", 0, 512, {{0, false}, {510, false}, {511, true}}},
        {"no steps uncovers at once", "left", 0, 0, {{0, false}, {511, false}}},
    };
    for (const Case& c : cases) {
        Stage s;
        WipeState& w = s.f.s->Wipe;
        w.Dir = c.dir, w.Step = c.step, w.Steps = c.steps;
        w.From = solid(512, 384, 9, 9, 9);
        if (c.dir == "open") w.Step = 511; // c = 1
        ASSERT_FALSE(s.d->Render(s.dc)) << c.name;
        for (auto [x, old] : c.columns) EXPECT_EQ(s.rgb(x, 300), old ? 0x090909u : 0u) << c.name << " column " << x;
    }
}

TEST(ScreenDirector, TurnsPushTheOldViewAside) {
    struct Case {
        const char* name;
        std::string dir;
        double span, step;
        std::vector<std::pair<int64_t, uint32_t>> columns;
    };
    const uint32_t from = 0x010101, to = 0x020202;
    const Case cases[] = {
        {"right, one step of 8", "turnright", 1, 1, {{446, from}, {447, to}}},
        {"right, all 8 steps", "turnright", 1, 8, {{0, to}, {511, to}}},
        {"left, one step", "turnleft", 1, 1, {{64, to}, {65, from}}},
        {"half turn settles at 256", "turnright", 0.5, 8, {{255, from}, {256, to}}},
    };
    for (const Case& c : cases) {
        Stage s;
        WipeState& w = s.f.s->Wipe;
        w.Dir = c.dir, w.Span = c.span, w.Step = c.step, w.Steps = 8;
        w.From = solid(512, 384, 1, 1, 1);
        w.To = solid(512, 384, 2, 2, 2);
        ASSERT_FALSE(s.d->Render(s.dc)) << c.name;
        for (auto [x, want] : c.columns) EXPECT_EQ(s.rgb(x, 200), want) << c.name << " column " << x;
    }
}

TEST(ScreenDirector, ARoomFrameIsPaintedThroughTheRoomPalette) {
    Stage s;
    ASSERT_FALSE(s.d->Render(s.dc));
    EXPECT_EQ(s.d->ScreenOwner(), "world");
    const Palette& p = s.f.v->RoomPalette();
    const uint8_t index = s.f.v->RoomFrame()->Pixels[0];
    EXPECT_EQ(s.rgb(0, 0), uint32_t{p[4 * index]} << 16 | uint32_t{p[4 * index + 1]} << 8 | p[4 * index + 2]);
    EXPECT_EQ(s.rgb(4, 0), 0u) << "outside the 4 × 2 room frame: black";
    auto [shot, err] = s.d->CaptureFrame();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->RGBA, s.d->Screen->Frame);
}

// Input routing: where a key and a click go for each screen state.
TEST(ScreenDirector, InputRoutingTable) {
    enum State { Idle, Animating, Fading, ScriptRunning, Locked, Conversation };
    struct Case {
        const char* name;
        State state;
        bool keyHandled;
        int64_t queued; // events queued by one key and one click
        bool roomClicked;
    };
    const Case cases[] = {
        {"idle: the key runs in a task, the room takes the click", Idle, true, 0, true},
        {"room animating: both queued", Animating, true, 2, false},
        {"fade queued: the key refused, the click queued", Fading, false, 1, false},
        {"entry script running: both queued", ScriptRunning, true, 2, false},
        {"lockevents: the click ignored", Locked, true, 0, false},
        {"conversation: both go to it", Conversation, false, 0, false},
    };
    for (const Case& c : cases) {
        Stage s;
        Session& hub = *s.f.s;
        ScreenDirector& d = *s.d;
        switch (c.state) {
        case Idle:
            break;
        case Animating:
            ASSERT_FALSE(s.f.v->Turn(1));
            break;
        case Fading:
            hub.Fade.Queue.push_back({1, 100});
            break;
        case ScriptRunning:
            hub.Track("entry", false, [](Task& t) {
                t.Sleep(1e9);
                return vk::Error();
            });
            hub.Pump(true, 0, 0);
            break;
        case Locked:
            hub.Interp.Globals.Set("lockevents", script::Str("0"));
            break;
        case Conversation:
            hub.PuppetCtrl->Puppet = std::make_shared<PuppetState>();
            hub.PuppetCtrl->Puppet->Visible = true;
            hub.PuppetCtrl->Puppet->Pup = std::make_shared<vk::Puppet>();
            break;
        }
        auto [handled, err] = d.KeyDown("z", false);
        ASSERT_FALSE(err) << c.name;
        EXPECT_EQ(handled, c.keyHandled) << c.name;
        for (int i = 0; i < 4; ++i) hub.Pump(true, 0, 1000 + i);
        ASSERT_FALSE(d.Click(2, 1)) << c.name;
        for (int i = 0; i < 4; ++i) hub.Pump(true, 0, 1010 + i);
        EXPECT_EQ(hub.Events.Len(), c.queued) << c.name;
        const bool clicked = std::find(s.f.notes.begin(), s.f.notes.end(), "mousedown " + std::to_string(PackPoint(2, 1))) !=
                             s.f.notes.end();
        EXPECT_EQ(clicked, c.roomClicked) << c.name;
    }
}

TEST(ScreenDirector, ARecentPollDropsBusyClicks) {
    for (double sincePoll : {200.0, 200.5}) {
        Stage s;
        s.f.s->Fade.Queue.push_back({1, 100});
        s.f.s->Pump(true, 0, 1000);
        s.f.s->lastInputPoll = 1000 - sincePoll;
        ASSERT_FALSE(s.d->Click(3, 1));
        s.f.s->Pump(true, 0, 1000);
        EXPECT_EQ(s.f.s->Events.Len(), sincePoll > 200 ? 1 : 0) << sincePoll;
    }
}

TEST(ScreenDirector, HoverNamesTheCursorAndReportsChangesOnce) {
    Stage s;
    std::vector<std::string> cursors;
    s.d->OnCursor = [&cursors](const std::string& c) { cursors.push_back(c); };
    s.f.s->CursorDepth = -1;
    EXPECT_EQ(s.d->Hover(1, 1).value, "none");
    ASSERT_FALSE(s.d->ReportHover(1, 1));
    ASSERT_FALSE(s.d->ReportHover(2, 1));
    EXPECT_EQ(cursors, (std::vector<std::string>{"none"}));
    s.f.s->CursorDepth = 0;
    s.f.s->Interp.Globals.Set("lockevents", script::Num(1));
    EXPECT_EQ(s.d->Hover(1, 1).value, "watch");
    s.f.s->Interp.Globals.Set("lockevents", script::Num(0));
    auto [target, err] = s.d->HitTestAt(1, 1);
    ASSERT_FALSE(err);
    EXPECT_EQ(target.Type, "scene");
    EXPECT_EQ(target.Name, "gate");
    auto [outside, outErr] = s.d->HitTestAt(100, 100);
    EXPECT_EQ(outside.Type, "none") << "no stage open";
}

TEST(ScreenDirector, MovieHooksAndMovieFramesOverTheWorld) {
    Stage s;
    Session& hub = *s.f.s;
    test::MoviePlan m{.names = {"a", "b"}, .clicks = {test::Click(0, 1), test::Click(0, 1)}, .originY = 16, .height = 4};
    std::string movie = test::BuildMovie(m);
    hub.Read = [movie](const std::string& name) {
        return name == "small.mov" ? vk::Result<vk::Bytes>{vk::Bytes::Copy(movie), {}} : vk::Result<vk::Bytes>{};
    };
    ASSERT_FALSE(hub.OnPlayMovie("Small.mov", std::nullopt));
    EXPECT_TRUE(s.d->Busy());
    EXPECT_EQ(s.d->ScreenOwner(), "movie");
    hub.Fade.Level = 0.5;
    ASSERT_FALSE(s.d->Render(s.dc));
    const Palette& p = *s.d->Movies->Frame().value->Palette;
    EXPECT_EQ(s.rgb(0, 16), uint32_t{p[4]} << 16 | uint32_t{p[5]} << 8 | p[6]) << "frame value 1 at (0, 16)";
    EXPECT_NE(s.rgb(0, 0), 0u) << "the room painted underneath";
    // The fade covers everything but the movie.
    int rects = 0;
    for (const DrawCommand& c : s.dc.Commands) rects += c.Op == "rect";
    EXPECT_GE(rects, 2);
    hub.OnAbandonMovie();
    EXPECT_FALSE(s.d->Movies->Playing());
}

// A picture of literal rows: index `top` above row 264, `bottom` below.
std::string panelPicture(int width, uint8_t top, uint8_t bottom) {
    orvik::test::ByteWriter f;
    f.i16(384).i16(static_cast<int16_t>(width));
    for (int r = 0; r < 384; ++r) {
        f.u8(1 << 2);
        for (int c = 0; c < width; ++c) f.u8(r < 264 ? top : bottom);
    }
    return f.str();
}

// A stage whose first flat "Panel" is `width` × 384: rows 0 to 263 of index
// 3 (an empty window for the room) and the rest of index 4; its flat
// "Secret" is 102 × 384 of index 5.
std::string panelStage(int width) {
    orvik::test::StageWriter w;
    const int panel = w.add(panelPicture(width, 3, 4));
    const int secret = w.add(panelPicture(102, 5, 5));
    w.palette(orvik::test::TestPalette());
    w.flat({"Panel", -1, panel, -1, width, 384, 0});
    w.flat({"Secret", -1, secret, -1, 102, 384, 0});
    return w.build();
}

void openPanel(Stage& s, int width) {
    const std::string stage = panelStage(width);
    s.f.s->Read = [stage](const std::string& name) {
        return name == "panel.stg" ? vk::Result<vk::Bytes>{vk::Bytes::Copy(stage), {}} : vk::Result<vk::Bytes>{};
    };
    ASSERT_TRUE(s.f.s->StageCtrl->OpenStageFile("panel.stg"));
    ASSERT_EQ(s.f.s->StageCtrl->CurrentFlat, "Panel");
}

uint32_t paletteRGB(const Palette& p, int index) {
    return uint32_t{p[4 * static_cast<size_t>(index)]} << 16 | uint32_t{p[4 * static_cast<size_t>(index) + 1]} << 8 |
           p[4 * static_cast<size_t>(index) + 2];
}

TEST(ScreenDirector, AMatteFlatShowsOnlyUnderTheRoom) {
    for (int width : {512, 511}) {
        Stage s;
        openPanel(s, width);
        FlatImageRef flat = s.f.s->StageCtrl->FlatImage("Panel");
        ASSERT_TRUE(flat);
        s.f.s->SetVisible = false;
        ASSERT_FALSE(s.d->Render(s.dc));
        EXPECT_EQ(s.d->Screen->FrameValid, width == 511) << "a 511-pixel flat is never a matte";
        s.f.s->SetVisible = true;
        ASSERT_FALSE(s.d->Render(s.dc));
        ASSERT_TRUE(s.d->Screen->FrameValid);
        const Palette& p = *s.d->FlatPalette(flat->Palette);
        EXPECT_EQ(s.rgb(0, 300), uint32_t{p[16]} << 16 | uint32_t{p[17]} << 8 | p[18]) << "the panel below";
        const Palette& room = s.f.v->RoomPalette();
        const uint8_t index = s.f.v->RoomFrame()->Pixels[0];
        EXPECT_EQ(s.rgb(0, 0), uint32_t{room[4 * index]} << 16 | uint32_t{room[4 * index + 1]} << 8 | room[4 * index + 2])
            << "the room's view over the window";
    }
}

// The x-ray shows the hidden flat through the mask prop's opaque pixels,
// in the current flat's palette, and nothing beyond the hidden flat.
TEST(ScreenDirector, XRayRevealsTheHiddenFlatThroughTheMask) {
    Stage s;
    openPanel(s, 511);
    auto shop = std::make_shared<vk::Shop>();
    vk::PropGroup lens;
    lens.Name = "Lens";
    vk::PropState st;
    st.Identifier = "on";
    st.Frames = {7};
    lens.States.push_back(st);
    shop->Groups.push_back(lens);
    auto loaded = s.f.s->Dispatch.Props->AddShop("tools.shp", shop);
    auto mask = std::make_shared<vk::Sprite>();
    mask->Width = 4, mask->Height = 1, mask->PosXraw = 1;
    mask->Indexed = {0, 0, 0, 0};
    mask->Opaque = {1, 0, 1, 1};
    loaded->Sprites.frames[7] = mask;
    s.f.s->XRay = XRayReveal{"Secret", "", "LENS", "", 100, 300, true};
    ASSERT_FALSE(s.d->Render(s.dc));
    const Palette& p = *s.d->FlatPalette(s.f.s->StageCtrl->FlatImage("Panel")->Palette);
    // The mask covers columns 99 to 102 of row 300; column 100 is clear
    // and column 102 lies beyond the 102-pixel hidden flat.
    EXPECT_EQ(s.rgb(98, 300), paletteRGB(p, 4));
    EXPECT_EQ(s.rgb(99, 300), paletteRGB(p, 5));
    EXPECT_EQ(s.rgb(100, 300), paletteRGB(p, 4));
    EXPECT_EQ(s.rgb(101, 300), paletteRGB(p, 5));
    EXPECT_EQ(s.rgb(102, 300), paletteRGB(p, 4));
    EXPECT_EQ(s.rgb(101, 301), paletteRGB(p, 4));
    const DrawSignature aimed = s.d->BuildSignature(s.dc);
    s.f.s->XRay->Aimed = false;
    EXPECT_NE(s.d->BuildSignature(s.dc), aimed);
}

} // namespace
} // namespace engine
