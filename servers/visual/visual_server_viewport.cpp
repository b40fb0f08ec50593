#include "servers/visual/visual_server_viewport.h"

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "servers/visual/rasterizer.h"
#include "servers/visual/visual_server_canvas.h"
#include "servers/visual/visual_server_globals.h"

VisualServerViewport::Viewport::CanvasKey::CanvasKey(const RID& p_canvas, int p_layer, int p_sublayer) {
    int64_t sign = p_layer < 0 ? -1 : 1;
    uint64_t magnitude = p_layer < 0 ? uint64_t(0) - uint64_t(int64_t(p_layer)) : uint64_t(p_layer);
    stacking = int64_t(uint64_t(sign) * (magnitude << 32)) + int64_t(p_sublayer);
    canvas = p_canvas;
}

RID VisualServerViewport::viewport_create() {
    Viewport* viewport = memnew(Viewport);
    RID rid = viewport_owner.make_rid(viewport);
    viewport->self = rid;
    viewport->render_target = VSG::storage->render_target_create();
    viewport->shadow_atlas = VSG::scene_render->shadow_atlas_create();
    return rid;
}

void VisualServerViewport::viewport_set_use_arvr(RID p_viewport, bool p_use_arvr) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    if (viewport->use_arvr == p_use_arvr) return;
    viewport->use_arvr = p_use_arvr;
    if (!p_use_arvr && viewport->size.x > 0 && viewport->size.y > 0)
        VSG::storage->render_target_set_size(viewport->render_target, viewport->size.x, viewport->size.y);
}

void VisualServerViewport::viewport_set_size(RID p_viewport, int p_width, int p_height) {
    ERR_FAIL_COND(p_width < 0 && p_height < 0);
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    viewport->size = Size2i(p_width, p_height);
    if (!viewport->use_arvr) VSG::storage->render_target_set_size(viewport->render_target, p_width, p_height);
}

void VisualServerViewport::viewport_set_active(RID p_viewport, bool p_active) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    if (p_active) {
        ERR_FAIL_COND_MSG(active_viewports.find(viewport) != -1, "Can't make active a Viewport that is already active.");
        active_viewports.push_back(viewport);
    } else {
        active_viewports.erase(viewport);
    }
}

void VisualServerViewport::viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    viewport->parent_viewport = p_parent_viewport;
}

namespace {

void viewport_place_target_on_window(RID p_target, const Rect2& p_rect) {
    VSG::storage->render_target_set_size(p_target, int(p_rect.size.x), int(p_rect.size.y));
    VSG::storage->render_target_set_position(p_target, int(p_rect.position.x), int(p_rect.position.y));
}

void viewport_take_target_off_window(RID p_target, const Size2i& p_size) {
    VSG::storage->render_target_set_position(p_target, 0, 0);
    VSG::storage->render_target_set_size(p_target, p_size.x, p_size.y);
}

} // namespace

void VisualServerViewport::viewport_attach_to_screen(RID p_viewport, const Rect2& p_rect, int p_screen) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    if (VSG::rasterizer->is_low_end() && viewport->render_direct_to_screen)
        viewport_place_target_on_window(viewport->render_target, p_rect);
    viewport->attach_rect = p_rect;
    viewport->attach_screen = p_screen;
}

void VisualServerViewport::viewport_set_render_direct_to_screen(RID p_viewport, bool p_enable) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    if (viewport->render_direct_to_screen == p_enable) return;
    if (!p_enable) viewport_take_target_off_window(viewport->render_target, viewport->size);
    VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::RENDER_TARGET_DIRECT_TO_SCREEN,
                                         p_enable);
    viewport->render_direct_to_screen = p_enable;
    if (VSG::rasterizer->is_low_end() && viewport->attached_to_screen() && p_enable)
        viewport_place_target_on_window(viewport->render_target, viewport->attach_rect);
}

void VisualServerViewport::viewport_detach(RID p_viewport) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    if (VSG::rasterizer->is_low_end() && viewport->render_direct_to_screen)
        viewport_take_target_off_window(viewport->render_target, viewport->size);
    viewport->attach_rect = Rect2();
    viewport->attach_screen = 0;
}

#define VIEWPORT_STORE(m_name, m_type, m_field)                    \
    void VisualServerViewport::m_name(RID p_viewport, m_type p_value) { \
        Viewport* viewport = viewport_owner.getornull(p_viewport);  \
        ERR_FAIL_COND(!viewport);                                   \
        viewport->m_field = p_value;                                \
    }

VIEWPORT_STORE(viewport_set_update_mode, VisualServer::ViewportUpdateMode, update_mode)
VIEWPORT_STORE(viewport_set_clear_mode, VisualServer::ViewportClearMode, clear_mode)
VIEWPORT_STORE(viewport_set_hide_scenario, bool, hide_scenario)
VIEWPORT_STORE(viewport_set_hide_canvas, bool, hide_canvas)
VIEWPORT_STORE(viewport_set_disable_environment, bool, disable_environment)
VIEWPORT_STORE(viewport_set_disable_3d, bool, disable_3d)
VIEWPORT_STORE(viewport_attach_camera, RID, camera)
VIEWPORT_STORE(viewport_set_scenario, RID, scenario)
VIEWPORT_STORE(viewport_set_global_canvas_transform, const Transform2D&, global_canvas_transform)
VIEWPORT_STORE(viewport_set_debug_draw, VisualServer::ViewportDebugDraw, debug_draw)

#undef VIEWPORT_STORE

#define VIEWPORT_TARGET_FLAG(m_name, m_flag)                                                 \
    void VisualServerViewport::m_name(RID p_viewport, bool p_value) {                         \
        Viewport* viewport = viewport_owner.getornull(p_viewport);                            \
        ERR_FAIL_COND(!viewport);                                                             \
        VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::m_flag, p_value); \
    }

VIEWPORT_TARGET_FLAG(viewport_set_vflip, RENDER_TARGET_VFLIP)
VIEWPORT_TARGET_FLAG(viewport_set_hdr, RENDER_TARGET_HDR)
VIEWPORT_TARGET_FLAG(viewport_set_use_32_bpc_depth, RENDER_TARGET_USE_32_BPC_DEPTH)

#undef VIEWPORT_TARGET_FLAG

void VisualServerViewport::viewport_set_transparent_background(RID p_viewport, bool p_enabled) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::RENDER_TARGET_TRANSPARENT,
                                         p_enabled);
    viewport->transparent_background = p_enabled;
}

void VisualServerViewport::viewport_set_keep_3d_linear(RID p_viewport, bool p_keep_3d_linear) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    viewport->keep_3d_linear = p_keep_3d_linear;
    VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::RENDER_TARGET_KEEP_3D_LINEAR,
                                         p_keep_3d_linear);
}

void VisualServerViewport::viewport_set_msaa(RID p_viewport, VisualServer::ViewportMSAA p_msaa) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VSG::storage->render_target_set_msaa(viewport->render_target, p_msaa);
}

void VisualServerViewport::viewport_set_use_fxaa(RID p_viewport, bool p_fxaa) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VSG::storage->render_target_set_use_fxaa(viewport->render_target, p_fxaa);
}

void VisualServerViewport::viewport_set_use_debanding(RID p_viewport, bool p_debanding) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VSG::storage->render_target_set_use_debanding(viewport->render_target, p_debanding);
}

void VisualServerViewport::viewport_set_sharpen_intensity(RID p_viewport, float p_intensity) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VSG::storage->render_target_set_sharpen_intensity(viewport->render_target, p_intensity);
}

void VisualServerViewport::viewport_set_shadow_atlas_size(RID p_viewport, int p_size) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    viewport->shadow_atlas_size = p_size;
    VSG::scene_render->shadow_atlas_set_size(viewport->shadow_atlas, p_size);
}

void VisualServerViewport::viewport_set_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant,
                                                                          int p_subdiv) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VSG::scene_render->shadow_atlas_set_quadrant_subdivision(viewport->shadow_atlas, p_quadrant, p_subdiv);
}

void VisualServerViewport::viewport_set_usage(RID p_viewport, VisualServer::ViewportUsage p_usage) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    bool no_3d, no_effects, no_sampling;
    switch (p_usage) {
        case VisualServer::VIEWPORT_USAGE_2D:
            no_3d = true, no_effects = true, no_sampling = false;
            break;
        case VisualServer::VIEWPORT_USAGE_2D_NO_SAMPLING:
            no_3d = true, no_effects = true, no_sampling = true;
            break;
        case VisualServer::VIEWPORT_USAGE_3D:
            no_3d = false, no_effects = false, no_sampling = false;
            break;
        case VisualServer::VIEWPORT_USAGE_3D_NO_EFFECTS:
            no_3d = false, no_effects = true, no_sampling = false;
            break;
        default:
            return;
    }
    VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::RENDER_TARGET_NO_3D, no_3d);
    VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::RENDER_TARGET_NO_3D_EFFECTS,
                                         no_effects);
    VSG::storage->render_target_set_flag(viewport->render_target, RasterizerStorage::RENDER_TARGET_NO_SAMPLING,
                                         no_sampling);
    viewport->disable_3d_by_usage = no_3d;
}

void VisualServerViewport::viewport_attach_canvas(RID p_viewport, RID p_canvas) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    ERR_FAIL_COND(viewport->canvas_map.has(p_canvas));
    VisualServerCanvas::Canvas* canvas = VSG::canvas->canvas_owner.getornull(p_canvas);
    ERR_FAIL_COND(!canvas);
    canvas->viewports.insert(p_viewport);
    Viewport::CanvasData data;
    data.canvas = canvas;
    viewport->canvas_map.insert(p_canvas, data);
}

void VisualServerViewport::viewport_remove_canvas(RID p_viewport, RID p_canvas) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    VisualServerCanvas::Canvas* canvas = VSG::canvas->canvas_owner.getornull(p_canvas);
    ERR_FAIL_COND(!canvas);
    viewport->canvas_map.erase(p_canvas);
    canvas->viewports.erase(p_viewport);
}

void VisualServerViewport::viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D& p_offset) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    ERR_FAIL_COND(!viewport->canvas_map.has(p_canvas));
    viewport->canvas_map[p_canvas].transform = p_offset;
}

void VisualServerViewport::viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer) {
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND(!viewport);
    ERR_FAIL_COND(!viewport->canvas_map.has(p_canvas));
    viewport->canvas_map[p_canvas].layer = p_layer;
    viewport->canvas_map[p_canvas].sublayer = p_sublayer;
}

RID VisualServerViewport::viewport_get_texture(RID p_viewport) const {
    const Viewport* viewport = viewport_owner.getornull(p_viewport);
    ERR_FAIL_COND_V(!viewport, RID());
    return VSG::storage->render_target_get_texture(viewport->render_target);
}

int VisualServerViewport::viewport_get_render_info(RID p_viewport, VisualServer::ViewportRenderInfo p_info) {
    ERR_FAIL_INDEX_V(p_info, VisualServer::VIEWPORT_RENDER_INFO_MAX, -1);
    Viewport* viewport = viewport_owner.getornull(p_viewport);
    if (!viewport) return 0;
    return viewport->render_info[p_info];
}

bool VisualServerViewport::free(RID p_rid) {
    Viewport* viewport = viewport_owner.getornull(p_rid);
    if (!viewport) return false;
    VSG::storage->free(viewport->render_target);
    VSG::scene_render->free(viewport->shadow_atlas);
    while (viewport->canvas_map.front()) {
        RID canvas_rid = viewport->canvas_map.front()->key();
        VisualServerCanvas::Canvas* canvas = VSG::canvas->canvas_owner.getornull(canvas_rid);
        if (canvas) canvas->viewports.erase(p_rid);
        viewport->canvas_map.erase(canvas_rid);
    }
    viewport->scenario = RID();
    active_viewports.erase(viewport);
    viewport_owner.free(p_rid);
    memdelete(viewport);
    return true;
}
