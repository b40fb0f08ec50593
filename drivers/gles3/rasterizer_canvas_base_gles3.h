#pragma once

// The lower half of the GL 3.3 2D renderer: the GL objects every canvas draw
// goes through (the unit quad, the streaming vertex and index buffers with
// their vertex arrays, the canvas uniform block), the three canvas programs,
// and the canvas state between draws: the start and end of a pass, the GL
// state of a render target, texture binding with fallbacks, the switch
// between uniform-driven rectangles and vertex arrays, and the drawers that
// stream geometry to the GPU.
//
// Canvas lights, their shadow buffers and the screen copy grow here later;
// until then lights keep a bare record and shadow updates draw nothing.

#include "core/math/camera_matrix.h"
#include "core/rid_owner.h"
#include "drivers/gles3/canvas_shader_gles3.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"
#include "servers/visual/rasterizer.h"

class RasterizerSceneGLES3;

class RasterizerCanvasBaseGLES3 : public RasterizerCanvas {
public:
    // The canvas uniform block as the canvas program declares it (std140).
    struct CanvasItemUBO {
        float projection_matrix[16];
        float time;
        uint8_t padding[12];
    };
    static_assert(sizeof(CanvasItemUBO) == 80, "the canvas uniform block is 80 bytes");

    struct LightInternal : public RID_Data {};

    RasterizerSceneGLES3* scene_render = nullptr;

    GLuint canvas_quad_vertices = 0;
    GLuint canvas_quad_array = 0;
    GLuint polygon_buffer = 0;
    GLuint polygon_buffer_quad_arrays[8] = {};
    GLuint polygon_buffer_pointer_array = 0;
    GLuint polygon_index_buffer = 0;
    GLuint particle_quad_vertices = 0;
    GLuint particle_quad_array = 0;
    uint32_t polygon_buffer_size = 0;
    uint32_t polygon_index_buffer_size = 0;

    CanvasItemUBO canvas_item_ubo_data = {};
    GLuint canvas_item_ubo = 0;
    bool canvas_texscreen_used = false;

    CanvasShaderGLES3 canvas_shader;
    CanvasShadowShaderGLES3 canvas_shadow_shader;
    LensDistortedShaderGLES3 lens_shader;

    bool using_texture_rect = false;
    bool using_ninepatch = false;
    bool using_light_angle = false;
    bool using_modulate = false;
    bool using_large_vertex = false;

    RID current_tex;
    RID current_normal;
    RasterizerStorageGLES3::Texture* current_tex_ptr = nullptr;

    CameraMatrix projection_transform;
    Color canvas_item_modulate = Color(0, 0, 0, 1);
    Transform2D extra_matrix;
    Transform2D final_transform;
    bool using_skeleton = false;
    Transform2D skeleton_transform;
    Transform2D skeleton_transform_inverse;

    RasterizerStorageGLES3* storage = nullptr;
    GLenum buffer_usage = GL_STREAM_DRAW;

    RID_Owner<LightInternal> light_internal_owner;

    void initialize();
    void finalize();

    RID light_internal_create() override;
    void light_internal_update(RID p_rid, Light* p_light) override;
    void light_internal_free(RID p_rid) override;
    void canvas_begin() override;
    void canvas_end() override;
    void canvas_debug_viewport_shadows(Light* p_lights_with_shadow) override { (void)p_lights_with_shadow; }
    void canvas_light_shadow_buffer_update(RID p_buffer, const Transform2D& p_light_xform, int p_light_mask,
                                           float p_near, float p_far, LightOccluderInstance* p_occluders,
                                           CameraMatrix* p_xform_cache) override;
    void reset_canvas() override;
    void draw_window_margins(int* p_margins, RID* p_margin_textures) override;

    RasterizerStorageGLES3::Texture* _bind_canvas_texture(const RID& p_texture, const RID& p_normal_map,
                                                          bool p_force = false);
    void _set_texture_rect_mode(bool p_enable, bool p_ninepatch = false, bool p_light_angle = false,
                                bool p_modulate = false, bool p_large_vertex = false);
    // Every drawer checks that its whole draw fits the streaming buffers
    // and skips (with a report) one that does not, so no stale data is
    // drawn and no array is read past its end.
    void _draw_polygon(const int* p_indices, int p_index_count, int p_vertex_count, const Vector2* p_vertices,
                       const Vector2* p_uvs, const Color* p_colors, bool p_singlecolor, const int* p_bones = nullptr,
                       const float* p_weights = nullptr);
    void _draw_generic(GLuint p_primitive, int p_vertex_count, const Vector2* p_vertices, const Vector2* p_uvs,
                       const Color* p_colors, bool p_singlecolor);
    void _draw_generic_indices(GLuint p_primitive, const int* p_indices, int p_index_count, int p_vertex_count,
                               const Vector2* p_vertices, const Vector2* p_uvs, const Color* p_colors,
                               bool p_singlecolor);
    void _draw_gui_primitive(int p_points, const Vector2* p_vertices, const Color* p_colors, const Vector2* p_uvs,
                             const float* p_light_angles = nullptr);
    void render_rect_nvidia_workaround(const Item::CommandRect* p_rect, const RasterizerStorageGLES3::Texture* p_texture);
    void draw_generic_textured_rect(const Rect2& p_rect, const Rect2& p_src);

    // The pixel size the canvas program gets: one over the current target's
    // size, or (1, 1) on the window.
    Vector2 screen_pixel_size() const;

protected:
    // Orphans the buffer, then uploads the data at the offset; false (with
    // a report) when it does not fit, in which case nothing is uploaded.
    bool _buffer_upload(GLenum p_target, GLuint p_buffer, uint32_t p_offset, uint32_t p_size, const void* p_data,
                        uint32_t p_buffer_size);
    void _count_draw_call();
};
