// Timers and tweens kept by the tree: when they count, fire and leave.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

TEST_F(SceneTreeTest, TimerEdgeCases) {
    // Zero seconds fires at the first step with a positive delta.
    Ref<SceneTreeTimer> zero = tree->create_timer(0.0f);
    tree->idle(0.0f);
    EXPECT_EQ(zero->get_time_left(), 0.0f);
    tree->idle(0.1f);
    EXPECT_LT(zero->get_time_left(), 0.0f);

    // Ignoring the time scale counts the engine's own frame step instead of
    // the delta handed to the step (0 until the frame loop sets it).
    Ref<SceneTreeTimer> unscaled = tree->create_timer(1.0f);
    unscaled->set_ignore_time_scale(true);
    tree->idle(0.5f);
    EXPECT_FLOAT_EQ(unscaled->get_time_left(), 1.0f - Engine::get_singleton()->get_frame_step());

    // A timer made by a timeout handler waits for the next step.
    Ref<SceneTreeTimer> first = tree->create_timer(0.05f);
    Ref<SceneTreeTimer> made;
    Node* listener = make("L", false);
    Ref<ToyScript> script = memnew(ToyScript);
    script->add_method("_on_timeout", [&](Object*, const Variant**, int, Variant::CallError&) {
        made = tree->create_timer(0.0f);
        made->set_time_left(-1.0f);
        return Variant();
    });
    attach_script(listener, script);
    first->connect("timeout", listener, "_on_timeout");
    tree->idle(0.1f);
    ASSERT_TRUE(made.is_valid());
    EXPECT_FLOAT_EQ(made->get_time_left(), -1.0f);
    tree->idle(0.1f);
    EXPECT_FLOAT_EQ(made->get_time_left(), -1.1f);

    // After finish a timer still held has no connections left.
    Ref<SceneTreeTimer> held = tree->create_timer(5.0f);
    held->connect("timeout", listener, "_on_timeout");
    tree->finish();
    List<Object::Connection> conns;
    held->get_all_signal_connections(&conns);
    EXPECT_EQ(conns.size(), 0);
    memdelete(listener);
    tree->init(); // the fixture finishes the tree again
}

TEST_F(SceneTreeTest, TweensAreListedAndSteppedInTheirOwnMode) {
    Ref<SceneTreeTween> idle_tween = tree->create_tween();
    Ref<SceneTreeTween> physics_tween = tree->create_tween();
    physics_tween->set_process_mode(SceneTreeTween::TWEEN_PROCESS_PHYSICS);
    Array listed = tree->get_processed_tweens();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(Object::cast_to<SceneTreeTween>(listed[0].operator Object*()), idle_tween.ptr());

    // A tween without tweeners ends at its first step in its own mode.
    ReportCatcher reports;
    tree->iteration(0.1f);
    EXPECT_EQ(tree->get_processed_tweens().size(), 1);
    EXPECT_TRUE(idle_tween->is_valid());
    EXPECT_FALSE(physics_tween->is_valid());
    tree->idle(0.1f);
    EXPECT_EQ(tree->get_processed_tweens().size(), 0);
    EXPECT_TRUE(reports.mentions("Tween without commands, aborting."));

    // A node's tween is bound to the node.
    Node* n = make("N", false);
    root()->add_child(n);
    Ref<SceneTreeTween> bound = n->create_tween();
    ASSERT_TRUE(bound.is_valid());
    EXPECT_EQ(tree->get_processed_tweens().size(), 1);
    tree->set_pause(true);
    EXPECT_FALSE(bound->can_process(true));
    n->set_pause_mode(Node::PAUSE_MODE_PROCESS);
    EXPECT_TRUE(bound->can_process(true));
}

} // namespace orvik::test
