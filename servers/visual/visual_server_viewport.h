#pragma once

// The viewport part of the rendering server: viewports with their render
// targets and shadow atlases, the canvases each shows as layers, and the
// per-frame drawing of the active viewports into their targets and onto
// the window.

#include "core/local_vector.h"
#include "core/map.h"
#include "core/math/transform_2d.h"
#include "core/rid_owner.h"
#include "core/vector.h"
#include "servers/visual/visual_server.h"

class VisualServerViewport {
public:
    // A canvas as the viewport server sees it.
    struct CanvasBase : public RID_Data {};

    struct Viewport : public RID_Data {
        RID self;
        RID parent_viewport;
        bool use_arvr = false;
        Size2i size;
        RID camera;
        RID scenario;
        VisualServer::ViewportUpdateMode update_mode = VisualServer::VIEWPORT_UPDATE_WHEN_VISIBLE;
        RID render_target;
        int attach_screen = 0;
        Rect2 attach_rect;
        bool render_direct_to_screen = false;
        bool hide_scenario = false;
        bool hide_canvas = false;
        bool disable_environment = false;
        bool disable_3d = false;
        bool disable_3d_by_usage = false;
        bool keep_3d_linear = false;
        RID shadow_atlas;
        int shadow_atlas_size = 0;
        int render_info[VisualServer::VIEWPORT_RENDER_INFO_MAX] = {};
        VisualServer::ViewportDebugDraw debug_draw = VisualServer::VIEWPORT_DEBUG_DRAW_DISABLED;
        VisualServer::ViewportClearMode clear_mode = VisualServer::VIEWPORT_CLEAR_ALWAYS;
        bool transparent_background = false;
        Transform2D global_canvas_transform;

        struct CanvasKey {
            int64_t stacking = 0;
            RID canvas;
            bool operator<(const CanvasKey& p_key) const {
                if (stacking == p_key.stacking) return canvas < p_key.canvas;
                return stacking < p_key.stacking;
            }
            int get_layer() const { return int(stacking >> 32); }
            CanvasKey() = default;
            CanvasKey(const RID& p_canvas, int p_layer, int p_sublayer);
        };

        struct CanvasData {
            CanvasBase* canvas = nullptr;
            Transform2D transform;
            int layer = 0;
            int sublayer = 0;
        };

        Map<RID, CanvasData> canvas_map;

        bool attached_to_screen() const {
            return attach_rect.position.x != 0 || attach_rect.position.y != 0 || attach_rect.size.x != 0 ||
                   attach_rect.size.y != 0;
        }
    };

    RID_Owner<Viewport> viewport_owner;
    Vector<Viewport*> active_viewports;
    Color clear_color = Color(0, 0, 0, 1);

private:
    // The canvas layers of the viewport being drawn, sorted by key; kept
    // between frames so that drawing allocates nothing once it has grown.
    struct LayerEntry {
        Viewport::CanvasKey key;
        Viewport::CanvasData* data = nullptr;
    };
    struct LayerEntrySort {
        bool operator()(const LayerEntry& p_a, const LayerEntry& p_b) const { return p_a.key < p_b.key; }
    };
    LocalVector<LayerEntry> layer_scratch;

    void _draw_3d(Viewport* p_viewport);
    void _draw_viewport(Viewport* p_viewport);
    void _draw_3d_among_layers(Viewport* p_viewport, bool p_can_draw_3d);

public:
    RID viewport_create();
    void viewport_set_use_arvr(RID p_viewport, bool p_use_arvr);
    void viewport_set_size(RID p_viewport, int p_width, int p_height);
    void viewport_set_active(RID p_viewport, bool p_active);
    void viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport);
    void viewport_attach_to_screen(RID p_viewport, const Rect2& p_rect, int p_screen);
    void viewport_set_render_direct_to_screen(RID p_viewport, bool p_enable);
    void viewport_detach(RID p_viewport);
    void viewport_set_update_mode(RID p_viewport, VisualServer::ViewportUpdateMode p_mode);
    void viewport_set_vflip(RID p_viewport, bool p_enable);
    void viewport_set_clear_mode(RID p_viewport, VisualServer::ViewportClearMode p_clear_mode);
    RID viewport_get_texture(RID p_viewport) const;
    void viewport_set_hide_scenario(RID p_viewport, bool p_hide);
    void viewport_set_hide_canvas(RID p_viewport, bool p_hide);
    void viewport_set_disable_environment(RID p_viewport, bool p_disable);
    void viewport_set_disable_3d(RID p_viewport, bool p_disable);
    void viewport_set_keep_3d_linear(RID p_viewport, bool p_keep_3d_linear);
    void viewport_attach_camera(RID p_viewport, RID p_camera);
    void viewport_set_scenario(RID p_viewport, RID p_scenario);
    void viewport_attach_canvas(RID p_viewport, RID p_canvas);
    void viewport_remove_canvas(RID p_viewport, RID p_canvas);
    void viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D& p_offset);
    void viewport_set_transparent_background(RID p_viewport, bool p_enabled);
    void viewport_set_global_canvas_transform(RID p_viewport, const Transform2D& p_transform);
    void viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer);
    void viewport_set_shadow_atlas_size(RID p_viewport, int p_size);
    void viewport_set_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant, int p_subdiv);
    void viewport_set_msaa(RID p_viewport, VisualServer::ViewportMSAA p_msaa);
    void viewport_set_use_fxaa(RID p_viewport, bool p_fxaa);
    void viewport_set_use_debanding(RID p_viewport, bool p_debanding);
    void viewport_set_sharpen_intensity(RID p_viewport, float p_intensity);
    void viewport_set_hdr(RID p_viewport, bool p_enabled);
    void viewport_set_use_32_bpc_depth(RID p_viewport, bool p_enabled);
    void viewport_set_usage(RID p_viewport, VisualServer::ViewportUsage p_usage);
    virtual int viewport_get_render_info(RID p_viewport, VisualServer::ViewportRenderInfo p_info);
    virtual void viewport_set_debug_draw(RID p_viewport, VisualServer::ViewportDebugDraw p_draw);

    void set_default_clear_color(const Color& p_color) { clear_color = p_color; }
    void draw_viewports();
    bool free(RID p_rid);

    VisualServerViewport() = default;
    virtual ~VisualServerViewport() = default;
};
