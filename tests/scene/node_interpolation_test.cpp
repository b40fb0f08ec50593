// Physics interpolation of nodes: the mode's inheritance, the stored flag,
// the reset notification and the reset request of added branches.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

namespace {

// A - B - C, with D under A beside B; all logged, none inside a tree yet.
struct InterpolationBranch {
    RecordingNode* a;
    RecordingNode* b;
    RecordingNode* c;
    RecordingNode* d;
};

} // namespace

class NodeInterpolationTest : public SceneTreeTest {
protected:
    InterpolationBranch branch() {
        InterpolationBranch br{make("A"), make("B"), make("C"), make("D")};
        br.a->add_child(br.b);
        br.b->add_child(br.c);
        br.a->add_child(br.d);
        return br;
    }
};

TEST_F(NodeInterpolationTest, ModesPassTheFlagDownAndStopWhereNothingChanges) {
    InterpolationBranch br = branch();
    EXPECT_TRUE(br.a->is_physics_interpolated()); // before any tree
    EXPECT_EQ(br.a->get_physics_interpolation_mode(), Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
    root()->add_child(br.a);
    br.c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
    log.clear();

    // Off on A: A, B and D go off; C keeps its own mode and is not visited.
    br.a->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
    EXPECT_EQ(joined(log), "A:interpolated=0 B:interpolated=0 D:interpolated=0");
    EXPECT_TRUE(br.c->is_physics_interpolated());

    // On over a flag that is already set calls no hook.
    log.clear();
    br.c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
    br.d->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
    EXPECT_EQ(joined(log), "");

    // Inherit outside the tree is true at once, and re-inherits on entering.
    root()->remove_child(br.a);
    br.b->remove_child(br.c);
    br.c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
    EXPECT_TRUE(br.c->is_physics_interpolated());
    EXPECT_FALSE(br.b->is_physics_interpolated()); // leaving keeps the last value
    br.b->add_child(br.c);
    root()->add_child(br.a);
    EXPECT_FALSE(br.b->is_physics_interpolated());
    EXPECT_FALSE(br.c->is_physics_interpolated());

    // The script interface reaches the same operations.
    br.a->set("physics_interpolation_mode", int(Node::PHYSICS_INTERPOLATION_MODE_INHERIT));
    EXPECT_TRUE(bool(br.c->call("is_physics_interpolated")));
    EXPECT_EQ(int(br.a->get("physics_interpolation_mode")), 0);
}

TEST_F(NodeInterpolationTest, TurningOffResetsTheBranchFirstOnlyWithTheSwitchOn) {
    InterpolationBranch br = branch();
    root()->add_child(br.a);
    const std::string reset = std::to_string(Node::NOTIFICATION_RESET_PHYSICS_INTERPOLATION);

    log.clear();
    br.b->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
    EXPECT_EQ(joined(log), "B:interpolated=0 C:interpolated=0");

    br.b->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
    tree->set_physics_interpolation_enabled(true);
    log.clear();
    br.b->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
    EXPECT_EQ(joined(log), "B:" + reset + " C:" + reset + " B:interpolated=0 C:interpolated=0");

    // A reset on a node that is not interpolated does nothing, even with an
    // interpolated child; every node of a reset branch hears it.
    br.c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
    log.clear();
    br.b->reset_physics_interpolation();
    EXPECT_EQ(joined(log), "");
    br.a->call("reset_physics_interpolation");
    EXPECT_EQ(joined(log), "A:" + reset + " B:" + reset + " C:" + reset + " D:" + reset);
}

TEST_F(NodeInterpolationTest, AddedBranchesRequestAResetWhenTheSwitchIsOn) {
    InterpolationBranch br = branch();
    br.c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
    root()->add_child(br.a);
    EXPECT_FALSE(br.a->_is_physics_interpolation_reset_requested());

    Node* parent = make("P", false);
    root()->add_child(parent);
    root()->remove_child(br.a);
    tree->set_physics_interpolation_enabled(true);
    parent->add_child(br.a);
    EXPECT_TRUE(br.a->_is_physics_interpolation_reset_requested());
    EXPECT_TRUE(br.b->_is_physics_interpolation_reset_requested());
    EXPECT_FALSE(br.c->_is_physics_interpolation_reset_requested()); // not interpolated
    EXPECT_TRUE(br.d->_is_physics_interpolation_reset_requested());
    EXPECT_FALSE(parent->_is_physics_interpolation_reset_requested());

    // The combined test needs the tree, the switch and the flag.
    EXPECT_TRUE(br.a->is_physics_interpolated_and_enabled());
    EXPECT_FALSE(br.c->is_physics_interpolated_and_enabled());
    tree->set_physics_interpolation_enabled(false);
    EXPECT_FALSE(br.a->is_physics_interpolated_and_enabled());
    tree->set_physics_interpolation_enabled(true);
    parent->remove_child(br.a);
    EXPECT_TRUE(br.a->is_physics_interpolated());
    EXPECT_FALSE(br.a->is_physics_interpolated_and_enabled());
    memdelete(br.a);
}

} // namespace orvik::test
