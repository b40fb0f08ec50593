#include "drivers/gles3/rasterizer_storage_gles3.h"

#include "core/error_macros.h"
#include "core/os/memory.h"

Size2 RasterizerStorageGLES3::texture_size_with_proxy(RID p_texture) const {
    (void)p_texture;
    return Size2();
}

int RasterizerStorageGLES3::skeleton_get_bone_count(RID p_skeleton) const {
    (void)p_skeleton;
    return 0;
}

Transform2D RasterizerStorageGLES3::skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const {
    (void)p_skeleton;
    (void)p_bone;
    return Transform2D();
}

uint32_t RasterizerStorageGLES3::skeleton_get_revision(RID p_skeleton) const {
    (void)p_skeleton;
    return 0;
}

Rect2 RasterizerStorageGLES3::mesh_get_aabb_2d(RID p_mesh, RID p_skeleton) const {
    (void)p_mesh;
    (void)p_skeleton;
    return Rect2();
}

Rect2 RasterizerStorageGLES3::multimesh_get_aabb_2d(RID p_multimesh) const {
    (void)p_multimesh;
    return Rect2();
}

bool RasterizerStorageGLES3::particles_exists(RID p_particles) const {
    (void)p_particles;
    return false;
}

Rect2 RasterizerStorageGLES3::particles_get_aabb_2d(RID p_particles) const {
    (void)p_particles;
    return Rect2();
}

void RasterizerStorageGLES3::particles_request_process(RID p_particles) {
    (void)p_particles;
}

RID RasterizerStorageGLES3::render_target_create() {
    return render_target_owner.make_rid(memnew(RenderTarget));
}

void RasterizerStorageGLES3::render_target_set_position(RID p_target, int p_x, int p_y) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->x = p_x;
    rt->y = p_y;
}

void RasterizerStorageGLES3::render_target_set_size(RID p_target, int p_width, int p_height) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->width = p_width;
    rt->height = p_height;
}

RID RasterizerStorageGLES3::render_target_get_texture(RID p_target) const {
    (void)p_target;
    return RID();
}

void RasterizerStorageGLES3::render_target_set_external_texture(RID p_target, unsigned int p_color,
                                                                unsigned int p_depth) {
    (void)p_target;
    (void)p_color;
    (void)p_depth;
}

void RasterizerStorageGLES3::render_target_set_flag(RID p_target, RenderTargetFlags p_flag, bool p_value) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    ERR_FAIL_INDEX(p_flag, RENDER_TARGET_FLAG_MAX);
    rt->flags[p_flag] = p_value;
}

bool RasterizerStorageGLES3::render_target_was_used(RID p_target) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND_V(!rt, false);
    return rt->used;
}

void RasterizerStorageGLES3::render_target_clear_used(RID p_target) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->used = false;
}

void RasterizerStorageGLES3::render_target_set_msaa(RID p_target, VisualServer::ViewportMSAA p_msaa) {
    (void)p_target;
    (void)p_msaa;
}

void RasterizerStorageGLES3::render_target_set_use_fxaa(RID p_target, bool p_fxaa) {
    (void)p_target;
    (void)p_fxaa;
}

void RasterizerStorageGLES3::render_target_set_use_debanding(RID p_target, bool p_debanding) {
    (void)p_target;
    (void)p_debanding;
}

void RasterizerStorageGLES3::render_target_set_sharpen_intensity(RID p_target, float p_intensity) {
    (void)p_target;
    (void)p_intensity;
}

RID RasterizerStorageGLES3::canvas_light_shadow_buffer_create(int p_width) {
    (void)p_width;
    return resource_owner.make_rid(memnew(PlainResource));
}

RID RasterizerStorageGLES3::canvas_light_occluder_create() {
    return resource_owner.make_rid(memnew(PlainResource));
}

void RasterizerStorageGLES3::canvas_light_occluder_set_polylines(RID p_occluder, const Vector<Vector2>& p_lines) {
    (void)p_occluder;
    (void)p_lines;
}

bool RasterizerStorageGLES3::free(RID p_rid) {
    if (RenderTarget* rt = render_target_owner.getornull(p_rid)) {
        if (current_rt == rt) current_rt = nullptr;
        render_target_owner.free(p_rid);
        memdelete(rt);
        return true;
    }
    if (PlainResource* resource = resource_owner.getornull(p_rid)) {
        resource_owner.free(p_rid);
        memdelete(resource);
        return true;
    }
    return false;
}

bool RasterizerStorageGLES3::has_os_feature(const String& p_feature) const {
    (void)p_feature;
    return false;
}

int RasterizerStorageGLES3::get_captured_render_info(VisualServer::RenderInfo p_info) {
    (void)p_info;
    return 0;
}

uint64_t RasterizerStorageGLES3::get_render_info(VisualServer::RenderInfo p_info) {
    (void)p_info;
    return 0;
}

String RasterizerStorageGLES3::get_video_adapter_name() const {
    return String();
}

String RasterizerStorageGLES3::get_video_adapter_vendor() const {
    return String();
}

void RasterizerStorageGLES3::flush_clear_request() {
    if (!clear_request) return;
    if (current_rt) {
        current_rt->content = clear_request_color;
        current_rt->cleared = true;
    }
    clear_request = false;
}
