#pragma once

// The ES 3 class 2D renderer in its least form: it carries out pending
// clears and keeps per-light records, and draws no items until the real
// canvas renderer grows here.

#include "core/rid_owner.h"
#include "servers/visual/rasterizer.h"

class RasterizerStorageGLES3;

class RasterizerCanvasGLES3 : public RasterizerCanvas {
    struct LightInternal : public RID_Data {};
    RID_Owner<LightInternal> light_internal_owner;

public:
    RasterizerStorageGLES3* storage = nullptr;

    RID light_internal_create() override;
    void light_internal_update(RID p_rid, Light* p_light) override;
    void light_internal_free(RID p_rid) override;
    void canvas_begin() override;
    void canvas_end() override {}
    void canvas_render_items(Item* p_item_list, int p_z, const Color& p_modulate, Light* p_light,
                             const Transform2D& p_base_transform) override;
    void canvas_debug_viewport_shadows(Light* p_lights_with_shadow) override { (void)p_lights_with_shadow; }
    void canvas_light_shadow_buffer_update(RID p_buffer, const Transform2D& p_light_xform, int p_light_mask,
                                           float p_near, float p_far, LightOccluderInstance* p_occluders,
                                           CameraMatrix* p_xform_cache) override;
    void reset_canvas() override {}
    void draw_window_margins(int* p_margins, RID* p_margin_textures) override;
};
