#pragma once

// The rendering server that runs on the calling thread. It owns the canvas,
// viewport and scene servers and the renderer, publishes them in
// VisualServerGlobals, hands every operation to exactly one of them, counts
// changes so the frame loop knows whether to draw, and runs each frame in a
// fixed order. A render-thread wrapper may stand in front of it: the frame
// signals go out through whichever server is the singleton.

#include "core/list.h"
#include "core/string_name.h"
#include "core/variant.h"
#include "servers/visual/rasterizer.h"
#include "servers/visual/visual_server.h"
#include "servers/visual/visual_server_canvas.h"
#include "servers/visual/visual_server_globals.h"
#include "servers/visual/visual_server_scene.h"
#include "servers/visual/visual_server_viewport.h"

class VisualServerRaster : public VisualServer {
    ORVCLASS(VisualServerRaster, VisualServer);

    int black_bar_margins[4] = {0, 0, 0, 0};
    RID black_bar_images[4];

    struct FrameDrawnCallbacks {
        ObjectID object_id = 0;
        StringName method;
        Variant param;
    };
    List<FrameDrawnCallbacks> frame_drawn_callbacks;

    // What this server made and published; it withdraws them from the
    // globals only while they are still the published ones.
    VisualServerCanvas* own_canvas = nullptr;
    VisualServerViewport* own_viewport = nullptr;
    VisualServerScene* own_scene = nullptr;
    Rasterizer* own_rasterizer = nullptr;

    void _draw_margins();

public:
    // Element 0 counts low-priority changes (raised while drawing by whatever
    // needs another frame), element 1 high-priority ones (every call that
    // alters state). draw resets both.
    static int changes[2];

    void free(RID p_rid) override;
    void request_frame_drawn_callback(Object* p_where, const StringName& p_method, const Variant& p_userdata) override;
    void draw(bool p_swap_buffers = true, double p_frame_step = 0.0) override;
    void sync() override {}
    bool has_changed(ChangedPriority p_priority = CHANGED_PRIORITY_ANY) const override;
    void init() override;
    void finish() override;
    String get_video_adapter_name() const override;
    String get_video_adapter_vendor() const override;
    void set_default_clear_color(const Color& p_color) override;
    void set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale, bool p_use_filter = true) override;
    void call_set_use_vsync(bool p_enable) override;
    void black_bars_set_margins(int p_left, int p_top, int p_right, int p_bottom) override;
    void black_bars_set_images(RID p_left, RID p_top, RID p_right, RID p_bottom) override;
    void set_shader_time_scale(float p_scale) override;
    bool has_feature(Features p_feature) const override;
    bool has_os_feature(const String& p_feature) const override;
    void set_debug_generate_wireframes(bool p_generate) override;
    bool is_low_end() const override;
    uint64_t get_render_info(RenderInfo p_info) override;
    void tick() override;
    void pre_draw(bool p_will_draw) override;
    void callbacks_register(VisualServerCallbacks* p_callbacks) override;

    // The renderers count their own low-priority changes while drawing.
    void add_low_priority_change() { changes[0]++; }

    // Forwarders: one receiver each; every operation that neither creates
    // nor only reads raises the high-priority count first.
    RID texture_create() override { return VSG::storage->texture_create(); }
    void texture_allocate(RID p_texture, int p_width, int p_height, int p_depth, Image::Format p_format, TextureType p_type, uint32_t p_flags) override { changes[1]++; VSG::storage->texture_allocate(p_texture, p_width, p_height, p_depth, p_format, p_type, p_flags); }
    void texture_set_data(RID p_texture, const Ref<Image>& p_image, int p_layer) override { changes[1]++; VSG::storage->texture_set_data(p_texture, p_image, p_layer); }
    void texture_set_data_partial(RID p_texture, const Ref<Image>& p_image, int p_src_x, int p_src_y, int p_src_w, int p_src_h, int p_dst_x, int p_dst_y, int p_dst_mip, int p_layer) override { changes[1]++; VSG::storage->texture_set_data_partial(p_texture, p_image, p_src_x, p_src_y, p_src_w, p_src_h, p_dst_x, p_dst_y, p_dst_mip, p_layer); }
    Ref<Image> texture_get_data(RID p_texture, int p_layer) const override { return VSG::storage->texture_get_data(p_texture, p_layer); }
    void texture_set_flags(RID p_texture, uint32_t p_flags) override { changes[1]++; VSG::storage->texture_set_flags(p_texture, p_flags); }
    uint32_t texture_get_flags(RID p_texture) const override { return VSG::storage->texture_get_flags(p_texture); }
    Image::Format texture_get_format(RID p_texture) const override { return VSG::storage->texture_get_format(p_texture); }
    uint32_t texture_get_texid(RID p_texture) const override { return VSG::storage->texture_get_texid(p_texture); }
    uint32_t texture_get_width(RID p_texture) const override { return VSG::storage->texture_get_width(p_texture); }
    uint32_t texture_get_height(RID p_texture) const override { return VSG::storage->texture_get_height(p_texture); }
    void texture_set_size_override(RID p_texture, int p_width, int p_height, int p_depth) override { changes[1]++; VSG::storage->texture_set_size_override(p_texture, p_width, p_height, p_depth); }
    void texture_set_path(RID p_texture, const String& p_path) override { changes[1]++; VSG::storage->texture_set_path(p_texture, p_path); }
    String texture_get_path(RID p_texture) const override { return VSG::storage->texture_get_path(p_texture); }
    void texture_set_proxy(RID p_proxy, RID p_base) override { changes[1]++; VSG::storage->texture_set_proxy(p_proxy, p_base); }
    void texture_set_force_redraw_if_visible(RID p_texture, bool p_enable) override { changes[1]++; VSG::storage->texture_set_force_redraw_if_visible(p_texture, p_enable); }
    RID camera_create() override { return VSG::scene->camera_create(); }
    RID scenario_create() override { return VSG::scene->scenario_create(); }
    void scenario_set_environment(RID p_scenario, RID p_environment) override { changes[1]++; VSG::scene->scenario_set_environment(p_scenario, p_environment); }
    RID environment_create() override { return VSG::scene_render->environment_create(); }
    void environment_set_background(RID p_env, EnvironmentBG p_bg) override { changes[1]++; VSG::scene_render->environment_set_background(p_env, p_bg); }
    void environment_set_canvas_max_layer(RID p_env, int p_max_layer) override { changes[1]++; VSG::scene_render->environment_set_canvas_max_layer(p_env, p_max_layer); }
    RID viewport_create() override { return VSG::viewport->viewport_create(); }
    void viewport_set_use_arvr(RID p_viewport, bool p_use_arvr) override { changes[1]++; VSG::viewport->viewport_set_use_arvr(p_viewport, p_use_arvr); }
    void viewport_set_size(RID p_viewport, int p_width, int p_height) override { changes[1]++; VSG::viewport->viewport_set_size(p_viewport, p_width, p_height); }
    void viewport_set_active(RID p_viewport, bool p_active) override { changes[1]++; VSG::viewport->viewport_set_active(p_viewport, p_active); }
    void viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport) override { changes[1]++; VSG::viewport->viewport_set_parent_viewport(p_viewport, p_parent_viewport); }
    void viewport_attach_to_screen(RID p_viewport, const Rect2& p_rect, int p_screen) override { changes[1]++; VSG::viewport->viewport_attach_to_screen(p_viewport, p_rect, p_screen); }
    void viewport_set_render_direct_to_screen(RID p_viewport, bool p_enable) override { changes[1]++; VSG::viewport->viewport_set_render_direct_to_screen(p_viewport, p_enable); }
    void viewport_detach(RID p_viewport) override { changes[1]++; VSG::viewport->viewport_detach(p_viewport); }
    void viewport_set_update_mode(RID p_viewport, ViewportUpdateMode p_mode) override { changes[1]++; VSG::viewport->viewport_set_update_mode(p_viewport, p_mode); }
    void viewport_set_vflip(RID p_viewport, bool p_enable) override { changes[1]++; VSG::viewport->viewport_set_vflip(p_viewport, p_enable); }
    void viewport_set_clear_mode(RID p_viewport, ViewportClearMode p_clear_mode) override { changes[1]++; VSG::viewport->viewport_set_clear_mode(p_viewport, p_clear_mode); }
    RID viewport_get_texture(RID p_viewport) const override { return VSG::viewport->viewport_get_texture(p_viewport); }
    void viewport_set_hide_scenario(RID p_viewport, bool p_hide) override { changes[1]++; VSG::viewport->viewport_set_hide_scenario(p_viewport, p_hide); }
    void viewport_set_hide_canvas(RID p_viewport, bool p_hide) override { changes[1]++; VSG::viewport->viewport_set_hide_canvas(p_viewport, p_hide); }
    void viewport_set_disable_environment(RID p_viewport, bool p_disable) override { changes[1]++; VSG::viewport->viewport_set_disable_environment(p_viewport, p_disable); }
    void viewport_set_disable_3d(RID p_viewport, bool p_disable) override { changes[1]++; VSG::viewport->viewport_set_disable_3d(p_viewport, p_disable); }
    void viewport_set_keep_3d_linear(RID p_viewport, bool p_keep_3d_linear) override { changes[1]++; VSG::viewport->viewport_set_keep_3d_linear(p_viewport, p_keep_3d_linear); }
    void viewport_attach_camera(RID p_viewport, RID p_camera) override { changes[1]++; VSG::viewport->viewport_attach_camera(p_viewport, p_camera); }
    void viewport_set_scenario(RID p_viewport, RID p_scenario) override { changes[1]++; VSG::viewport->viewport_set_scenario(p_viewport, p_scenario); }
    void viewport_attach_canvas(RID p_viewport, RID p_canvas) override { changes[1]++; VSG::viewport->viewport_attach_canvas(p_viewport, p_canvas); }
    void viewport_remove_canvas(RID p_viewport, RID p_canvas) override { changes[1]++; VSG::viewport->viewport_remove_canvas(p_viewport, p_canvas); }
    void viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D& p_offset) override { changes[1]++; VSG::viewport->viewport_set_canvas_transform(p_viewport, p_canvas, p_offset); }
    void viewport_set_transparent_background(RID p_viewport, bool p_enabled) override { changes[1]++; VSG::viewport->viewport_set_transparent_background(p_viewport, p_enabled); }
    void viewport_set_global_canvas_transform(RID p_viewport, const Transform2D& p_transform) override { changes[1]++; VSG::viewport->viewport_set_global_canvas_transform(p_viewport, p_transform); }
    void viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer) override { changes[1]++; VSG::viewport->viewport_set_canvas_stacking(p_viewport, p_canvas, p_layer, p_sublayer); }
    void viewport_set_shadow_atlas_size(RID p_viewport, int p_size) override { changes[1]++; VSG::viewport->viewport_set_shadow_atlas_size(p_viewport, p_size); }
    void viewport_set_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant, int p_subdiv) override { changes[1]++; VSG::viewport->viewport_set_shadow_atlas_quadrant_subdivision(p_viewport, p_quadrant, p_subdiv); }
    void viewport_set_msaa(RID p_viewport, ViewportMSAA p_msaa) override { changes[1]++; VSG::viewport->viewport_set_msaa(p_viewport, p_msaa); }
    void viewport_set_use_fxaa(RID p_viewport, bool p_fxaa) override { changes[1]++; VSG::viewport->viewport_set_use_fxaa(p_viewport, p_fxaa); }
    void viewport_set_use_debanding(RID p_viewport, bool p_debanding) override { changes[1]++; VSG::viewport->viewport_set_use_debanding(p_viewport, p_debanding); }
    void viewport_set_sharpen_intensity(RID p_viewport, float p_intensity) override { changes[1]++; VSG::viewport->viewport_set_sharpen_intensity(p_viewport, p_intensity); }
    void viewport_set_hdr(RID p_viewport, bool p_enabled) override { changes[1]++; VSG::viewport->viewport_set_hdr(p_viewport, p_enabled); }
    void viewport_set_use_32_bpc_depth(RID p_viewport, bool p_enabled) override { changes[1]++; VSG::viewport->viewport_set_use_32_bpc_depth(p_viewport, p_enabled); }
    void viewport_set_usage(RID p_viewport, ViewportUsage p_usage) override { changes[1]++; VSG::viewport->viewport_set_usage(p_viewport, p_usage); }
    int viewport_get_render_info(RID p_viewport, ViewportRenderInfo p_info) override { return VSG::viewport->viewport_get_render_info(p_viewport, p_info); }
    void viewport_set_debug_draw(RID p_viewport, ViewportDebugDraw p_draw) override { changes[1]++; VSG::viewport->viewport_set_debug_draw(p_viewport, p_draw); }
    RID canvas_create() override { return VSG::canvas->canvas_create(); }
    void canvas_set_item_mirroring(RID p_canvas, RID p_item, const Point2& p_mirroring) override { changes[1]++; VSG::canvas->canvas_set_item_mirroring(p_canvas, p_item, p_mirroring); }
    void canvas_set_modulate(RID p_canvas, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_set_modulate(p_canvas, p_color); }
    void canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) override { changes[1]++; VSG::canvas->canvas_set_parent(p_canvas, p_parent, p_scale); }
    void canvas_set_disable_scale(bool p_disable) override { changes[1]++; VSG::canvas->canvas_set_disable_scale(p_disable); }
    RID canvas_item_create() override { return VSG::canvas->canvas_item_create(); }
    void canvas_item_set_parent(RID p_item, RID p_parent) override { changes[1]++; VSG::canvas->canvas_item_set_parent(p_item, p_parent); }
    void canvas_item_set_visible(RID p_item, bool p_visible) override { changes[1]++; VSG::canvas->canvas_item_set_visible(p_item, p_visible); }
    void canvas_item_set_light_mask(RID p_item, int p_mask) override { changes[1]++; VSG::canvas->canvas_item_set_light_mask(p_item, p_mask); }
    void canvas_item_set_update_when_visible(RID p_item, bool p_update) override { changes[1]++; VSG::canvas->canvas_item_set_update_when_visible(p_item, p_update); }
    void canvas_item_set_transform(RID p_item, const Transform2D& p_transform) override { changes[1]++; VSG::canvas->canvas_item_set_transform(p_item, p_transform); }
    void canvas_item_set_clip(RID p_item, bool p_clip) override { changes[1]++; VSG::canvas->canvas_item_set_clip(p_item, p_clip); }
    void canvas_item_set_distance_field_mode(RID p_item, bool p_enable) override { changes[1]++; VSG::canvas->canvas_item_set_distance_field_mode(p_item, p_enable); }
    void canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2& p_rect) override { changes[1]++; VSG::canvas->canvas_item_set_custom_rect(p_item, p_custom_rect, p_rect); }
    void canvas_item_set_modulate(RID p_item, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_item_set_modulate(p_item, p_color); }
    void canvas_item_set_self_modulate(RID p_item, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_item_set_self_modulate(p_item, p_color); }
    void canvas_item_set_draw_behind_parent(RID p_item, bool p_enable) override { changes[1]++; VSG::canvas->canvas_item_set_draw_behind_parent(p_item, p_enable); }
    void canvas_item_add_line(RID p_item, const Point2& p_from, const Point2& p_to, const Color& p_color, float p_width, bool p_antialiased) override { changes[1]++; VSG::canvas->canvas_item_add_line(p_item, p_from, p_to, p_color, p_width, p_antialiased); }
    void canvas_item_add_polyline(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors, float p_width, bool p_antialiased) override { changes[1]++; VSG::canvas->canvas_item_add_polyline(p_item, p_points, p_colors, p_width, p_antialiased); }
    void canvas_item_add_multiline(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors, float p_width, bool p_antialiased) override { changes[1]++; VSG::canvas->canvas_item_add_multiline(p_item, p_points, p_colors, p_width, p_antialiased); }
    void canvas_item_add_rect(RID p_item, const Rect2& p_rect, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_item_add_rect(p_item, p_rect, p_color); }
    void canvas_item_add_circle(RID p_item, const Point2& p_pos, float p_radius, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_item_add_circle(p_item, p_pos, p_radius, p_color); }
    void canvas_item_add_texture_rect(RID p_item, const Rect2& p_rect, RID p_texture, bool p_tile, const Color& p_modulate, bool p_transpose, RID p_normal_map) override { changes[1]++; VSG::canvas->canvas_item_add_texture_rect(p_item, p_rect, p_texture, p_tile, p_modulate, p_transpose, p_normal_map); }
    void canvas_item_add_texture_rect_region(RID p_item, const Rect2& p_rect, RID p_texture, const Rect2& p_src_rect, const Color& p_modulate, bool p_transpose, RID p_normal_map, bool p_clip_uv) override { changes[1]++; VSG::canvas->canvas_item_add_texture_rect_region(p_item, p_rect, p_texture, p_src_rect, p_modulate, p_transpose, p_normal_map, p_clip_uv); }
    void canvas_item_add_nine_patch(RID p_item, const Rect2& p_rect, const Rect2& p_source, RID p_texture, const Vector2& p_topleft, const Vector2& p_bottomright, NinePatchAxisMode p_x_axis_mode, NinePatchAxisMode p_y_axis_mode, bool p_draw_center, const Color& p_modulate, RID p_normal_map) override { changes[1]++; VSG::canvas->canvas_item_add_nine_patch(p_item, p_rect, p_source, p_texture, p_topleft, p_bottomright, p_x_axis_mode, p_y_axis_mode, p_draw_center, p_modulate, p_normal_map); }
    void canvas_item_add_primitive(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors, const Vector<Point2>& p_uvs, RID p_texture, float p_width, RID p_normal_map) override { changes[1]++; VSG::canvas->canvas_item_add_primitive(p_item, p_points, p_colors, p_uvs, p_texture, p_width, p_normal_map); }
    void canvas_item_add_polygon(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors, const Vector<Point2>& p_uvs, RID p_texture, RID p_normal_map, bool p_antialiased) override { changes[1]++; VSG::canvas->canvas_item_add_polygon(p_item, p_points, p_colors, p_uvs, p_texture, p_normal_map, p_antialiased); }
    void canvas_item_add_triangle_array(RID p_item, const Vector<int>& p_indices, const Vector<Point2>& p_points, const Vector<Color>& p_colors, const Vector<Point2>& p_uvs, const Vector<int>& p_bones, const Vector<float>& p_weights, RID p_texture, int p_count, RID p_normal_map, bool p_antialiased, bool p_antialiasing_use_indices) override { changes[1]++; VSG::canvas->canvas_item_add_triangle_array(p_item, p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, p_texture, p_count, p_normal_map, p_antialiased, p_antialiasing_use_indices); }
    void canvas_item_add_mesh(RID p_item, RID p_mesh, const Transform2D& p_transform, const Color& p_modulate, RID p_texture, RID p_normal_map) override { changes[1]++; VSG::canvas->canvas_item_add_mesh(p_item, p_mesh, p_transform, p_modulate, p_texture, p_normal_map); }
    void canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture, RID p_normal_map) override { changes[1]++; VSG::canvas->canvas_item_add_multimesh(p_item, p_mesh, p_texture, p_normal_map); }
    void canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture, RID p_normal_map) override { changes[1]++; VSG::canvas->canvas_item_add_particles(p_item, p_particles, p_texture, p_normal_map); }
    void canvas_item_add_set_transform(RID p_item, const Transform2D& p_transform) override { changes[1]++; VSG::canvas->canvas_item_add_set_transform(p_item, p_transform); }
    void canvas_item_add_clip_ignore(RID p_item, bool p_ignore) override { changes[1]++; VSG::canvas->canvas_item_add_clip_ignore(p_item, p_ignore); }
    void canvas_item_set_sort_children_by_y(RID p_item, bool p_enable) override { changes[1]++; VSG::canvas->canvas_item_set_sort_children_by_y(p_item, p_enable); }
    void canvas_item_set_z_index(RID p_item, int p_z) override { changes[1]++; VSG::canvas->canvas_item_set_z_index(p_item, p_z); }
    void canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable) override { changes[1]++; VSG::canvas->canvas_item_set_z_as_relative_to_parent(p_item, p_enable); }
    void canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2& p_rect) override { changes[1]++; VSG::canvas->canvas_item_set_copy_to_backbuffer(p_item, p_enable, p_rect); }
    void canvas_item_attach_skeleton(RID p_item, RID p_skeleton) override { changes[1]++; VSG::canvas->canvas_item_attach_skeleton(p_item, p_skeleton); }
    void canvas_item_clear(RID p_item) override { changes[1]++; VSG::canvas->canvas_item_clear(p_item); }
    void canvas_item_set_draw_index(RID p_item, int p_index) override { changes[1]++; VSG::canvas->canvas_item_set_draw_index(p_item, p_index); }
    void canvas_item_set_material(RID p_item, RID p_material) override { changes[1]++; VSG::canvas->canvas_item_set_material(p_item, p_material); }
    void canvas_item_set_use_parent_material(RID p_item, bool p_enable) override { changes[1]++; VSG::canvas->canvas_item_set_use_parent_material(p_item, p_enable); }
    RID canvas_light_create() override { return VSG::canvas->canvas_light_create(); }
    void canvas_light_attach_to_canvas(RID p_light, RID p_canvas) override { changes[1]++; VSG::canvas->canvas_light_attach_to_canvas(p_light, p_canvas); }
    void canvas_light_set_enabled(RID p_light, bool p_enabled) override { changes[1]++; VSG::canvas->canvas_light_set_enabled(p_light, p_enabled); }
    void canvas_light_set_scale(RID p_light, float p_scale) override { changes[1]++; VSG::canvas->canvas_light_set_scale(p_light, p_scale); }
    void canvas_light_set_transform(RID p_light, const Transform2D& p_transform) override { changes[1]++; VSG::canvas->canvas_light_set_transform(p_light, p_transform); }
    void canvas_light_set_texture(RID p_light, RID p_texture) override { changes[1]++; VSG::canvas->canvas_light_set_texture(p_light, p_texture); }
    void canvas_light_set_texture_offset(RID p_light, const Vector2& p_offset) override { changes[1]++; VSG::canvas->canvas_light_set_texture_offset(p_light, p_offset); }
    void canvas_light_set_color(RID p_light, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_light_set_color(p_light, p_color); }
    void canvas_light_set_height(RID p_light, float p_height) override { changes[1]++; VSG::canvas->canvas_light_set_height(p_light, p_height); }
    void canvas_light_set_energy(RID p_light, float p_energy) override { changes[1]++; VSG::canvas->canvas_light_set_energy(p_light, p_energy); }
    void canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z) override { changes[1]++; VSG::canvas->canvas_light_set_z_range(p_light, p_min_z, p_max_z); }
    void canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer) override { changes[1]++; VSG::canvas->canvas_light_set_layer_range(p_light, p_min_layer, p_max_layer); }
    void canvas_light_set_item_cull_mask(RID p_light, int p_mask) override { changes[1]++; VSG::canvas->canvas_light_set_item_cull_mask(p_light, p_mask); }
    void canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask) override { changes[1]++; VSG::canvas->canvas_light_set_item_shadow_cull_mask(p_light, p_mask); }
    void canvas_light_set_mode(RID p_light, CanvasLightMode p_mode) override { changes[1]++; VSG::canvas->canvas_light_set_mode(p_light, p_mode); }
    void canvas_light_set_shadow_enabled(RID p_light, bool p_enabled) override { changes[1]++; VSG::canvas->canvas_light_set_shadow_enabled(p_light, p_enabled); }
    void canvas_light_set_shadow_buffer_size(RID p_light, int p_size) override { changes[1]++; VSG::canvas->canvas_light_set_shadow_buffer_size(p_light, p_size); }
    void canvas_light_set_shadow_gradient_length(RID p_light, float p_length) override { changes[1]++; VSG::canvas->canvas_light_set_shadow_gradient_length(p_light, p_length); }
    void canvas_light_set_shadow_filter(RID p_light, CanvasLightShadowFilter p_filter) override { changes[1]++; VSG::canvas->canvas_light_set_shadow_filter(p_light, p_filter); }
    void canvas_light_set_shadow_color(RID p_light, const Color& p_color) override { changes[1]++; VSG::canvas->canvas_light_set_shadow_color(p_light, p_color); }
    void canvas_light_set_shadow_smooth(RID p_light, float p_smooth) override { changes[1]++; VSG::canvas->canvas_light_set_shadow_smooth(p_light, p_smooth); }
    RID canvas_light_occluder_create() override { return VSG::canvas->canvas_light_occluder_create(); }
    void canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas) override { changes[1]++; VSG::canvas->canvas_light_occluder_attach_to_canvas(p_occluder, p_canvas); }
    void canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled) override { changes[1]++; VSG::canvas->canvas_light_occluder_set_enabled(p_occluder, p_enabled); }
    void canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon) override { changes[1]++; VSG::canvas->canvas_light_occluder_set_polygon(p_occluder, p_polygon); }
    void canvas_light_occluder_set_transform(RID p_occluder, const Transform2D& p_xform) override { changes[1]++; VSG::canvas->canvas_light_occluder_set_transform(p_occluder, p_xform); }
    void canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask) override { changes[1]++; VSG::canvas->canvas_light_occluder_set_light_mask(p_occluder, p_mask); }
    RID canvas_occluder_polygon_create() override { return VSG::canvas->canvas_occluder_polygon_create(); }
    void canvas_occluder_polygon_set_shape(RID p_polygon, const Vector<Vector2>& p_shape, bool p_closed) override { changes[1]++; VSG::canvas->canvas_occluder_polygon_set_shape(p_polygon, p_shape, p_closed); }
    void canvas_occluder_polygon_set_shape_as_lines(RID p_polygon, const Vector<Vector2>& p_shape) override { changes[1]++; VSG::canvas->canvas_occluder_polygon_set_shape_as_lines(p_polygon, p_shape); }
    void canvas_occluder_polygon_set_cull_mode(RID p_polygon, CanvasOccluderPolygonCullMode p_mode) override { changes[1]++; VSG::canvas->canvas_occluder_polygon_set_cull_mode(p_polygon, p_mode); }

    VisualServerRaster();
    ~VisualServerRaster() override;
};
