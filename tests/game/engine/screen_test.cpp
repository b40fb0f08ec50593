#include "game/engine/screen.h"

#include <gtest/gtest.h>

#include "game/engine/session.h"

namespace {

std::vector<uint8_t> block(int64_t w, int64_t h) {
    std::vector<uint8_t> px;
    for (int64_t i = 0; i < w * h; ++i) px.insert(px.end(), {static_cast<uint8_t>(i), 1, 2, 3});
    return px;
}

const uint8_t* at(const engine::ScreenPresenter& p, int64_t x, int64_t y) {
    return p.Frame.data() + (y * p.Width + x) * 4;
}

TEST(ScreenPresenter, ClearAndClippedBlits) {
    engine::ScreenPresenter p(0, 5);  // not positive: the default size
    EXPECT_EQ(p.Width, 512);
    EXPECT_EQ(p.Height, 384);

    engine::ScreenPresenter s(8, 4);
    s.ClearFrame();
    for (int64_t i = 0; i < 32; ++i) ASSERT_EQ(s.Frame[i * 4 + 3], 255);
    EXPECT_EQ(s.Frame[0], 0);

    auto b = block(4, 3);
    s.BlitAt(b, 4, 3, -2, -1);  // partly off the top-left corner
    EXPECT_EQ(at(s, 0, 0)[0], 1 * 4 + 2);  // source pixel (2, 1)
    EXPECT_EQ(at(s, 1, 1)[0], 2 * 4 + 3);
    EXPECT_EQ(at(s, 2, 0)[0], 0);           // beyond the block
    EXPECT_EQ(at(s, 0, 0)[3], 3);           // alpha copied too

    auto before = s.Frame;
    s.BlitAt(b, 4, 3, 8, 0);   // entirely off the right edge
    s.BlitAt(b, 0, 3, 0, 0);   // zero width
    s.BlitAt(b, 4, 3, INT64_MAX - 2, 0);
    EXPECT_EQ(s.Frame, before);
    s.BlitAt(b, 4, 3, 6, 3);   // partly off the bottom-right corner
    EXPECT_EQ(at(s, 7, 3)[0], 1);
}

TEST(ScreenPresenter, FadesAndText) {
    engine::ScreenPresenter p;
    engine::DrawContext dc;
    p.Blit(dc);
    EXPECT_EQ(dc.Version, 1u);
    EXPECT_TRUE(p.Presented());

    p.ApplyFade(dc, 0);
    EXPECT_TRUE(dc.Commands.empty());
    p.ApplyFade(dc, 2);
    ASSERT_EQ(dc.Commands.size(), 1u);
    EXPECT_EQ(dc.Commands[0].Color, "rgba(0,0,0,1.000)");
    EXPECT_EQ(dc.Commands[0].W, 512);

    struct Case {
        double x, y, w, h;
        std::vector<std::array<double, 4>> rects;
    };
    const Case cases[] = {
        {0, 0, 512, 384, {}},                                   // keeps everything
        {600, 0, 10, 10, {{0, 0, 512, 384}}},                   // outside: one full rectangle
        {0, 0, 100, 50, {{0, 50, 512, 334}, {100, 0, 412, 50}}},  // top-left corner: below and right
        {10, 20, 30, 40, {{0, 0, 512, 20}, {0, 60, 512, 324}, {0, 20, 10, 40}, {40, 20, 472, 40}}},
    };
    for (const auto& c : cases) {
        engine::DrawContext d;
        p.ApplyFadeExcept(d, 0.5, c.x, c.y, c.w, c.h);
        ASSERT_EQ(d.Commands.size(), c.rects.size()) << c.x;
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(d.Commands[i].X, c.rects[i][0]);
            EXPECT_EQ(d.Commands[i].Y, c.rects[i][1]);
            EXPECT_EQ(d.Commands[i].W, c.rects[i][2]);
            EXPECT_EQ(d.Commands[i].H, c.rects[i][3]);
            EXPECT_EQ(d.Commands[i].Color, "rgba(0,0,0,0.500)");
        }
        EXPECT_TRUE(d.stack.empty());
    }

    engine::DrawContext t;
    const std::string styleBefore = t.style.Font + t.style.Fill;
    p.DrawTextOverlay(t, {{"dark", 1, 2, 0, 12}, {"light", 3, 4, 5, 12.5}});
    ASSERT_EQ(t.Commands.size(), 2u);
    EXPECT_EQ(t.Commands[0].Color, "#000");
    EXPECT_EQ(t.Commands[1].Color, "#e8e8e8");
    EXPECT_EQ(t.Commands[0].Font.substr(0, 20), "12px \"Courier New\", ");
    EXPECT_EQ(t.Commands[1].Font.substr(0, 7), "12.5px ");
    EXPECT_TRUE(t.Commands[1].Font.ends_with("\"Noto Sans JP\", monospace"));
    EXPECT_EQ(t.style.Font + t.style.Fill, styleBefore);
}

TEST(ScreenPresenter, SignatureSkipsAndRepaintsEverySixtieth) {
    engine::ScreenPresenter p;
    engine::DrawContext dc;
    engine::DrawSignature sig;
    sig.Reset();
    EXPECT_TRUE(p.ShouldPaint(sig));
    p.FrameValid = true;
    p.Blit(dc);
    int painted = 0;
    for (int i = 0; i < 60; ++i) painted += p.ShouldPaint(sig);
    EXPECT_EQ(painted, 1);  // the 60th unchanged frame repaints
    p.Invalidate();
    EXPECT_TRUE(p.ShouldPaint(sig));
    sig.Num(1);
    EXPECT_TRUE(p.ShouldPaint(sig));

    EXPECT_FALSE(engine::ScreenPresenter().Capture());
    auto cap = p.Capture();
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->Width, 512);
    EXPECT_EQ(p.ScratchFor(16).size(), 16u);
    EXPECT_EQ(p.ScratchFor(8).size(), 16u);  // only ever grows
}

} // namespace
