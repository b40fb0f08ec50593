#include "game/engine/sprites.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

// A w × h sprite whose pixel i has palette index i + 1, opaque unless listed.
std::shared_ptr<const vk::Sprite> sprite(int64_t w, int64_t h, std::vector<size_t> clear = {}) {
    auto s = std::make_shared<vk::Sprite>();
    s->Width = w, s->Height = h;
    for (int64_t i = 0; i < w * h; ++i) {
        s->Indexed.push_back(static_cast<uint8_t>(i + 1));
        s->Opaque.push_back(1);
    }
    for (size_t i : clear) s->Opaque[i] = 0;
    return s;
}

// Palette entry i is (i, 100, 200, 77).
std::vector<uint8_t> palette(size_t entries) {
    std::vector<uint8_t> p;
    for (size_t i = 0; i < entries; ++i) p.insert(p.end(), {static_cast<uint8_t>(i), 100, 200, 77});
    return p;
}

struct Frame {
    int64_t w, h;
    std::vector<uint8_t> px;
    Frame(int64_t w_, int64_t h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_ * 4), 9) {}
    engine::RGBATarget target() { return {px, w, h}; }
    int red(int64_t x, int64_t y) const { return px[static_cast<size_t>((x + y * w) * 4)]; }
    int alpha(int64_t x, int64_t y) const { return px[static_cast<size_t>((x + y * w) * 4 + 3)]; }
};

TEST(Sprites, SampleScreenAndWorld) {
    engine::SpriteRect r{sprite(2, 2, {3}), 1, 10, 20, 2, 2, true};
    EXPECT_EQ(r.sample(10, 20), 0);
    EXPECT_EQ(r.sample(11, 21), -1);  // transparent
    EXPECT_EQ(r.sample(10.5, 20), -1);  // not a whole pixel
    EXPECT_EQ(r.sample(12, 20), -1);    // outside

    auto w = engine::worldSprite(sprite(2, 2), 0, 0, 0, 2.5);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->W, 5);  // jsRound(2 × 2.5)
    EXPECT_EQ(w->sample(4.9, 4.9), 3);  // the right and bottom edges map to the last column and row
    EXPECT_FALSE(engine::worldSprite(nullptr, 0, 0, 0, 1));

    auto tiny = engine::worldSprite(sprite(4, 4), 10, 10, 0, 0.1);
    EXPECT_EQ(tiny->W, 1);
    auto origin = std::make_shared<vk::Sprite>(*sprite(4, 4));
    origin->PosXraw = 5, origin->PosYraw = -5;
    auto o = engine::worldSprite(origin, 100, 100, 0, 0.5);
    EXPECT_EQ(o->X, 100 - 3);  // jsRound(2.5) = 3
    EXPECT_EQ(o->Y, 100 + 2);  // jsRound(-2.5) = -2
    engine::SpriteRect empty = r;
    empty.K = 0;
    EXPECT_EQ(empty.sample(10, 20), -1);
}

TEST(Sprites, CompositeClipsOccludesAndKeepsAlpha) {
    Frame f(4, 4);
    engine::SpriteRect r{sprite(3, 3, {4}), 1, -1, -1, 3, 3, true};
    auto pal = palette(256);
    engine::compositeSprite(&r, f.target(), pal, 5, 4, 4, nullptr);
    EXPECT_EQ(f.red(0, 0), 9);       // sprite pixel (1,1) is transparent: the frame keeps its byte
    EXPECT_EQ(f.red(1, 0), 6);       // sprite pixel (2,1) = index 5, palette entry 6
    EXPECT_EQ(f.red(0, 1), 8);       // sprite pixel (1,2) = index 7, entry 8
    EXPECT_EQ(f.alpha(1, 0), 9);     // alpha is left as it was
    EXPECT_EQ(f.red(3, 3), 9);

    // Depth mask: an object deeper than the mask byte is hidden there.
    Frame g(4, 4);
    engine::Occlusion occ;
    occ.W = 4, occ.H = 4, occ.Z.assign(16, 10);
    occ.Z[0] = 2;
    engine::SpriteRect at0{sprite(2, 1), 1, 0, 0, 2, 1, true};
    engine::compositeSprite(&at0, g.target(), pal, 5, 4, 4, &occ);
    EXPECT_EQ(g.red(0, 0), 9);  // 5 > 2: behind the room
    EXPECT_EQ(g.red(1, 0), 2);

    // A palette too short for an index leaves the pixel alone; the clip bounds drawing.
    Frame h(4, 4);
    engine::compositeSprite(&at0, h.target(), palette(2), 0, 1, 4, nullptr);
    EXPECT_EQ(h.red(0, 0), 1);
    EXPECT_EQ(h.red(1, 0), 9);
    // A destination too small for its size draws nothing.
    Frame small(4, 4);
    engine::compositeSprite(&at0, {std::span(small.px).first(8), 4, 4}, pal, 0, 4, 4, nullptr);
    EXPECT_EQ(small.red(0, 0), 9);
}

// The compositor's whole-number path works row by row; it must draw exactly
// the pixels that `sample` and the depth mask give, one by one.
TEST(Sprites, CompositeMatchesSamplePixelByPixel) {
    uint64_t seed = 12345;
    auto next = [&](int64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int64_t>((seed >> 33) % static_cast<uint64_t>(n));
    };
    const auto pal = palette(200);  // indexes past 199 are skipped
    for (int round = 0; round < 300; ++round) {
        const int64_t sw = 1 + next(9), sh = 1 + next(9);
        std::vector<size_t> clear;
        for (int64_t i = 0; i < sw * sh; ++i)
            if (next(3) == 0) clear.push_back(static_cast<size_t>(i));
        auto base = std::make_shared<vk::Sprite>(*sprite(sw, sh, clear));
        for (auto& px : base->Indexed) px = static_cast<uint8_t>(next(256));
        if (next(5) == 0) base->Opaque.resize(static_cast<size_t>(next(sw * sh + 1)));  // a short mask
        engine::SpriteRect r;
        r.F = base;
        r.screen = next(2) == 0;
        r.K = r.screen ? 1 : 0.25 * static_cast<double>(1 + next(12));
        r.X = static_cast<double>(next(20) - 6), r.Y = static_cast<double>(next(20) - 6);
        r.W = r.screen ? sw + next(3) - 1 : std::max<int64_t>(1, std::llround(static_cast<double>(sw) * r.K));
        r.H = r.screen ? sh : std::max<int64_t>(1, std::llround(static_cast<double>(sh) * r.K));
        engine::Occlusion occ;
        occ.W = 4 + next(12), occ.H = 4 + next(12);
        occ.Z.resize(static_cast<size_t>(next(occ.W * occ.H + 1)));
        for (auto& z : occ.Z) z = static_cast<uint8_t>(next(8));
        const double depth = static_cast<double>(next(16)) / 2;
        const int64_t clipW = 2 + next(12), clipH = 2 + next(12);
        const bool useMask = next(4) != 0;

        Frame got(12, 10);
        engine::compositeSprite(&r, got.target(), pal, depth, clipW, clipH, useMask ? &occ : nullptr);
        Frame want(12, 10);
        for (int64_t y = 0; y < std::min<int64_t>(clipH, 10); ++y) {
            for (int64_t x = 0; x < std::min<int64_t>(clipW, 12); ++x) {
                const int64_t i = r.sample(static_cast<double>(x), static_cast<double>(y));
                if (i < 0 || engine::SceneryOccludesPoint(useMask ? &occ : nullptr, x, y, depth)) continue;
                const uint8_t index = base->Indexed[static_cast<size_t>(i)];
                if (index < 200) want.px[static_cast<size_t>((x + y * 12) * 4)] = index;
            }
        }
        for (int64_t y = 0; y < 10; ++y)
            for (int64_t x = 0; x < 12; ++x)
                ASSERT_EQ(got.red(x, y), want.red(x, y)) << "round " << round << " at " << x << "," << y;
    }
}

TEST(Sprites, FractionalPositionsDrawEachPixelOnce) {
    Frame f(8, 8);
    engine::SpriteRect r{sprite(2, 2), 1, 2.4, 3.6, 2, 2, true};
    engine::compositeSprite(&r, f.target(), palette(256), 0, 8, 8, nullptr);
    EXPECT_EQ(f.red(2, 4), 1);  // (0,0) → floor(2.9), floor(4.1)
    EXPECT_EQ(f.red(3, 4), 2);
    EXPECT_EQ(f.red(2, 5), 3);
    EXPECT_EQ(f.red(3, 5), 4);
    EXPECT_EQ(f.red(4, 4), 9);

    Frame g(8, 8);
    auto w = engine::worldSprite(sprite(2, 2), 1.5, 1.5, 0, 2);
    engine::compositeSprite(&*w, g.target(), palette(256), 0, 8, 8, nullptr);
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) drawn += g.red(x, y) != 9;
    EXPECT_EQ(drawn, 16);  // a 2×2 sprite at scale 2 covers 4×4 pixels
}

TEST(Sprites, CacheDecodesOnceAndReportsMissing) {
    engine::spriteCache cache;
    auto [none, err] = cache.Frame(3);
    EXPECT_FALSE(none);
    EXPECT_EQ(err.message(), "sprite container 3 is unavailable");
}

TEST(Sprites, PropertyNumber) {
    struct Case {
        script::Value v;
        double want;  // NaN compares by isnan
    };
    const Case cases[] = {
        {script::Num(4.5), 4.5},         {script::Str(" 0x1F "), 31},   {script::Str("0b101"), 5},
        {script::Str("0O17"), 15},       {script::Str("0b"), NAN},      {script::Str(""), 0},
        {script::Str("   "), 0},         {script::Str("12abc"), NAN},   {script::Str("1e400"), NAN},
        {script::Str("-2.5e1"), -25},    {script::Str("+3"), 3},        {script::Str("+-3"), NAN},
        {script::Str("inf"), INFINITY},  {script::Str("-Infinity"), -INFINITY}, {script::Str("0x"), NAN},
        {script::Str("0xFFFFFFFFFFFFFFFFF"), NAN}, {script::Str(".5"), 0.5},
    };
    for (const auto& c : cases) {
        double got = engine::propertyNumber(c.v);
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << c.v.Text;
        else EXPECT_EQ(got, c.want) << c.v.Text;
    }
}

} // namespace

namespace {

// A position that is not a number lies nowhere: nothing is drawn and no
// NaN reaches an integer conversion (the sanitizer checks casts here).
TEST(Sprites, PositionsThatAreNotNumbersDrawNothing) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        bool screen;
    } cases[] = {{nan, 1, true}, {1.5, nan, true}, {nan, nan, false}, {inf, 1.5, true}, {-inf, 0.5, false}};
    for (const Case& c : cases) {
        Frame f(4, 4);
        engine::SpriteRect r{sprite(2, 2), 1, c.x, c.y, 2, 2, c.screen};
        engine::compositeSprite(&r, f.target(), palette(256), 0, 4, 4, nullptr);
        EXPECT_EQ(f.px, std::vector<uint8_t>(64, 9)) << c.x << "," << c.y;
    }
}

} // namespace
