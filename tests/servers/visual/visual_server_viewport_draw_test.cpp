#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/servers/visual/visual_server_fixture.h"

using namespace orvik::test;

namespace {

class ViewportDrawTest : public RecordingServerTest {
protected:
    std::string target_of(RID p_viewport) { return "set_current_render_target " + rec_id(viewport(p_viewport)->render_target); }
    // The layer numbers handed to the canvas renderer, one per canvas_begin.
    int canvas_begins() const { return rec->log.count("canvas_begin"); }
};

} // namespace

TEST_F(ViewportDrawTest, TextureViewportsComeBeforeTheScreenViewportThatShowsThem) {
    RID b = screen_viewport(RID(), 10, 10);
    RID a = keep(vs->viewport_create());
    vs->viewport_set_size(a, 10, 10);
    vs->viewport_set_update_mode(a, VisualServer::VIEWPORT_UPDATE_ALWAYS);
    vs->viewport_set_parent_viewport(a, b);
    vs->viewport_set_active(a, true);
    rec->log.calls.clear();
    vs->draw(false, 0.0);
    std::vector<std::string> targets = rec->log.starting_with("set_current_render_target");
    std::vector<std::string> expected = {target_of(a), target_of(b), "set_current_render_target none"};
    EXPECT_EQ(targets, expected);
    EXPECT_EQ(rec->log.count("blit_render_target_to_screen"), 1);
    // Counters of the ordinary drawing are kept per viewport.
    EXPECT_EQ(vs->viewport_get_render_info(b, VisualServer::VIEWPORT_RENDER_INFO_SURFACE_CHANGES_IN_FRAME), 105);
    EXPECT_EQ(vs->viewport_get_render_info(b, VisualServer::VIEWPORT_RENDER_INFO_2D_DRAW_CALLS_IN_FRAME), 108);
}

TEST_F(ViewportDrawTest, UpdateModesDecideWhichViewportsAreDrawn) {
    RID hidden = keep(vs->viewport_create());
    vs->viewport_set_size(hidden, 10, 10);
    vs->viewport_set_active(hidden, true);
    RID once = keep(vs->viewport_create());
    vs->viewport_set_size(once, 1, 100);
    vs->viewport_set_update_mode(once, VisualServer::VIEWPORT_UPDATE_ONCE);
    vs->viewport_set_active(once, true);

    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.count("set_current_render_target"), 0);
    EXPECT_EQ(viewport(once)->update_mode, VisualServer::VIEWPORT_UPDATE_ONCE); // too thin: not drawn

    vs->viewport_set_size(once, 2, 2);
    rec->storage.get(viewport(hidden)->render_target)->used = true;
    rec->log.calls.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.count("set_current_render_target"), 2);
    EXPECT_EQ(viewport(once)->update_mode, VisualServer::VIEWPORT_UPDATE_DISABLED);
    EXPECT_FALSE(rec->storage.get(viewport(hidden)->render_target)->used);
    EXPECT_EQ(rec->log.starting_with("set_debug_draw_mode").back(), "set_debug_draw_mode 0");

    rec->log.calls.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.count("set_current_render_target"), 0);
}

TEST_F(ViewportDrawTest, ClearModesTransparencyAndHiddenCanvas) {
    RID canvas = keep(vs->canvas_create());
    RID vp = screen_viewport(canvas, 8, 8);
    vs->set_default_clear_color(Color(0.25, 0.5, 1, 1));
    vs->viewport_set_clear_mode(vp, VisualServer::VIEWPORT_CLEAR_ONLY_NEXT_FRAME);
    vs->draw(false, 0.0);
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.starting_with("clear_render_target"),
              std::vector<std::string>{"clear_render_target 0.25, 0.5, 1, 1"});
    EXPECT_EQ(viewport(vp)->clear_mode, VisualServer::VIEWPORT_CLEAR_NEVER);

    vs->viewport_set_clear_mode(vp, VisualServer::VIEWPORT_CLEAR_ALWAYS);
    vs->viewport_set_transparent_background(vp, true);
    rec->log.calls.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.starting_with("clear_render_target"), std::vector<std::string>{"clear_render_target 0, 0, 0, 0"});
    EXPECT_EQ(canvas_begins(), 1);
    EXPECT_EQ(rec->log.count("restore_render_target"), 1);

    vs->viewport_set_hide_canvas(vp, true);
    rec->log.calls.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(canvas_begins(), 0);
    EXPECT_EQ(rec->log.count("restore_render_target"), 0);

    // Direct-to-screen viewports of a low-end renderer are not copied.
    vs->viewport_set_hide_canvas(vp, false);
    RecordingRasterizer::low_end = true;
    vs->viewport_set_render_direct_to_screen(vp, true);
    rec->log.calls.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.count("blit_render_target_to_screen"), 0);
    RecordingRasterizer::low_end = false;
}

TEST_F(ViewportDrawTest, CanvasLayersDrawInStackingOrder) {
    RID vp = screen_viewport(RID(), 8, 8);
    const int layers[][2] = {{2, 0}, {-1, 3}, {0, 0}};
    RID canvases[3];
    for (int i = 0; i < 3; i++) {
        canvases[i] = keep(vs->canvas_create());
        vs->viewport_attach_canvas(vp, canvases[i]);
        vs->viewport_set_canvas_stacking(vp, canvases[i], layers[i][0], layers[i][1]);
        vs->canvas_set_modulate(canvases[i], Color(float(i), 0, 0));
    }
    vs->draw(false, 0.0);
    ASSERT_EQ(rec->canvas.passes.size(), 3u);
    EXPECT_EQ(rec->canvas.passes[0].modulate.r, 1.0f);
    EXPECT_EQ(rec->canvas.passes[1].modulate.r, 2.0f);
    EXPECT_EQ(rec->canvas.passes[2].modulate.r, 0.0f);
}

TEST_F(ViewportDrawTest, CanvasAsBackgroundPlacesTheThreeDViewAmongTheLayers) {
    struct Case {
        std::vector<int> layers;
        std::vector<std::string> begins; // views rendered before each layer
        uint64_t views;
    };
    const Case cases[] = {
        {{-1, 0, 1}, {"canvas_begin 0", "canvas_begin 0", "canvas_begin 1"}, 1},
        {{1, 2}, {"canvas_begin 1", "canvas_begin 1"}, 1},
        {{-2, -1}, {"canvas_begin 0", "canvas_begin 0"}, 1},
        {{}, {}, 1},
    };
    for (const Case& c : cases) {
        RID scenario = keep(vs->scenario_create());
        RID env = keep(vs->environment_create());
        vs->environment_set_background(env, VisualServer::ENV_BG_CANVAS);
        vs->environment_set_canvas_max_layer(env, 0);
        vs->scenario_set_environment(scenario, env);
        RID vp = screen_viewport(RID(), 8, 8);
        vs->viewport_set_scenario(vp, scenario);
        for (int layer : c.layers) {
            RID canvas = keep(vs->canvas_create());
            vs->viewport_attach_canvas(vp, canvas);
            vs->viewport_set_canvas_stacking(vp, canvas, layer, 0);
        }
        VSG::scene->views_rendered = 0;
        rec->log.calls.clear();
        vs->draw(false, 0.0);
        EXPECT_EQ(rec->log.starting_with("canvas_begin"), c.begins) << c.layers.size();
        EXPECT_EQ(VSG::scene->views_rendered, c.views);
        vs->viewport_set_active(vp, false);
    }
    // Without the canvas background a camera's view is drawn before every layer.
    RID canvas = keep(vs->canvas_create());
    RID vp = screen_viewport(canvas, 8, 8);
    vs->viewport_attach_camera(vp, keep(vs->camera_create()));
    VSG::scene->views_rendered = 0;
    rec->log.calls.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->log.starting_with("canvas_begin"), std::vector<std::string>{"canvas_begin 1"});
    EXPECT_EQ(rec->log.starting_with("restore_render_target"), std::vector<std::string>{"restore_render_target true"});
}

TEST_F(ViewportDrawTest, LightsReachTheLayersTheirRangeNamesAndMaskLightsReachAll) {
    RID vp = screen_viewport(RID(), 100, 100);
    RID canvases[3];
    for (int i = 0; i < 3; i++) {
        canvases[i] = keep(vs->canvas_create());
        vs->viewport_attach_canvas(vp, canvases[i]);
        vs->viewport_set_canvas_stacking(vp, canvases[i], i, 0);
    }
    RID texture = keep(rec->storage.make_texture(Size2(10, 10)));
    RID empty_texture = keep(rec->storage.make_texture(Size2(0, 10)));
    auto light = [&](RID p_canvas, Vector2 p_pos) {
        RID l = keep(vs->canvas_light_create());
        vs->canvas_light_attach_to_canvas(l, p_canvas);
        vs->canvas_light_set_texture(l, texture);
        vs->canvas_light_set_transform(l, Transform2D(0, p_pos));
        return l;
    };
    RID ranged = light(canvases[0], Vector2(50, 50));
    vs->canvas_light_set_layer_range(ranged, 1, 1);
    RID mask = light(canvases[0], Vector2(20, 20));
    vs->canvas_light_set_mode(mask, VisualServer::CANVAS_LIGHT_MODE_MASK);
    vs->canvas_light_set_layer_range(mask, 5, 5);
    RID outside = light(canvases[0], Vector2(500, 500));
    vs->canvas_light_set_layer_range(outside, 0, 2);
    RID blank = light(canvases[0], Vector2(50, 50));
    vs->canvas_light_set_texture(blank, empty_texture);

    vs->draw(false, 0.0);
    auto* ranged_rec = canvas_server()->canvas_light_owner.getornull(ranged);
    auto* mask_rec = canvas_server()->canvas_light_owner.getornull(mask);
    auto* outside_rec = canvas_server()->canvas_light_owner.getornull(outside);
    auto* blank_rec = canvas_server()->canvas_light_owner.getornull(blank);
    ASSERT_EQ(rec->canvas.passes.size(), 3u);
    EXPECT_TRUE(rec->canvas.passes[0].lights.empty());
    EXPECT_EQ(rec->canvas.passes[1].lights, std::vector<RasterizerCanvas::Light*>{ranged_rec});
    EXPECT_TRUE(rec->canvas.passes[2].lights.empty());
    // The light outside the view is updated but joins no list; the one with
    // a zero-size texture is not touched at all.
    int outside_updates = 0, blank_updates = 0, mask_updates = 0;
    for (RasterizerCanvas::Light* l : rec->canvas.light_updates) {
        outside_updates += l == outside_rec;
        blank_updates += l == blank_rec;
        mask_updates += l == mask_rec;
    }
    EXPECT_EQ(outside_updates, 1);
    EXPECT_EQ(blank_updates, 0);
    EXPECT_EQ(mask_updates, 1);
    EXPECT_EQ(ranged_rec->rect_cache, Rect2(-5, -5, 10, 10));
    EXPECT_EQ(ranged_rec->light_shader_pos, Vector2(50, 50));
}

TEST_F(ViewportDrawTest, ShadowedLightsUpdateTheirBuffersWithTheCulledOccluders) {
    RID canvas = keep(vs->canvas_create());
    RID vp = screen_viewport(canvas, 100, 100);
    (void)vp;
    RID texture = keep(rec->storage.make_texture(Size2(30, 40)));
    RID l = keep(vs->canvas_light_create());
    vs->canvas_light_attach_to_canvas(l, canvas);
    vs->canvas_light_set_texture(l, texture);
    vs->canvas_light_set_transform(l, Transform2D(0, Vector2(50, 50)));
    vs->canvas_light_set_shadow_enabled(l, true);
    RID poly = keep(vs->canvas_occluder_polygon_create());
    vs->canvas_occluder_polygon_set_shape(poly, Vector<Vector2>{Vector2(0, 0), Vector2(4, 0), Vector2(4, 4)}, true);
    RID near_occluder = keep(vs->canvas_light_occluder_create());
    RID far_occluder = keep(vs->canvas_light_occluder_create());
    for (RID o : {near_occluder, far_occluder}) {
        vs->canvas_light_occluder_attach_to_canvas(o, canvas);
        vs->canvas_light_occluder_set_polygon(o, poly);
    }
    vs->canvas_light_occluder_set_transform(near_occluder, Transform2D(0, Vector2(40, 40)));
    vs->canvas_light_occluder_set_transform(far_occluder, Transform2D(0, Vector2(300, 300)));

    vs->draw(false, 0.0);
    ASSERT_EQ(rec->canvas.shadow_updates.size(), 1u);
    const auto& update = rec->canvas.shadow_updates[0];
    EXPECT_FLOAT_EQ(update.near, 50.0f / 1000.0f);
    EXPECT_FLOAT_EQ(update.far, float(double(50.0f) * 1.1));
    EXPECT_EQ(update.occluders,
              std::vector<RasterizerCanvas::LightOccluderInstance*>{
                  canvas_server()->canvas_light_occluder_owner.getornull(near_occluder)});
    EXPECT_EQ(update.light_xform, Transform2D(0, Vector2(-50, -50)));
}

TEST_F(ViewportDrawTest, ParentScaleAppliesAboutTheViewportCentreOnlyUnderAnAttachedParent) {
    RID parent = keep(vs->canvas_create());
    RID child = keep(vs->canvas_create());
    RID vp = screen_viewport(RID(), 100, 100);
    vs->viewport_attach_canvas(vp, child);
    vs->viewport_set_canvas_stacking(vp, child, 1, 0);
    vs->canvas_set_parent(child, parent, 2.0f);
    vs->viewport_set_canvas_transform(vp, child, Transform2D(0, Vector2(1, 0)));

    vs->draw(false, 0.0); // parent not attached: only the child's own transform
    EXPECT_EQ(rec->canvas.passes.back().transform, Transform2D(0, Vector2(1, 0)));

    vs->viewport_attach_canvas(vp, parent);
    vs->viewport_set_canvas_transform(vp, parent, Transform2D(0, Vector2(0, 3)));
    rec->canvas.passes.clear();
    vs->draw(false, 0.0);
    // (1, 3) scaled by 2 about (50, 50) lands at (-48, -44).
    Transform2D expected(2, 0, 0, 2, -48, -44);
    EXPECT_EQ(rec->canvas.passes.back().transform, expected);

    vs->canvas_set_disable_scale(true);
    rec->canvas.passes.clear();
    vs->draw(false, 0.0);
    EXPECT_EQ(rec->canvas.passes.back().transform, Transform2D(0, Vector2(1, 3)));
}
