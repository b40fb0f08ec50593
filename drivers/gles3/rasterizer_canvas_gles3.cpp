#include "drivers/gles3/rasterizer_canvas_gles3.h"

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"

RID RasterizerCanvasGLES3::light_internal_create() {
    return light_internal_owner.make_rid(memnew(LightInternal));
}

void RasterizerCanvasGLES3::light_internal_update(RID p_rid, Light* p_light) {
    (void)p_light;
    ERR_FAIL_COND(!light_internal_owner.owns(p_rid));
}

void RasterizerCanvasGLES3::light_internal_free(RID p_rid) {
    LightInternal* internal = light_internal_owner.getornull(p_rid);
    ERR_FAIL_COND(!internal);
    light_internal_owner.free(p_rid);
    memdelete(internal);
}

void RasterizerCanvasGLES3::canvas_begin() {
    storage->flush_clear_request();
}

void RasterizerCanvasGLES3::canvas_render_items(Item* p_item_list, int p_z, const Color& p_modulate, Light* p_light,
                                                const Transform2D& p_base_transform) {
    (void)p_item_list;
    (void)p_z;
    (void)p_modulate;
    (void)p_light;
    (void)p_base_transform;
}

void RasterizerCanvasGLES3::canvas_light_shadow_buffer_update(RID p_buffer, const Transform2D& p_light_xform,
                                                              int p_light_mask, float p_near, float p_far,
                                                              LightOccluderInstance* p_occluders,
                                                              CameraMatrix* p_xform_cache) {
    (void)p_buffer;
    (void)p_light_xform;
    (void)p_light_mask;
    (void)p_near;
    (void)p_far;
    (void)p_occluders;
    (void)p_xform_cache;
}

void RasterizerCanvasGLES3::draw_window_margins(int* p_margins, RID* p_margin_textures) {
    (void)p_margins;
    (void)p_margin_textures;
}
