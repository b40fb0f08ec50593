#pragma once

// The abstract rendering server. Every server object makes itself the
// singleton when it is built, so the one in use is the last one made: the
// raster server alone, or the thread wrapper that owns it. Constructing a
// server defines every rendering project setting; the frame loop asks the
// render-loop switch before it draws.

#include "core/color.h"
#include "core/image.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/string_name.h"
#include "core/variant.h"
#include "core/vector.h"
#include "core/object.h"
#include "core/property_info.h"
#include "core/rid.h"
#include "core/ustring.h"

class Image;

class VisualServerCallbacks;

class VisualServer : public Object {
    ORVCLASS(VisualServer, Object);

    static VisualServer* singleton;

    bool render_loop_enabled = true;

protected:
    RID test_texture;
    RID white_texture;
    RID test_material;

    static void _bind_methods();
    // Releases the internal resources that exist, through free.
    void _free_internal_rids();

public:
    enum ChangedPriority {
        CHANGED_PRIORITY_ANY = 0,
        CHANGED_PRIORITY_LOW,
        CHANGED_PRIORITY_HIGH,
    };

    enum {
        CANVAS_ITEM_Z_MIN = -4096,
        CANVAS_ITEM_Z_MAX = 4096,
    };

    // Texture flags and types; textures of the scene layer use the same
    // flag values, so their flags reach the renderer unchanged.
    enum TextureFlags : uint32_t {
        TEXTURE_FLAG_MIPMAPS = 1,
        TEXTURE_FLAG_REPEAT = 2,
        TEXTURE_FLAG_FILTER = 4,
        TEXTURE_FLAG_ANISOTROPIC_FILTER = 8,
        TEXTURE_FLAG_CONVERT_TO_LINEAR = 16,
        TEXTURE_FLAG_MIRRORED_REPEAT = 32,
        TEXTURE_FLAG_USED_FOR_STREAMING = 2048,
        TEXTURE_FLAGS_DEFAULT = TEXTURE_FLAG_REPEAT | TEXTURE_FLAG_MIPMAPS | TEXTURE_FLAG_FILTER,
    };
    enum TextureType {
        TEXTURE_TYPE_2D,
        TEXTURE_TYPE_EXTERNAL,
        TEXTURE_TYPE_CUBEMAP,
        TEXTURE_TYPE_2D_ARRAY,
        TEXTURE_TYPE_3D,
    };

    enum ViewportUpdateMode {
        VIEWPORT_UPDATE_DISABLED,
        VIEWPORT_UPDATE_ONCE,
        VIEWPORT_UPDATE_WHEN_VISIBLE,
        VIEWPORT_UPDATE_ALWAYS,
    };
    enum ViewportClearMode {
        VIEWPORT_CLEAR_ALWAYS,
        VIEWPORT_CLEAR_NEVER,
        VIEWPORT_CLEAR_ONLY_NEXT_FRAME,
    };
    enum ViewportMSAA {
        VIEWPORT_MSAA_DISABLED,
        VIEWPORT_MSAA_2X,
        VIEWPORT_MSAA_4X,
        VIEWPORT_MSAA_8X,
        VIEWPORT_MSAA_16X,
        VIEWPORT_MSAA_EXT_2X,
        VIEWPORT_MSAA_EXT_4X,
    };
    enum ViewportUsage {
        VIEWPORT_USAGE_2D,
        VIEWPORT_USAGE_2D_NO_SAMPLING,
        VIEWPORT_USAGE_3D,
        VIEWPORT_USAGE_3D_NO_EFFECTS,
    };
    enum ViewportRenderInfo {
        VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME,
        VIEWPORT_RENDER_INFO_VERTICES_IN_FRAME,
        VIEWPORT_RENDER_INFO_MATERIAL_CHANGES_IN_FRAME,
        VIEWPORT_RENDER_INFO_SHADER_CHANGES_IN_FRAME,
        VIEWPORT_RENDER_INFO_SURFACE_CHANGES_IN_FRAME,
        VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME,
        VIEWPORT_RENDER_INFO_2D_ITEMS_IN_FRAME,
        VIEWPORT_RENDER_INFO_2D_DRAW_CALLS_IN_FRAME,
        VIEWPORT_RENDER_INFO_MAX,
    };
    enum ViewportDebugDraw {
        VIEWPORT_DEBUG_DRAW_DISABLED,
        VIEWPORT_DEBUG_DRAW_UNSHADED,
        VIEWPORT_DEBUG_DRAW_OVERDRAW,
        VIEWPORT_DEBUG_DRAW_WIREFRAME,
    };
    enum EnvironmentBG {
        ENV_BG_CLEAR_COLOR,
        ENV_BG_COLOR,
        ENV_BG_SKY,
        ENV_BG_COLOR_SKY,
        ENV_BG_CANVAS,
        ENV_BG_KEEP,
        ENV_BG_CAMERA_FEED,
        ENV_BG_MAX,
    };
    enum NinePatchAxisMode {
        NINE_PATCH_STRETCH,
        NINE_PATCH_TILE,
        NINE_PATCH_TILE_FIT,
    };
    enum CanvasLightMode {
        CANVAS_LIGHT_MODE_ADD,
        CANVAS_LIGHT_MODE_SUB,
        CANVAS_LIGHT_MODE_MIX,
        CANVAS_LIGHT_MODE_MASK,
    };
    enum CanvasLightShadowFilter {
        CANVAS_LIGHT_FILTER_NONE,
        CANVAS_LIGHT_FILTER_PCF3,
        CANVAS_LIGHT_FILTER_PCF5,
        CANVAS_LIGHT_FILTER_PCF7,
        CANVAS_LIGHT_FILTER_PCF9,
        CANVAS_LIGHT_FILTER_PCF13,
    };
    enum CanvasOccluderPolygonCullMode {
        CANVAS_OCCLUDER_POLYGON_CULL_DISABLED,
        CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE,
        CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE,
    };
    enum RenderInfo {
        INFO_OBJECTS_IN_FRAME,
        INFO_VERTICES_IN_FRAME,
        INFO_MATERIAL_CHANGES_IN_FRAME,
        INFO_SHADER_CHANGES_IN_FRAME,
        INFO_SHADER_COMPILES_IN_FRAME,
        INFO_SURFACE_CHANGES_IN_FRAME,
        INFO_DRAW_CALLS_IN_FRAME,
        INFO_2D_ITEMS_IN_FRAME,
        INFO_2D_DRAW_CALLS_IN_FRAME,
        INFO_USAGE_VIDEO_MEM_TOTAL,
        INFO_VIDEO_MEM_USED,
        INFO_TEXTURE_MEM_USED,
        INFO_VERTEX_MEM_USED,
    };
    enum Features {
        FEATURE_SHADERS,
        FEATURE_MULTITHREADED,
    };

    static VisualServer* (*create_func)();
    static VisualServer* get_singleton() { return singleton; }
    // A new server from create_func; null (reported) while a server exists.
    static VisualServer* create();

    bool is_render_loop_enabled() const { return render_loop_enabled; }
    void set_render_loop_enabled(bool p_enabled) { render_loop_enabled = p_enabled; }

    // Frame control, shared resources and global settings.
    virtual void free(RID p_rid) = 0;
    virtual void draw(bool p_swap_buffers = true, double p_frame_step = 0.0) = 0;
    virtual void sync() = 0;
    virtual bool has_changed(ChangedPriority p_priority = CHANGED_PRIORITY_ANY) const = 0;
    virtual void init() = 0;
    virtual void finish() = 0;
    virtual String get_video_adapter_name() const = 0;
    virtual String get_video_adapter_vendor() const = 0;
    virtual void set_default_clear_color(const Color& p_color) = 0;
    // Shows an image on the colour at once (scaled to fit with its aspect
    // kept, or at its own size, centred) and swaps; an empty image does
    // nothing. Start-up shows its splash this way before any frame runs.
    virtual void set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale,
                                bool p_use_filter = true) = 0;
    virtual void call_set_use_vsync(bool p_enable) = 0;
    virtual void request_frame_drawn_callback(Object* p_where, const StringName& p_method,
                                              const Variant& p_userdata) = 0;
    virtual void black_bars_set_margins(int p_left, int p_top, int p_right, int p_bottom) = 0;
    virtual void black_bars_set_images(RID p_left, RID p_top, RID p_right, RID p_bottom) = 0;
    virtual void set_shader_time_scale(float p_scale) = 0;
    virtual bool has_feature(Features p_feature) const = 0;
    virtual bool has_os_feature(const String& p_feature) const = 0;
    virtual void set_debug_generate_wireframes(bool p_generate) = 0;
    virtual bool is_low_end() const = 0;
    virtual uint64_t get_render_info(RenderInfo p_info) = 0;
    virtual void tick() = 0;
    virtual void pre_draw(bool p_will_draw) = 0;
    virtual void callbacks_register(VisualServerCallbacks* p_callbacks) = 0;

    // Textures: a handle first, then storage of a size, format and type,
    // then pixels. The renderer keeps the pixels; a size override changes
    // the size reported and drawn without reallocating.
    virtual RID texture_create() = 0;
    virtual void texture_allocate(RID p_texture, int p_width, int p_height, int p_depth, Image::Format p_format,
                                  TextureType p_type, uint32_t p_flags = TEXTURE_FLAGS_DEFAULT) = 0;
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

    // Cameras, scenarios and environments, as far as viewports use them.
    virtual RID camera_create() = 0;
    virtual RID scenario_create() = 0;
    virtual void scenario_set_environment(RID p_scenario, RID p_environment) = 0;
    virtual RID environment_create() = 0;
    virtual void environment_set_background(RID p_env, EnvironmentBG p_bg) = 0;
    virtual void environment_set_canvas_max_layer(RID p_env, int p_max_layer) = 0;

    // Viewports.
    virtual RID viewport_create() = 0;
    virtual void viewport_set_use_arvr(RID p_viewport, bool p_use_arvr) = 0;
    virtual void viewport_set_size(RID p_viewport, int p_width, int p_height) = 0;
    virtual void viewport_set_active(RID p_viewport, bool p_active) = 0;
    virtual void viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport) = 0;
    virtual void viewport_attach_to_screen(RID p_viewport, const Rect2& p_rect = Rect2(), int p_screen = 0) = 0;
    virtual void viewport_set_render_direct_to_screen(RID p_viewport, bool p_enable) = 0;
    virtual void viewport_detach(RID p_viewport) = 0;
    virtual void viewport_set_update_mode(RID p_viewport, ViewportUpdateMode p_mode) = 0;
    virtual void viewport_set_vflip(RID p_viewport, bool p_enable) = 0;
    virtual void viewport_set_clear_mode(RID p_viewport, ViewportClearMode p_clear_mode) = 0;
    virtual RID viewport_get_texture(RID p_viewport) const = 0;
    virtual void viewport_set_hide_scenario(RID p_viewport, bool p_hide) = 0;
    virtual void viewport_set_hide_canvas(RID p_viewport, bool p_hide) = 0;
    virtual void viewport_set_disable_environment(RID p_viewport, bool p_disable) = 0;
    virtual void viewport_set_disable_3d(RID p_viewport, bool p_disable) = 0;
    virtual void viewport_set_keep_3d_linear(RID p_viewport, bool p_keep_3d_linear) = 0;
    virtual void viewport_attach_camera(RID p_viewport, RID p_camera) = 0;
    virtual void viewport_set_scenario(RID p_viewport, RID p_scenario) = 0;
    virtual void viewport_attach_canvas(RID p_viewport, RID p_canvas) = 0;
    virtual void viewport_remove_canvas(RID p_viewport, RID p_canvas) = 0;
    virtual void viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D& p_offset) = 0;
    virtual void viewport_set_transparent_background(RID p_viewport, bool p_enabled) = 0;
    virtual void viewport_set_global_canvas_transform(RID p_viewport, const Transform2D& p_transform) = 0;
    virtual void viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer) = 0;
    virtual void viewport_set_shadow_atlas_size(RID p_viewport, int p_size) = 0;
    virtual void viewport_set_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant, int p_subdiv) = 0;
    virtual void viewport_set_msaa(RID p_viewport, ViewportMSAA p_msaa) = 0;
    virtual void viewport_set_use_fxaa(RID p_viewport, bool p_fxaa) = 0;
    virtual void viewport_set_use_debanding(RID p_viewport, bool p_debanding) = 0;
    virtual void viewport_set_sharpen_intensity(RID p_viewport, float p_intensity) = 0;
    virtual void viewport_set_hdr(RID p_viewport, bool p_enabled) = 0;
    virtual void viewport_set_use_32_bpc_depth(RID p_viewport, bool p_enabled) = 0;
    virtual void viewport_set_usage(RID p_viewport, ViewportUsage p_usage) = 0;
    virtual int viewport_get_render_info(RID p_viewport, ViewportRenderInfo p_info) = 0;
    virtual void viewport_set_debug_draw(RID p_viewport, ViewportDebugDraw p_draw) = 0;

    // Canvases and canvas items.
    virtual RID canvas_create() = 0;
    virtual void canvas_set_item_mirroring(RID p_canvas, RID p_item, const Point2& p_mirroring) = 0;
    virtual void canvas_set_modulate(RID p_canvas, const Color& p_color) = 0;
    virtual void canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) = 0;
    virtual void canvas_set_disable_scale(bool p_disable) = 0;

    virtual RID canvas_item_create() = 0;
    virtual void canvas_item_set_parent(RID p_item, RID p_parent) = 0;
    virtual void canvas_item_set_visible(RID p_item, bool p_visible) = 0;
    virtual void canvas_item_set_light_mask(RID p_item, int p_mask) = 0;
    virtual void canvas_item_set_update_when_visible(RID p_item, bool p_update) = 0;
    virtual void canvas_item_set_transform(RID p_item, const Transform2D& p_transform) = 0;
    virtual void canvas_item_set_clip(RID p_item, bool p_clip) = 0;
    virtual void canvas_item_set_distance_field_mode(RID p_item, bool p_enable) = 0;
    virtual void canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2& p_rect = Rect2()) = 0;
    virtual void canvas_item_set_modulate(RID p_item, const Color& p_color) = 0;
    virtual void canvas_item_set_self_modulate(RID p_item, const Color& p_color) = 0;
    virtual void canvas_item_set_draw_behind_parent(RID p_item, bool p_enable) = 0;

    virtual void canvas_item_add_line(RID p_item, const Point2& p_from, const Point2& p_to, const Color& p_color,
                                      float p_width = 1.0, bool p_antialiased = false) = 0;
    virtual void canvas_item_add_polyline(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                                          float p_width = 1.0, bool p_antialiased = false) = 0;
    virtual void canvas_item_add_multiline(RID p_item, const Vector<Point2>& p_points,
                                           const Vector<Color>& p_colors, float p_width = 1.0,
                                           bool p_antialiased = false) = 0;
    virtual void canvas_item_add_rect(RID p_item, const Rect2& p_rect, const Color& p_color) = 0;
    virtual void canvas_item_add_circle(RID p_item, const Point2& p_pos, float p_radius, const Color& p_color) = 0;
    virtual void canvas_item_add_texture_rect(RID p_item, const Rect2& p_rect, RID p_texture, bool p_tile = false,
                                              const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                                              RID p_normal_map = RID()) = 0;
    virtual void canvas_item_add_texture_rect_region(RID p_item, const Rect2& p_rect, RID p_texture,
                                                     const Rect2& p_src_rect, const Color& p_modulate = Color(1, 1, 1),
                                                     bool p_transpose = false, RID p_normal_map = RID(),
                                                     bool p_clip_uv = false) = 0;
    virtual void canvas_item_add_nine_patch(RID p_item, const Rect2& p_rect, const Rect2& p_source, RID p_texture,
                                            const Vector2& p_topleft, const Vector2& p_bottomright,
                                            NinePatchAxisMode p_x_axis_mode = NINE_PATCH_STRETCH,
                                            NinePatchAxisMode p_y_axis_mode = NINE_PATCH_STRETCH,
                                            bool p_draw_center = true, const Color& p_modulate = Color(1, 1, 1),
                                            RID p_normal_map = RID()) = 0;
    virtual void canvas_item_add_primitive(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                                           const Vector<Point2>& p_uvs, RID p_texture, float p_width = 1.0,
                                           RID p_normal_map = RID()) = 0;
    virtual void canvas_item_add_polygon(RID p_item, const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                                         const Vector<Point2>& p_uvs = Vector<Point2>(), RID p_texture = RID(),
                                         RID p_normal_map = RID(), bool p_antialiased = false) = 0;
    virtual void canvas_item_add_triangle_array(RID p_item, const Vector<int>& p_indices,
                                                const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                                                const Vector<Point2>& p_uvs = Vector<Point2>(),
                                                const Vector<int>& p_bones = Vector<int>(),
                                                const Vector<float>& p_weights = Vector<float>(),
                                                RID p_texture = RID(), int p_count = -1, RID p_normal_map = RID(),
                                                bool p_antialiased = false,
                                                bool p_antialiasing_use_indices = false) = 0;
    virtual void canvas_item_add_mesh(RID p_item, RID p_mesh, const Transform2D& p_transform = Transform2D(),
                                      const Color& p_modulate = Color(1, 1, 1), RID p_texture = RID(),
                                      RID p_normal_map = RID()) = 0;
    virtual void canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture = RID(),
                                           RID p_normal_map = RID()) = 0;
    virtual void canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture, RID p_normal_map) = 0;
    virtual void canvas_item_add_set_transform(RID p_item, const Transform2D& p_transform) = 0;
    virtual void canvas_item_add_clip_ignore(RID p_item, bool p_ignore) = 0;
    virtual void canvas_item_set_sort_children_by_y(RID p_item, bool p_enable) = 0;
    virtual void canvas_item_set_z_index(RID p_item, int p_z) = 0;
    virtual void canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable) = 0;
    virtual void canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2& p_rect) = 0;
    virtual void canvas_item_attach_skeleton(RID p_item, RID p_skeleton) = 0;
    virtual void canvas_item_clear(RID p_item) = 0;
    virtual void canvas_item_set_draw_index(RID p_item, int p_index) = 0;
    virtual void canvas_item_set_material(RID p_item, RID p_material) = 0;
    virtual void canvas_item_set_use_parent_material(RID p_item, bool p_enable) = 0;

    // 2D lights, light occluders and occluder polygons.
    virtual RID canvas_light_create() = 0;
    virtual void canvas_light_attach_to_canvas(RID p_light, RID p_canvas) = 0;
    virtual void canvas_light_set_enabled(RID p_light, bool p_enabled) = 0;
    virtual void canvas_light_set_scale(RID p_light, float p_scale) = 0;
    virtual void canvas_light_set_transform(RID p_light, const Transform2D& p_transform) = 0;
    virtual void canvas_light_set_texture(RID p_light, RID p_texture) = 0;
    virtual void canvas_light_set_texture_offset(RID p_light, const Vector2& p_offset) = 0;
    virtual void canvas_light_set_color(RID p_light, const Color& p_color) = 0;
    virtual void canvas_light_set_height(RID p_light, float p_height) = 0;
    virtual void canvas_light_set_energy(RID p_light, float p_energy) = 0;
    virtual void canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z) = 0;
    virtual void canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer) = 0;
    virtual void canvas_light_set_item_cull_mask(RID p_light, int p_mask) = 0;
    virtual void canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask) = 0;
    virtual void canvas_light_set_mode(RID p_light, CanvasLightMode p_mode) = 0;
    virtual void canvas_light_set_shadow_enabled(RID p_light, bool p_enabled) = 0;
    virtual void canvas_light_set_shadow_buffer_size(RID p_light, int p_size) = 0;
    virtual void canvas_light_set_shadow_gradient_length(RID p_light, float p_length) = 0;
    virtual void canvas_light_set_shadow_filter(RID p_light, CanvasLightShadowFilter p_filter) = 0;
    virtual void canvas_light_set_shadow_color(RID p_light, const Color& p_color) = 0;
    virtual void canvas_light_set_shadow_smooth(RID p_light, float p_smooth) = 0;

    virtual RID canvas_light_occluder_create() = 0;
    virtual void canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas) = 0;
    virtual void canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled) = 0;
    virtual void canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon) = 0;
    virtual void canvas_light_occluder_set_transform(RID p_occluder, const Transform2D& p_xform) = 0;
    virtual void canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask) = 0;

    virtual RID canvas_occluder_polygon_create() = 0;
    virtual void canvas_occluder_polygon_set_shape(RID p_polygon, const Vector<Vector2>& p_shape, bool p_closed) = 0;
    virtual void canvas_occluder_polygon_set_shape_as_lines(RID p_polygon, const Vector<Vector2>& p_shape) = 0;
    virtual void canvas_occluder_polygon_set_cull_mode(RID p_polygon, CanvasOccluderPolygonCullMode p_mode) = 0;

    VisualServer();
    ~VisualServer() override;
};

// Defines the rendering project settings with their defaults and restart
// flags, in their fixed order, and collects their editor hints (type, hint
// and hint text) in the order they are attached.
void visual_server_define_settings();
Vector<PropertyInfo>& visual_server_setting_hints();
