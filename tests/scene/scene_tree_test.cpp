// The tree as a main loop: construction, quitting, pausing, the window
// notifications, idle callbacks, the deletion queue and registration.

#include "core/class_db.h"
#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(SceneTreeTest, RootIsNamedAndCounted) {
    EXPECT_EQ(u8(root()->get_name()), "root");
    EXPECT_TRUE(root()->is_inside_tree());
    EXPECT_EQ(root()->get_viewport(), root());
    EXPECT_EQ(tree->get_node_count(), 1);
    root()->add_child(make("A", false));
    EXPECT_EQ(tree->get_node_count(), 2);
    EXPECT_EQ(SceneTree::get_singleton(), tree);
}

TEST_F(SceneTreeTest, ASecondTreeNeverReplacesTheSingleton) {
    SceneTree* second = memnew(SceneTree);
    EXPECT_EQ(SceneTree::get_singleton(), tree);
    memdelete(second);
    EXPECT_EQ(SceneTree::get_singleton(), tree);
}

TEST_F(SceneTreeTest, DebugColoursStartAtTheirDefaultsAndStoreWhatIsSet) {
    EXPECT_EQ(tree->get_debug_collisions_color(), Color(0.0, 0.6, 0.7, 0.42));
    EXPECT_EQ(tree->get_debug_collision_contact_color(), Color(1.0, 0.2, 0.1, 0.8));
    EXPECT_EQ(tree->get_debug_navigation_color(), Color(0.1, 1.0, 0.7, 0.4));
    EXPECT_EQ(tree->get_debug_navigation_disabled_color(), Color(1.0, 0.7, 0.1, 0.4));
    tree->set_debug_collisions_color(Color(1, 0, 0));
    tree->set_debug_collision_contact_color(Color(0, 1, 0));
    tree->set_debug_navigation_color(Color(0, 0, 1));
    tree->set_debug_navigation_disabled_color(Color(1, 1, 0));
    EXPECT_EQ(tree->get_debug_collisions_color(), Color(1, 0, 0));
    EXPECT_EQ(tree->get_debug_collision_contact_color(), Color(0, 1, 0));
    EXPECT_EQ(tree->get_debug_navigation_color(), Color(0, 0, 1));
    EXPECT_EQ(tree->get_debug_navigation_disabled_color(), Color(1, 1, 0));
    // The debug switches hold no state.
    tree->call("set_debug_collisions_hint", true);
    tree->call("set_debug_navigation_hint", true);
    EXPECT_FALSE(bool(tree->call("is_debugging_collisions_hint")));
    EXPECT_FALSE(bool(tree->call("is_debugging_navigation_hint")));
}

TEST_F(SceneTreeTest, QuitSetsTheExitCodeAndEndsTheSteps) {
    SceneTestOS& os = scene_test_os();
    struct Case {
        bool preset;
        int code;
        int expected;
    } cases[] = {{true, -1, 3}, {false, -1, 0}, {false, 5, 5}};
    for (const Case& c : cases) {
        os.set_exit_code(c.preset ? 3 : 0);
        os.custom_code = c.preset;
        SceneTree* t = memnew(SceneTree);
        t->init();
        EXPECT_FALSE(t->idle(0.1f));
        t->quit(c.code);
        EXPECT_EQ(os.get_exit_code(), c.expected);
        EXPECT_TRUE(os.is_custom_exit_code());
        EXPECT_TRUE(t->iteration(0.1f));
        EXPECT_TRUE(t->idle(0.1f));
        t->finish();
        memdelete(t);
    }
}

TEST_F(SceneTreeTest, WindowRequestsReachEveryNodeThenQuitWhenAccepted) {
    RecordingNode* n = make("N");
    root()->add_child(n);
    struct Case {
        int what;
        bool accept;
        bool quits;
    } cases[] = {
        {MainLoop::NOTIFICATION_WM_QUIT_REQUEST, false, false},
        {MainLoop::NOTIFICATION_WM_GO_BACK_REQUEST, false, false},
        {MainLoop::NOTIFICATION_WM_QUIT_REQUEST, true, true},
    };
    for (const Case& c : cases) {
        log.clear();
        tree->set_auto_accept_quit(c.accept);
        tree->set_quit_on_go_back(c.accept);
        tree->notification(c.what);
        EXPECT_EQ(joined(log), "N:" + std::to_string(c.what));
        EXPECT_EQ(tree->idle(0.1f), c.quits);
    }
}

namespace {
// Callbacks stay registered for the whole process: they count into a static.
int idle_callback_calls = 0;
void idle_callback_count() { idle_callback_calls++; }
} // namespace

TEST_F(SceneTreeTest, IdleCallbacksRunEveryStep) {
    SceneTree::add_idle_callback(&idle_callback_count);
    const int before = idle_callback_calls;
    tree->iteration(0.1f);
    tree->idle(0.1f);
    tree->input_event(Ref<InputEvent>());
    EXPECT_EQ(idle_callback_calls - before, 3);
}

TEST_F(SceneTreeTest, DeletionQueueFreesOnceAndSkipsFreedObjects) {
    RecordingNode* a = make("A");
    RecordingNode* b = make("B");
    a->log_deletion = true;
    root()->add_child(a);
    root()->add_child(b);
    a->queue_delete();
    a->queue_delete();
    EXPECT_TRUE(a->is_queued_for_deletion());
    b->queue_delete();
    memdelete(b); // gone before the flush: skipped without a word
    log.clear();
    ReportCatcher reports;
    tree->idle(0.1f);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(root()->get_child_count(), 0);
    EXPECT_EQ(joined(log), "A:deleted A:exit");
}

TEST_F(SceneTreeTest, TimersCountDownAfterDeletionsAndFireOnce) {
    Ref<SceneTreeTimer> t = tree->create_timer(0.5f);
    Node* target = make("T", false);
    root()->add_child(target);
    int fired = 0;
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_method("_on_timeout", [&](Object*, const Variant**, int, Variant::CallError&) {
        fired++;
        return Variant();
    });
    attach_script(target, script);
    t->connect("timeout", target, "_on_timeout");
    const float expected[] = {0.3f, 0.1f, -0.1f};
    for (float left : expected) {
        tree->idle(0.2f);
        EXPECT_NEAR(t->get_time_left(), left, 1e-6);
    }
    EXPECT_EQ(fired, 1);
    tree->idle(0.2f);
    EXPECT_EQ(fired, 1);

    Ref<SceneTreeTimer> held = tree->create_timer(1.0f, false);
    tree->set_pause(true);
    tree->idle(0.5f);
    EXPECT_FLOAT_EQ(held->get_time_left(), 1.0f);
}

TEST(SceneRegistrationTest, TheTreeIsMadeByName) {
    ensure_scene_setup();
    Object* made = ClassDB::instance("SceneTree");
    ASSERT_NE(made, nullptr);
    SceneTree* made_tree = Object::cast_to<SceneTree>(made);
    ASSERT_NE(made_tree, nullptr);
    made_tree->init();
    made_tree->finish();
    memdelete(made);
    EXPECT_TRUE(ClassDB::class_exists("Node"));
    EXPECT_TRUE(ClassDB::can_instance("Node"));
    EXPECT_EQ(ClassDB::get_integer_constant("Node", "NOTIFICATION_PATH_CHANGED"), 23);
}

} // namespace orvik::test
