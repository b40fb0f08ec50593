#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

using CanvasItemTest = RecordingServerTest;

} // namespace

TEST_F(CanvasItemTest, NewItemDefaultsAndZRange) {
    RID ci = keep(vs->canvas_item_create());
    VisualServerCanvas::Item* it = item(ci);
    EXPECT_TRUE(it->visible);
    EXPECT_FALSE(it->clip);
    EXPECT_EQ(it->light_mask, 1);
    EXPECT_EQ(it->xform, Transform2D());
    EXPECT_TRUE(it->rect_dirty);
    EXPECT_TRUE(it->commands.empty());
    EXPECT_TRUE(it->z_relative);
    EXPECT_EQ(it->ysort_count, -1);

    ReportCatcher catcher;
    const int accepted[] = {-4096, 4096};
    for (int z : accepted) {
        vs->canvas_item_set_z_index(ci, z);
        EXPECT_EQ(it->z_index, z);
    }
    const int refused[] = {-4097, 4097};
    for (int z : refused) {
        vs->canvas_item_set_z_index(RID(), z); // the range is checked before the handle
        vs->canvas_item_set_z_index(ci, z);
        EXPECT_EQ(it->z_index, 4096);
    }
    EXPECT_EQ(catcher.count(), 4u);
    EXPECT_TRUE(catcher.has_error(
        "Condition \"p_z < VisualServer::CANVAS_ITEM_Z_MIN || p_z > VisualServer::CANVAS_ITEM_Z_MAX\" is true."));
    vs->canvas_item_set_modulate(RID(), Color());
    EXPECT_TRUE(catcher.has_error("Condition \"!canvas_item\" is true."));
    vs->canvas_set_modulate(ci, Color());
    EXPECT_TRUE(catcher.has_error("Condition \"!canvas\" is true."));
}

TEST_F(CanvasItemTest, ParentingMovesEntriesAndRefusesLoops) {
    RID canvas = keep(vs->canvas_create());
    RID a = keep(vs->canvas_item_create());
    RID b = keep(vs->canvas_item_create());
    RID c = keep(vs->canvas_item_create());
    vs->canvas_item_set_parent(a, canvas);
    vs->canvas_item_set_parent(b, canvas);
    auto* cv = canvas_server()->canvas_owner.getornull(canvas);
    cv->children_order_dirty = false;
    vs->canvas_item_set_parent(a, canvas); // the same parent again: a becomes last
    ASSERT_EQ(cv->child_items.size(), 2);
    EXPECT_EQ(cv->child_items[0].item, item(b));
    EXPECT_EQ(cv->child_items[1].item, item(a));
    EXPECT_TRUE(cv->children_order_dirty);

    vs->canvas_item_set_parent(c, b);
    ReportCatcher catcher;
    // An item may become neither its own parent nor the child of a descendant.
    vs->canvas_item_set_parent(b, c);
    EXPECT_TRUE(catcher.mentions("Invalid parent."));
    EXPECT_FALSE(item(b)->parent.is_valid());
    EXPECT_EQ(cv->find_item(item(b)), -1);
    catcher.clear();
    vs->canvas_item_set_parent(c, c);
    EXPECT_TRUE(catcher.mentions("Invalid parent."));
    EXPECT_FALSE(item(c)->parent.is_valid());
    EXPECT_TRUE(item(b)->children.empty());

    // Any other kind of handle is an invalid parent too.
    RID light = keep(vs->canvas_light_create());
    catcher.clear();
    vs->canvas_item_set_parent(a, light);
    EXPECT_TRUE(catcher.mentions("Invalid parent."));
    EXPECT_FALSE(item(a)->parent.is_valid());

    // Mirroring only names top-level items of the canvas.
    vs->canvas_item_set_parent(c, canvas);
    vs->canvas_item_set_parent(a, c);
    catcher.clear();
    vs->canvas_set_item_mirroring(canvas, a, Vector2(5, 0));
    EXPECT_TRUE(catcher.has_error("Condition \"idx == -1\" is true."));
    vs->canvas_set_item_mirroring(canvas, c, Vector2(5, 0));
    EXPECT_EQ(cv->child_items[cv->find_item(item(c))].mirror, Vector2(5, 0));

    // The draw index marks the parent's list, canvas or item.
    item(c)->children_order_dirty = false;
    vs->canvas_item_set_draw_index(a, 3);
    EXPECT_TRUE(item(c)->children_order_dirty);
    RID loose = keep(vs->canvas_item_create());
    vs->canvas_item_set_draw_index(loose, 7);
    EXPECT_EQ(item(loose)->draw_index, 7);
}

TEST_F(CanvasItemTest, YSortCountsAreForgottenUpTheUnbrokenChainOfSortingItems) {
    RID plain = keep(vs->canvas_item_create());
    RID top = keep(vs->canvas_item_create());
    RID mid = keep(vs->canvas_item_create());
    RID leaf = keep(vs->canvas_item_create());
    vs->canvas_item_set_parent(top, plain);
    vs->canvas_item_set_parent(mid, top);
    vs->canvas_item_set_parent(leaf, mid);
    vs->canvas_item_set_sort_children_by_y(top, true);
    vs->canvas_item_set_sort_children_by_y(mid, true);
    auto reset = [&] {
        for (RID r : {plain, top, mid, leaf})
            if (item(r)) item(r)->ysort_count = 5;
    };
    reset();
    vs->canvas_item_set_visible(leaf, false);
    EXPECT_EQ(item(leaf)->ysort_count, -1);
    EXPECT_EQ(item(mid)->ysort_count, -1);
    EXPECT_EQ(item(top)->ysort_count, -1);
    EXPECT_EQ(item(plain)->ysort_count, 5);
    reset();
    vs->free(leaf);
    EXPECT_EQ(item(mid)->ysort_count, -1);
    EXPECT_EQ(item(top)->ysort_count, -1);
    EXPECT_EQ(item(plain)->ysort_count, 5);
    reset();
    vs->canvas_item_set_transform(mid, Transform2D(0, Vector2(1, 1)));
    EXPECT_EQ(item(top)->ysort_count, 5);
}

TEST_F(CanvasItemTest, CustomRectBackBufferClearAndFree) {
    RID canvas = keep(vs->canvas_create());
    RID ci = keep(vs->canvas_item_create());
    RID child = keep(vs->canvas_item_create());
    vs->canvas_item_set_parent(ci, canvas);
    vs->canvas_item_set_parent(child, ci);
    VisualServerCanvas::Item* it = item(ci);

    vs->canvas_item_set_custom_rect(ci, false, Rect2(1, 2, 3, 4));
    EXPECT_EQ(it->rect, Rect2(1, 2, 3, 4));
    EXPECT_FALSE(it->custom_rect);

    vs->canvas_item_set_copy_to_backbuffer(ci, true, Rect2());
    ASSERT_NE(it->copy_back_buffer, nullptr);
    EXPECT_TRUE(it->copy_back_buffer->full);
    vs->canvas_item_set_copy_to_backbuffer(ci, true, Rect2(0, 0, 1, 0));
    EXPECT_FALSE(it->copy_back_buffer->full);
    vs->canvas_item_set_copy_to_backbuffer(ci, false, Rect2());
    EXPECT_EQ(it->copy_back_buffer, nullptr);
    vs->canvas_item_set_copy_to_backbuffer(ci, false, Rect2());
    EXPECT_EQ(it->copy_back_buffer, nullptr);

    vs->canvas_item_set_clip(ci, true);
    vs->canvas_item_set_draw_behind_parent(ci, true);
    vs->canvas_item_add_rect(ci, Rect2(0, 0, 1, 1), Color());
    vs->canvas_item_set_copy_to_backbuffer(ci, true, Rect2());
    it->get_rect();
    vs->canvas_item_clear(ci);
    EXPECT_TRUE(it->commands.empty());
    EXPECT_FALSE(it->clip);
    EXPECT_TRUE(it->rect_dirty);
    EXPECT_TRUE(it->behind);
    EXPECT_NE(it->copy_back_buffer, nullptr);

    // Freeing the canvas leaves its items alive without a parent; freeing an
    // item leaves its children alive without a parent.
    vs->free(canvas);
    EXPECT_FALSE(it->parent.is_valid());
    vs->free(ci);
    EXPECT_FALSE(item(child)->parent.is_valid());
    EXPECT_FALSE(canvas_server()->free(RID()));
    EXPECT_FALSE(canvas_server()->free(keep(vs->viewport_create())));
}
