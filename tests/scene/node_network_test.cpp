// The node's multiplayer data: network masters, remote-call and remote-set
// modes, the fixed and script forms of remote calls, and bind lists.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(SceneTreeTest, NetworkMasterSpreadsDownOnlyWhenRecursive) {
    Node* a = make("A", false);
    Node* b = make("B", false);
    Node* c = make("C", false);
    a->add_child(b);
    b->add_child(c);
    EXPECT_EQ(c->get_network_master(), 1);
    a->call("set_network_master", 5); // recursive when left out
    EXPECT_EQ(a->get_network_master(), 5);
    EXPECT_EQ(c->get_network_master(), 5);
    b->set_network_master(7, false);
    EXPECT_EQ(b->get_network_master(), 7);
    EXPECT_EQ(c->get_network_master(), 5);
    Node* later = make("L", false);
    c->add_child(later); // nodes added later keep their own master
    EXPECT_EQ(later->get_network_master(), 1);
    memdelete(a);
}

TEST_F(SceneTreeTest, RemoteModesStoreEveryValueButDisabled) {
    Node* n = make("N", false);
    n->rpc_config("m", MultiplayerAPI::RPC_MODE_DISABLED); // nothing to remove
    EXPECT_EQ(n->get_node_rpc_mode("m"), nullptr);
    n->rpc_config("m", MultiplayerAPI::RPC_MODE_MASTER);
    ASSERT_NE(n->get_node_rpc_mode("m"), nullptr);
    EXPECT_EQ(n->get_node_rpc_mode("m")->get(), MultiplayerAPI::RPC_MODE_MASTER);
    n->call("rpc_config", "m", 0);
    EXPECT_EQ(n->get_node_rpc_mode("m"), nullptr);
    n->call("rset_config", "p", 9); // outside the named range, still stored
    ASSERT_NE(n->get_node_rset_mode("p"), nullptr);
    EXPECT_EQ(n->get_node_rset_mode("p")->get(), 9);
    EXPECT_EQ(n->get_node_rpc_mode("p"), nullptr); // the two maps are apart
    memdelete(n);
}

TEST_F(SceneTreeTest, ScriptFormsCheckTheirLeadingArguments) {
    Node* n = make("N", false);
    struct Case {
        const char* method;
        std::vector<Variant> args;
        Variant::CallError::Error error;
        int argument;
        Variant::Type expected;
    } cases[] = {
        {"rpc_id", {Variant(1.0), Variant("m")}, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT},
        {"rpc_id", {Variant(1)}, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 2, Variant::NIL},
        {"rpc_unreliable_id", {Variant(1), Variant(2)}, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT, 1,
         Variant::STRING},
        {"rpc", {Variant(5)}, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING},
        {"rpc_unreliable", {}, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 1, Variant::NIL},
    };
    for (const Case& c : cases) {
        std::vector<const Variant*> ptrs;
        for (const Variant& v : c.args) ptrs.push_back(&v);
        Variant::CallError ce;
        ReportCatcher reports;
        const Variant r = n->call(c.method, ptrs.data(), int(ptrs.size()), ce);
        EXPECT_EQ(r.get_type(), Variant::NIL) << c.method;
        EXPECT_EQ(ce.error, c.error) << c.method;
        EXPECT_EQ(ce.argument, c.argument) << c.method;
        if (c.error == Variant::CallError::CALL_ERROR_INVALID_ARGUMENT) {
            EXPECT_EQ(ce.expected, c.expected);
        }
        EXPECT_FALSE(reports.has_error("Condition \"!is_inside_tree()\" is true.")) << c.method;
    }

    // Outside the tree the hand-over is refused, and the script form still
    // reports ok.
    ReportCatcher reports;
    const Variant method = "m";
    const Variant* args[1] = {&method};
    Variant::CallError ce;
    n->call("rpc", args, 1, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    EXPECT_TRUE(reports.has_error("Condition \"!is_inside_tree()\" is true."));
    memdelete(n);
}

TEST_F(SceneTreeTest, RemoteCallsOutsideTheTreeAndInsideWithoutMultiplayerAreRefused) {
    Node* n = make("N", false);
    {
        ReportCatcher reports;
        n->rpc("m", 1, Variant(), 3);
        n->rset_unreliable_id(3, "p", 1);
        EXPECT_TRUE(reports.has_error("Condition \"!is_inside_tree()\" is true."));
    }
    root()->add_child(n);
    {
        // Nothing carries remote calls yet: the refusal says so.
        ReportCatcher reports;
        n->call("rpc", "m");
        EXPECT_TRUE(reports.mentions("No multiplayer object serves this node: the remote call of 'm' was not sent."));
        n->rset("p", 1);
        EXPECT_TRUE(reports.mentions("No multiplayer object serves this node: the remote set of 'p' was not sent."));
    }
}

TEST(NodeMakeBindsTest, LeadingNonNilValues) {
    ensure_scene_setup();
    const Vector<Variant> binds = Node::make_binds(1, 2, Variant(), 4);
    ASSERT_EQ(binds.size(), 2);
    EXPECT_EQ(int(binds[0]), 1);
    EXPECT_EQ(int(binds[1]), 2);
    EXPECT_EQ(Node::make_binds().size(), 0);
    EXPECT_EQ(Node::make_binds(1, 2, 3, 4, 5).size(), 5);
}

} // namespace orvik::test
