#include "game/engine/puppet_view.h"

#include <gtest/gtest.h>

#include "game/vk/palette.h"
#include "tests/game/engine/puppet_fixture.h"
#include "tests/game/vk/seed_writer.h"

namespace engine {
namespace {

using orvik::test::PuppetLayerPose;
using orvik::test::SpriteFromPixels;
using test::PuppetHub;

// "view.pup": one stance. Layer 0 is a flat 2 × 2 sprite of index 5;
// layer 1 has three 1 × 1 frames of indexes 21, 22, 23; layer 2 a 1 × 100
// column of index 7; layer 3 the flat sprite again. The first line's pose
// puts layer 0 at (10, 10), layer 1 frame 7 at (20, 20), layer 2 at
// (30, 200) and layer 3 at (40, 10). The band is 4 × 2 of index 9.
std::string viewPuppet(bool withBand = true) {
    orvik::test::PuppetWriter w;
    const orvik::test::ByteOrder o = orvik::test::ByteOrder::Little;
    const int flat = w.add(SpriteFromPixels(2, 2, {5, 5, 5, 5}));
    const int f1 = w.add(SpriteFromPixels(1, 1, {21}));
    const int f2 = w.add(SpriteFromPixels(1, 1, {22}));
    const int f3 = w.add(SpriteFromPixels(1, 1, {23}));
    const int tall = w.add(SpriteFromPixels(1, 100, std::vector<int>(100, 7)));
    const int stance = w.add(orvik::test::PuppetStance(o, {{flat}, {f1, f2, f3}, {tall}, {flat}}).str());
    const int pose = w.add(orvik::test::PuppetAnimation(o, {{{0, 10, 10}, {7, 20, 20}, {0, 200, 30}, {0, 10, 40}}}));
    w.stance(stance);
    if (withBand) w.band(w.add(SpriteFromPixels(4, 2, std::vector<int>(8, 9))));
    w.line({"Hello", "Hello there", 0, -1, pose});
    return w.build();
}

struct ViewHub : PuppetHub {
    std::unique_ptr<PuppetView> view;
    std::vector<uint8_t> frame = std::vector<uint8_t>(786432, 0xAB);
    Palette pal;
    explicit ViewHub(bool withBand = true) {
        files["view.pup"] = viewPuppet(withBand);
        view = NewPuppetView(*s, nullptr);
        EXPECT_TRUE(ctrl().OpenPuppetFile("view.pup"));
        ScreenGamma g;
        pal = g.DisplayPalette(vk::PaletteRGBA(ctrl().Puppet->Pup->PaletteRaw.span(), 256));
    }
    // The RGBA bytes of a frame pixel.
    std::array<uint8_t, 4> px(int64_t x, int64_t y) const {
        const uint8_t* p = frame.data() + 4 * (y * 512 + x);
        return {p[0], p[1], p[2], p[3]};
    }
    std::array<uint8_t, 4> colour(int index) const {
        return {pal[4 * index], pal[4 * index + 1], pal[4 * index + 2], 255};
    }
};

TEST(PuppetView, CompositesLayersStripAndBand) {
    ViewHub h;
    vk::test::WriteSeed("engine_puppet", "layers", h.files["view.pup"]);
    vk::test::WriteSeed("engine_puppet", "lines", h.files["marina.pup"]);
    ASSERT_FALSE(h.view->Composite(h.frame, nullptr));
    EXPECT_EQ(h.px(10, 10), (std::array<uint8_t, 4>{0, 0, 0, 0})) << "a flat layer 0 is not drawn";
    EXPECT_EQ(h.px(40, 10), h.colour(5)) << "the same sprite on layer 3 is";
    EXPECT_EQ(h.px(20, 20), h.colour(23)) << "frame 7 of a three-frame layer is its third";
    EXPECT_EQ(h.px(30, 263), h.colour(7)) << "no subtitle: layers reach row 263";
    EXPECT_EQ(h.px(30, 264), (std::array<uint8_t, 4>{0xAB, 0xAB, 0xAB, 0xAB})) << "below the canvas stays";
    EXPECT_EQ(h.px(256, 324), h.colour(9)) << "the band";
    EXPECT_EQ(h.px(0, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));

    // A subtitle cuts the strip out of the picture.
    h.ctrl().Puppet->Subtitle = "Hello there";
    ASSERT_FALSE(h.view->Composite(h.frame, nullptr));
    EXPECT_EQ(h.px(30, 223), h.colour(7));
    EXPECT_EQ(h.px(30, 224), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(h.px(100, 263), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    h.view->Wide = true;
    ASSERT_FALSE(h.view->Composite(h.frame, nullptr));
    EXPECT_EQ(h.px(30, 250), h.colour(7)) << "wide dialogue keeps the full height";
    h.view->Wide = false;
    h.s->PuppetParams[7] = 0;
    ASSERT_FALSE(h.view->Composite(h.frame, nullptr));
    EXPECT_EQ(h.px(30, 250), h.colour(7)) << "subtitles off";
}

TEST(PuppetView, CachedCanvasIsCopiedWithoutRepainting) {
    ViewHub h;
    ASSERT_FALSE(h.view->Composite(h.frame, nullptr));
    const int64_t decodes = h.view->LayerDecodes();
    std::fill(h.frame.begin(), h.frame.end(), 0x11);
    ASSERT_FALSE(h.view->Composite(h.frame, nullptr));
    EXPECT_EQ(h.view->LayerDecodes(), decodes);
    EXPECT_EQ(h.px(40, 10), h.colour(5));
    EXPECT_EQ(h.px(256, 324), h.colour(9)) << "the band is painted again";
    // A new backdrop object, even of the same pixels, rebuilds the canvas.
    auto back = std::make_shared<FlatImage>();
    back->Width = 2, back->Height = 2, back->Pixels = {1, 1, 1, 1};
    back->Palette = h.pal;
    ASSERT_FALSE(h.view->Composite(h.frame, back));
    EXPECT_EQ(h.px(1, 1), h.colour(1));
    auto same = std::make_shared<FlatImage>(*back);
    same->Pixels = {2, 2, 2, 2};
    ASSERT_FALSE(h.view->Composite(h.frame, same));
    EXPECT_EQ(h.px(1, 1), h.colour(2));
}

TEST(PuppetView, CompositeFailures) {
    ViewHub h;
    std::vector<uint8_t> small(786431);
    EXPECT_EQ(h.view->Composite(small, nullptr).message(), "puppet: destination too small");
    auto wide = std::make_shared<FlatImage>();
    wide->Width = 513, wide->Height = 1, wide->Pixels.resize(513), wide->Palette = h.pal;
    EXPECT_EQ(h.view->Composite(h.frame, wide).message(), "puppet: invalid backdrop dimensions");
    auto lying = std::make_shared<FlatImage>();
    lying->Width = 10, lying->Height = 10, lying->Pixels.resize(5), lying->Palette = h.pal;
    EXPECT_TRUE(h.view->Composite(h.frame, lying)) << "pixels fewer than the size claims";

    h.ctrl().ClosePuppetFile();
    std::fill(h.frame.begin(), h.frame.end(), 0x22);
    EXPECT_FALSE(h.view->Composite(h.frame, nullptr));
    EXPECT_EQ(h.px(0, 0)[0], 0x22) << "no conversation: untouched";

    ViewHub noBand(false);
    ASSERT_FALSE(noBand.view->Composite(noBand.frame, nullptr));
    ASSERT_FALSE(noBand.view->Composite(noBand.frame, nullptr));
    int misses = 0;
    for (const std::string& l : noBand.log.lines) misses += l == "puppet view.pup: no answer band at container 1";
    EXPECT_EQ(misses, 2) << "retried and logged at every composition";
}

TEST(PuppetView, BevelAtCoversTheFirstFiveChoiceRows) {
    ViewHub h;
    h.ctrl().Bevel("a", 1);
    h.ctrl().Bevel("b", 2);
    struct Case {
        double x, y;
        int64_t want;
    };
    for (const Case& c : {Case{0, 264, 0}, Case{511, 287, 0}, Case{0, 288, 1}, Case{512, 264, -1},
                          Case{0, 263, -1}, Case{0, 312, -1}}) {
        EXPECT_EQ(h.view->BevelAt(c.x, c.y), c.want) << c.x << "," << c.y;
    }
}

TEST(PuppetView, SubtitleLinesSplitAtTheLastFittingSpace) {
    auto width = [](std::string_view t) { return 10.0 * static_cast<double>(t.size()); };
    EXPECT_EQ(puppetSubtitleLines("short text", width), (std::vector<std::string>{"short text"}));
    const std::string two = std::string(30, 'a') + " " + std::string(18, 'b') + " " + std::string(10, 'c');
    EXPECT_EQ(puppetSubtitleLines(two, width),
              (std::vector<std::string>{std::string(30, 'a') + " " + std::string(18, 'b'), std::string(10, 'c')}));
    const std::vector<std::string> cut = puppetSubtitleLines(std::string(60, 'x') + " y z", width);
    EXPECT_LE(cut.size(), 2u);
    EXPECT_EQ(cut[0], std::string(60, 'x'));
}

TEST(PuppetView, OverlayRevealsTheSubtitleInParts) {
    ViewHub h;
    PuppetStateRef st = h.ctrl().Puppet;
    st->Subtitle = "Hello there, friend";
    st->subtitleTiming = subtitleTiming{st->Subtitle, 0, 1000, {}, {}};
    h.ctrl().TimedSubtitles = true;
    // A reveal of (10, 15, 0.4): timing words ending at 10 and 15.
    st->subtitleTiming->ends = {10, 15, 19};
    st->subtitleTiming->starts = {-1000, 0, 500};
    st->subtitleTiming->start = 0;
    h.s->Exec.AdvanceClock(10); // 10 ms into word 2 of a 500 ms slot: step 0 of fade 120
    DrawContext dc;
    dc.Measure = [](std::string_view t, std::string_view) { return 7.0 * static_cast<double>(t.size()); };
    h.view->DrawOverlay(dc);
    ASSERT_GE(dc.Commands.size(), 3u);
    EXPECT_EQ(dc.Commands[0].Op, "rect");
    EXPECT_EQ(dc.Commands[0].Y, 224);
    EXPECT_EQ(dc.Commands[1].Text, "Hello ther");
    EXPECT_EQ(dc.Commands[2].Text, "e, fr");
    EXPECT_EQ(dc.Commands[2].X, 8 + 70);
    EXPECT_NE(dc.Commands[2].Color.find("rgba("), std::string::npos);
    EXPECT_NE(dc.Commands[2].Color.find(", 0.150)"), std::string::npos) << dc.Commands[2].Color;
    EXPECT_TRUE(dc.stack.empty()) << "the style is restored";
}

TEST(PuppetView, PressedThenChosenOutline) {
    ViewHub h;
    h.ctrl().Bevel("a", 1);
    h.ctrl().Bevel("b", 2);
    double got = -5;
    h.s->Exec.Start("wait", [&](Task& t) {
        got = h.ctrl().Event(t);
        return vk::Error();
    });
    h.at(1);
    h.ctrl().Press(nullptr, 1, false);
    h.ctrl().Release(1);
    auto outline = [&h]() -> std::string {
        DrawContext dc;
        h.view->DrawOverlay(dc);
        for (const DrawCommand& c : dc.Commands) {
            if (c.Op == "stroke") return c.Color + "@" + std::to_string(static_cast<int>(c.Y));
        }
        return "";
    };
    EXPECT_EQ(outline(), "#fff@289");
    h.s->PointerDown = true;
    h.s->SetPointer(5, 300);
    h.at(200);
    EXPECT_EQ(outline(), "#fff@289") << "held while the pointer stays down on it";
    h.s->PointerDown = false;
    const std::string chosen = outline();
    EXPECT_EQ(chosen.rfind("rgb(", 0), 0u) << chosen;
    EXPECT_EQ(got, 2);
}

TEST(PuppetView, SignatureFollowsWhatIsShown) {
    ViewHub h;
    DrawSignature a, b;
    a.Reset(), b.Reset();
    h.view->DrawSignature(a);
    h.view->DrawSignature(b);
    EXPECT_EQ(a, b);
    h.ctrl().Bevel("new", 1);
    DrawSignature c;
    c.Reset();
    h.view->DrawSignature(c);
    EXPECT_NE(a, c);
}

TEST(PuppetView, ArtworkIsCutToItsPaintedBox) {
    ViewHub h;
    const vk::PuppetAnimFrame* pose = h.view->CurrentPose();
    ASSERT_NE(pose, nullptr);
    auto [art, err] = PuppetArtwork(*h.ctrl().Puppet->Pup, 0, pose, h.pal,
                                    [&h](int64_t loc) { return h.view->LayerFrame(loc); });
    ASSERT_FALSE(err);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->Left, 20);
    EXPECT_EQ(art->Top, 10);
    EXPECT_EQ(art->Right, 42);
    EXPECT_EQ(art->Bottom, 264);
    EXPECT_FALSE(PuppetArtwork(*h.ctrl().Puppet->Pup, 0, nullptr, h.pal, nullptr).value);
    EXPECT_EQ(PuppetPoseKey(3, nullptr), "3:");
}

} // namespace
} // namespace engine
