// Paths, lookups, owners and unique names.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

class NodePathsTest : public SceneTreeTest {
protected:
    // root - Main - {A - A1, B(unique %B in Main's scene)}
    Node* main_node = nullptr;
    Node* a = nullptr;
    Node* a1 = nullptr;
    Node* b = nullptr;

    void SetUp() override {
        SceneTreeTest::SetUp();
        main_node = make("Main", false);
        a = make("A", false);
        a1 = make("A1", false);
        b = make("B", false);
        main_node->add_child(a);
        a->add_child(a1);
        main_node->add_child(b);
        for (Node* n : {a, a1, b}) n->set_owner(main_node);
        b->set_unique_name_in_owner(true);
        root()->add_child(main_node);
    }
};

TEST_F(NodePathsTest, ResolvesRelativeAbsoluteAndUniquePaths) {
    struct Case {
        Node* from;
        const char* path;
        Node* expected;
    } cases[] = {
        {a, ".", a},
        {a, "..", main_node},
        {a, "../B", b},
        {a1, "/root/Main", main_node},
        {a1, "/other/Main", nullptr},
        {main_node, "A/A1:texture", a1},
        {main_node, "%B", b},
        {a1, "%B", b}, // through the owner
        {b, "../A/A1/../..", main_node},
        {root(), "..", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from->get_node_or_null(NodePath(c.path)), c.expected) << c.path;
    }
    ReportCatcher reports;
    EXPECT_EQ(a->get_node(NodePath()), nullptr);
    EXPECT_TRUE(reports.has_message_containing("(Node not found: \"\" (relative to \"/root/Main/A\").)"));
    EXPECT_FALSE(a->has_node(NodePath("Missing")));
}

TEST_F(NodePathsTest, BuildsPathsBetweenNodes) {
    EXPECT_EQ(u8(String(a1->get_path())), "/root/Main/A/A1");
    EXPECT_EQ(u8(String(a1->get_path_to(main_node))), "../..");
    EXPECT_EQ(u8(String(a->get_path_to(b))), "../B");
    EXPECT_EQ(u8(String(a->get_path_to(a))), ".");
    main_node->set_name("Renamed");
    EXPECT_EQ(u8(String(a1->get_path())), "/root/Renamed/A/A1");

    Node* outside = make("X", false);
    ReportCatcher reports;
    EXPECT_TRUE(outside->get_path().is_empty());
    EXPECT_TRUE(reports.has_message_containing("Cannot get path of node as it is not in a scene tree."));
    EXPECT_TRUE(a->get_path_to(outside).is_empty());
    EXPECT_TRUE(reports.has_error("Condition \"!common_parent\" is true. Returned: NodePath()"));
    memdelete(outside);
}

TEST_F(NodePathsTest, FindNodeSkipsUnownedBranches) {
    Node* unowned = make("Bx", false);
    Node* deep = make("By", false);
    a->add_child(unowned);
    unowned->add_child(deep);
    deep->set_owner(main_node);
    EXPECT_EQ(main_node->find_node("B*"), b);
    EXPECT_EQ(main_node->find_node("A?"), a1);
    EXPECT_EQ(main_node->find_node("By"), nullptr);
    EXPECT_EQ(main_node->find_node("By", true, false), deep);
    EXPECT_EQ(a1->find_parent("M*"), main_node);
}

TEST_F(NodePathsTest, OwnersStayAncestorsAndUniqueNamesFollowRenames) {
    ReportCatcher reports;
    a1->set_owner(b);
    EXPECT_TRUE(reports.has_error("Condition \"!owner_valid\" is true."));
    EXPECT_EQ(a1->get_owner(), nullptr);
    a1->set_owner(main_node);

    b->set_name("C");
    EXPECT_EQ(main_node->get_node_or_null(NodePath("%B")), nullptr);
    EXPECT_EQ(main_node->get_node_or_null(NodePath("%C")), b);

    // A second node claiming the same unique name loses its flag.
    a1->set_name("C");
    a1->set_unique_name_in_owner(true);
    EXPECT_FALSE(a1->is_unique_name_in_owner());
    EXPECT_TRUE(reports.mentions("is no longer set unique"));
    EXPECT_EQ(main_node->get_node_or_null(NodePath("%C")), b);

    // Taking a branch out drops owners that are no longer ancestors.
    main_node->remove_child(b);
    EXPECT_EQ(b->get_owner(), nullptr);
    EXPECT_EQ(main_node->get_node_or_null(NodePath("%C")), nullptr);
    memdelete(b);
}

} // namespace orvik::test
