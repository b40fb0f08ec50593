// Node2D over the recording rendering server: lazy decomposition of a set
// matrix (against an independent float32 model in numpy), the values and
// their recomposition, the scale clamp, z order, movement, the global
// setters, the walk to an ancestor and the transform notices.

#include <cmath>
#include <fstream>
#include <sstream>

#include "scene/2d/node_2d.h"
#include "tests/scene/2d/canvas_item_fixture.h"
#include "tests/support/source_paths.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

namespace {

// Logs the transform notices a Node2D hears.
class NoticedNode2D : public Node2D {
    ORVCLASS(NoticedNode2D, Node2D);

protected:
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_LOCAL_TRANSFORM_CHANGED) local_notices++;
        if (p_what == NOTIFICATION_TRANSFORM_CHANGED) global_notices++;
    }

public:
    int local_notices = 0;
    int global_notices = 0;
};

constexpr float PI_F = 3.14159265f;

} // namespace

class Node2DTest : public CanvasSceneTest {
protected:
    void SetUp() override {
        CanvasSceneTest::SetUp();
        static bool registered = [] {
            ClassDB::register_class<NoticedNode2D>();
            return true;
        }();
        (void)registered;
    }
    template <class T = Node2D>
    T* node(const char* p_name, Node* p_parent = nullptr) {
        T* n = memnew(T);
        n->set_name(p_name);
        if (p_parent) p_parent->add_child(n);
        return n;
    }
    int server_calls() const { return VisualServerRaster::changes[1]; }
};

TEST_F(Node2DTest, ANewNodeIsAtTheOriginWithoutServerCalls) {
    Node2D* n = node("n");
    EXPECT_EQ(n->get_position(), Vector2());
    EXPECT_EQ(n->get_rotation(), 0.0f);
    EXPECT_EQ(n->get_scale(), Vector2(1, 1));
    EXPECT_EQ(n->get_z_index(), 0);
    EXPECT_TRUE(n->is_z_relative());
    EXPECT_EQ(n->get_transform(), Transform2D());
    EXPECT_EQ(server_item(n)->xform, Transform2D());
    EXPECT_EQ(server_item(n)->z_index, 0);
    EXPECT_TRUE(server_item(n)->z_relative);
    memdelete(n);
}

TEST_F(Node2DTest, SetMatricesDecomposeAsTheFloat32Model) {
    const Transform2D cases[] = {
        Transform2D(0, 2, -3, 0, 5, 6),         // rotated a quarter turn, scale (2, 3)
        Transform2D(-1, 0, 0, 1, 0, 0),         // mirrored
        Transform2D(1, 0.5f, 0.25f, 1, -7, 2),  // skewed
        Transform2D(0.6f, -0.8f, 1.6f, 1.2f, 1e3f, -1e3f),
        Transform2D(0, 0, 0, 0, 1, 1),          // singular
        Transform2D(-2, -2, 3, -3, 0.5f, 0.25f),
    };
    TempDir dir;
    {
        std::ofstream in(dir / "in.txt");
        in.precision(9);
        for (const Transform2D& t : cases)
            in << t[0].x << " " << t[0].y << " " << t[1].x << " " << t[1].y << " " << t[2].x << " " << t[2].y << "\n";
    }
    const std::string oracle = source_dir() + "/tests/scene/2d/node_2d_decompose_oracle.py";
    ASSERT_EQ(run_command("/usr/bin/python3 '" + oracle + "' < '" + (dir / "in.txt").string() + "' > '" +
                          (dir / "out.txt").string() + "'"),
              0);
    std::istringstream out(read_file(dir / "out.txt"));
    Node2D* n = node("n");
    for (const Transform2D& t : cases) {
        float px, py, rot, sx, sy;
        ASSERT_TRUE(out >> px >> py >> rot >> sx >> sy);
        n->set_transform(t);
        EXPECT_EQ(server_item(n)->xform, t) << "published as given";
        EXPECT_EQ(n->get_transform(), t) << "not recomposed by a read";
        const Vector2 pos = n->get_position();
        const Vector2 scale = n->get_scale();
        EXPECT_EQ(pos, Vector2(px, py)) << String(t).utf8().get_data();
        EXPECT_NEAR(n->get_rotation(), rot, 1e-6f) << String(t).utf8().get_data();
        EXPECT_NEAR(scale.x, sx, 1e-6f * std::max(1.0f, std::fabs(sx))) << String(t).utf8().get_data();
        EXPECT_NEAR(scale.y, sy, 1e-6f * std::max(1.0f, std::fabs(sy))) << String(t).utf8().get_data();
    }
    memdelete(n);
}

TEST_F(Node2DTest, ValuesRecomposeWithoutSkew) {
    Node2D* n = node("n");
    n->set_transform(Transform2D(-1, 0, 0, 1, 0, 0));
    EXPECT_NEAR(n->get_rotation(), PI_F, 1e-6f);
    EXPECT_EQ(n->get_scale(), Vector2(1, -1));
    n->set_position(Vector2()); // recomposes from the values
    EXPECT_TRUE(n->get_transform().is_equal_approx(Transform2D(-1, 0, 0, 1, 0, 0)));

    n->set_transform(Transform2D(1, 0, 1, 1, 0, 0)); // skewed: y axis (1, 1)
    n->set_position(Vector2(3, 4));
    const Transform2D t = n->get_transform();
    EXPECT_NEAR(t[0].dot(t[1]), 0.0f, 1e-6f) << "the skew is gone";
    EXPECT_NEAR(t[1].length(), std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(t[2], Vector2(3, 4));
    EXPECT_EQ(server_item(n)->xform, t);
    memdelete(n);
}

TEST_F(Node2DTest, ScaleComponentsKeepAwayFromZero) {
    struct Case {
        Vector2 given;
        Vector2 stored;
    };
    const Case cases[] = {
        {Vector2(0, -0.000001f), Vector2(0.00001f, 0.00001f)},
        {Vector2(-0.5f, 2), Vector2(-0.5f, 2)},
        {Vector2(0.00001f, -0.00001f), Vector2(0.00001f, -0.00001f)},
    };
    Node2D* n = node("n");
    for (const Case& c : cases) {
        n->set_scale(c.given);
        EXPECT_EQ(n->get_scale(), c.stored) << c.given.x << "," << c.given.y;
    }
    n->set_scale(Vector2(3, 3));
    n->apply_scale(Vector2(0, 1));
    EXPECT_EQ(n->get_scale(), Vector2(0.00001f, 3));
    n->set_scale(Vector2(NAN, 1));
    EXPECT_TRUE(std::isnan(n->get_scale().x));
    memdelete(n);
}

TEST_F(Node2DTest, DegreesAreNotWrapped) {
    Node2D* n = node("n");
    n->set_rotation_degrees(450);
    EXPECT_NEAR(n->get_rotation(), 7.853981f, 1e-5f);
    EXPECT_NEAR(n->get_rotation_degrees(), 450.0f, 1e-3f);
    n->set("rotation_degrees", -720.0);
    EXPECT_NEAR(float(n->get("rotation")), -4 * PI_F, 1e-5f);
    memdelete(n);
}

TEST_F(Node2DTest, ZIndexLimitsAndServerCalls) {
    Node2D* n = node("n");
    for (int z : {4096, -4096, 17}) {
        n->set_z_index(z);
        EXPECT_EQ(n->get_z_index(), z);
        EXPECT_EQ(server_item(n)->z_index, z);
    }
    for (int z : {4097, -4097}) {
        reports.clear();
        n->set_z_index(z);
        EXPECT_EQ(n->get_z_index(), 17);
        EXPECT_EQ(server_item(n)->z_index, 17);
        EXPECT_TRUE(reports.mentions(z > 0 ? "p_z > VisualServer::CANVAS_ITEM_Z_MAX"
                                           : "p_z < VisualServer::CANVAS_ITEM_Z_MIN"));
    }
    int before = server_calls();
    n->set_z_index(17);
    EXPECT_EQ(server_calls(), before + 1) << "the same z index is sent again";
    before = server_calls();
    n->set_z_as_relative(true);
    EXPECT_EQ(server_calls(), before) << "the same relative flag is not";
    n->set_z_as_relative(false);
    EXPECT_FALSE(server_item(n)->z_relative);
    memdelete(n);
}

TEST_F(Node2DTest, MovingAlongLocalAxes) {
    Node2D* n = node("n");
    struct Case {
        bool y_axis;
        bool scaled;
        Vector2 moved;
    };
    const Case cases[] = {
        {false, false, Vector2(0, 10)}, {false, true, Vector2(0, 30)},
        {true, false, Vector2(-10, 0)}, {true, true, Vector2(-20, 0)},
    };
    for (const Case& c : cases) {
        n->set_transform(Transform2D());
        n->set_rotation(PI_F / 2);
        n->set_scale(Vector2(3, 2));
        if (c.y_axis) {
            n->move_y(10, c.scaled);
        } else {
            n->call("move_local_x", 10.0, c.scaled);
        }
        EXPECT_NEAR(n->get_position().x, c.moved.x, 1e-4f) << c.y_axis << c.scaled;
        EXPECT_NEAR(n->get_position().y, c.moved.y, 1e-4f) << c.y_axis << c.scaled;
    }
    n->set_transform(Transform2D());
    n->look_at(Vector2(0, -5));
    EXPECT_NEAR(n->get_rotation(), -PI_F / 2, 1e-6f);
    n->translate(Vector2(1, 1));
    n->rotate(PI_F / 2);
    EXPECT_NEAR(n->get_rotation(), 0.0f, 1e-6f);
    EXPECT_EQ(n->get_position(), Vector2(1, 1));
    memdelete(n);
}

TEST_F(Node2DTest, GlobalSettersWorkThroughTheParentItem) {
    Node2D* parent = node("parent", root());
    parent->set_position(Vector2(100, 0));
    parent->set_scale(Vector2(2, 4));
    Node2D* child = node("child", parent);
    child->set_global_position(Vector2(150, 0));
    EXPECT_EQ(child->get_position(), Vector2(25, 0));
    EXPECT_EQ(child->get_global_position(), Vector2(150, 0));
    child->set_global_scale(Vector2(1, 1));
    EXPECT_EQ(child->get_scale(), Vector2(0.5f, 0.25f));
    parent->set_rotation(0.5f);
    child->set_global_rotation(0.75f);
    EXPECT_NEAR(child->get_rotation(), 0.25f, 1e-6f);
    child->set_global_transform(Transform2D(0, Vector2(7, 7)));
    EXPECT_TRUE(child->get_global_transform().is_equal_approx(Transform2D(0, Vector2(7, 7))));
    child->global_translate(Vector2(1, 0));
    EXPECT_TRUE(child->get_global_position().is_equal_approx(Vector2(8, 7)));
    EXPECT_TRUE(child->to_global(child->to_local(Vector2(3, -9))).is_equal_approx(Vector2(3, -9)));

    // A plain Node between, or a top-level node: the argument is the local value.
    Node* plain = memnew(Node);
    parent->add_child(plain);
    Node2D* under_plain = node("under_plain", plain);
    under_plain->set_global_position(Vector2(150, 0));
    EXPECT_EQ(under_plain->get_position(), Vector2(150, 0));
    Node2D* top = node("top", parent);
    top->set_as_toplevel(true);
    top->set_global_scale(Vector2(3, 3));
    EXPECT_EQ(top->get_scale(), Vector2(3, 3));
}

TEST_F(Node2DTest, RelativeTransformWalksUpThroughNode2DParents) {
    Node* plain = memnew(Node);
    root()->add_child(plain);
    Node2D* grand = node("grand", plain);
    grand->set_position(Vector2(1000, 0));
    Node2D* parent = node("parent", grand);
    parent->set_position(Vector2(100, 0));
    Node2D* child = node("child", parent);
    child->set_position(Vector2(10, 0));

    reports.clear();
    EXPECT_EQ(child->get_relative_transform_to_parent(child), Transform2D());
    EXPECT_EQ(child->get_relative_transform_to_parent(parent), child->get_transform());
    EXPECT_EQ(child->get_relative_transform_to_parent(grand).get_origin(), Vector2(110, 0));
    EXPECT_EQ(reports.count(), 0u);

    // The plain Node ancestor: the walk stops at grand with one report.
    EXPECT_EQ(child->get_relative_transform_to_parent(plain).get_origin(), Vector2(110, 0));
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reports.mentions("!parent_2d"));
    reports.clear();
    EXPECT_EQ(grand->get_relative_transform_to_parent(plain), Transform2D());
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(Transform2D(child->call("get_relative_transform_to_parent", parent)), child->get_transform());
}

TEST_F(Node2DTest, TransformNoticesOnlyInsideTheTree) {
    NoticedNode2D* n = node<NoticedNode2D>("n");
    n->set_notify_local_transform(true);
    n->set_notify_transform(true);
    n->set_position(Vector2(4, 5));
    EXPECT_EQ(server_item(n)->xform.get_origin(), Vector2(4, 5)) << "reaches the server outside the tree";
    EXPECT_EQ(n->local_notices, 0);

    root()->add_child(n);
    frame();
    n->get_global_transform(); // a clean cache: the next change notices again
    const int globals = n->global_notices;
    n->set_position(Vector2(4, 5)); // the same value still publishes
    n->set_transform(Transform2D());
    EXPECT_EQ(n->local_notices, 2);
    frame();
    EXPECT_GT(n->global_notices, globals);

    n->set_block_transform_notify(true);
    n->set_rotation(1);
    EXPECT_EQ(n->local_notices, 2);
    EXPECT_NEAR(n->get_global_rotation(), 1.0f, 1e-6f) << "the global cache was marked stale";
}

TEST_F(Node2DTest, StoredPropertiesAndScriptNames) {
    std::vector<std::pair<std::string, uint32_t>> found;
    List<PropertyInfo> list;
    ClassDB::get_property_list("Node2D", &list, true);
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next())
        found.push_back({u8(e->get().name), e->get().usage});
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Transform", 128},          {"position", 7},        {"rotation", 5},        {"rotation_degrees", 2},
        {"scale", 7},               {"transform", 0},       {"global_position", 0}, {"global_rotation", 0},
        {"global_rotation_degrees", 0}, {"global_scale", 0}, {"global_transform", 0}, {"Z Index", 128},
        {"z_index", 7},             {"z_as_relative", 7},
    };
    EXPECT_EQ(found, expected);
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next())
        if (e->get().name == "z_index") {
            EXPECT_EQ(u8(e->get().hint_string), "-4096,4096,1");
        }
    for (const char* m : {"move_local_x", "move_local_y", "get_relative_transform_to_parent", "is_z_relative"})
        EXPECT_TRUE(ClassDB::has_method("Node2D", m, true)) << m;
    EXPECT_TRUE(ClassDB::can_instance("Node2D"));
}

} // namespace orvik::test
