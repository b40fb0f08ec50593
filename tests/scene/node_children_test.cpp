// Child management: attaching, detaching, moving, tree order and the orphan
// count, with the refusals that leave everything as it was.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(NodeTest, AddChildRefusalsChangeNothing) {
    Node* parent = make("P", false);
    Node* child = make("C", false);
    Node* other = make("O", false);
    other->add_child(child);

    ReportCatcher reports;
    parent->add_child(nullptr);
    EXPECT_TRUE(reports.has_error("Parameter \"p_child\" is null."));
    parent->add_child(parent);
    EXPECT_TRUE(reports.has_message_containing("Can't add child 'P' to itself."));
    parent->add_child(child);
    EXPECT_TRUE(reports.has_message_containing("Can't add child 'C' to 'P', already has a parent 'O'."));
    EXPECT_EQ(parent->get_child_count(), 0);
    EXPECT_EQ(child->get_parent(), other);

    memdelete(other);
    memdelete(parent);
}

TEST_F(SceneTreeTest, AddChildFromEnterHandlerIsRefusedAsBusy) {
    RecordingNode* parent = make("P");
    RecordingNode* child = make("C");
    Node* late = make("Late", false);
    parent->add_child(child);
    child->on_notification = [&](RecordingNode*, int p_what) {
        if (p_what == Node::NOTIFICATION_ENTER_TREE) parent->add_child(late);
    };
    ReportCatcher reports;
    root()->add_child(parent);
    EXPECT_TRUE(reports.has_error("Condition \"data.blocked > 0\" is true."));
    EXPECT_TRUE(reports.has_message_containing("call_deferred(\"add_child\", child)"));
    EXPECT_EQ(parent->get_child_count(), 1);
    memdelete(late);
}

TEST_F(NodeTest, MoveChildRenumbersAndNotifiesTheRange) {
    Node* parent = make("P", false);
    RecordingNode* a = make("A");
    RecordingNode* b = make("B");
    RecordingNode* c = make("C");
    for (Node* n : {(Node*)a, (Node*)b, (Node*)c}) parent->add_child(n);
    for (RecordingNode* n : {a, b, c}) n->log_structure = true;
    log.clear();

    parent->move_child(a, 2);
    EXPECT_EQ(joined(log), "B:moved C:moved A:moved");
    EXPECT_EQ(b->get_index(), 0);
    EXPECT_EQ(c->get_index(), 1);
    EXPECT_EQ(a->get_index(), 2);

    // The child count means the last place; the current place does nothing.
    log.clear();
    parent->move_child(b, 3);
    EXPECT_EQ(b->get_index(), 2);
    log.clear();
    parent->move_child(b, 2);
    EXPECT_TRUE(log.empty());

    ReportCatcher reports;
    parent->move_child(b, -1);
    parent->move_child(b, 4);
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_TRUE(reports.has_message_containing("Invalid new child position: 4."));
    memdelete(parent);
}

TEST_F(NodeTest, RemoveChildClosesUpAndFindsStaleIndices) {
    Node* parent = make("P", false);
    RecordingNode* a = make("A");
    RecordingNode* b = make("B");
    RecordingNode* c = make("C");
    for (Node* n : {(Node*)a, (Node*)b, (Node*)c}) parent->add_child(n);
    for (RecordingNode* n : {a, b, c}) n->log_structure = true;
    log.clear();

    parent->remove_child(a);
    EXPECT_EQ(joined(log), "A:unparented B:moved C:moved");
    EXPECT_EQ(a->get_parent(), nullptr);
    EXPECT_EQ(a->get_index(), -1);
    EXPECT_EQ(b->get_index(), 0);
    EXPECT_EQ(c->get_index(), 1);

    ReportCatcher reports;
    parent->remove_child(a);
    EXPECT_TRUE(reports.has_message_containing("Cannot remove child node 'A' as it is not a child of this node."));
    memdelete(a);
    memdelete(parent);
}

TEST_F(NodeTest, RaiseGetChildAndAddBelow) {
    Node* parent = make("P", false);
    Node* a = make("A", false);
    Node* b = make("B", false);
    Node* c = make("C", false);
    parent->add_child(a);
    parent->add_child(b);

    ReportCatcher reports;
    c->raise(); // no parent: nothing, no report
    EXPECT_EQ(reports.count(), 0u);
    a->raise();
    EXPECT_EQ(parent->get_child(1), a);
    EXPECT_EQ(parent->get_child(-1), nullptr);
    EXPECT_EQ(reports.count(), 1u);

    parent->add_child_below_node(b, c);
    EXPECT_EQ(c->get_index(), 1);

    Node* stranger = make("S", false);
    Node* d = make("D", false);
    parent->add_child_below_node(stranger, d);
    EXPECT_EQ(d->get_index(), 3);
    EXPECT_TRUE(reports.mentions("Cannot move under node S as D does not share a parent."));
    memdelete(stranger);
    memdelete(parent);
}

TEST_F(SceneTreeTest, IsGreaterThanFollowsTreeOrder) {
    Node* a = make("A", false);
    Node* a1 = make("A1", false);
    Node* b = make("B", false);
    Node* b1 = make("B1", false);
    root()->add_child(a);
    a->add_child(a1);
    root()->add_child(b);
    b->add_child(b1);

    struct Case {
        Node* x;
        Node* y;
        bool greater;
    } cases[] = {
        {a, a, false}, {a1, a, true}, {a, a1, false}, {b, a, true}, {a, b, false},
        {b1, a1, true}, {b1, a, true}, {a1, b, false}, {b1, root(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.x->is_greater_than(c.y), c.greater) << u8(c.x->get_name()) << " > " << u8(c.y->get_name());
    }

    Node* outside = make("X", false);
    ReportCatcher reports;
    EXPECT_FALSE(outside->is_greater_than(a));
    EXPECT_TRUE(reports.has_error("Condition \"!data.inside_tree\" is true. Returned: false"));
    EXPECT_FALSE(a->is_a_parent_of(a));
    EXPECT_TRUE(root()->is_a_parent_of(b1));
    memdelete(outside);
}

TEST_F(SceneTreeTest, OrphanCountFollowsTreeMembership) {
    const int32_t start = Node::orphan_node_count.load();
    Node* p = make("P", false);
    Node* c = make("C", false);
    p->add_child(c);
    EXPECT_EQ(Node::orphan_node_count.load(), start + 2);
    root()->add_child(p);
    EXPECT_EQ(Node::orphan_node_count.load(), start);
    root()->remove_child(p);
    EXPECT_EQ(Node::orphan_node_count.load(), start + 2);
    memdelete(p);
    EXPECT_EQ(Node::orphan_node_count.load(), start);
}

TEST_F(SceneTreeTest, DeletingANodeDetachesItAndFreesChildrenLastFirst) {
    RecordingNode* p = make("P");
    RecordingNode* a = make("A");
    RecordingNode* b = make("B");
    for (RecordingNode* n : {p, a, b}) n->log_deletion = true;
    p->add_child(a);
    p->add_child(b);
    root()->add_child(p);
    log.clear();
    memdelete(p);
    EXPECT_EQ(joined(log), "P:deleted B:exit A:exit P:exit B:deleted A:deleted");
    EXPECT_EQ(root()->get_child_count(), 0);
}

} // namespace orvik::test

namespace orvik::test {

TEST_F(NodeTest, QueueFreeWithoutAnyTreeLeavesTheNodeAlone) {
    ASSERT_EQ(SceneTree::get_singleton(), nullptr);
    Node* n = make("N", false);
    ReportCatcher reports;
    n->queue_delete();
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_FALSE(n->is_queued_for_deletion());
    memdelete(n);
}

TEST_F(SceneTreeTest, RefusalsThatKeepTheTreeWhole) {
    Node* outside = make("Outside", false);
    Node* inner = make("Inner", false);
    outside->add_child(inner);
    ReportCatcher reports;

    // The root belongs to its tree: not a child elsewhere, not freed alone.
    outside->add_child(root());
    EXPECT_TRUE(reports.mentions("Can't add the root of a scene tree ('root') as a child."));
    EXPECT_EQ(root()->get_parent(), nullptr);
    root()->queue_delete();
    tree->idle(0.0f);
    EXPECT_TRUE(reports.mentions("Can't free the root of a scene tree"));
    EXPECT_TRUE(root()->is_inside_tree());

    // A branch added below one of its own nodes would make a cycle.
    inner->add_child(outside);
    EXPECT_TRUE(reports.mentions("Can't add child 'Outside' to its own descendant 'Inner'."));
    EXPECT_EQ(outside->get_parent(), nullptr);
    memdelete(outside);
}

TEST_F(SceneTreeTest, AChildAddedWhileItsParentLeavesLeavesToo) {
    RecordingNode* p = make("P");
    RecordingNode* late = make("Late");
    root()->add_child(p);
    p->on_notification = [&](RecordingNode* self, int p_what) {
        if (p_what == Node::NOTIFICATION_EXIT_TREE && !late->get_parent()) self->add_child(late);
    };
    log.clear();
    root()->remove_child(p);
    EXPECT_EQ(joined(log), "P:exit Late:enter Late:post Late:ready Late:exit");
    EXPECT_FALSE(late->is_inside_tree());
    EXPECT_EQ(late->get_parent(), p);
    memdelete(p);
}

TEST_F(SceneTreeTest, FreeingASiblingDuringAPassIsSafe) {
    RecordingNode* p = make("P");
    RecordingNode* a = make("A");
    RecordingNode* b = make("B");
    p->add_child(a);
    p->add_child(b);
    a->on_notification = [&](RecordingNode*, int p_what) {
        if (p_what == Node::NOTIFICATION_ENTER_TREE) memdelete(b);
    };
    root()->add_child(p);
    EXPECT_EQ(p->get_child_count(), 1);
    EXPECT_EQ(joined(log), "P:enter A:enter A:post A:ready P:post P:ready");
}

} // namespace orvik::test
