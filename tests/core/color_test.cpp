#include "core/color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::u8;

void expect_color(const Color& p_c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(p_c.r, r);
    EXPECT_FLOAT_EQ(p_c.g, g);
    EXPECT_FLOAT_EQ(p_c.b, b);
    EXPECT_FLOAT_EQ(p_c.a, a);
}

TEST(ColorTest, PackedForms) {
    Color c(1, 0.5f, 0, 1);
    EXPECT_EQ(c.to_rgba32(), 0xFF8000FFu);
    EXPECT_EQ(c.to_argb32(), 0xFFFF8000u);
    EXPECT_EQ(c.to_abgr32(), 0xFF0080FFu);
    EXPECT_EQ(c.to_rgba64(), 0xFFFF8000'0000FFFFull);
    EXPECT_EQ(c.to_argb64(), 0xFFFF'FFFF'8000'0000ull);
    // No clamping: 1.5 * 255 = 382.5 rounds to 383, whose low byte is 127.
    EXPECT_EQ(Color(1.5f, 0, 0, 0).to_rgba32() >> 24, 127u);
    EXPECT_EQ(u8(Color(1.5f, 0, 0, 0).to_html(false)), "ff0000");
    // Far outside the integer range: defined, no crash.
    EXPECT_EQ(Color(1e30f, -1e30f, 0, 0).to_rgba32(), 0u);

    expect_color(Color::hex(0xFF8000FF), 1, 128 / 255.0f, 0, 1);
    expect_color(Color::hex64(0xFFFF'8000'0000'FFFFull), 1, 32768 / 65535.0f, 0, 1);
    expect_color(Color::from_rgbe9995(0), 0, 0, 0, 1);
    // Exponent 16 gives the scale 2^-8.
    expect_color(Color::from_rgbe9995((16u << 27) | 256u), 1, 0, 0, 1);
}

TEST(ColorTest, HueSaturationValue) {
    EXPECT_FLOAT_EQ(Color(1, 0, 0).get_h(), 0.0f);
    EXPECT_FLOAT_EQ(Color(0, 1, 0).get_h(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Color(0, 0, 1).get_h(), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Color(0.5f, 0.5f, 0.5f).get_h(), 0.0f);
    EXPECT_FLOAT_EQ(Color(0, 0, 0).get_s(), 0.0f);
    EXPECT_FLOAT_EQ(Color(0.2f, 0.4f, 0.8f).get_v(), 0.8f);

    Color c;
    c.set_hsv(0.7f, 0, 0.25f, 0.5f);
    expect_color(c, 0.25f, 0.25f, 0.25f, 0.5f);
    // A hue of exactly 1 wraps to row 0, like hue 0.
    EXPECT_EQ(c.from_hsv(1, 1, 1), c.from_hsv(0, 1, 1));
    expect_color(c.from_hsv(0, 1, 1), 1, 0, 0, 1);
    // -0.1: h6 = -0.6, i = -1, f = 0.4: the last row (v, p, q).
    expect_color(c.from_hsv(-0.1f, 1, 1), 1, 0, 0.6f, 1);
}

TEST(ColorTest, ArithmeticAndComparison) {
    EXPECT_EQ(-Color(1, 0.5f, 0, 1), Color(0, 0.5f, 1, 0));
    Color c(0.5f, 0.5f, 0.5f, 0.5f);
    c /= 0.0f;
    EXPECT_EQ(c, Color(1, 1, 1, 1));
    EXPECT_TRUE(Color(0, 0, 0, 1) < Color(0, 0, 0.5f, 0));
    EXPECT_FALSE(Color(0, 0, 0.5f, 0) < Color(0, 0, 0, 1));

    struct Case {
        float x, y;
        bool approx;
    } cases[] = {{0, 0.000009f, true}, {1000, 1000.009f, true}, {1000, 1000.011f, false}, {1, 1, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(Color(k.x, 0, 0, 0).is_equal_approx(Color(k.y, 0, 0, 0)), k.approx) << k.x << " " << k.y;
    }
    EXPECT_EQ(Color(0, 0, 0, 0).blend(Color(1, 1, 1, 0)), Color(0, 0, 0, 0));
    EXPECT_EQ(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), Color(0.5f, 0, 0.5f, 1));
    EXPECT_TRUE(Color(0.2f, 0.4f, 0.6f, 0.3f).inverted().is_equal_approx(Color(0.8f, 0.6f, 0.4f, 0.3f)));
    EXPECT_EQ(u8(String(Color(1, 0.5f, 0, 1))), "1, 0.5, 0, 1");
}

TEST(ColorTest, HtmlCodes) {
    struct Case {
        const char* code;
        Color expected;
        bool reports;
    } cases[] = {
        // Short codes double every digit, as CSS does.
        {"#F80", Color(1, 136 / 255.0f, 0, 1), false},
        {"80ff0000", Color(1, 0, 0, 128 / 255.0f), false},
        {"8f00", Color(1, 0, 0, 136 / 255.0f), false},
        {"", Color(), false},
        {"#", Color(), true},
        {"12345", Color(), true},
        {"gg0000", Color(), true},
        {"ff00zz", Color(), true},
    };
    for (const Case& k : cases) {
        orvik::test::ReportCatcher reports;
        Color got = Color::html(k.code);
        EXPECT_TRUE(got.is_equal_approx(k.expected)) << k.code;
        EXPECT_EQ(reports.count(), k.reports ? 1u : 0u) << k.code;
        if (k.reports) {
            EXPECT_TRUE(reports.has_message_containing(std::string("Invalid color code: ") + k.code + "."));
        }
    }
    Color c(1, 0.5f, 0, 1);
    EXPECT_EQ(u8(c.to_html(false)), "ff8000");
    EXPECT_EQ(u8(c.to_html(true)), "ffff8000");
    EXPECT_TRUE(Color::html(c.to_html(true)).is_equal_approx(Color(1, 128 / 255.0f, 0, 1)));

    struct Valid {
        const char* code;
        bool valid;
    } valid[] = {{"#ff8000", true}, {"ff8000aa", true}, {"#F80", false}, {"", false}, {"#ff80g0", false}, {"#", false}};
    for (const Valid& v : valid) EXPECT_EQ(Color::html_is_valid(v.code), v.valid) << v.code;
}

TEST(ColorTest, NamedColors) {
    EXPECT_EQ(Color::named("Dark Sea-Green"), Color::named("darkseagreen"));
    EXPECT_EQ(Color::named("ALICE_BLUE"), Color(240 / 255.0f, 248 / 255.0f, 1.0f));
    EXPECT_EQ(Color::named("transparent"), Color(1, 1, 1, 0));
    orvik::test::ReportCatcher reports;
    EXPECT_EQ(Color::named("no such colour"), Color());
    EXPECT_TRUE(reports.has_message_containing("Invalid color name: no such colour."));
}

// The table against the X11 colour database; the names that are not X11's
// or that differ from it on purpose are skipped.
TEST(ColorTest, NamedColorsMatchX11Database) {
    std::ifstream in("/usr/share/X11/rgb.txt");
    if (!in) GTEST_SKIP() << "no X11 colour database";
    const std::vector<std::string> own = {"aqua",  "cornflower", "crimson",     "fuchsia",  "indigo",
                                          "lime",  "olive",      "rebeccapurple", "silver", "teal",
                                          "transparent", "webgray", "webgreen", "webmaroon", "webpurple",
                                          "lightgoldenrod"};
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        int r, g, b;
        char name[128];
        if (sscanf(line.c_str(), " %d %d %d %127[^\n]", &r, &g, &b, name) != 4) continue;
        // "Alice Blue", "AliceBlue" and "aliceblue" are one name; numbered shades are not in the table.
        std::string n;
        bool numbered = false;
        for (char ch : std::string(name)) {
            if (ch == ' ') continue;
            numbered = numbered || isdigit((unsigned char)ch);
            n += char(tolower((unsigned char)ch));
        }
        if (numbered) continue;
        bool skip = false;
        for (const std::string& o : own) skip = skip || o == n;
        if (skip) continue;
        orvik::test::ReportCatcher reports;
        Color c = Color::named(String(n.c_str()));
        if (reports.count()) continue; // X11 has many names the engine does not
        EXPECT_EQ(c.to_rgba32(), uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | 0xFF) << n;
        checked++;
    }
    EXPECT_GT(checked, 100);
}

TEST(ColorTest, NamedTableFilledOnceAcrossThreads) {
    std::vector<std::thread> threads;
    std::vector<uint32_t> results(8);
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([t, &results] { results[t] = Color::named("tomato").to_rgba32(); });
    }
    for (std::thread& th : threads) th.join();
    for (uint32_t r : results) EXPECT_EQ(r, 0xFF6347FFu);
}

} // namespace
