// Canvas layers: their transform and its decomposition, the canvas they
// attach to a viewport with stacking keys, following the world canvas, and
// custom viewports, including one freed while the layer is in the tree.

#include "tests/scene/2d/canvas_item_fixture.h"

namespace orvik::test {
namespace {

using CanvasLayerTest = CanvasSceneTest;

TEST_F(CanvasLayerTest, TransformDecomposesLazily) {
    CanvasLayer* layer = memnew(CanvasLayer);
    EXPECT_EQ(layer->get_layer(), 1);
    EXPECT_EQ(layer->get_scale(), Size2(1, 1));
    EXPECT_EQ(layer->get_viewport_size(), Size2(1, 1));

    layer->set_rotation_degrees(30);
    EXPECT_EQ(layer->get_rotation(), 30 * 0.017453292f);
    EXPECT_EQ(layer->get_rotation_degrees(), 30 * 0.017453292f * 57.29578f);
    layer->set_rotation_degrees(90);
    EXPECT_EQ(layer->get_rotation_degrees(), 90.0f);

    // A mirrored basis reads as a negative y scale.
    layer->set_transform(Transform2D(2, 0, 0, -3, 4, 5));
    EXPECT_EQ(layer->get_scale(), Size2(2, -3));
    EXPECT_EQ(layer->get_rotation(), 0.0f);
    EXPECT_EQ(layer->get_offset(), Vector2(4, 5));

    // A component setter rebuilds the transform: shear is lost.
    layer->set_transform(Transform2D(1, 0, 0.5f, 1, 0, 0));
    layer->set_offset(Vector2(7, 8));
    const Transform2D rebuilt = layer->get_transform();
    EXPECT_EQ(rebuilt.elements[2], Vector2(7, 8));
    EXPECT_NEAR(rebuilt.basis_determinant(), layer->get_scale().x * layer->get_scale().y, 1e-5);

    layer->reset_sort_index();
    EXPECT_EQ(layer->get_sort_index(), 0);
    EXPECT_EQ(layer->get_sort_index(), 1);
    memdelete(layer);
}

TEST_F(CanvasLayerTest, AttachesItsCanvasWithStackingAndTransform) {
    Node* a = memnew(Node);
    Node* b = memnew(Node);
    root()->add_child(a);
    root()->add_child(b);
    CanvasLayer* first = memnew(CanvasLayer);
    CanvasLayer* second = memnew(CanvasLayer);
    a->add_child(memnew(Node));
    a->add_child(first);
    b->add_child(second);
    first->set_layer(3);
    second->set_layer(3);
    second->set_offset(Vector2(5, 6));
    auto& map = server_viewport(root())->canvas_map;
    ASSERT_TRUE(map.has(first->get_canvas()));
    EXPECT_EQ(map[first->get_canvas()].layer, 3);
    EXPECT_EQ(map[first->get_canvas()].sublayer, 1);
    EXPECT_EQ(map[second->get_canvas()].sublayer, 0);
    EXPECT_EQ(map[second->get_canvas()].transform, Transform2D(0, Vector2(5, 6)));
    EXPECT_EQ(first->get_viewport(), root()->get_viewport_rid());
    EXPECT_TRUE(root()->get_canvas_layers().has(first));

    a->move_child(first, 0);
    EXPECT_EQ(map[first->get_canvas()].sublayer, 0);

    second->set_follow_viewport(true);
    EXPECT_EQ(server_canvas(second->get_canvas())->parent, world_canvas());
    second->set_follow_viewport_scale(2);
    EXPECT_EQ(server_canvas(second->get_canvas())->parent_scale, 2.0f);

    b->remove_child(second);
    EXPECT_FALSE(map.has(second->get_canvas()));
    EXPECT_FALSE(second->get_viewport().is_valid());
    EXPECT_FALSE(root()->get_canvas_layers().has(second));
    memdelete(second);
}

TEST_F(CanvasLayerTest, HidingReachesTopLevelItemsAtTheNextFlush) {
    CanvasLayer* layer = memnew(CanvasLayer);
    root()->add_child(layer);
    TestItem* it = item("it", layer);
    frame();
    layer->hide();
    EXPECT_FALSE(it->is_visible_in_tree());
    MessageQueue::get_singleton()->flush();
    EXPECT_FALSE(server_item(it)->visible);
    layer->show();
    MessageQueue::get_singleton()->flush();
    EXPECT_TRUE(server_item(it)->visible);
}

TEST_F(CanvasLayerTest, CustomViewportFreedInTheTreeCountsAsNone) {
    Viewport* custom = memnew(Viewport);
    root()->add_child(custom);
    CanvasLayer* layer = memnew(CanvasLayer);
    layer->set_custom_viewport(custom);
    root()->add_child(layer);
    EXPECT_TRUE(server_viewport(custom)->canvas_map.has(layer->get_canvas()));
    EXPECT_EQ(layer->get_custom_viewport(), custom);

    root()->remove_child(custom);
    memdelete(custom);
    EXPECT_EQ(layer->get_custom_viewport(), nullptr);
    EXPECT_EQ(layer->get_viewport_size(), Size2(1, 1)); // reported: no viewport left

    // Changing or leaving with a freed viewport touches nothing freed.
    reports.clear();
    layer->set_custom_viewport(root());
    EXPECT_TRUE(server_viewport(root())->canvas_map.has(layer->get_canvas()));
    root()->remove_child(layer);
    EXPECT_FALSE(server_viewport(root())->canvas_map.has(layer->get_canvas()));

    reports.clear();
    layer->set_custom_viewport(nullptr);
    EXPECT_TRUE(reports.mentions("Cannot set viewport to nullptr."));
    memdelete(layer);
}

TEST_F(CanvasLayerTest, ANonViewportClearsTheCustomViewport) {
    Viewport* custom = memnew(Viewport);
    root()->add_child(custom);
    CanvasLayer* layer = memnew(CanvasLayer);
    root()->add_child(layer);
    layer->set_custom_viewport(custom);
    EXPECT_TRUE(server_viewport(custom)->canvas_map.has(layer->get_canvas()));
    EXPECT_FALSE(server_viewport(root())->canvas_map.has(layer->get_canvas()));
    Node* plain = memnew(Node);
    layer->set_custom_viewport(plain);
    EXPECT_EQ(layer->get_custom_viewport(), nullptr);
    EXPECT_TRUE(server_viewport(root())->canvas_map.has(layer->get_canvas()));
    memdelete(plain);
}

} // namespace
} // namespace orvik::test
