#pragma once

// The ES 3 class storage in its least form: render targets are records
// without GL buffers, and every other resource query answers neutrally
// until the real storage grows here.

#include "core/rid_owner.h"
#include "servers/visual/rasterizer.h"

class RasterizerStorageGLES3 : public RasterizerStorage {
public:
    struct RenderTarget : public RID_Data {
        int x = 0, y = 0;
        int width = 0, height = 0;
        bool flags[RENDER_TARGET_FLAG_MAX] = {};
        bool used = false;
        // Without buffers, what a target holds is the colour it was last
        // cleared to; a copy to the window fills its rectangle with it.
        bool cleared = false;
        Color content;
    };
    struct PlainResource : public RID_Data {};

    RID_Owner<RenderTarget> render_target_owner;
    RID_Owner<PlainResource> resource_owner;

    // What the frame and the canvas renderer share.
    RenderTarget* current_rt = nullptr;
    bool clear_request = false;
    Color clear_request_color;

    Size2 texture_size_with_proxy(RID p_texture) const override;
    int skeleton_get_bone_count(RID p_skeleton) const override;
    Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const override;
    uint32_t skeleton_get_revision(RID p_skeleton) const override;
    Rect2 mesh_get_aabb_2d(RID p_mesh, RID p_skeleton) const override;
    Rect2 multimesh_get_aabb_2d(RID p_multimesh) const override;
    bool particles_exists(RID p_particles) const override;
    Rect2 particles_get_aabb_2d(RID p_particles) const override;
    void particles_request_process(RID p_particles) override;

    RID render_target_create() override;
    void render_target_set_position(RID p_target, int p_x, int p_y) override;
    void render_target_set_size(RID p_target, int p_width, int p_height) override;
    RID render_target_get_texture(RID p_target) const override;
    void render_target_set_external_texture(RID p_target, unsigned int p_color, unsigned int p_depth) override;
    void render_target_set_flag(RID p_target, RenderTargetFlags p_flag, bool p_value) override;
    bool render_target_was_used(RID p_target) override;
    void render_target_clear_used(RID p_target) override;
    void render_target_set_msaa(RID p_target, VisualServer::ViewportMSAA p_msaa) override;
    void render_target_set_use_fxaa(RID p_target, bool p_fxaa) override;
    void render_target_set_use_debanding(RID p_target, bool p_debanding) override;
    void render_target_set_sharpen_intensity(RID p_target, float p_intensity) override;

    RID canvas_light_shadow_buffer_create(int p_width) override;
    RID canvas_light_occluder_create() override;
    void canvas_light_occluder_set_polylines(RID p_occluder, const Vector<Vector2>& p_lines) override;

    bool free(RID p_rid) override;
    bool has_os_feature(const String& p_feature) const override;
    void update_dirty_resources() override {}
    void set_debug_generate_wireframes(bool p_generate) override { (void)p_generate; }
    void render_info_begin_capture() override {}
    void render_info_end_capture() override {}
    int get_captured_render_info(VisualServer::RenderInfo p_info) override;
    uint64_t get_render_info(VisualServer::RenderInfo p_info) override;
    String get_video_adapter_name() const override;
    String get_video_adapter_vendor() const override;

    // Carries out a clear still pending on the current target.
    void flush_clear_request();
};
