// The built-in methods of Color, NodePath and RID, called by name.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall;

class ColorPathMethodsTest : public orvik::test::VariantMethodsTestBase {};

Variant ccall(const Color& p_self, const char* p_method, std::initializer_list<Variant> p_args = {}) {
    Variant self = p_self;
    return vcall(self, p_method, p_args);
}

} // namespace

TEST_F(ColorPathMethodsTest, ColorPackingWrapsAndNeverGoesNegativeIn32Bits) {
    const Color white(1, 1, 1, 1);
    EXPECT_EQ(ccall(white, "to_rgba32"), Variant(int64_t(4294967295)));
    EXPECT_EQ(ccall(white, "to_argb32"), Variant(int64_t(4294967295)));
    EXPECT_EQ(ccall(white, "to_rgba64"), Variant(-1));
    EXPECT_EQ(ccall(Color(1.5, 0, 0, 1), "to_argb32"), Variant(int64_t(0xff7f0000)));
    EXPECT_EQ(ccall(Color(-0.1, 0, 0, 1), "to_rgba32"), Variant(int64_t(0xe60000ff)));
    EXPECT_EQ(ccall(Color(1.5, -0.1, 0, 1), "to_html", {false}), Variant("ff0000"));
    EXPECT_EQ(ccall(Color(1, 0.5, 0, 0.25), "to_html", {false}), Variant("ff8000"));
    EXPECT_EQ(ccall(Color(1, 0.5, 0, 0.25), "to_html"), Variant("40ff8000"));
    EXPECT_EQ(ccall(Color(0, 0, 1, 0), "to_abgr32"), Variant(int64_t(0x00ff0000)));
}

TEST_F(ColorPathMethodsTest, ColorArithmetic) {
    struct {
        Color self;
        const char* method;
        std::initializer_list<Variant> args;
        Variant expected;
    } cases[] = {
        {Color(0, 0, 0, 0), "blend", {Color(1, 1, 1, 0)}, Color(0, 0, 0, 0)},
        {Color(0, 0, 0, 0), "from_hsv", {0, 0, 0.5}, Color(0.5, 0.5, 0.5, 1)},
        {Color(0, 0, 0, 0), "linear_interpolate", {Color(1, 1, 1, 1), 2}, Color(2, 2, 2, 2)},
        {Color(0.5, 0.5, 0.5, 1), "lightened", {2}, Color(1.5, 1.5, 1.5, 1)},
        {Color(0.5, 0.5, 0.5, 1), "darkened", {0.5}, Color(0.25, 0.25, 0.25, 1)},
        {Color(1, 1, 1, 1), "get_luminance", {}, 1.0},
        {Color(0, 1, 0, 1), "get_luminance", {}, double(0.7152f)},
        {Color(0.25, 0.5, 1, 0.5), "inverted", {}, Color(0.75, 0.5, 0, 0.5)},
        {Color(0.25, 0.75, 1, 0.5), "contrasted", {}, Color(0.75, 0.25, 0.5, 0.5)},
        {Color(0.1, 0.2, 0.3, 1), "is_equal_approx", {Color(0.1, 0.2, 0.300001, 1)}, true},
        {Color(0.1, 0.2, 0.3, 1), "is_equal_approx", {Color(0.1, 0.2, 0.31, 1)}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ccall(c.self, c.method, c.args), c.expected) << c.method;
    }
}

TEST_F(ColorPathMethodsTest, GrayWarnsOnceAndAlwaysAnswers) {
    // The warning is once per process: this program may have shown it already.
    ReportCatcher reports;
    EXPECT_EQ(ccall(Color(0.3, 0.6, 0.9, 1), "gray"), Variant(double((0.3f + 0.6f + 0.9f) / 3.0f)));
    EXPECT_EQ(ccall(Color(0.3, 0.6, 0.9, 1), "gray"), Variant(double((0.3f + 0.6f + 0.9f) / 3.0f)));
    EXPECT_LE(reports.count(), 1u);
    if (reports.count() == 1) {
        EXPECT_EQ(reports.last().function, "gray");
        EXPECT_EQ(reports.last().type, ERR_HANDLER_WARNING);
        EXPECT_EQ(reports.last().error, "This method has been deprecated and will be removed in the future.");
    }
}

TEST_F(ColorPathMethodsTest, NodePathParts) {
    Variant p = NodePath("a/b:c:d");
    EXPECT_EQ(vcall(p, "is_absolute"), Variant(false));
    EXPECT_EQ(vcall(p, "get_name_count"), Variant(2));
    EXPECT_EQ(vcall(p, "get_name", {1}), Variant("b"));
    EXPECT_EQ(vcall(p, "get_name", {1}).get_type(), Variant::STRING);
    EXPECT_EQ(vcall(p, "get_subname_count"), Variant(2));
    EXPECT_EQ(vcall(p, "get_subname", {0}), Variant("c"));
    EXPECT_EQ(vcall(p, "get_concatenated_subnames"), Variant("c:d"));
    EXPECT_EQ(vcall(p, "get_as_property_path"), Variant(NodePath(":a/b:c:d")));
    EXPECT_EQ(vcall(p, "is_empty"), Variant(false));

    Variant abs = NodePath("/root/x");
    EXPECT_EQ(vcall(abs, "is_absolute"), Variant(true));
    EXPECT_EQ(vcall(abs, "get_name", {0}), Variant("root"));
    Variant prop = vcall(abs, "get_as_property_path");
    EXPECT_EQ(String(prop), String(":root/x"));
    EXPECT_EQ(vcall(prop, "is_absolute"), Variant(false));

    Variant sub = NodePath(":c:d");
    EXPECT_EQ(vcall(sub, "get_as_property_path"), sub);
    Variant plain = NodePath("a/b");
    ReportCatcher reports;
    EXPECT_EQ(vcall(plain, "get_concatenated_subnames"), Variant(""));
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(ColorPathMethodsTest, NodePathReports) {
    Variant empty = NodePath();
    Variant p = NodePath("a/b");
    {
        ReportCatcher reports;
        EXPECT_EQ(vcall(empty, "is_empty"), Variant(true));
        EXPECT_EQ(vcall(empty, "get_name_count"), Variant(0));
        EXPECT_EQ(vcall(empty, "is_absolute"), Variant(false));
        EXPECT_EQ(vcall(empty, "get_as_property_path"), Variant(NodePath()));
        EXPECT_EQ(reports.count(), 0u);
    }
    struct {
        Variant* self;
        const char* method;
        int idx;
        const char* function;
        const char* error;
    } cases[] = {
        {&empty, "get_name", 0, "get_name", "Condition \"!data\" is true. Returned: StringName()"},
        {&empty, "get_subname", 0, "get_subname", "Condition \"!data\" is true. Returned: StringName()"},
        {&empty, "get_concatenated_subnames", -1, "get_concatenated_subnames",
         "Condition \"!data\" is true. Returned: StringName()"},
        {&p, "get_name", -1, "get_name", "Index p_idx = -1 is out of bounds (data->path.size() = 2)."},
        {&p, "get_name", 2, "get_name", "Index p_idx = 2 is out of bounds (data->path.size() = 2)."},
        {&p, "get_subname", 0, "get_subname", "Index p_idx = 0 is out of bounds (data->subpath.size() = 0)."},
    };
    for (const auto& c : cases) {
        ReportCatcher reports;
        Variant got = c.idx >= 0 || std::string(c.method) != "get_concatenated_subnames"
                          ? vcall(*c.self, c.method, {c.idx})
                          : vcall(*c.self, c.method);
        EXPECT_EQ(got, Variant("")) << c.method;
        ASSERT_EQ(reports.count(), 1u) << c.method;
        EXPECT_EQ(reports.last().function, c.function);
        EXPECT_EQ(reports.last().error, c.error);
    }
}

TEST_F(ColorPathMethodsTest, RidIdentifiers) {
    Variant none = RID();
    EXPECT_EQ(vcall(none, "get_id"), Variant(0));
    RID_Data record(0xfffffff0u);
    Variant rid = RID(&record);
    EXPECT_EQ(vcall(rid, "get_id"), Variant(int64_t(0xfffffff0u)));
}

// Copies on several threads share one path record: the joined subnames are
// made once and every thread reads the same finished name.
TEST_F(ColorPathMethodsTest, ConcatenatedSubnamesAreSharedSafelyAcrossThreads) {
    for (int round = 0; round < 20; round++) {
        const NodePath shared("a/b:c:d:e");
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 4; t++) {
            threads.emplace_back([&shared, &wrong] {
                NodePath copy = shared;
                for (int i = 0; i < 50; i++) {
                    if (copy.get_concatenated_subnames() != StringName("c:d:e")) wrong++;
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}
