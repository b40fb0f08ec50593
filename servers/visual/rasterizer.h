#pragma once

// The renderer behind the raster server, as four interfaces: the frame and
// render-target control (Rasterizer), the GPU-side resources (storage), 2D
// drawing (canvas) and 3D drawing (scene). The platform picks the renderer
// the GL context can run (its make_current fills _create_func); the raster
// server builds it once and publishes the four parts in VisualServerGlobals.
// The interfaces hold what the front end calls; the renderers grow the rest.

#include "core/color.h"
#include "core/image.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/rid.h"
#include "core/ustring.h"
#include "core/vector.h"
#include "servers/visual/rasterizer_canvas.h"
#include "servers/visual/visual_server.h"

class RasterizerStorage {
public:
    // The storage most recently constructed; the canvas item bounds reach
    // the storage through it.
    static RasterizerStorage* base_singleton;

    enum RenderTargetFlags {
        RENDER_TARGET_VFLIP,
        RENDER_TARGET_TRANSPARENT,
        RENDER_TARGET_NO_3D_EFFECTS,
        RENDER_TARGET_NO_3D,
        RENDER_TARGET_NO_SAMPLING,
        RENDER_TARGET_HDR,
        RENDER_TARGET_KEEP_3D_LINEAR,
        RENDER_TARGET_DIRECT_TO_SCREEN,
        RENDER_TARGET_USE_32_BPC_DEPTH,
        RENDER_TARGET_FLAG_MAX
    };

    // Textures, as the rendering server hands them on.
    virtual RID texture_create() = 0;
    virtual void texture_allocate(RID p_texture, int p_width, int p_height, int p_depth, Image::Format p_format,
                                  VisualServer::TextureType p_type, uint32_t p_flags) = 0;
    virtual void texture_set_data(RID p_texture, const Ref<Image>& p_image, int p_layer = 0) = 0;
    virtual void texture_set_data_partial(RID p_texture, const Ref<Image>& p_image, int p_src_x, int p_src_y,
                                          int p_src_w, int p_src_h, int p_dst_x, int p_dst_y, int p_dst_mip,
                                          int p_layer = 0) = 0;
    virtual Ref<Image> texture_get_data(RID p_texture, int p_layer = 0) const = 0;
    virtual void texture_set_flags(RID p_texture, uint32_t p_flags) = 0;
    virtual uint32_t texture_get_flags(RID p_texture) const = 0;
    virtual Image::Format texture_get_format(RID p_texture) const = 0;
    virtual uint32_t texture_get_texid(RID p_texture) const = 0;
    virtual uint32_t texture_get_width(RID p_texture) const = 0;
    virtual uint32_t texture_get_height(RID p_texture) const = 0;
    virtual void texture_set_size_override(RID p_texture, int p_width, int p_height, int p_depth) = 0;
    virtual void texture_set_path(RID p_texture, const String& p_path) = 0;
    virtual String texture_get_path(RID p_texture) const = 0;
    virtual void texture_set_proxy(RID p_proxy, RID p_base) = 0;
    virtual void texture_set_force_redraw_if_visible(RID p_texture, bool p_enable) = 0;

    // Textures, skeletons, meshes, multimeshes and particles, as far as the
    // canvas and viewport parts read them.
    virtual Size2 texture_size_with_proxy(RID p_texture) const = 0;
    virtual int skeleton_get_bone_count(RID p_skeleton) const = 0;
    virtual Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const = 0;
    virtual uint32_t skeleton_get_revision(RID p_skeleton) const = 0;
    virtual Rect2 mesh_get_aabb_2d(RID p_mesh, RID p_skeleton) const = 0;
    virtual Rect2 multimesh_get_aabb_2d(RID p_multimesh) const = 0;
    virtual bool particles_exists(RID p_particles) const = 0;
    virtual Rect2 particles_get_aabb_2d(RID p_particles) const = 0;
    virtual void particles_request_process(RID p_particles) = 0;

    // Render targets.
    virtual RID render_target_create() = 0;
    virtual void render_target_set_position(RID p_target, int p_x, int p_y) = 0;
    virtual void render_target_set_size(RID p_target, int p_width, int p_height) = 0;
    virtual RID render_target_get_texture(RID p_target) const = 0;
    virtual void render_target_set_external_texture(RID p_target, unsigned int p_color, unsigned int p_depth) = 0;
    virtual void render_target_set_flag(RID p_target, RenderTargetFlags p_flag, bool p_value) = 0;
    virtual bool render_target_was_used(RID p_target) = 0;
    virtual void render_target_clear_used(RID p_target) = 0;
    virtual void render_target_set_msaa(RID p_target, VisualServer::ViewportMSAA p_msaa) = 0;
    virtual void render_target_set_use_fxaa(RID p_target, bool p_fxaa) = 0;
    virtual void render_target_set_use_debanding(RID p_target, bool p_debanding) = 0;
    virtual void render_target_set_sharpen_intensity(RID p_target, float p_intensity) = 0;

    // 2D light shadows and occluder shapes.
    virtual RID canvas_light_shadow_buffer_create(int p_width) = 0;
    virtual RID canvas_light_occluder_create() = 0;
    virtual void canvas_light_occluder_set_polylines(RID p_occluder, const Vector<Vector2>& p_lines) = 0;

    // General.
    virtual bool free(RID p_rid) = 0;
    virtual bool has_os_feature(const String& p_feature) const = 0;
    virtual void update_dirty_resources() = 0;
    virtual void set_debug_generate_wireframes(bool p_generate) = 0;
    virtual void render_info_begin_capture() = 0;
    virtual void render_info_end_capture() = 0;
    virtual int get_captured_render_info(VisualServer::RenderInfo p_info) = 0;
    virtual uint64_t get_render_info(VisualServer::RenderInfo p_info) = 0;
    virtual String get_video_adapter_name() const = 0;
    virtual String get_video_adapter_vendor() const = 0;

    RasterizerStorage();
    virtual ~RasterizerStorage();
};

class RasterizerScene {
public:
    // Shadow atlases, one per viewport.
    virtual RID shadow_atlas_create() = 0;
    virtual void shadow_atlas_set_size(RID p_atlas, int p_size) = 0;
    virtual void shadow_atlas_set_quadrant_subdivision(RID p_atlas, int p_quadrant, int p_subdivision) = 0;

    // Environments, as far as the viewport drawing asks about them.
    virtual RID environment_create() = 0;
    virtual void environment_set_background(RID p_env, VisualServer::EnvironmentBG p_bg) = 0;
    virtual void environment_set_canvas_max_layer(RID p_env, int p_max_layer) = 0;
    virtual bool is_environment(RID p_env) = 0;
    virtual VisualServer::EnvironmentBG environment_get_background(RID p_env) = 0;
    virtual int environment_get_canvas_max_layer(RID p_env) = 0;

    virtual void set_debug_draw_mode(VisualServer::ViewportDebugDraw p_mode) = 0;
    virtual bool free(RID p_rid) = 0;

    virtual ~RasterizerScene() = default;
};

class Rasterizer {
protected:
    static Rasterizer* (*_create_func)();

public:
    // The renderer the platform selected; null when none was selected.
    static Rasterizer* create();

    virtual RasterizerStorage* get_storage() = 0;
    virtual RasterizerCanvas* get_canvas() = 0;
    virtual RasterizerScene* get_scene() = 0;

    // Draws one frame showing the image over the colour; renderers without
    // a picture of their own draw nothing.
    virtual void set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale, bool p_use_filter) {
        (void)p_image;
        (void)p_color;
        (void)p_scale;
        (void)p_use_filter;
    }
    virtual void set_shader_time_scale(float p_scale) = 0;
    virtual void initialize() = 0;
    virtual void begin_frame(double p_frame_step) = 0;
    virtual void set_current_render_target(RID p_render_target) = 0;
    virtual void restore_render_target(bool p_3d_was_drawn) = 0;
    virtual void clear_render_target(const Color& p_color) = 0;
    virtual void blit_render_target_to_screen(RID p_render_target, const Rect2& p_screen_rect, int p_screen) = 0;
    virtual void end_frame(bool p_swap_buffers) = 0;
    virtual void finalize() = 0;
    virtual bool is_low_end() const = 0;

    virtual ~Rasterizer() = default;
};
