// Input dispatch through the viewports' input groups, and scene changes
// with their deferred swap.

#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "scene/resources/packed_scene.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {

namespace {

// Script callbacks for the three input passes; "Handler" marks input handled.
Ref<ToyScript> input_script(std::vector<std::string>* p_log, SceneTree** p_tree, const char* p_handler) {
    Ref<ToyScript> script = memnew(ToyScript);
    for (const char* m : {"_input", "_unhandled_input", "_unhandled_key_input"}) {
        const std::string method = m;
        const std::string handler = p_handler;
        script->add_method(m, [=](Object* p_owner, const Variant**, int, Variant::CallError&) {
            const std::string name = u8(Object::cast_to<Node>(p_owner)->get_name());
            p_log->push_back(name + ":" + method);
            if (name + ":" + method == handler) (*p_tree)->set_input_as_handled();
            return Variant();
        });
    }
    return script;
}

Ref<InputEventKey> key_event(bool p_pressed) {
    Ref<InputEventKey> k;
    k.instance();
    k->set_pressed(p_pressed);
    k->set_scancode(KEY_A);
    return k;
}

} // namespace

TEST_F(SceneTreeTest, InputPassesRunReverseTreeOrderUntilHandled) {
    struct Case {
        const char* handler;
        const char* expected;
    } cases[] = {
        {"", "B:_input A:_input B:_unhandled_input A:_unhandled_input B:_unhandled_key_input A:_unhandled_key_input"},
        {"B:_input", "B:_input"},
        {"A:_unhandled_input", "B:_input A:_input B:_unhandled_input A:_unhandled_input"},
    };
    root()->set_attach_to_screen_rect(Rect2(0, 0, 640, 480));
    for (const Case& c : cases) {
        Node* a = make("A", false);
        Node* b = make("B", false);
        Ref<ToyScript> script = input_script(&log, &tree, c.handler);
        attach_script(a, script);
        attach_script(b, script);
        root()->add_child(a);
        root()->add_child(b);
        log.clear();
        const int64_t before = tree->get_event_count();
        tree->input_event(key_event(true));
        EXPECT_EQ(joined(log), c.expected) << c.handler;
        EXPECT_EQ(tree->get_event_count(), before + 1);
        EXPECT_EQ(tree->is_input_handled(), String(c.handler) != "");
        memdelete(a);
        memdelete(b);
    }
}

TEST_F(SceneTreeTest, PausedNodesAndHiddenViewportsGetNoInput) {
    Node* a = make("A", false);
    attach_script(a, input_script(&log, &tree, ""));
    root()->add_child(a);
    root()->set_attach_to_screen_rect(Rect2());
    tree->input_event(key_event(true)); // the root is shown nowhere
    EXPECT_TRUE(log.empty());
    root()->set_attach_to_screen_rect(Rect2(0, 0, 10, 10));
    tree->set_pause(true);
    tree->input_event(key_event(true));
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTreeTest, DroppedFilesAndMenuActionsBecomeSignals) {
    Node* listener = make("L", false);
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_method("_on", [&](Object*, const Variant** p_args, int p_argc, Variant::CallError&) {
        std::string line = "on";
        for (int i = 0; i < p_argc; i++) line += "," + u8(*p_args[i]);
        log.push_back(line);
        return Variant();
    });
    attach_script(listener, script);
    tree->connect("files_dropped", listener, "_on");
    tree->connect("global_menu_action", listener, "_on");
    tree->drop_files(Vector<String>(), 2);
    tree->global_menu_action(Variant(), 7);
    EXPECT_EQ(joined(log), "on,[],2 on,Null,7");
    EXPECT_EQ(tree->get_event_count(), 0);
    memdelete(listener);
}

class SceneChangeTest : public SceneTreeTest {
protected:
    Ref<PackedScene> scene_of(const char* p_root, const char* p_child) {
        Ref<PackedScene> ps;
        ps.instance();
        const int r = ps->get_state()->add_node(-1, "RecordingNode", p_root);
        ps->get_state()->add_node(r, "Node", p_child);
        return ps;
    }
};

TEST_F(SceneChangeTest, ChangesSwapAtTheNextFlush) {
    Node* first = make("First", false);
    tree->add_current_scene(first);
    EXPECT_EQ(tree->get_current_scene(), first);

    EXPECT_EQ(tree->change_scene_to(scene_of("Second", "Child")), OK);
    EXPECT_EQ(tree->get_current_scene(), first);
    MessageQueue::get_singleton()->flush();
    Node* second = tree->get_current_scene();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(u8(second->get_name()), "Second");
    EXPECT_EQ(root()->get_child(root()->get_child_count() - 1), second);
    EXPECT_EQ(second->get_node(NodePath("Child"))->get_owner(), second);

    EXPECT_EQ(tree->change_scene_to(Ref<PackedScene>()), OK);
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(tree->get_current_scene(), nullptr);
    EXPECT_EQ(root()->get_child_count(), 0);
}

TEST_F(SceneChangeTest, FailuresKeepTheCurrentScene) {
    Node* first = make("First", false);
    tree->add_current_scene(first);
    ReportCatcher reports;
    EXPECT_EQ(tree->change_scene("res://does/not/exist.tscn"), ERR_CANT_OPEN);
    Ref<PackedScene> empty;
    empty.instance();
    EXPECT_EQ(tree->change_scene_to(empty), ERR_CANT_CREATE);
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(tree->get_current_scene(), first);

    // set_current_scene takes only children of the root; null clears.
    Node* grandchild = make("G", false);
    first->add_child(grandchild);
    tree->set_current_scene(grandchild);
    EXPECT_TRUE(reports.has_error("Condition \"p_scene && p_scene->get_parent() != root\" is true."));
    EXPECT_EQ(tree->get_current_scene(), first);
    tree->set_current_scene(nullptr);
    EXPECT_EQ(tree->get_current_scene(), nullptr);
    EXPECT_EQ(root()->get_child_count(), 1);
    EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
}

TEST_F(SceneChangeTest, AChangeMetByQuitFreesBothScenes) {
    RecordingNode* first = make("First");
    first->log_deletion = true;
    tree->add_current_scene(first);
    tree->change_scene_to(scene_of("Second", "Child"));
    tree->quit();
    const int32_t orphans = Node::orphan_node_count.load();
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(tree->get_current_scene(), nullptr);
    EXPECT_EQ(root()->get_child_count(), 0);
    // The first scene left the tree and was freed; the two nodes of the
    // second, never in the tree, were freed as orphans.
    EXPECT_EQ(Node::orphan_node_count.load(), orphans - 2);
    EXPECT_NE(std::find(log.begin(), log.end(), "First:deleted"), log.end());
}

} // namespace orvik::test
