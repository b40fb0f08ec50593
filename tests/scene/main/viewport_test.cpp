// Viewports over the recording server: size, override and stretch, the
// settings they forward, their worlds and canvases in the server, canvas
// item refreshes and the input pipeline's coordinates.

#include <cmath>

#include "core/os/input_event.h"
#include "core/os/input_event_mouse_motion.h"
#include "tests/scene/2d/canvas_item_fixture.h"

namespace orvik::test {
namespace {

class ViewportTest : public CanvasSceneTest {
protected:
    void SetUp() override;
};

// Logs the local position of every mouse event its _input hears.
class InputProbe : public Node {
    ORVCLASS(InputProbe, Node);

public:
    std::vector<Vector2> positions;
    int events = 0;
    bool handle = false;
    void _input(const Ref<InputEvent>& p_event) {
        events++;
        if (const InputEventMouse* m = Object::cast_to<InputEventMouse>(*p_event))
            positions.push_back(m->get_position());
        if (handle) get_viewport()->set_input_as_handled();
    }
    static void _bind_methods() { ClassDB::bind_method("_input", &InputProbe::_input); }
};

void ViewportTest::SetUp() {
    CanvasSceneTest::SetUp();
    static bool registered = [] {
        ClassDB::register_class<InputProbe>();
        return true;
    }();
    (void)registered;
}

Ref<InputEventMouseMotion> motion(const Vector2& p_pos) {
    Ref<InputEventMouseMotion> m;
    m.instance();
    m->set_position(p_pos);
    m->set_global_position(p_pos);
    return m;
}

TEST_F(ViewportTest, SizeOverrideAndVisibleRect) {
    Viewport* vp = memnew(Viewport);
    EXPECT_EQ(vp->get_visible_rect().size, Size2(640, 480)); // the window's
    vp->set_size(Size2(10.7f, 20.2f));
    EXPECT_EQ(vp->get_size(), Size2(10, 20));
    EXPECT_EQ(server_viewport(vp)->size, Size2i(10, 20));
    vp->set_size(Size2(10.2f, 20.9f));
    EXPECT_EQ(vp->get_size(), Size2(10, 20));

    vp->set_size_override(false, Size2(-1, -1), Vector2(4, 4));
    EXPECT_EQ(vp->get_size_override(), Size2(1, 1));
    EXPECT_EQ(vp->get_size_override_margin(), Vector2(4, 4));
    vp->set_size_override(true, Size2(320, 200), Vector2(1, 1));
    vp->set_size_override(true, Size2(320, 200), Vector2(9, 9)); // nothing: same enable and size
    EXPECT_EQ(vp->get_size_override_margin(), Vector2(1, 1));
    EXPECT_EQ(vp->get_visible_rect().size, Size2(320, 200));
    memdelete(vp);
}

TEST_F(ViewportTest, StretchTransformScalesOverrideToRealSize) {
    Viewport* vp = memnew(Viewport);
    vp->set_size(Size2(800, 600));
    vp->set_size_override_stretch(true);
    vp->set_size_override(true, Size2(400, 300));
    EXPECT_EQ(vp->get_stretch_transform(), Transform2D(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(server_viewport(vp)->global_canvas_transform, Transform2D(2, 0, 0, 2, 0, 0));

    vp->set_size_override(true, Size2(400, 300), Vector2(10, 10));
    vp->set_size_override(false);
    vp->set_size_override(true, Size2(400, 300), Vector2(10, 10));
    const float sx = 800.0f / 420.0f, sy = 600.0f / 320.0f;
    EXPECT_EQ(vp->get_stretch_transform(), Transform2D(sx, 0, 0, sy, 10 * sx, 10 * sy));

    vp->set_global_canvas_transform(Transform2D(0, Vector2(5, 0)));
    EXPECT_EQ(vp->get_final_transform(), vp->get_stretch_transform() * Transform2D(0, Vector2(5, 0)));
    vp->set_size_override_stretch(false);
    EXPECT_EQ(server_viewport(vp)->global_canvas_transform, Transform2D(0, Vector2(5, 0)));
    memdelete(vp);
}

TEST_F(ViewportTest, SettingsReachTheServerAndBadIndicesReport) {
    Viewport* vp = memnew(Viewport);
    vp->set_msaa(Viewport::MSAA(6));
    EXPECT_EQ(int(vp->get_msaa()), 6);
    reports.clear();
    vp->set_msaa(Viewport::MSAA(7));
    EXPECT_EQ(int(vp->get_msaa()), 6);
    EXPECT_EQ(reports.count(), 1u);

    vp->set_shadow_atlas_quadrant_subdiv(2, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
    EXPECT_EQ(vp->get_shadow_atlas_quadrant_subdiv(2), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
    reports.clear();
    vp->set_shadow_atlas_quadrant_subdiv(4, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1);
    vp->set_shadow_atlas_quadrant_subdiv(0, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
    EXPECT_EQ(vp->get_shadow_atlas_quadrant_subdiv(9), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
    EXPECT_EQ(reports.count(), 3u);
    EXPECT_EQ(vp->get_shadow_atlas_quadrant_subdiv(0), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_4);

    vp->set_transparent_background(true);
    EXPECT_TRUE(server_viewport(vp)->transparent_background);
    EXPECT_TRUE(vp->get_hdr());
    memdelete(vp);
}

TEST_F(ViewportTest, EnteringAttachesTheWorldCanvasAndParents) {
    VisualServerViewport::Viewport* r = server_viewport(root());
    EXPECT_TRUE(r->canvas_map.has(world_canvas()));
    EXPECT_EQ(root()->get_parent_viewport(), nullptr);
    EXPECT_TRUE(root()->find_world().is_valid()); // the tree gives its root a 3D world
    EXPECT_EQ(r->scenario, root()->find_world()->get_scenario());

    Viewport* sub = memnew(Viewport);
    root()->add_child(sub);
    EXPECT_EQ(sub->get_parent_viewport(), root());
    EXPECT_EQ(server_viewport(sub)->parent_viewport, root()->get_viewport_rid());
    EXPECT_TRUE(server_viewport(sub)->canvas_map.has(sub->get_world_2d()->get_canvas()));
    EXPECT_EQ(sub->find_world(), root()->find_world());
    EXPECT_TRUE(sub->get_world_2d()->has_viewport(sub));

    root()->remove_child(sub);
    EXPECT_FALSE(server_viewport(sub)->canvas_map.has(sub->get_world_2d()->get_canvas()));
    EXPECT_FALSE(sub->get_world_2d()->has_viewport(sub));
    memdelete(sub);
}

TEST_F(ViewportTest, WorldChangesMoveTheCanvasAndRefuseTheParentsWorld) {
    Viewport* sub = memnew(Viewport);
    root()->add_child(sub);
    Ref<World2D> old_world = sub->get_world_2d();
    Ref<World2D> world = memnew(World2D);
    sub->set_world_2d(world);
    EXPECT_FALSE(server_viewport(sub)->canvas_map.has(old_world->get_canvas()));
    EXPECT_TRUE(server_viewport(sub)->canvas_map.has(world->get_canvas()));
    EXPECT_TRUE(world->has_viewport(sub));

    reports.clear();
    sub->set_world_2d(root()->get_world_2d());
    EXPECT_EQ(sub->get_world_2d(), world);
    EXPECT_TRUE(reports.has_message_containing("Unable to use parent world as world_2d") ||
                reports.mentions("Unable to use parent world as world_2d"));

    sub->set_use_own_world(true);
    EXPECT_TRUE(sub->is_using_own_world());
    EXPECT_NE(sub->find_world(), root()->find_world());
    EXPECT_EQ(server_viewport(sub)->scenario, sub->find_world()->get_scenario());
    sub->set_use_own_world(false);
    EXPECT_EQ(server_viewport(sub)->scenario, root()->find_world()->get_scenario());
}

TEST_F(ViewportTest, UpdateWorldsRegistersTheVisibleCanvasRect) {
    root()->set_canvas_transform(Transform2D(0, Vector2(-100, -50)));
    tree->idle(0);
    const Rect2 seen = root()->get_world_2d()->get_viewport_rect(root());
    EXPECT_EQ(seen.position, Vector2(100, 50));
    EXPECT_EQ(seen.size, root()->get_visible_rect().size);
    EXPECT_EQ(server_viewport(root())->canvas_map[world_canvas()].transform,
              Transform2D(0, Vector2(-100, -50)));

    root()->enable_canvas_transform_override(true);
    root()->set_canvas_transform_override(Transform2D(0, Vector2(7, 7)));
    root()->set_canvas_transform(Transform2D());
    EXPECT_EQ(server_viewport(root())->canvas_map[world_canvas()].transform, Transform2D(0, Vector2(7, 7)));
    EXPECT_EQ(root()->get_canvas_transform(), Transform2D());
}

TEST_F(ViewportTest, UpdateCanvasItemsSkipsNestedViewports) {
    TestItem* a = item("a", root());
    Viewport* sub = memnew(Viewport);
    root()->add_child(sub);
    TestItem* b = item("b", sub);
    frame();
    log.clear();
    root()->update_canvas_items();
    MessageQueue::get_singleton()->flush();
    EXPECT_EQ(joined(log), "a:draw");
    (void)b;
}

TEST_F(ViewportTest, LowEndRendererHidesTheDesktopOnlyProperties) {
    struct Case {
        bool low_end;
        const char* hidden;
        const char* shown;
    } cases[] = {{true, "hdr", "render_direct_to_screen"}, {false, "render_direct_to_screen", "hdr"}};
    for (const Case& c : cases) {
        RecordingRasterizer::low_end = c.low_end;
        Viewport* vp = memnew(Viewport);
        List<PropertyInfo> props;
        vp->get_property_list(&props);
        for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
            const PropertyInfo& p = E->get();
            if (p.name == c.hidden) EXPECT_EQ(p.usage, 1048581u) << c.hidden;
            if (p.name == c.shown) EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_DEFAULT)) << c.shown;
        }
        memdelete(vp);
    }
    RecordingRasterizer::low_end = false;
}

TEST_F(ViewportTest, InputReachesNodesInLocalCoordinatesUnderStretch) {
    // A 2x stretch shown at an offset of (10, 20) in the window.
    root()->set_attach_to_screen_rect(Rect2(10, 20, 800, 600));
    root()->set_size(Size2(800, 600));
    root()->set_size_override_stretch(true);
    root()->set_size_override(true, Size2(400, 300));
    InputProbe* probe = memnew(InputProbe);
    root()->add_child(probe);
    probe->set_process_input(true);
    tree->input_event(motion(Vector2(210, 120)));
    ASSERT_EQ(probe->positions.size(), 1u);
    EXPECT_EQ(probe->positions[0], Vector2(100, 50));

    // Null events and wild coordinates pass without a crash.
    reports.clear();
    tree->input_event(Ref<InputEvent>());
    tree->input_event(motion(Vector2(NAN, 1e30f)));
    tree->input_event(motion(Vector2(-INFINITY, 3)));
    EXPECT_EQ(probe->events, 4); // the null one reaches _input as null
    EXPECT_TRUE(reports.has_error("Condition \"p_event.is_null()\" is true."));

    // Detached from the screen, the viewport takes no input from the tree.
    root()->set_attach_to_screen_rect(Rect2());
    tree->input_event(motion(Vector2(1, 1)));
    EXPECT_EQ(probe->events, 4);
}

TEST_F(ViewportTest, LocallyHandledInputStillRunsTheOtherCallbacks) {
    Viewport* sub = memnew(Viewport);
    root()->add_child(sub);
    sub->set_size(Size2(100, 100));
    InputProbe* first = memnew(InputProbe);
    InputProbe* second = memnew(InputProbe);
    sub->add_child(first);
    sub->add_child(second);
    first->set_process_input(true);
    second->set_process_input(true);
    second->handle = true; // runs first: reverse tree order
    sub->input(motion(Vector2(5, 5)));
    EXPECT_EQ(first->events, 1);
    EXPECT_TRUE(sub->is_input_handled());
    EXPECT_FALSE(tree->is_input_handled());

    sub->set_handle_input_locally(false);
    sub->input(motion(Vector2(5, 5)));
    EXPECT_EQ(first->events, 1); // the tree's mark stops the pass
    EXPECT_TRUE(tree->is_input_handled());

    reports.clear();
    Viewport* outside = memnew(Viewport);
    outside->input(motion(Vector2()));
    outside->set_handle_input_locally(false);
    EXPECT_FALSE(outside->is_input_handled());
    EXPECT_EQ(reports.count(), 2u);
    memdelete(outside);
}

TEST_F(ViewportTest, PickingQueueTakesPointerAndKeyEventsOnly) {
    root()->set_physics_object_picking(true);
    root()->unhandled_input(motion(Vector2(1, 1)));
    Ref<InputEventJoypadButton> joy;
    joy.instance();
    root()->unhandled_input(joy);
    Ref<InputEventKey> key;
    key.instance();
    root()->unhandled_input(key);
    EXPECT_EQ(root()->get_physics_picking_events().size(), 2);
}

} // namespace
} // namespace orvik::test
