#include "game/engine/gamma.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

engine::Palette grey_palette(uint8_t v) {
    engine::Palette p(1024);
    for (size_t i = 0; i < p.size(); ++i) p[i] = i % 4 == 3 ? 255 : v;
    return p;
}

TEST(Gamma, RampValues) {
    struct Case {
        double exponent;
        int in, want;
    };
    const Case cases[] = {
        {0.65, 1, 7},   {0.65, 16, 42}, {0.65, 64, 104}, {0.65, 128, 163}, {0.65, 192, 212},
        {1.6, 128, 85}, {0.3, 128, 207}, {0.3, 0, 0},    {1.6, 255, 255},
    };
    for (const auto& c : cases) {
        engine::ScreenGamma g;
        g.Set(c.exponent, true, false, false);
        EXPECT_EQ(g.Ramp(0)[c.in], c.want) << c.exponent << " " << c.in;
    }
    EXPECT_EQ(engine::defaultGammaRamp()[128], 163);
}

TEST(Gamma, SetStepAndGenerations) {
    engine::ScreenGamma g;
    EXPECT_EQ(g.Generation, 0u);
    g.Set(2, true, true, true);
    EXPECT_EQ(g.Channels[0], 1.6);
    EXPECT_EQ(g.Channels[2], 1.6);
    EXPECT_EQ(g.Generation, 1u);
    g.Set(1.6, true, true, true);
    EXPECT_EQ(g.Generation, 1u);

    g.Set(NAN, true, false, false);
    EXPECT_EQ(g.Channels[0], 0.65);
    EXPECT_EQ(g.Channels[1], 1.6);

    engine::ScreenGamma s;
    s.Step(true, true, true, true);
    EXPECT_EQ(s.Channels[0], 0.65 * 1.05);
    EXPECT_EQ(s.Generation, 1u);
    engine::ScreenGamma d;
    d.Step(false, false, true, false);
    EXPECT_EQ(d.Channels[1], 0.6190476190476191);
    EXPECT_EQ(d.Channels[0], 0.65);

    engine::ScreenGamma up, down;
    for (int i = 0; i < 19; ++i) up.Step(true, true, true, true);
    EXPECT_EQ(up.Channels[0], 1.6);
    for (int i = 0; i < 16; ++i) down.Step(false, true, true, true);
    EXPECT_EQ(down.Channels[0], 0.3);
    uint64_t gen = up.Generation;
    up.Step(true, true, true, true);  // already at the top: no change
    EXPECT_EQ(up.Generation, gen);
}

TEST(Gamma, DisplayAndDefaultPalettes) {
    engine::ScreenGamma g;
    engine::Palette grey = grey_palette(128);
    engine::Palette shown = g.DisplayPalette(grey);
    EXPECT_EQ(shown[0], 163);
    EXPECT_EQ(shown[3], 255);
    EXPECT_EQ(engine::DefaultPalette(&g, shown), shown);  // nothing stored at the default

    g.Set(1.0, true, true, true);
    shown = g.DisplayPalette(grey);
    EXPECT_EQ(shown[0], 128);
    engine::Palette def = engine::DefaultPalette(&g, shown);
    EXPECT_EQ(def[0], 163);
    EXPECT_EQ(def[1], 163);
    EXPECT_EQ(def[3], 255);
    EXPECT_EQ(engine::DefaultPalette(nullptr, shown), shown);
    EXPECT_EQ(engine::DefaultPalette(&g, grey_palette(7)), grey_palette(7));  // unknown palette

    // The map starts again after 512 palettes; the newest is still found.
    for (int i = 0; i < 600; ++i) {
        engine::Palette p = grey_palette(static_cast<uint8_t>(i % 256));
        p[4] = static_cast<uint8_t>(i / 256);
        g.DisplayPalette(p);
    }
    engine::Palette last = grey_palette(599 % 256);
    last[4] = 599 / 256;
    EXPECT_EQ(engine::DefaultPalette(&g, g.DisplayPalette(last))[0], engine::defaultGammaRamp()[599 % 256]);
}

TEST(Gamma, ArtworkRamp) {
    engine::ScreenGamma g;
    EXPECT_EQ(engine::ArtworkRamp(&g), nullptr);
    EXPECT_EQ(engine::ArtworkRamp(nullptr), nullptr);
    g.Set(1.3, false, true, true);
    const engine::GammaCurves* a = engine::ArtworkRamp(&g);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)[1][128], 64);
    EXPECT_EQ((*a)[0][128], 128);  // red stays at the default: identity up to rounding
    g.Set(1.6, false, true, false);
    EXPECT_EQ((*engine::ArtworkRamp(&g))[1][128],
              static_cast<int>(std::floor(std::pow(std::pow(128 / 255.0, 20.0 / 13.0), 1.6) * 255 + 0.5)));
}

TEST(Gamma, DimPalette) {
    engine::Palette p = grey_palette(255);
    engine::Palette d = engine::DimPalette(p, 250, 300, 255);
    for (int e = 0; e < 256; ++e) {
        bool dimmed = e >= 250;
        EXPECT_EQ(d[4 * e], dimmed ? 0 : 255) << e;
        EXPECT_EQ(d[4 * e + 3], 255) << e;
    }
    EXPECT_EQ(engine::DimPalette(p, 0, 255, 0), p);
    EXPECT_EQ(engine::DimPalette(p, 0, 0, 127.5)[0], 128);  // 127.5: halves to even
    EXPECT_EQ(engine::DimPalette(p, 0, 0, 127.5)[4], 255);
    EXPECT_TRUE(engine::DimPalette({}, 0, 10, 100).empty());
    EXPECT_EQ(engine::DimPalette(p, NAN, 10, 100), p);
    EXPECT_EQ(engine::DimPalette(p, 300, 400, 100), p);
}

} // namespace
