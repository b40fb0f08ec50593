#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

using ViewportTest = RecordingServerTest;
using Key = VisualServerViewport::Viewport::CanvasKey;

} // namespace

TEST_F(ViewportTest, NewViewportDefaultsActivationAndSize) {
    RID vp = keep(vs->viewport_create());
    VisualServerViewport::Viewport* v = viewport(vp);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->update_mode, VisualServer::VIEWPORT_UPDATE_WHEN_VISIBLE);
    EXPECT_EQ(v->clear_mode, VisualServer::VIEWPORT_CLEAR_ALWAYS);
    EXPECT_EQ(v->global_canvas_transform, Transform2D());
    EXPECT_EQ(v->size, Size2i(0, 0));
    EXPECT_TRUE(rec->storage.get(v->render_target) != nullptr);
    EXPECT_TRUE(rec->storage.get(v->shadow_atlas) != nullptr);
    EXPECT_EQ(viewport_server()->active_viewports.find(v), -1);

    ReportCatcher catcher;
    vs->viewport_set_active(vp, true);
    vs->viewport_set_active(vp, true);
    EXPECT_TRUE(catcher.has_error("Condition \"active_viewports.find(viewport) != -1\" is true."));
    EXPECT_TRUE(catcher.has_message_containing("Can't make active a Viewport that is already active."));
    EXPECT_EQ(viewport_server()->active_viewports.size(), 1);
    vs->viewport_set_active(vp, false);
    catcher.clear();
    vs->viewport_set_active(vp, false);
    EXPECT_EQ(catcher.count(), 0u);

    rec->log.calls.clear();
    vs->viewport_set_size(vp, -1, -1);
    EXPECT_TRUE(catcher.has_error("Condition \"p_width < 0 && p_height < 0\" is true."));
    EXPECT_EQ(v->size, Size2i(0, 0));
    vs->viewport_set_size(vp, -1, 10);
    EXPECT_EQ(v->size, Size2i(-1, 10));
    EXPECT_EQ(rec->log.calls, std::vector<std::string>{"render_target_set_size -1 10"});
    rec->log.calls.clear();
    vs->viewport_set_use_arvr(vp, true);
    vs->viewport_set_size(vp, 30, 20);
    EXPECT_EQ(v->size, Size2i(30, 20));
    EXPECT_TRUE(rec->log.calls.empty());
    vs->viewport_set_use_arvr(vp, false);
    EXPECT_EQ(rec->log.calls, std::vector<std::string>{"render_target_set_size 30 20"});

    catcher.clear();
    vs->viewport_set_hdr(RID(), true);
    EXPECT_TRUE(catcher.has_error("Condition \"!viewport\" is true."));
    EXPECT_EQ(vs->viewport_get_texture(RID()), RID());
    EXPECT_TRUE(catcher.has_error("Condition \"!viewport\" is true. Returned: RID()"));
}

TEST_F(ViewportTest, RenderInfoIndexAndUsageFlags) {
    RID vp = keep(vs->viewport_create());
    ReportCatcher catcher;
    EXPECT_EQ(vs->viewport_get_render_info(vp, VisualServer::VIEWPORT_RENDER_INFO_MAX), -1);
    EXPECT_EQ(vs->viewport_get_render_info(vp, VisualServer::ViewportRenderInfo(-1)), -1);
    EXPECT_EQ(catcher.count(), 2u);
    catcher.clear();
    EXPECT_EQ(vs->viewport_get_render_info(RID(), VisualServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 0);
    EXPECT_EQ(catcher.count(), 0u);

    struct Case {
        VisualServer::ViewportUsage usage;
        const char* no_3d;
        const char* no_effects;
        const char* no_sampling;
        bool disabled;
    };
    const Case cases[] = {
        {VisualServer::VIEWPORT_USAGE_2D, "true", "true", "false", true},
        {VisualServer::VIEWPORT_USAGE_2D_NO_SAMPLING, "true", "true", "true", true},
        {VisualServer::VIEWPORT_USAGE_3D, "false", "false", "false", false},
        {VisualServer::VIEWPORT_USAGE_3D_NO_EFFECTS, "false", "true", "false", false},
    };
    for (const Case& c : cases) {
        rec->log.calls.clear();
        vs->viewport_set_usage(vp, c.usage);
        std::vector<std::string> expected = {std::string("render_target_set_flag 3 ") + c.no_3d,
                                             std::string("render_target_set_flag 2 ") + c.no_effects,
                                             std::string("render_target_set_flag 4 ") + c.no_sampling};
        EXPECT_EQ(rec->log.calls, expected) << int(c.usage);
        EXPECT_EQ(viewport(vp)->disable_3d_by_usage, c.disabled);
    }
    rec->log.calls.clear();
    vs->viewport_set_usage(vp, VisualServer::ViewportUsage(4));
    EXPECT_TRUE(rec->log.calls.empty());
}

TEST_F(ViewportTest, CanvasLinksAreTwoSidedAndFreeingEitherSideRemovesThem) {
    RID vp = keep(vs->viewport_create());
    RID canvas = keep(vs->canvas_create());
    ReportCatcher catcher;
    vs->viewport_attach_canvas(vp, canvas);
    vs->viewport_set_canvas_stacking(vp, canvas, 3, 1);
    vs->viewport_attach_canvas(vp, canvas);
    EXPECT_TRUE(catcher.has_error("Condition \"viewport->canvas_map.has(p_canvas)\" is true."));
    EXPECT_EQ(viewport(vp)->canvas_map[canvas].layer, 3);
    vs->viewport_attach_canvas(vp, vp);
    EXPECT_TRUE(catcher.has_error("Condition \"!canvas\" is true."));
    EXPECT_TRUE(canvas_server()->canvas_owner.getornull(canvas)->viewports.has(vp));

    RID other = keep(vs->canvas_create());
    catcher.clear();
    vs->viewport_remove_canvas(vp, other);
    EXPECT_EQ(catcher.count(), 0u);
    vs->viewport_set_canvas_transform(vp, other, Transform2D());
    vs->viewport_set_canvas_stacking(vp, other, 1, 1);
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_TRUE(catcher.has_error("Condition \"!viewport->canvas_map.has(p_canvas)\" is true."));

    // Freeing the canvas removes the viewport's entry; freeing the viewport
    // removes its handle from every canvas.
    vs->viewport_attach_canvas(vp, other);
    vs->free(canvas);
    EXPECT_FALSE(viewport(vp)->canvas_map.has(canvas));
    vs->viewport_set_active(vp, true);
    vs->free(vp);
    EXPECT_TRUE(viewport_server()->active_viewports.empty());
    EXPECT_TRUE(canvas_server()->canvas_owner.getornull(other)->viewports.empty());
    EXPECT_FALSE(viewport_server()->free(other));
    EXPECT_FALSE(viewport_server()->free(RID()));
}

TEST_F(ViewportTest, StackingKeysOrderByLayerThenSublayerThenCanvas) {
    RID a = keep(vs->canvas_create());
    RID b = keep(vs->canvas_create());
    RID low = a < b ? a : b, high = a < b ? b : a;
    EXPECT_LT(Key(low, -1, 0), Key(low, 0, 5));
    EXPECT_LT(Key(low, 0, 5), Key(low, 1, 0));
    EXPECT_LT(Key(low, 2, 0), Key(high, 2, 0));
    EXPECT_EQ(Key(low, -3, 0).get_layer(), -3);
    EXPECT_EQ(Key(low, 7, 9).get_layer(), 7);
    EXPECT_EQ(Key(low, 1, -1).get_layer(), 0); // a negative sublayer borrows one from the layer
}
