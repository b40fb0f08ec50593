// What scripts see of Node and SceneTree through the class database.

#include "core/class_db.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(SceneTreeTest, BoundMethodsTakeTheirDefaults) {
    Node* p = make("P", false);
    Node* child = make("Child", false);
    Node* loose = make("Loose", false);
    p->add_child(child);
    p->add_child(loose);
    child->set_owner(p);
    // find_node with the mask alone: recursive, owned nodes only.
    EXPECT_EQ(Object::cast_to<Node>(p->call("find_node", "Child").operator Object*()), child);
    EXPECT_EQ(p->call("find_node", "Loose").operator Object*(), nullptr);

    // duplicate without flags copies groups (all four flags are the default).
    child->add_to_group("tagged");
    Object* copy = child->call("duplicate").operator Object*();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Object::cast_to<Node>(copy)->is_in_group("tagged"));
    memdelete(copy);

    // propagate_call with the method alone: no arguments, children first.
    attach_script(p, logging_script(&log, {"visit"}));
    attach_script(child, logging_script(&log, {"visit"}));
    p->call("propagate_call", "visit");
    EXPECT_EQ(joined(log), "Child:visit P:visit");
    memdelete(p);
}

TEST(NodeRegistrationTest, PropertiesSignalsAndConstants) {
    ensure_scene_setup();
    List<String> constants;
    ClassDB::get_integer_constant_list("Node", &constants, true);
    EXPECT_EQ(constants.size(), 42);
    EXPECT_EQ(ClassDB::get_integer_constant("Node", "NOTIFICATION_INTERNAL_PROCESS"), 25);
    for (const char* s : {"ready", "renamed", "tree_entered", "tree_exiting", "tree_exited", "child_entered_tree",
                          "child_exiting_tree"}) {
        EXPECT_TRUE(ClassDB::has_signal("Node", s)) << s;
    }

    // "name" is neither stored nor shown, yet set and get work through it.
    Node* n = memnew(Node);
    List<PropertyInfo> props;
    n->get_property_list(&props);
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        if (E->get().name == "name") EXPECT_EQ(E->get().usage, 0u);
    }
    n->set("name", "Named");
    EXPECT_EQ(u8(n->get("name")), "Named");
    n->call("print_stray_nodes");
    n->call("update_configuration_warning");
    memdelete(n);

    EXPECT_TRUE(ClassDB::can_instance("ResourcePreloader"));
    EXPECT_FALSE(ClassDB::can_instance("InstancePlaceholder"));
    EXPECT_FALSE(ClassDB::can_instance("SceneTreeTimer"));
    EXPECT_EQ(ClassDB::get_integer_constant("SceneTree", "GROUP_CALL_UNIQUE"), 4);
    EXPECT_EQ(ClassDB::get_integer_constant("SceneTree", "STRETCH_ASPECT_EXPAND"), 4);
}

} // namespace orvik::test
