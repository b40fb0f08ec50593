// Duplication, replacement and removal that keeps the children, plus the
// placeholder and preloader nodes.

#include "scene/main/instance_placeholder.h"
#include "scene/main/resource_preloader.h"
#include "scene/resources/packed_scene.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(SceneTreeTest, DuplicateCopiesByFlags) {
    Node* original = make("O", false);
    Node* child = make("C", false);
    original->add_child(child);
    original->set_process_priority(7);
    original->add_to_group("keep", true);
    original->set_process(true);
    Ref<ToyScript> script = logging_script(&log, {"_on_sig"});
    attach_script(child, script);
    child->connect("renamed", original, "_signal_logged", varray("x"), Object::CONNECT_PERSIST);
    child->connect("renamed", original, "_child_signal_logged", varray("y"));

    struct Case {
        int flags;
        bool groups;
        int connections;
    } cases[] = {{0, false, 0}, {Node::DUPLICATE_GROUPS, true, 0}, {Node::DUPLICATE_SIGNALS, false, 1}};
    for (const Case& c : cases) {
        Node* copy = original->duplicate(c.flags);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(u8(copy->get_name()), "O");
        EXPECT_EQ(copy->get_class(), String("RecordingNode"));
        EXPECT_EQ(copy->get_process_priority(), 7);
        EXPECT_EQ(copy->is_in_group("keep"), c.groups);
        EXPECT_EQ(copy->is_in_group("idle_process"), c.groups);
        EXPECT_FALSE(copy->is_processing()); // the switch is not copied
        ASSERT_EQ(copy->get_child_count(), 1);
        EXPECT_EQ(copy->get_child(0)->get_script_instance(), nullptr);
        List<Object::Connection> conns;
        copy->get_child(0)->get_all_signal_connections(&conns);
        EXPECT_EQ(conns.size(), c.connections);
        if (c.connections) EXPECT_EQ(conns.front()->get().target, copy);
        memdelete(copy);
    }
    memdelete(original);
}

namespace {

// A node that makes a child of its own while it is being built.
class WithInternal : public Node {
    ORVCLASS(WithInternal, Node);

public:
    Node* internal = nullptr;
    WithInternal() {
        internal = memnew(Node);
        internal->set_name("Internal");
        add_child(internal);
    }
};

} // namespace

TEST_F(SceneTreeTest, ReplaceByTakesPlaceChildrenOwnerAndKeepsInternalChildren) {
    Node* parent = make("P", false);
    Node* first = make("First", false);
    WithInternal* t = memnew(WithInternal);
    t->set_name("T");
    Node* owned = make("Owned", false);
    parent->add_child(first);
    parent->add_child(t);
    parent->add_child(make("Last", false));
    t->add_child(owned);
    t->set_owner(parent);
    owned->set_owner(t);
    root()->add_child(parent);
    EXPECT_TRUE(t->internal->is_owned_by_parent());

    Node* x = make("X", false);
    t->replace_by(x);
    EXPECT_EQ(x->get_parent(), parent);
    EXPECT_EQ(x->get_index(), 1);
    EXPECT_EQ(u8(x->get_name()), "X");
    EXPECT_EQ(x->get_owner(), parent);
    EXPECT_EQ(owned->get_parent(), x);
    EXPECT_EQ(owned->get_owner(), x);
    EXPECT_EQ(t->get_parent(), nullptr);
    // The internal child stays with the replaced node, which frees it.
    EXPECT_EQ(t->internal->get_parent(), t);
    EXPECT_EQ(x->get_child_count(), 1);
    const int32_t orphans = Node::orphan_node_count.load();
    memdelete(t);
    EXPECT_EQ(Node::orphan_node_count.load(), orphans - 2);

    // A copy leaves the internal child to the copy's own constructor.
    static const bool registered = [] {
        ClassDB::register_class<WithInternal>();
        return true;
    }();
    (void)registered;
    WithInternal* w = memnew(WithInternal);
    Node* copy = w->duplicate();
    EXPECT_EQ(copy->get_child_count(), 1);
    memdelete(copy);
    memdelete(w);
}

TEST_F(SceneTreeTest, RemoveAndSkipLiftsOwnedChildren) {
    Node* parent = make("P", false);
    Node* t = make("T", false);
    Node* c1 = make("C1", false);
    Node* c2 = make("C2", false);
    Node* loose = make("Loose", false);
    parent->add_child(t);
    t->add_child(c1);
    t->add_child(loose);
    t->add_child(c2);
    t->set_owner(parent);
    c1->set_owner(t);
    c2->set_owner(parent);
    root()->add_child(parent);

    t->remove_and_skip();
    EXPECT_EQ(c1->get_parent(), parent);
    EXPECT_EQ(c2->get_parent(), parent);
    EXPECT_EQ(c1->get_index(), 0);
    EXPECT_EQ(c2->get_index(), 1);
    EXPECT_EQ(c1->get_owner(), parent);
    EXPECT_EQ(loose->get_parent(), t);
    memdelete(t);

    ReportCatcher reports;
    Node* lonely = make("L", false);
    lonely->remove_and_skip();
    EXPECT_TRUE(reports.has_error("Condition \"!data.parent\" is true."));
    memdelete(lonely);
}

TEST_F(SceneTreeTest, PlaceholderInstancesInItsPlaceWithStoredValues) {
    Ref<PackedScene> ps;
    ps.instance();
    ps->get_state()->add_node(-1, "Node", "Scene");

    Node* parent = make("P", false);
    Node* before = make("Before", false);
    InstancePlaceholder* ip = memnew(InstancePlaceholder);
    ip->set_name("Spot");
    ip->set("process_priority", 1); // a Node property: applied to the placeholder itself
    ip->set("x", 1);
    ip->set("x", 2);
    parent->add_child(before);
    parent->add_child(ip);

    ReportCatcher reports;
    EXPECT_EQ(ip->create_instance(false, ps), nullptr);
    EXPECT_TRUE(reports.has_error("Condition \"!is_inside_tree()\" is true. Returned: nullptr"));
    root()->add_child(parent);

    EXPECT_EQ(u8(String(ip->get("x"))), "1");
    Dictionary values = ip->get_stored_values(true);
    EXPECT_EQ(u8(String(values["x"])), "2");
    EXPECT_EQ(PoolStringArray(values[".order"]).size(), 2);

    Node* made = ip->create_instance(true, ps);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(u8(made->get_name()), "Spot");
    EXPECT_EQ(made->get_index(), 1);
    EXPECT_EQ(made->get_process_priority(), 0);
    EXPECT_EQ(ip->get_parent(), nullptr);
    tree->idle(0.0f); // the placeholder was queued for deletion
}

TEST_F(NodeTest, PreloaderNamesAndStoredForm) {
    ResourcePreloader* rp = memnew(ResourcePreloader);
    Ref<Resource> r1 = memnew(Resource);
    Ref<Resource> r2 = memnew(Resource);
    for (int i = 0; i < 3; i++) rp->add_resource("icon", r1);
    rp->remove_resource("icon 2");
    rp->add_resource("icon", r2);
    rp->add_resource("icon 2", r2);
    EXPECT_TRUE(rp->has_resource("icon 2 2"));
    EXPECT_EQ(rp->get_resource("icon 2"), r2);
    rp->rename_resource("icon", "icon 3");
    EXPECT_TRUE(rp->has_resource("icon 3 2"));
    EXPECT_FALSE(rp->has_resource("icon"));

    ReportCatcher reports;
    EXPECT_TRUE(rp->get_resource("nothing").is_null());
    EXPECT_TRUE(reports.has_error("Condition \"!resources.has(p_name)\" is true. Returned: RES()"));

    Array stored = rp->get("resources");
    ASSERT_EQ(stored.size(), 2);
    PoolStringArray names = stored[0];
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(u8(names[0]), "icon 2");

    // A malformed value empties the preloader; a bad element is skipped.
    Array bad;
    bad.push_back(Array());
    rp->set("resources", bad);
    EXPECT_TRUE(reports.has_error("Condition \"p_data.size() != 2\" is true."));
    EXPECT_FALSE(rp->has_resource("icon 2"));
    Array mixed;
    Array mixed_names;
    mixed_names.push_back("a");
    mixed_names.push_back("b");
    Array mixed_values;
    mixed_values.push_back(5);
    mixed_values.push_back(r1);
    mixed.push_back(mixed_names);
    mixed.push_back(mixed_values);
    rp->set("resources", mixed);
    EXPECT_FALSE(rp->has_resource("a"));
    EXPECT_TRUE(rp->has_resource("b"));
    memdelete(rp);
}

} // namespace orvik::test
