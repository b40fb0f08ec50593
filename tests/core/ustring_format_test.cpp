#include <gtest/gtest.h>

#include "core/array.h"
#include "core/dictionary.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_builders.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::list;

using orvik::test::u8;

class StringFormatTest : public orvik::test::VariantTestBase {};

TEST_F(StringFormatTest, ArraysDictionariesAndPairs) {
    Dictionary d;
    d["x"] = 1;
    struct Case {
        const char* text;
        Variant values;
        const char* placeholder;
        const char* want;
    };
    const Case cases[] = {
        {"{0} {1}", list({"a", "b"}), "{_}", "a b"},
        {"{x}", d, "{_}", "1"},
        {"{name}", list({list({"name", "Ann"})}), "{_}", "Ann"},
        {"$ and $", list({"a", "b"}), "$", "a and b"},
        {"{0}{1}", list({"{1}", "x"}), "{_}", "xx"},  // substitutions run on the current copy
        {"{0}{0}", list({7}), "{_}", "77"},
    };
    for (const auto& c : cases) EXPECT_EQ(u8(String(c.text).format(c.values, c.placeholder)), c.want) << c.text;
}

TEST_F(StringFormatTest, BadArgumentsReportAndKeepTheText) {
    orvik::test::ReportCatcher catcher;
    EXPECT_EQ(u8(String("{0}").format(Variant(5))), "{0}");
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error, "Invalid type: use Array or Dictionary.");
    EXPECT_EQ(u8(String("{0} {a}").format(list({list({"a"}), "z"}))), "{0} {a}");
    EXPECT_EQ(catcher.last().error, "STRING.format Inner Array size != 2 ");
}

TEST_F(StringFormatTest, HtmlColorCodes) {
    for (const char* ok : {"#ff8800", "ff8800", "#FF880080", "00000000"}) EXPECT_TRUE(String(ok).is_valid_html_color()) << ok;
    for (const char* bad : {"#f80", "", "#", "#ff88000", "#gg8800"}) EXPECT_FALSE(String(bad).is_valid_html_color()) << bad;
}

} // namespace
