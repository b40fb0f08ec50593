#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

using CanvasLightTest = RecordingServerTest;

} // namespace

TEST_F(CanvasLightTest, NewRecordsAndShadowBuffers) {
    RID light = keep(vs->canvas_light_create());
    RasterizerCanvas::Light* l = canvas_server()->canvas_light_owner.getornull(light);
    EXPECT_TRUE(l->enabled);
    EXPECT_EQ(l->item_mask, 1);
    EXPECT_EQ(l->item_shadow_mask, 1);
    EXPECT_EQ(l->shadow_buffer_size, 2048);
    EXPECT_EQ(l->shadow_color, Color(0, 0, 0, 0));
    EXPECT_TRUE(l->light_internal.is_valid());
    RID occluder = keep(vs->canvas_light_occluder_create());
    EXPECT_TRUE(canvas_server()->canvas_light_occluder_owner.getornull(occluder)->enabled);
    EXPECT_EQ(canvas_server()->canvas_light_occluder_owner.getornull(occluder)->light_mask, 1);

    ReportCatcher catcher;
    for (int size : {31, 16385}) vs->canvas_light_set_shadow_buffer_size(RID(), size);
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_TRUE(catcher.has_error("Condition \"p_size < 32 || p_size > 16384\" is true."));
    vs->canvas_light_set_shadow_gradient_length(light, -0.5f);
    EXPECT_TRUE(catcher.has_error("Condition \"p_length < 0\" is true."));
    vs->canvas_light_set_shadow_gradient_length(light, 0);
    EXPECT_EQ(catcher.count(), 3u);

    rec->log.calls.clear();
    vs->canvas_light_set_shadow_buffer_size(light, 2048);
    vs->canvas_light_set_shadow_buffer_size(light, 100);
    EXPECT_EQ(l->shadow_buffer_size, 128);
    EXPECT_TRUE(rec->log.calls.empty()); // no buffer yet: only the size is stored
    vs->canvas_light_set_shadow_enabled(light, true);
    vs->canvas_light_set_shadow_enabled(light, true);
    EXPECT_EQ(rec->log.starting_with("canvas_light_shadow_buffer_create"),
              std::vector<std::string>{"canvas_light_shadow_buffer_create 128"});
    vs->canvas_light_set_shadow_buffer_size(light, 32);
    std::vector<std::string> expected = {"canvas_light_shadow_buffer_create 128", "storage_free shadow_buffer",
                                         "canvas_light_shadow_buffer_create 32"};
    EXPECT_EQ(rec->log.calls, expected);
    vs->canvas_light_set_shadow_enabled(light, false);
    EXPECT_FALSE(l->shadow_buffer.is_valid());
    vs->canvas_light_set_shadow_enabled(light, true);
    rec->log.calls.clear();
    vs->free(light);
    expected = {"storage_free shadow_buffer", "light_internal_free"};
    EXPECT_EQ(rec->log.calls, expected);
}

TEST_F(CanvasLightTest, AttachingMovesBetweenCanvasesAndAnythingElseDetaches) {
    RID first = keep(vs->canvas_create());
    RID second = keep(vs->canvas_create());
    RID light = keep(vs->canvas_light_create());
    RID occluder = keep(vs->canvas_light_occluder_create());
    auto* l = canvas_server()->canvas_light_owner.getornull(light);
    auto* o = canvas_server()->canvas_light_occluder_owner.getornull(occluder);
    auto* c1 = canvas_server()->canvas_owner.getornull(first);
    auto* c2 = canvas_server()->canvas_owner.getornull(second);
    vs->canvas_light_attach_to_canvas(light, first);
    vs->canvas_light_attach_to_canvas(light, second);
    vs->canvas_light_occluder_attach_to_canvas(occluder, first);
    EXPECT_FALSE(c1->lights.has(l));
    EXPECT_TRUE(c2->lights.has(l));
    EXPECT_TRUE(c1->occluders.has(o));
    RID some_item = keep(vs->canvas_item_create());
    ReportCatcher catcher;
    vs->canvas_light_attach_to_canvas(light, some_item);
    vs->canvas_light_occluder_attach_to_canvas(occluder, RID());
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_FALSE(l->canvas.is_valid());
    EXPECT_TRUE(c2->lights.empty());
    EXPECT_TRUE(c1->occluders.empty());

    // Freeing a canvas leaves its lights alive with no canvas.
    vs->canvas_light_attach_to_canvas(light, first);
    vs->free(first);
    EXPECT_FALSE(l->canvas.is_valid());
    vs->canvas_light_set_energy(RID(), 1);
    EXPECT_TRUE(catcher.has_error("Condition \"!clight\" is true."));
}

TEST_F(CanvasLightTest, OccluderPolygonsShapesAndTheirOwners) {
    RID poly = keep(vs->canvas_occluder_polygon_create());
    auto* p = canvas_server()->canvas_light_occluder_polygon_owner.getornull(poly);
    RID occluder = keep(vs->canvas_light_occluder_create());
    auto* o = canvas_server()->canvas_light_occluder_owner.getornull(occluder);
    vs->canvas_light_occluder_set_polygon(occluder, poly);
    EXPECT_EQ(o->polygon_buffer, p->occluder);

    Vector2 p0(0, 0), p1(4, 0), p2(4, 3);
    struct Case {
        Vector<Vector2> outline;
        bool closed;
        Vector<Vector2> segments;
    };
    const Case cases[] = {
        {{p0, p1, p2}, true, {p0, p1, p1, p2, p2, p0}},
        {{p0, p1, p2}, false, {p0, p1, p1, p2}},
        {{p0, p1}, true, {p0, p1}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        vs->canvas_occluder_polygon_set_shape(poly, c.outline, c.closed);
        EXPECT_EQ(as_std(rec->storage.get(p->occluder)->lines), as_std(c.segments));
    }
    EXPECT_EQ(p->aabb, Rect2());
    ReportCatcher catcher;
    vs->canvas_occluder_polygon_set_shape(poly, Vector<Vector2>{p0}, false);
    EXPECT_TRUE(catcher.has_error("Condition \"p_shape.size() & 1\" is true."));
    vs->canvas_occluder_polygon_set_shape_as_lines(poly, Vector<Vector2>{p0, p1, p1, p2});
    EXPECT_EQ(p->aabb, Rect2(0, 0, 4, 3));
    EXPECT_EQ(o->aabb_cache, Rect2(0, 0, 4, 3));

    vs->canvas_occluder_polygon_set_cull_mode(poly, VisualServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
    EXPECT_EQ(o->cull_cache, 1);
    RID late = keep(vs->canvas_light_occluder_create());
    vs->canvas_light_occluder_set_polygon(late, poly);
    EXPECT_EQ(canvas_server()->canvas_light_occluder_owner.getornull(late)->cull_cache, 1);

    // Clearing the polygon keeps the caches; freeing the polygon leaves its owners without one.
    vs->canvas_light_occluder_set_polygon(occluder, RID());
    EXPECT_FALSE(o->polygon.is_valid());
    EXPECT_FALSE(o->polygon_buffer.is_valid());
    EXPECT_EQ(o->aabb_cache, Rect2(0, 0, 4, 3));
    EXPECT_FALSE(p->owners.has(o));
    vs->free(poly);
    auto* l = canvas_server()->canvas_light_occluder_owner.getornull(late);
    EXPECT_FALSE(l->polygon.is_valid());
    EXPECT_FALSE(l->polygon_buffer.is_valid());
}
