#include "game/engine/drawing.h"

#include <cmath>
#include <gtest/gtest.h>

#include "game/engine/fatal.h"
#include "game/script/utf16.h"

namespace {

// 10 pixels per UTF-16 unit.
double per_char(std::string_view s) { return 10.0 * static_cast<double>(script::UTF16Units(s).size()); }

using Lines = std::vector<std::string>;

TEST(WrapText, Lines) {
    struct Case {
        const char* text;
        double max;
        Lines want;
    };
    const Case cases[] = {
        {"", 50, {""}},
        {"hello world", 50, {"hello", "world"}},
        {"日本語です", 30, {"日本語", "です"}},
        {"日本語。", 30, {"日本語。"}},  // the full stop may not begin a line
        {"abcdefghijklmnopqrst", 50, {"abcdefghijklmnopqrst"}},
        {"a   ", 50, {"a"}},
        {"   lead", 50, {"lead"}},
        {"ab cd ef", 50, {"ab cd", "ef"}},
        {"ab it’s", 40, {"ab it’s"}},  // a word holding ’ stays on its line
    };
    for (const auto& c : cases) EXPECT_EQ(engine::WrapText(c.text, per_char, c.max), c.want) << c.text;
}

TEST(DrawContext, MeasureStyleAndCommands) {
    engine::DrawContext dc;
    dc.style.Font = "10px Arial";
    EXPECT_EQ(dc.MeasureText("ab"), 12);
    dc.style.Font = "20px Courier";
    EXPECT_EQ(dc.MeasureText("ab\xF0\x9F\x98\x80"), 48);
    dc.style.Font = "Arial";
    EXPECT_EQ(dc.MeasureText("ab"), 0);
    dc.Measure = [](std::string_view text, std::string_view font) {
        return static_cast<double>(text.size() + font.size());
    };
    EXPECT_EQ(dc.MeasureText("abc"), 8);

    dc.Save();
    dc.style.Fill = "#000";
    dc.FillRect(1, 2, 3, 4);
    dc.Restore();
    dc.FillText("hi", 5, 6);
    ASSERT_EQ(dc.Commands.size(), 2u);
    EXPECT_EQ(dc.Commands[0].Op, "rect");
    EXPECT_EQ(dc.Commands[0].Color, "#000");
    EXPECT_EQ(dc.Commands[1].Op, "text");
    EXPECT_EQ(dc.Commands[1].Color, "#fff");
    EXPECT_EQ(dc.Commands[1].Font, "Arial");

    vk::Error err = engine::CatchFatal([&] { dc.Restore(); });
    ASSERT_TRUE(err);
    EXPECT_NE(err.message().find("unbalanced drawing state"), std::string::npos);
}

TEST(FadeColor, ExactDecimalRounding) {
    struct Case {
        double level;
        const char* want;
    };
    const Case cases[] = {
        {0.5, "rgba(0,0,0,0.500)"},   {1, "rgba(0,0,0,1.000)"},     {2, "rgba(0,0,0,1.000)"},
        {0.0004, "rgba(0,0,0,0.000)"}, {0.0005, "rgba(0,0,0,0.001)"}, {0.25, "rgba(0,0,0,0.250)"},
        {0.1234, "rgba(0,0,0,0.123)"}, {0.0045, "rgba(0,0,0,0.004)"}, {NAN, "rgba(0,0,0,NaN)"},
        {-INFINITY, "rgba(0,0,0,0.000)"}, {INFINITY, "rgba(0,0,0,1.000)"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::fadeColor(c.level), c.want) << c.level;
}

} // namespace
