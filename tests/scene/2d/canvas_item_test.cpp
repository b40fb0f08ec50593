// Canvas items in a tree over the recording server: where their server
// items hang, draw indices of top-level items, visibility with its notices
// and signals, appearance setters, transform notices and the cached global
// transform.

#include "tests/scene/2d/canvas_item_fixture.h"

namespace orvik::test {
namespace {

using CanvasItemTest = CanvasSceneTest;

TEST_F(CanvasItemTest, NewItemIsVisibleWhiteAndUnparented) {
    TestItem* it = item("a");
    EXPECT_TRUE(it->is_visible());
    EXPECT_EQ(it->get_light_mask(), 1);
    EXPECT_EQ(it->get_modulate(), Color(1, 1, 1, 1));
    EXPECT_EQ(it->get_self_modulate(), Color(1, 1, 1, 1));
    EXPECT_TRUE(it->get_material().is_null());
    ASSERT_NE(server_item(it), nullptr);
    EXPECT_FALSE(server_item(it)->parent.is_valid());
    EXPECT_FALSE(it->is_visible_in_tree());
    memdelete(it);
}

TEST_F(CanvasItemTest, PlacementUnderCanvasAndParentItem) {
    TestItem* top = item("top", root());
    TestItem* child = item("child", top);
    EXPECT_EQ(server_item(top)->parent, world_canvas());
    EXPECT_EQ(server_item(child)->parent, top->get_canvas_item());
    EXPECT_TRUE(top->is_in_group("root_canvas" + itos(int64_t(world_canvas().get_id()))));
    EXPECT_FALSE(child->is_in_group("root_canvas" + itos(int64_t(world_canvas().get_id()))));
    EXPECT_EQ(top->get_canvas(), world_canvas());
    EXPECT_EQ(child->get_canvas(), world_canvas());
    EXPECT_EQ(child->get_parent_item(), top);
    EXPECT_EQ(child->get_toplevel(), top);

    root()->remove_child(top);
    EXPECT_FALSE(server_item(top)->parent.is_valid());
    memdelete(top);
}

TEST_F(CanvasItemTest, TopLevelItemsGetDrawIndicesInTreeOrderAtTheFlush) {
    TestItem* a = item("a", root());
    TestItem* b = item("b", root());
    TestItem* c = item("c", root());
    frame();
    EXPECT_EQ(server_item(a)->draw_index, 0);
    EXPECT_EQ(server_item(b)->draw_index, 1);
    EXPECT_EQ(server_item(c)->draw_index, 2);

    // Entering resets the counter: the whole canvas is numbered again.
    TestItem* d = item("d");
    root()->add_child(d);
    root()->move_child(d, 0);
    frame();
    EXPECT_EQ(server_item(d)->draw_index, 0);
    EXPECT_EQ(server_item(a)->draw_index, 1);
    EXPECT_EQ(server_item(c)->draw_index, 3);
}

TEST_F(CanvasItemTest, SetAsToplevelMovesTheItemBetweenParentAndCanvas) {
    TestItem* parent = item("p", root());
    TestItem* child = item("c", parent);
    frame();
    log.clear();
    child->set_as_toplevel(true);
    EXPECT_EQ(joined(log), "c:exit_canvas c:enter_canvas");
    EXPECT_EQ(server_item(child)->parent, world_canvas());
    const String group = "root_canvas" + itos(int64_t(world_canvas().get_id()));
    EXPECT_TRUE(child->is_in_group(group));
    EXPECT_EQ(child->get_parent_item(), nullptr);

    child->set_as_toplevel(false);
    EXPECT_FALSE(child->is_in_group(group));
    EXPECT_EQ(server_item(child)->parent, parent->get_canvas_item());
    EXPECT_EQ(server_item(child)->draw_index, child->get_index());
}

TEST_F(CanvasItemTest, HidingNotifiesVisibleNonTopLevelDescendantsParentFirst) {
    TestItem* p = item("p", root());
    TestItem* a = item("a", p);
    TestItem* b = item("b", p);
    TestItem* a1 = item("a1", a);
    b->set_visible(false);
    TestItem* t = item("t", p);
    t->set_as_toplevel(true);
    frame();
    log.clear();
    for (TestItem* n : {p, a, b, a1, t}) n->log_signal("hide");
    p->hide();
    EXPECT_EQ(joined(log), "p:visibility p:hide a:visibility a:hide a1:visibility a1:hide");
    EXPECT_FALSE(a1->is_visible_in_tree());
    EXPECT_TRUE(t->is_visible_in_tree());
    EXPECT_FALSE(server_item(p)->visible);

    // The same value again sends nothing.
    log.clear();
    p->hide();
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasItemTest, HiddenOutsideTheTreeStaysSilentAndHidden) {
    TestItem* it = item("a");
    it->hide();
    EXPECT_FALSE(server_item(it)->visible);
    EXPECT_TRUE(log.empty());
    root()->add_child(it);
    frame();
    EXPECT_FALSE(it->is_visible_in_tree());
    // The hidden item's redraw clears it and draws nothing.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:draw"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:visibility"), 0);
}

TEST_F(CanvasItemTest, ModulateSettersSkipEqualValuesButNotNaN) {
    TestItem* it = item("a", root());
    it->set_modulate(Color(1, 0, 0, 1));
    EXPECT_EQ(server_item(it)->modulate, Color(1, 0, 0, 1));
    server_item(it)->modulate = Color(0, 0, 1, 1);
    it->set_modulate(Color(1, 0, 0, 1)); // equal: the server is not told again
    EXPECT_EQ(server_item(it)->modulate, Color(0, 0, 1, 1));
    const Color nan_color(NAN, 0, 0, 1);
    it->set_modulate(nan_color);
    server_item(it)->modulate = Color(0, 0, 1, 1);
    it->set_modulate(nan_color); // NaN never compares equal
    EXPECT_TRUE(std::isnan(server_item(it)->modulate.r));

    it->set_self_modulate(Color(0, 1, 0, 1));
    EXPECT_EQ(server_item(it)->self_modulate, Color(0, 1, 0, 1));
    it->set_light_mask(5);
    EXPECT_EQ(server_item(it)->light_mask, 5);
    it->set_draw_behind_parent(true);
    EXPECT_TRUE(server_item(it)->behind);
    EXPECT_FALSE(it->get("show_on_top").operator bool());
    it->set("show_on_top", true);
    EXPECT_FALSE(it->is_draw_behind_parent_enabled());

    // The material flags always reach the server.
    server_item(it)->use_parent_material = true;
    it->set_use_parent_material(false);
    EXPECT_FALSE(server_item(it)->use_parent_material);
}

TEST_F(CanvasItemTest, EnteringQueuesOneTransformNoticeUnlessBlocked) {
    TestItem* a = item("a");
    TestItem* b = item("b");
    b->set_block_transform_notify(true);
    root()->add_child(a);
    root()->add_child(b);
    log.clear();
    tree->flush_transform_notifications();
    EXPECT_EQ(joined(log), "a:transform");
}

TEST_F(CanvasItemTest, TransformNoticesAreBatchedPerSubtree) {
    TestItem* p = item("p", root());
    TestItem* c = item("c", p);
    TestItem* quiet = item("q", p);
    c->set_notify_transform(true);
    c->set_notify_local_transform(true);
    tree->flush_transform_notifications();
    log.clear();

    p->set_local(Transform2D(0, Vector2(5, 0)));
    p->set_local(Transform2D(0, Vector2(7, 0)));
    tree->flush_transform_notifications();
    EXPECT_EQ(joined(log), "c:transform");
    EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(7, 0));

    // The child's cache was read: the next change queues it again.
    log.clear();
    c->set_local(Transform2D(0, Vector2(1, 2)));
    EXPECT_EQ(joined(log), "c:local_transform");
    tree->flush_transform_notifications();
    EXPECT_EQ(joined(log), "c:local_transform c:transform");
    EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(8, 2));
    (void)quiet;
}

TEST_F(CanvasItemTest, TopLevelGlobalTransformIgnoresTheParent) {
    TestItem* p = item("p", root());
    TestItem* c = item("c", p);
    p->set_local(Transform2D(0, Vector2(10, 20)));
    c->set_local(Transform2D(0, Vector2(1, 1)));
    EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(11, 21));
    c->set_as_toplevel(true);
    EXPECT_EQ(c->get_global_transform().get_origin(), Vector2(1, 1));
}

TEST_F(CanvasItemTest, LeavingDropsAPendingNoticeAndForceUpdateDeliversAtOnce) {
    TestItem* a = item("a", root());
    root()->remove_child(a);
    log.clear();
    tree->flush_transform_notifications();
    EXPECT_TRUE(log.empty());
    root()->add_child(a);
    log.clear();
    a->force_update_transform();
    EXPECT_EQ(joined(log), "a:transform");
    log.clear();
    tree->flush_transform_notifications();
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasItemTest, OutsideTheTreeQueriesReportAndFallBack) {
    TestItem* it = item("a");
    reports.clear();
    EXPECT_FALSE(it->get_canvas().is_valid());
    EXPECT_TRUE(it->get_world_2d().is_null());
    EXPECT_FALSE(it->get_viewport_rid().is_valid());
    it->force_update_transform();
    EXPECT_EQ(reports.count(), 4u);
    EXPECT_EQ(it->get_canvas_layer(), 0);
    memdelete(it);
}

TEST_F(CanvasItemTest, LayerGivesItsCanvasAndVisibility) {
    CanvasLayer* layer = memnew(CanvasLayer);
    layer->set_layer(0);
    root()->add_child(layer);
    TestItem* a = item("a", layer);
    TestItem* b = item("b", a);
    EXPECT_EQ(server_item(a)->parent, layer->get_canvas());
    EXPECT_EQ(b->get_canvas(), layer->get_canvas());
    EXPECT_EQ(b->get_canvas_layer(), 0);
    EXPECT_EQ(b->get_canvas_layer_instance_id(), layer->get_instance_id());
    EXPECT_TRUE(b->is_visible_in_tree());
    frame();
    log.clear();
    layer->hide();
    EXPECT_FALSE(b->is_visible_in_tree());
    EXPECT_TRUE(server_item(a)->visible); // applied at the next flush
    MessageQueue::get_singleton()->flush();
    EXPECT_FALSE(server_item(a)->visible);
    EXPECT_EQ(joined(log), "a:visibility b:visibility");
}

} // namespace
} // namespace orvik::test
