#include "game/script/value.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

#include "game/script/text.h"
#include "game/script/utf16.h"
#include "game/script/values.h"
#include "tests/support/source_paths.h"

namespace {

using script::Equal;
using script::Num;
using script::Str;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ScriptValue, TextReadAsNumber) {
    struct Case {
        std::string text;
        double want;
    };
    const Case cases[] = {
        {"3.9", 3},
        {"12abc", 12},
        {" -7 ", -7},
        {"1e5", 1},
        {".5", 0},
        {"abc", 0},
        {"+", 0},
        {"-", 0},
        {"", 0},
        {"  +42xyz", 42},
        {"0042", 42},
        {"\xe2\x80\x83\t12\xc2\xa0", 12}, // em space, tab and no-break space are white space
        {"0x1F", 0},
        {"- 5", 0},
        {std::string(400, '9'), kInf},
        {"-" + std::string(400, '9'), -kInf},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(c.text).Num(), c.want) << "text: " << c.text;
    EXPECT_TRUE(std::signbit(Str("-0").Num()));
    EXPECT_TRUE(std::isnan(Num(std::nan("")).Num()));
}

// The expected texts were written by Node.js's String(x), whose number
// form the scripts share.
TEST(ScriptValue, NumberTextMatchesOracle) {
    std::ifstream in(orvik::test::test_data_dir() + "/script/number_text.txt");
    ASSERT_TRUE(in) << "missing oracle table";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string hex, want;
        fields >> hex >> want;
        const uint64_t bits = std::stoull(hex, nullptr, 16);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        EXPECT_EQ(Num(x).String(), want) << "bits " << hex;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(ScriptValue, NumberTextEdges) {
    struct Case {
        double x;
        const char* want;
    };
    const Case cases[] = {
        {-0.0, "0"},
        {1e21, "1e+21"},
        {std::nextafter(1e21, 0), "999999999999999900000"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {123456789.5, "123456789.5"},
        {-2.5e30, "-2.5e+30"},
        {1e20, "100000000000000000000"},
        {std::nan(""), "NaN"},
        {-kInf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(Num(c.x).String(), c.want);
    EXPECT_EQ(Str("As Is").String(), "As Is");
}

TEST(ScriptValue, Truthiness) {
    EXPECT_TRUE(Str("0").Truthy());
    EXPECT_FALSE(Str("").Truthy());
    EXPECT_TRUE(Num(std::nan("")).Truthy());
    EXPECT_FALSE(Num(-0.0).Truthy());
    EXPECT_FALSE(script::Value{}.Truthy());
}

TEST(ScriptValue, Equality) {
    struct Case {
        script::Value a, b;
        bool want;
    };
    const Case cases[] = {
        {Str("ABC"), Str("abc"), true},
        {Num(5), Str("5"), true},
        {Num(5), Str("05"), false},
        {Num(5), Str(" 5"), false},
        {Num(5), Str("5.0"), false},
        {Str(""), Num(0), false},
        {Num(0), Num(-0.0), true},
        {Num(std::nan("")), Num(std::nan("")), false},
        {Num(std::nan("")), Str("nan"), true},
        {Str("\xc3\x89t\xc3\xa9"), Str("\xc3\xa9T\xc3\x89"), true}, // Été / éTÉ
        {Str("ab"), Str("abc"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Equal(c.a, c.b), c.want) << c.a.String() << " vs " << c.b.String();
}

TEST(ScriptValues, CaseInsensitiveOrderedNames) {
    script::Values v;
    v.Set("A", Num(1));
    v.Set("b", Num(2));
    v.Set("a", Num(3));
    EXPECT_EQ(v.Keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v.Len(), 2);
    EXPECT_EQ(v.Get("A").Number, 3);
    EXPECT_TRUE(v.Has("B"));

    v.Delete("B");
    EXPECT_EQ(v.Keys(), (std::vector<std::string>{"a"}));
    v.Delete("nothing");
    EXPECT_EQ(v.Len(), 1);
    v.Set("b", Num(4));
    v.Set("A", Num(5));
    v.Delete("a");
    v.Set("a", Num(6));
    EXPECT_EQ(v.Keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(v.Get("b").Number, 4);
    EXPECT_FALSE(v.Get("missing").IsString);
    EXPECT_EQ(v.Get("missing").Number, 0);
}

TEST(ScriptValues, ShapeChangesOnlyWithTheNames) {
    script::Values v;
    v.Set("x", Num(1));
    const uint64_t shape = v.Shape();
    v.Set("X", Num(2));
    EXPECT_EQ(v.Shape(), shape) << "replacing a value keeps the layout";
    v.Set("y", Num(3));
    EXPECT_NE(v.Shape(), shape);
    const uint64_t grown = v.Shape();
    v.Delete("x");
    EXPECT_NE(v.Shape(), grown);
    EXPECT_EQ(v.IndexOfLower("y"), 0);
    script::Values copy = v;
    EXPECT_NE(copy.Shape(), v.Shape()) << "two tables never share a stamp";
}

TEST(ScriptText, TrimsUnicodeWhiteSpace) {
    // Every White_Space character of the Unicode data, on both ends.
    std::ifstream in("/usr/share/unicode/PropList.txt");
    if (!in) GTEST_SKIP() << "unicode-data is not installed";
    std::string line, spaces;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.find("; White_Space") == std::string::npos) continue;
        unsigned lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%x..%x", &lo, &hi) != 2) hi = lo;
        for (unsigned c = lo; c <= hi; ++c, ++count) {
            std::vector<uint16_t> unit{static_cast<uint16_t>(c)};
            spaces += script::StringFromUTF16(unit);
        }
    }
    ASSERT_GT(count, 20);
    EXPECT_EQ(script::TrimSpace(spaces +
                                "a\xe2\x80\x8b"
                                "b" +
                                spaces),
              "a\xe2\x80\x8b"
              "b")
        << "U+200B is no white space and stays";
    EXPECT_EQ(script::TrimSpace(spaces), "");
    EXPECT_EQ(script::TrimSpace("\xff x \xa0"), "\xff x \xa0") << "invalid bytes are no space";
}

TEST(ScriptUTF16, Conversions) {
    using Units = std::vector<uint16_t>;
    struct Case {
        std::string text;
        Units units;
    };
    const Case cases[] = {
        {"aZ", {0x61, 0x5A}},
        {"\xc3\xa9", {0xE9}},
        {"\xf0\x9f\x98\x80", {0xD83D, 0xDE00}},
        {"\xed\xa0\x80", {0xD800}},     // a lone high half survives
        {"\xed\xbf\xbf", {0xDFFF}},     // and a lone low half
        {"\xed\xa0", {0xFFFD, 0xFFFD}}, // cut short: two bad bytes
        {"\xff"
         "a",
         {0xFFFD, 0x61}},
    };
    for (const auto& c : cases) EXPECT_EQ(script::UTF16Units(c.text), c.units) << c.text;

    // Both directions are inverse for lone halves: a pair cut in two joins again.
    const Units pair = script::UTF16Units("x\xf0\x9f\x98\x80y");
    const std::string head = script::StringFromUTF16(Units(pair.begin(), pair.begin() + 2));
    const std::string tail = script::StringFromUTF16(Units(pair.begin() + 2, pair.end()));
    EXPECT_EQ(head, "x\xed\xa0\xbd");
    const Units joined_units = [&] {
        Units u = script::UTF16Units(head);
        Units t = script::UTF16Units(tail);
        u.insert(u.end(), t.begin(), t.end());
        return u;
    }();
    EXPECT_EQ(script::StringFromUTF16(joined_units), "x\xf0\x9f\x98\x80y");
    EXPECT_EQ(script::StringFromUTF16({0xD800}), "\xed\xa0\x80");
    EXPECT_EQ(script::StringFromUTF16({0x61, 0xDBFF}), "a\xed\xaf\xbf") << "high half at the end";
}

} // namespace
