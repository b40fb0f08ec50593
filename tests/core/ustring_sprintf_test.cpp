#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class StringSprintfTest : public orvik::test::VariantTestBase {};

struct Formatted {
    std::string text;
    bool error;
};

Formatted format(const char* p_format, std::initializer_list<Variant> p_values) {
    Array values;
    for (const Variant& v : p_values) values.push_back(v);
    bool error = false;
    String out = String(p_format).sprintf(values, &error);
    return {u8(out), error};
}

TEST_F(StringSprintfTest, Conversions) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* format;
        std::initializer_list<Variant> values;
        const char* expected;
    } cases[] = {
        {"%d", {42}, "42"},
        {"%5d", {42}, "   42"},
        {"%-5d", {42}, "42   "},
        {"%05d", {42}, "00042"},
        {"%+d", {42}, "+42"},
        {"%+d", {0}, "+0"},
        {"%05d", {-42}, "-0042"},
        {"%5d", {-42}, "  -42"},
        {"%-5d", {-42}, "-42  "},
        {"%x", {255}, "ff"},
        {"%X", {255}, "FF"},
        {"%o", {8}, "10"},
        {"%x", {-255}, "-ff"},
        {"%d", {3.9}, "3"},
        {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"%f", {2.5}, "2.500000"},
        {"%.2f", {3.14159}, "3.14"},
        {"%08.3f", {-3.14159}, "-003.142"},
        {"%.0f", {2.7}, "3"},
        {"%05f", {inf}, "  inf"},
        {"%s", {12}, "12"},
        {"%5s", {"ab"}, "   ab"},
        {"%05s", {"ab"}, "   ab"},
        {"%-4s|", {"ab"}, "ab  |"},
        {"%c", {65}, "A"},
        {"%c", {"B"}, "B"},
        {"%*d", {5, 42}, "   42"},
        {"%.*f", {2, 3.14159}, "3.14"},
        {"100%%", {}, "100%"},
        {"%5%", {}, "%"},
        {"", {}, ""},
        {"%s - %s", {Variant(Vector2(1, 2)), Variant(true)}, "(1, 2) - True"},
    };
    for (const Case& c : cases) {
        Formatted f = format(c.format, c.values);
        EXPECT_FALSE(f.error) << c.format;
        EXPECT_EQ(f.text, c.expected) << c.format;
    }
}

TEST_F(StringSprintfTest, Faults) {
    struct Case {
        const char* format;
        std::initializer_list<Variant> values;
        const char* message;
    } cases[] = {
        {"%d", {"s"}, "a number is required"},
        {"%c", {"BC"}, "%c requires number or single-character string"},
        {"%c", {true}, "%c requires number or single-character string"},
        {"%c", {256}, "unsigned byte integer is greater than maximum"},
        {"%c", {-1}, "unsigned byte integer is lower than maximum"},
        {"%d %d", {1}, "not enough arguments for format string"},
        {"%d", {1, 2}, "not all arguments converted during string formatting"},
        {"%", {}, "incomplete format"},
        {"%5", {}, "incomplete format"},
        {"%y", {}, "unsupported format character"},
        {"%*d", {"x", 1}, "* wants number"},
        {"%1.2.3f", {1.0}, "too many decimal points in format"},
        {"", {1}, "not all arguments converted during string formatting"},
    };
    for (const Case& c : cases) {
        Formatted f = format(c.format, c.values);
        EXPECT_TRUE(f.error) << c.format;
        EXPECT_EQ(f.text, c.message) << c.format;
    }
}

TEST_F(StringSprintfTest, ZeroFlagAfterMinusWarns) {
    ReportCatcher reports;
    EXPECT_EQ(format("%-05d", {42}).text, "42   ");
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().type, ERR_HANDLER_WARNING);
    EXPECT_EQ(format("%0-5d", {42}).text, "42   ");
    // A run of width digits too long for the arithmetic stops growing.
    Formatted wide = format("%99999999999999999999d", {1});
    EXPECT_FALSE(wide.error);
    EXPECT_EQ(wide.text.size(), 1000000u);
}

TEST_F(StringSprintfTest, Vformat) {
    EXPECT_EQ(u8(vformat("%04d-%02d-%02d", 2024, 3, 9)), "2024-03-09");
    EXPECT_EQ(u8(vformat("%s", "a", Variant(), "hidden")), "a");
    ReportCatcher reports;
    EXPECT_EQ(u8(vformat("%d %d", 1)), "");
    EXPECT_TRUE(reports.has_message_containing("not enough arguments for format string"));
}

} // namespace
