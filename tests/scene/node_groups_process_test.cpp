// Groups, processing switches, priorities and pause ownership.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(SceneTreeTest, GroupMembershipSurvivesTheTreeAndMirrorsInIt) {
    Node* n = make("N", false);
    n->add_to_group("g");
    n->add_to_group("g", true); // a second join changes nothing
    EXPECT_TRUE(n->is_in_group("g"));
    EXPECT_EQ(n->get_persistent_group_count(), 0);
    EXPECT_FALSE(tree->has_group("g"));
    root()->add_child(n);
    EXPECT_TRUE(tree->has_group("g"));
    root()->remove_child(n);
    EXPECT_FALSE(tree->has_group("g"));
    EXPECT_TRUE(n->is_in_group("g"));

    ReportCatcher reports;
    n->add_to_group("");
    EXPECT_TRUE(reports.has_error("Condition \"!p_identifier.operator String().length()\" is true."));
    n->remove_from_group("missing");
    EXPECT_TRUE(reports.has_error("Condition \"!data.grouped.has(p_identifier)\" is true."));
    n->add_to_group("missing");
    EXPECT_TRUE(n->is_in_group("missing"));
    memdelete(n);
}

TEST_F(SceneTreeTest, ProcessingSwitchesAreGroupsListedInGetGroups) {
    Node* n = make("N", false);
    n->set_process(true);
    n->set_process(true);
    root()->add_child(n);
    List<Node*> members;
    tree->get_nodes_in_group("idle_process", &members);
    EXPECT_EQ(members.size(), 1);
    Array groups = n->call("get_groups");
    EXPECT_EQ(groups.size(), 1);
    EXPECT_EQ(u8(groups[0]), "idle_process");
    n->set_process(false);
    EXPECT_FALSE(tree->has_group("idle_process"));
}

TEST_F(SceneTreeTest, ProcessingStartsOnTheFirstStepAfterEntering) {
    RecordingNode* n = make("N");
    n->set_process(true);
    n->set_physics_process(true);
    n->set_process_internal(true);
    n->set_physics_process_internal(true);
    root()->add_child(n);
    log.clear();
    tree->iteration(0.5f);
    tree->idle(0.25f);
    EXPECT_EQ(joined(log), "N:iphysics N:physics N:iprocess N:process");
    EXPECT_FLOAT_EQ(n->get_physics_process_delta_time(), 0.5f);
    EXPECT_FLOAT_EQ(n->get_process_delta_time(), 0.25f);
    Node* outside = make("O", false);
    EXPECT_EQ(outside->get_process_delta_time(), 0.0f);
    memdelete(outside);
}

TEST_F(SceneTreeTest, PriorityThenTreeOrderAndSkipsSwitchedOffNodes) {
    RecordingNode* a = make("A");
    RecordingNode* b = make("B");
    RecordingNode* c = make("C");
    for (RecordingNode* n : {a, b, c}) {
        n->set_process(true);
        root()->add_child(n);
    }
    c->set_process_priority(-1);
    log.clear();
    tree->idle(0.1f);
    EXPECT_EQ(joined(log), "C:process A:process B:process");

    // A node switched off by an earlier one in the same pass is skipped.
    c->on_notification = [&](RecordingNode*, int p_what) {
        if (p_what == Node::NOTIFICATION_PROCESS) a->set_process(false);
    };
    log.clear();
    tree->idle(0.1f);
    EXPECT_EQ(joined(log), "C:process B:process");
}

TEST_F(SceneTreeTest, NodesFreedOrMovedOutDuringAPassAreNotCalled) {
    RecordingNode* nodes[4];
    const char* names[4] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; i++) {
        nodes[i] = make(names[i]);
        nodes[i]->set_process(true);
        root()->add_child(nodes[i]);
    }
    // A frees C and takes B out; B comes back under D at once, yet this pass
    // is over for it, and D still runs.
    nodes[0]->on_notification = [&](RecordingNode*, int p_what) {
        if (p_what != Node::NOTIFICATION_PROCESS) return;
        nodes[0]->on_notification = nullptr;
        memdelete(nodes[2]);
        root()->remove_child(nodes[1]);
        nodes[3]->add_child(nodes[1]);
    };
    log.clear();
    tree->idle(0.1f);
    EXPECT_EQ(joined(log), "A:process C:exit B:exit B:enter B:post D:process");
    log.clear();
    tree->idle(0.1f);
    EXPECT_EQ(joined(log), "A:process D:process B:process");
}

TEST_F(SceneTreeTest, ScriptCallbacksSwitchProcessingAtReady) {
    Node* n = make("N", false);
    attach_script(n, logging_script(&log, {"_process", "_input"}));
    root()->add_child(n);
    EXPECT_TRUE(n->is_processing());
    EXPECT_TRUE(n->is_processing_input());
    EXPECT_FALSE(n->is_physics_processing());
    tree->idle(0.1f);
    EXPECT_EQ(joined(log), "N:_process");
}

TEST_F(SceneTreeTest, InputSwitchJoinsTheViewportGroupOnlyInside) {
    Node* n = make("N", false);
    n->set_process_input(true);
    const StringName group = root()->get_input_group();
    EXPECT_FALSE(n->is_in_group(group));
    root()->add_child(n);
    EXPECT_TRUE(n->is_in_group(group));
    root()->remove_child(n);
    EXPECT_FALSE(n->is_in_group(group));
    EXPECT_TRUE(n->is_processing_input());
    memdelete(n);
}

TEST_F(SceneTreeTest, PauseOwnershipDecidesWhoProcesses) {
    // root(inherit) - stop(S) - s_child ; root - proc(P) - p_child - stop(PS) - ps_child
    Node* s = make("S", false);
    Node* s_child = make("SC", false);
    Node* p = make("P", false);
    Node* p_child = make("PC", false);
    Node* ps = make("PS", false);
    Node* ps_child = make("PSC", false);
    Node* plain = make("N", false);
    s->set_pause_mode(Node::PAUSE_MODE_STOP);
    p->set_pause_mode(Node::PAUSE_MODE_PROCESS);
    ps->set_pause_mode(Node::PAUSE_MODE_STOP);
    EXPECT_EQ(p->get_pause_owner(), nullptr); // worked out on entering
    s->add_child(s_child);
    p->add_child(p_child);
    p_child->add_child(ps);
    ps->add_child(ps_child);
    root()->add_child(s);
    root()->add_child(p);
    root()->add_child(plain);

    struct Case {
        Node* node;
        bool paused_can;
    } cases[] = {{root(), false}, {plain, false},    {s, false},  {s_child, false},
                 {p, true},       {p_child, true},   {ps, false}, {ps_child, false}};
    for (const Case& c : cases) EXPECT_TRUE(c.node->can_process()) << u8(c.node->get_name());
    tree->set_pause(true);
    for (const Case& c : cases) EXPECT_EQ(c.node->can_process(), c.paused_can) << u8(c.node->get_name());

    // Stop to process keeps the owners and flips the branch.
    s->set_pause_mode(Node::PAUSE_MODE_PROCESS);
    EXPECT_EQ(s_child->get_pause_owner(), s);
    EXPECT_TRUE(s_child->can_process());
    // Process to inherit hands the branch to the parent's owner (none here).
    p->set_pause_mode(Node::PAUSE_MODE_INHERIT);
    EXPECT_EQ(p_child->get_pause_owner(), nullptr);
    EXPECT_FALSE(p_child->can_process());
    EXPECT_EQ(ps_child->get_pause_owner(), ps);
}

TEST_F(SceneTreeTest, PausingNotifiesOnceAndStopsProcessing) {
    RecordingNode* n = make("N");
    n->set_process(true);
    root()->add_child(n);
    log.clear();
    tree->set_pause(true);
    tree->set_pause(true);
    tree->idle(0.1f);
    tree->set_pause(false);
    tree->idle(0.1f);
    EXPECT_EQ(joined(log), "N:paused N:unpaused N:process");
}

TEST_F(NodeTest, ProcessFilterAndCanProcessOutsideTheTree) {
    Node* n = make("N", false);
    EXPECT_TRUE(n->can_process_notification(Node::NOTIFICATION_ENTER_TREE));
    EXPECT_FALSE(n->can_process_notification(Node::NOTIFICATION_PROCESS));
    ReportCatcher reports;
    EXPECT_FALSE(n->can_process());
    EXPECT_TRUE(reports.has_error("Condition \"!is_inside_tree()\" is true. Returned: false"));
    EXPECT_TRUE(n->create_tween().is_null());
    EXPECT_TRUE(reports.has_message_containing("Can't create SceneTreeTween when not inside scene tree."));
    memdelete(n);
}

} // namespace orvik::test
