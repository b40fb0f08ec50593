// Whether a current value differs from its default (the float tolerance,
// NaN, freed objects, mixed types, containers) and where a default comes
// from when no scene stores one: the script, the class, or an indexed name.

#include "scene/property_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/resources/text_file.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {
namespace {

class PropertyUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ensure_scene_setup(); }
};

TEST_F(PropertyUtilsTest, ValuesDifferAsThePackerCompares) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Node* live = memnew(Node);
    Node* freed = memnew(Node);
    const Variant freed_value = freed;
    memdelete(freed);
    Array a, b;
    a.push_back(1);
    b.push_back(1);
    Dictionary d1, d2;
    d1["x"] = 1;
    d1["y"] = 2;
    d2["y"] = 2;
    d2["x"] = 1;
    struct Case {
        Variant current;
        Variant def;
        bool different;
    };
    const Case cases[] = {
        {1.0, 1.000009, false},
        {1000.0, 1000.009, false},
        {1.0, 1.000011, true},
        {1000.0, 1000.011, true},
        {0.0, 0.00001, true},
        {0.0, -0.0, false},
        {nan, nan, true},
        {1.0, 1.0 + 1e-12, false},
        {1, 1.0, true},
        {freed_value, Variant(), false},
        {freed_value, Variant(live), true},
        {a, b, false},
        {d1, d2, true},
        {"text", "text", false},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(PropertyUtils::is_property_value_different(cases[i].current, cases[i].def), cases[i].different)
            << "case " << i;
    }
    memdelete(live);
}

TEST_F(PropertyUtilsTest, DefaultsComeFromTheClassAndIndexedNamesHaveAValidNil) {
    Node* node = memnew(Node);
    bool valid = false;
    bool class_default = false;
    const Variant name_default = PropertyUtils::get_property_default_value(node, "pause_mode", &valid, nullptr, true, nullptr,
                                                                              &class_default);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(class_default);
    EXPECT_EQ(name_default, ClassDB::class_get_default_property_value("Node", "pause_mode"));
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {{"points/12", true}, {"points/", false}, {"points/1a", false},
                          {"no_such_property", false}, {"a/b/7", true}};
    for (const Case& c : cases) {
        const Variant value = PropertyUtils::get_property_default_value(node, c.name, &valid, nullptr, true, nullptr,
                                                                         &class_default);
        EXPECT_EQ(value.get_type(), Variant::NIL) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_TRUE(class_default) << c.name;
    }
    memdelete(node);
}

TEST_F(PropertyUtilsTest, AScriptDefaultComesBeforeTheClassDefault) {
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_property("speed", 4);
    Node* node = memnew(Node);
    node->set_script(script.get_ref_ptr());
    bool valid = false;
    bool class_default = true;
    EXPECT_EQ(int(PropertyUtils::get_property_default_value(node, "speed", &valid, nullptr, true, nullptr, &class_default)), 4);
    EXPECT_TRUE(valid);
    EXPECT_FALSE(class_default);
    memdelete(node);
}

TEST_F(PropertyUtilsTest, AFreshTextFileMadeByNameHoldsNoTextAndReadsAFileOnRequest) {
    Object* made = ClassDB::instance("TextFile");
    ASSERT_NE(made, nullptr);
    Ref<TextFile> file(Object::cast_to<TextFile>(made));
    ASSERT_TRUE(file.is_valid());
    EXPECT_FALSE(file->has_text());
    EXPECT_EQ(file->get_text(), "");
    {
        ReportCatcher catcher;
        EXPECT_NE(file->load_text("/nonexistent/orvik/file.txt"), OK);
    }
    EXPECT_FALSE(file->has_text());
}

// A node X of scene "inner", whose root is instanced in scene "mid", whose
// root is instanced in the scene being saved: mid's value for X is the
// default, inner's only when mid stores none.
TEST_F(PropertyUtilsTest, TheOuterInstancedSceneStoresTheDefaultBeforeTheInnerOne) {
    Ref<SceneState> inner;
    inner.instance();
    inner->add_node(-1, "Node", "Inner");
    inner->add_node(0, "Node", "X");
    inner->add_node_property(1, "pause_mode", 1);
    inner->add_node_property(1, "process_priority", 5);
    Ref<SceneState> mid;
    mid.instance();
    mid->add_node(-1, "Node", "Mid");
    mid->add_node(0, StringName(), "Inner");
    mid->add_node(1, StringName(), "X");
    mid->add_node_property(2, "pause_mode", 2);

    Node* outer = memnew(Node);
    Node* mid_root = memnew(Node);
    Node* inner_root = memnew(Node);
    Node* x = memnew(Node);
    mid_root->set_name("Mid");
    inner_root->set_name("Inner");
    x->set_name("X");
    outer->add_child(mid_root);
    mid_root->add_child(inner_root);
    inner_root->add_child(x);
    mid_root->set_owner(outer);
    inner_root->set_owner(mid_root);
    x->set_owner(inner_root);
    mid_root->set_filename("res://mid.tscn");
    mid_root->set_scene_instance_state(mid);
    inner_root->set_filename("res://inner.tscn");
    inner_root->set_scene_instance_state(inner);

    bool placed_by_owner = false;
    const Vector<SceneState::PackState> stack = PropertyUtils::get_node_states_stack(x, outer, &placed_by_owner);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack[0].state, mid);
    EXPECT_EQ(stack[0].node, 2);
    EXPECT_EQ(stack[1].state, inner);
    EXPECT_EQ(stack[1].node, 1);
    EXPECT_TRUE(placed_by_owner);

    bool valid = false;
    EXPECT_EQ(int(PropertyUtils::get_property_default_value(x, "pause_mode", &valid, &stack)), 2);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(PropertyUtils::get_property_default_value(x, "process_priority", &valid, nullptr, true, outer)), 5);
    EXPECT_TRUE(valid);
    memdelete(outer);
}

// Base scenes that inherit from each other in a cycle: the walk reports it
// and stops instead of looping while a scene is packed.
TEST_F(PropertyUtilsTest, ACycleOfBaseScenesIsReportedAndTheWalkEnds) {
    Ref<PackedScene> a;
    a.instance();
    Ref<PackedScene> b;
    b.instance();
    a->get_state()->add_node(-1, "Node", "Root");
    b->get_state()->add_node(-1, "Node", "Root");
    b->get_state()->add_node_property(0, "process_priority", 7);
    a->get_state()->set_base_scene(b);
    b->get_state()->set_base_scene(a);

    Node* root = memnew(Node);
    root->set_scene_inherited_state(a->get_state());
    bool placed_by_owner = true;
    Vector<SceneState::PackState> stack;
    {
        ReportCatcher catcher;
        stack = PropertyUtils::get_node_states_stack(root, root, &placed_by_owner);
        EXPECT_TRUE(catcher.mentions("cycle")) << catcher.count();
    }
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack[0].state, a->get_state());
    EXPECT_EQ(stack[1].state, b->get_state());
    EXPECT_FALSE(placed_by_owner);
    EXPECT_EQ(int(PropertyUtils::get_property_default_value(root, "process_priority", nullptr, &stack)), 7);
    memdelete(root);
    // The two scenes hold each other: let go so that both are freed.
    a->get_state()->set_base_scene(Ref<PackedScene>());
}

} // namespace
} // namespace orvik::test
