#include "core/hash_map.h"
#include "core/node_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/report_catcher.h"
#include "tests/core/string_names_setup.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;

class NodePathTest : public ::testing::Test {
protected:
    void SetUp() override { orvik::test::ensure_string_names(); }
};

std::string path_text(const NodePath& p_path) {
    return u8(String(p_path));
}

TEST_F(NodePathTest, Parsing) {
    struct Case {
        const char* in;
        bool empty;
        bool absolute;
        int names;
        int subnames;
        const char* path_text;
    } cases[] = {
            {"", true, false, 0, 0, ""},
            {"/", false, true, 0, 0, "/"},
            {"a//b/", false, false, 2, 0, "a/b"},
            {"/root/Main:position:x", false, true, 2, 2, "/root/Main:position:x"},
            {"a:b/c", false, false, 1, 1, "a:b/c"},
            {"a:", false, false, 1, 0, "a"},
            {":x", false, false, 0, 1, ":x"},
            {":", true, false, 0, 0, ""},
            {"./a/..", false, false, 3, 0, "./a/.."},
    };
    orvik::test::ReportCatcher reports;
    for (const Case& c : cases) {
        NodePath p(s8(c.in));
        EXPECT_EQ(p.is_empty(), c.empty) << c.in;
        EXPECT_EQ(p.is_absolute(), c.absolute) << c.in;
        EXPECT_EQ(p.get_name_count(), c.names) << c.in;
        EXPECT_EQ(p.get_subname_count(), c.subnames) << c.in;
        EXPECT_EQ(path_text(p), c.path_text) << c.in;
    }
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_TRUE(u8(NodePath("a:b/c").get_subname(0)) == "b/c");

    NodePath bad("a::b");
    EXPECT_TRUE(bad.is_empty());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Method failed.");
    EXPECT_EQ(reports.last().message, "Invalid NodePath 'a::b'.");
}

TEST_F(NodePathTest, AccessorsReportBadUse) {
    orvik::test::ReportCatcher reports;
    NodePath empty;
    EXPECT_TRUE(empty.get_name(0).empty());
    EXPECT_TRUE(empty.get_concatenated_subnames().empty());
    NodePath p("a/b:c");
    EXPECT_TRUE(p.get_name(2).empty());
    EXPECT_TRUE(p.get_subname(-1).empty());
    EXPECT_EQ(reports.count(), 4u);
    EXPECT_EQ(reports.reports()[0].error, "Condition \"!data\" is true. Returned: StringName()");
    EXPECT_EQ(reports.reports()[2].error, "Index p_idx = 2 is out of bounds (data->path.size() = 2).");
    EXPECT_TRUE(NodePath("a:b:c").get_concatenated_subnames() == "b:c");
}

TEST_F(NodePathTest, SimplifyAndPrependPeriod) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"./a/..", "."}, {"a/..", "."}, {"../../a", "../../a"}, {"a/b/../c", "a/c"},
                 {"/a/./b", "/a/b"}, {"./..", ".."}, {"a/b:x", "a/b:x"}};
    for (const Case& c : cases) EXPECT_EQ(path_text(NodePath(c.in).simplified()), c.out) << c.in;

    NodePath a("a/b"), b("./a"), c(":x");
    a.prepend_period();
    b.prepend_period();
    c.prepend_period();
    EXPECT_EQ(path_text(a), "./a/b");
    EXPECT_EQ(path_text(b), "./a");
    EXPECT_EQ(path_text(c), ":x");
}

TEST_F(NodePathTest, InPlaceChangesDoNotReachCopies) {
    NodePath original("a/./b");
    NodePath copy = original;
    uint32_t hash_before = original.hash();
    copy.simplify();
    EXPECT_EQ(path_text(copy), "a/b");
    EXPECT_EQ(path_text(original), "a/./b");
    EXPECT_EQ(original.hash(), hash_before);
    NodePath simplified = original.simplified();
    EXPECT_EQ(path_text(original), "a/./b");

    NodePath shared("x/y");
    NodePath other = shared;
    other.prepend_period();
    EXPECT_EQ(path_text(shared), "x/y");
    EXPECT_EQ(path_text(other), "./x/y");
    EXPECT_EQ(other.hash(), shared.hash() ^ StringName(".").hash()); // the cached hash was dropped
}

TEST_F(NodePathTest, RelativeAndPropertyPaths) {
    EXPECT_EQ(path_text(NodePath("/root/a/b").rel_path_to(NodePath("/root/c:x"))), "../../c:x");
    EXPECT_EQ(path_text(NodePath("/root/a").rel_path_to(NodePath("/root/a"))), ".");
    orvik::test::ReportCatcher reports;
    EXPECT_TRUE(NodePath("a").rel_path_to(NodePath("/root")).is_empty());
    EXPECT_EQ(reports.last().error, "Condition \"!is_absolute()\" is true. Returned: NodePath()");

    NodePath prop = NodePath("/root/a:b").get_as_property_path();
    EXPECT_EQ(path_text(prop), ":root/a:b");
    EXPECT_FALSE(prop.is_absolute());
    EXPECT_EQ(path_text(NodePath(":x").get_as_property_path()), ":x");
}

TEST_F(NodePathTest, EqualityAndHash) {
    EXPECT_EQ(NodePath("a/b"), NodePath("a/b"));
    EXPECT_NE(NodePath("a/b"), NodePath("/a/b"));
    EXPECT_NE(NodePath("a/b"), NodePath("b/a"));
    EXPECT_EQ(NodePath("a/b").hash(), NodePath("b/a").hash());
    EXPECT_NE(NodePath("a:b"), NodePath("a/b"));
    EXPECT_EQ(NodePath().hash(), 0u);
    EXPECT_EQ(NodePath("/").hash(), 1u);
    EXPECT_NE(NodePath(), NodePath("/"));

    // Paths and texts key hash tables through their own hashes.
    HashMap<NodePath, int> by_path;
    by_path[NodePath("a/b")] = 1;
    by_path[NodePath("b/a")] = 2; // same hash, different path
    EXPECT_EQ(by_path.get(NodePath("a/b")), 1);
    EXPECT_EQ(by_path.get(NodePath("b/a")), 2);
    HashMap<String, int> by_text;
    by_text[s8("x")] = 3;
    EXPECT_EQ(by_text.get(s8("x")), 3);
    EXPECT_FALSE(by_text.has(s8("y")));
}

} // namespace
