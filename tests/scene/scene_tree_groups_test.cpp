// Group calls: immediate and deferred, forward and reverse, merged calls,
// and handlers that reshape the group while a call runs.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

namespace {

// A script method "hit" that logs "name:hit" plus its arguments and then
// runs the test's hook.
Ref<ToyScript> hit_script(std::vector<std::string>* p_log, std::function<void(Node*)>* p_hook = nullptr) {
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_method("hit", [p_log, p_hook](Object* p_owner, const Variant** p_args, int p_argc,
                                              Variant::CallError&) {
        Node* n = Object::cast_to<Node>(p_owner);
        std::string line = u8(n->get_name()) + ":hit";
        for (int i = 0; i < p_argc; i++) line += "," + u8(*p_args[i]);
        p_log->push_back(line);
        if (p_hook && *p_hook) (*p_hook)(n);
        return Variant();
    });
    return script;
}

} // namespace

class SceneTreeGroupsTest : public SceneTreeTest {
protected:
    std::function<void(Node*)> hook;
    std::vector<Node*> members;

    void SetUp() override {
        SceneTreeTest::SetUp();
        Ref<ToyScript> script = hit_script(&log, &hook);
        for (const char* name : {"A", "B", "C"}) {
            Node* n = make(name, false);
            attach_script(n, script);
            n->add_to_group("g");
            root()->add_child(n);
            members.push_back(n);
        }
    }
};

TEST_F(SceneTreeGroupsTest, TableOfGroupTableOperations) {
    ReportCatcher reports;
    EXPECT_EQ(tree->add_to_group("g", members[0]), tree->add_to_group("g", members[0]));
    EXPECT_TRUE(reports.has_message_containing("Already in group: g."));
    List<Node*> listed;
    tree->get_nodes_in_group("g", &listed);
    EXPECT_EQ(listed.size(), 3);

    tree->remove_from_group("missing", members[0]);
    EXPECT_TRUE(reports.has_error("Condition \"!E\" is true."));
    reports.clear();
    Node* stranger = make("Stranger", false);
    tree->remove_from_group("g", stranger); // a non-member: silent
    EXPECT_EQ(reports.count(), 0u);
    memdelete(stranger);
    for (Node* n : members) n->remove_from_group("g");
    EXPECT_FALSE(tree->has_group("g"));
}

TEST_F(SceneTreeGroupsTest, OrdersAndDeferral) {
    struct Case {
        uint32_t flags;
        const char* during; // what ran inside the call
        const char* after;  // what ran at the next flush
    } cases[] = {
        {0, "", "A:hit,1 B:hit,1 C:hit,1"},
        {SceneTree::GROUP_CALL_REVERSE, "", "C:hit,1 B:hit,1 A:hit,1"},
        {SceneTree::GROUP_CALL_REALTIME, "A:hit,1 B:hit,1 C:hit,1", ""},
        {SceneTree::GROUP_CALL_REALTIME | SceneTree::GROUP_CALL_REVERSE, "C:hit,1 B:hit,1 A:hit,1", ""},
        {SceneTree::GROUP_CALL_REALTIME | SceneTree::GROUP_CALL_UNIQUE, "A:hit,1 B:hit,1 C:hit,1", ""},
    };
    for (const Case& c : cases) {
        log.clear();
        tree->call_group_flags(c.flags, "g", "hit", 1);
        EXPECT_EQ(joined(log), c.during) << c.flags;
        log.clear();
        MessageQueue::get_singleton()->flush();
        EXPECT_EQ(joined(log), c.after) << c.flags;
    }
    log.clear();
    tree->call_group("missing", "hit");
    MessageQueue::get_singleton()->flush();
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTreeGroupsTest, NilEndsTheArgumentsAndScriptFormsCheckThem) {
    tree->call_group_flags(SceneTree::GROUP_CALL_REALTIME, "g", "hit", 1, Variant(), 3);
    EXPECT_EQ(log[0], "A:hit,1");

    // The script form of call_group passes five extra values at most.
    log.clear();
    Array args;
    args.push_back("g");
    args.push_back("hit");
    for (int i = 1; i <= 7; i++) args.push_back(i);
    tree->callv("call_group", args);
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(log[0], "A:hit,1,2,3,4,5");

    ReportCatcher reports;
    log.clear();
    tree->call("call_group_flags", "2", "g", "hit");
    EXPECT_TRUE(reports.has_error("Condition \"!p_args[0]->is_num()\" is true. Returned: Variant()"));
    tree->call("call_group", "g");
    EXPECT_TRUE(reports.has_error("Condition \"p_argcount < 2\" is true. Returned: Variant()"));
    MessageQueue::get_singleton()->flush();
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTreeGroupsTest, UniqueCallsMergeAndRefuseDuringTheirFlush) {
    tree->call_group_flags(SceneTree::GROUP_CALL_UNIQUE, "g", "hit", 1);
    tree->call_group_flags(SceneTree::GROUP_CALL_UNIQUE, "g", "hit", 2);
    EXPECT_TRUE(log.empty());
    ReportCatcher reports;
    hook = [&](Node*) { tree->call_group_flags(SceneTree::GROUP_CALL_UNIQUE, "g", "hit", 3); };
    tree->_flush_ugc();
    EXPECT_EQ(joined(log), "A:hit,1 B:hit,1 C:hit,1");
    EXPECT_TRUE(reports.has_error("Condition \"ugc_locked\" is true."));
    log.clear();
    hook = nullptr;
    tree->_flush_ugc();
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTreeGroupsTest, HandlersReshapingTheGroupMidCall) {
    // A frees C, which is then not called; B leaves the group only, and is
    // still called; a newcomer is not called in this pass.
    Node* newcomer = make("D", false);
    attach_script(newcomer, hit_script(&log));
    hook = [&](Node* n) {
        if (n != members[0]) return;
        memdelete(members[2]);
        members[1]->remove_from_group("g");
        newcomer->add_to_group("g");
        root()->add_child(newcomer);
    };
    tree->call_group_flags(SceneTree::GROUP_CALL_REALTIME, "g", "hit");
    EXPECT_EQ(joined(log), "A:hit B:hit");
    hook = nullptr;
    log.clear();
    tree->call_group_flags(SceneTree::GROUP_CALL_REALTIME, "g", "hit");
    EXPECT_EQ(joined(log), "A:hit D:hit");
}

TEST_F(SceneTreeGroupsTest, NotificationsAndSetsReachEveryMember) {
    tree->set_group_flags(SceneTree::GROUP_CALL_REALTIME, "g", "name_unused", 1);
    tree->set_group("g", "process_priority", 4);
    EXPECT_EQ(members[0]->get_process_priority(), 0);
    MessageQueue::get_singleton()->flush();
    for (Node* n : members) EXPECT_EQ(n->get_process_priority(), 4);

    RecordingNode* r = make("R");
    r->add_to_group("g");
    root()->add_child(r);
    log.clear();
    tree->notify_group_flags(SceneTree::GROUP_CALL_REALTIME, "g", 4242);
    EXPECT_EQ(joined(log), "R:4242");
}

} // namespace orvik::test
