// Entering, readying and leaving a tree in their exact orders, propagation,
// and the text forms of a node and a subtree.

#include "core/print_string.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {

namespace {

// P with children A and B, each logging notifications, signals and the
// enter, exit and ready callbacks of a script.
struct Family {
    RecordingNode* p;
    RecordingNode* a;
    RecordingNode* b;
};

} // namespace

class NodeTreeTest : public SceneTreeTest {
protected:
    Family family() {
        Family f{make("P"), make("A"), make("B")};
        Ref<ToyScript> script = logging_script(&log, {"_enter_tree", "_exit_tree", "_ready"});
        for (RecordingNode* n : {f.p, f.a, f.b}) {
            attach_script(n, script);
            n->log_signals();
        }
        f.p->add_child(f.a);
        f.p->add_child(f.b);
        tree->connect("node_added", f.p, "_child_signal_logged", varray("node_added"));
        log.clear();
        return f;
    }
};

TEST_F(NodeTreeTest, EnterThenReadyChildrenFirst) {
    Family f = family();
    root()->add_child(f.p);
    EXPECT_EQ(joined(log),
              "P:enter P:_enter_tree P:tree_entered P:node_added(P) "
              "A:enter A:_enter_tree A:tree_entered P:node_added(A) P:child_entered_tree(A) "
              "B:enter B:_enter_tree B:tree_entered P:node_added(B) P:child_entered_tree(B) "
              "A:post A:_ready A:ready A:ready B:post B:_ready B:ready B:ready P:post P:_ready P:ready P:ready");
}

TEST_F(NodeTreeTest, LeaveChildrenFirstAndTreeExitedAfterEveryExit) {
    Family f = family();
    root()->add_child(f.p);
    log.clear();
    root()->remove_child(f.p);
    EXPECT_EQ(joined(log),
              "B:_exit_tree B:tree_exiting B:exit P:child_exiting_tree(B) "
              "A:_exit_tree A:tree_exiting A:exit P:child_exiting_tree(A) "
              "P:_exit_tree P:tree_exiting P:exit "
              "A:tree_exited B:tree_exited P:tree_exited");
    memdelete(f.p);
}

TEST_F(SceneTreeTest, ReadyComesOnceUnlessRequestedAgain) {
    RecordingNode* n = make("N");
    root()->add_child(n);
    root()->remove_child(n);
    log.clear();
    root()->add_child(n);
    EXPECT_EQ(joined(log), "N:enter N:post");
    root()->remove_child(n);
    n->request_ready();
    log.clear();
    root()->add_child(n);
    EXPECT_EQ(joined(log), "N:enter N:post N:ready");
}

TEST_F(SceneTreeTest, ChildrenAddedByEnterOrReadyHandlersJoinAtTheRightTime) {
    RecordingNode* p = make("P");
    RecordingNode* early = make("Early");
    RecordingNode* late = make("Late");
    p->on_notification = [&](RecordingNode* self, int p_what) {
        if (p_what == Node::NOTIFICATION_ENTER_TREE) self->add_child(early);
        if (p_what == Node::NOTIFICATION_READY) self->add_child(late);
    };
    root()->add_child(p);
    // The early child enters at once and is ready with its parent's pass;
    // the late one enters and becomes ready at once.
    EXPECT_EQ(joined(log), "P:enter Early:enter Early:post Early:ready P:post P:ready Late:enter Late:post Late:ready");
}

TEST_F(SceneTreeTest, PropagateCallOrderAndNotification) {
    Node* p = make("P", false);
    Node* c = make("C", false);
    p->add_child(c);
    Ref<ToyScript> script = logging_script(&log, {"hello"});
    attach_script(p, script);
    attach_script(c, script);
    p->propagate_call("hello");
    p->propagate_call("hello", Array(), true);
    EXPECT_EQ(joined(log), "C:hello P:hello P:hello C:hello");
    memdelete(p);
}

TEST_F(SceneTreeTest, PrintTreeAndPrettyOutline) {
    std::vector<std::string> lines;
    PrintHandlerList handler;
    handler.callback = [](void* p_lines, const String& p_text, bool) {
        static_cast<std::vector<std::string>*>(p_lines)->push_back(u8(p_text));
    };
    handler.user_data = &lines;
    add_print_handler(&handler);

    Node* r = make("R", false);
    Node* a = make("A", false);
    Node* b = make("B", false);
    Node* c = make("C", false);
    r->add_child(a);
    r->add_child(b);
    a->add_child(c);
    r->print_tree();
    r->print_tree_pretty();
    remove_print_handler(&handler);

    const std::vector<std::string> expected = {
        ".", "A", "A/C", "B",
        " \u2516\u2574R",
        "    \u2520\u2574A",
        "    \u2503  \u2516\u2574C",
        "    \u2516\u2574B",
    };
    EXPECT_EQ(lines, expected);
    memdelete(r);
}

TEST_F(NodeTest, TextFormNamesTheNodeWhenNamed) {
    Node* unnamed = memnew(Node);
    Node* named = make("Player", false);
    const std::string id_unnamed = std::to_string(unnamed->get_instance_id());
    const std::string id_named = std::to_string(named->get_instance_id());
    EXPECT_EQ(u8(unnamed->to_string()), "[Node:" + id_unnamed + "]");
    EXPECT_EQ(u8(named->to_string()), "Player:[RecordingNode:" + id_named + "]");
    memdelete(unnamed);
    memdelete(named);
}

TEST_F(NodeTest, GetTreeOutsideReportsGetViewportDoesNot) {
    Node* n = make("N", false);
    ReportCatcher reports;
    EXPECT_EQ(n->get_viewport(), nullptr);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(n->get_tree(), nullptr);
    EXPECT_TRUE(reports.has_error("Condition \"!data.tree\" is true. Returned: nullptr"));
    memdelete(n);
}

} // namespace orvik::test

namespace orvik::test {

TEST_F(NodeTest, ConfigurationWarningComesOnlyFromToolScripts) {
    Node* n = make("N", false);
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_method("_get_configuration_warning",
                       [](Object*, const Variant**, int, Variant::CallError&) { return Variant("check me"); });
    attach_script(n, script);
    EXPECT_EQ(u8(n->get_configuration_warning()), "");
    script->tool = true;
    EXPECT_EQ(u8(n->get_configuration_warning()), "check me");
    memdelete(n);
}

} // namespace orvik::test
