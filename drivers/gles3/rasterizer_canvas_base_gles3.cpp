#include "drivers/gles3/rasterizer_canvas_base_gles3.h"

#include <cstring>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "drivers/gles3/gles3_settings.h"
#include "servers/visual/visual_server_raster.h"

// Attribute locations of 2D drawing.
enum CanvasBaseGLES3Attrib {
    CANVAS_ATTRIB_VERTEX = 0,
    CANVAS_ATTRIB_LIGHT_ANGLE = 2,
    CANVAS_ATTRIB_COLOR = 3,
    CANVAS_ATTRIB_UV = 4,
    CANVAS_ATTRIB_BONES = 6,
    CANVAS_ATTRIB_WEIGHTS = 7,
};

// The smallest streaming buffer, in KiB.
static constexpr int CANVAS_BASE_GLES3_MIN_BUFFER_KB = 2;

static uint32_t canvas_base_gles3_buffer_kb(const char* p_setting) {
    int kb = int(_GLOBAL_DEF(p_setting, 128));
    return uint32_t(MAX(kb, CANVAS_BASE_GLES3_MIN_BUFFER_KB));
}

void RasterizerCanvasBaseGLES3::initialize() {
    buffer_usage = int(gles3_setting("rendering/2d/opengl/legacy_stream", 0)) == 1 ? GL_DYNAMIC_DRAW : GL_STREAM_DRAW;

    {
        const float quad[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        glGenBuffers(1, &canvas_quad_vertices);
        glBindBuffer(GL_ARRAY_BUFFER, canvas_quad_vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glGenVertexArrays(1, &canvas_quad_array);
        glBindVertexArray(canvas_quad_array);
        glVertexAttribPointer(CANVAS_ATTRIB_VERTEX, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 2, nullptr);
        glEnableVertexAttribArray(CANVAS_ATTRIB_VERTEX);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    {
        const float quad[16] = {-0.5f, -0.5f, 0, 0, -0.5f, 0.5f, 0, 1, 0.5f, 0.5f, 1, 1, 0.5f, -0.5f, 1, 0};
        glGenBuffers(1, &particle_quad_vertices);
        glBindBuffer(GL_ARRAY_BUFFER, particle_quad_vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glGenVertexArrays(1, &particle_quad_array);
        glBindVertexArray(particle_quad_array);
        glVertexAttribPointer(CANVAS_ATTRIB_VERTEX, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, nullptr);
        glEnableVertexAttribArray(CANVAS_ATTRIB_VERTEX);
        glVertexAttribPointer(CANVAS_ATTRIB_UV, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4,
                              reinterpret_cast<const void*>(sizeof(float) * 2));
        glEnableVertexAttribArray(CANVAS_ATTRIB_UV);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    polygon_buffer_size = canvas_base_gles3_buffer_kb("rendering/limits/buffers/canvas_polygon_buffer_size_kb") * 1024;
    glGenBuffers(1, &polygon_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, polygon_buffer);
    glBufferData(GL_ARRAY_BUFFER, polygon_buffer_size, nullptr, GL_DYNAMIC_DRAW);

    // Interleaved layouts: position, then colour, UV and light angle where
    // the layout index has bit 1, 2 and 4.
    for (int i = 0; i < 8; ++i) {
        glGenVertexArrays(1, &polygon_buffer_quad_arrays[i]);
        glBindVertexArray(polygon_buffer_quad_arrays[i]);
        glBindBuffer(GL_ARRAY_BUFFER, polygon_buffer);
        int stride = 2 + ((i & 1) ? 4 : 0) + ((i & 2) ? 2 : 0) + ((i & 4) ? 1 : 0);
        stride *= int(sizeof(float));
        size_t offset = 0;
        glEnableVertexAttribArray(CANVAS_ATTRIB_VERTEX);
        glVertexAttribPointer(CANVAS_ATTRIB_VERTEX, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        offset += 2 * sizeof(float);
        if (i & 1) {
            glEnableVertexAttribArray(CANVAS_ATTRIB_COLOR);
            glVertexAttribPointer(CANVAS_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
            offset += 4 * sizeof(float);
        }
        if (i & 2) {
            glEnableVertexAttribArray(CANVAS_ATTRIB_UV);
            glVertexAttribPointer(CANVAS_ATTRIB_UV, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
            offset += 2 * sizeof(float);
        }
        if (i & 4) {
            glEnableVertexAttribArray(CANVAS_ATTRIB_LIGHT_ANGLE);
            glVertexAttribPointer(CANVAS_ATTRIB_LIGHT_ANGLE, 1, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
        }
        glBindVertexArray(0);
    }
    glGenVertexArrays(1, &polygon_buffer_pointer_array);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    polygon_index_buffer_size =
        canvas_base_gles3_buffer_kb("rendering/limits/buffers/canvas_polygon_index_buffer_size_kb") * 1024;
    glGenBuffers(1, &polygon_index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, polygon_index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, polygon_index_buffer_size, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    memset(&canvas_item_ubo_data, 0, sizeof(canvas_item_ubo_data));
    for (int i = 0; i < 4; ++i) canvas_item_ubo_data.projection_matrix[i * 5] = 1.0f;
    glGenBuffers(1, &canvas_item_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, canvas_item_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(canvas_item_ubo_data), &canvas_item_ubo_data, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    canvas_shader.init();
    canvas_shader.set_base_material_tex_index(2);
    canvas_shadow_shader.init();
    lens_shader.init();
    canvas_shader.set_conditional(CanvasShaderGLES3::USE_RGBA_SHADOWS, storage->config.use_rgba_2d_shadows);
    canvas_shadow_shader.set_conditional(CanvasShadowShaderGLES3::USE_RGBA_SHADOWS,
                                         storage->config.use_rgba_2d_shadows);
    canvas_shader.set_conditional(CanvasShaderGLES3::USE_PIXEL_SNAP,
                                  bool(_GLOBAL_DEF("rendering/2d/snapping/use_gpu_pixel_snap", false)));
}

void RasterizerCanvasBaseGLES3::finalize() {
    glDeleteBuffers(1, &canvas_quad_vertices);
    glDeleteVertexArrays(1, &canvas_quad_array);
    glDeleteVertexArrays(1, &polygon_buffer_pointer_array);
    glDeleteBuffers(1, &particle_quad_vertices);
    glDeleteVertexArrays(1, &particle_quad_array);
    glDeleteVertexArrays(8, polygon_buffer_quad_arrays);
    glDeleteBuffers(1, &polygon_buffer);
    glDeleteBuffers(1, &polygon_index_buffer);
    glDeleteBuffers(1, &canvas_item_ubo);
    canvas_quad_vertices = canvas_quad_array = polygon_buffer_pointer_array = 0;
    particle_quad_vertices = particle_quad_array = polygon_buffer = polygon_index_buffer = canvas_item_ubo = 0;
    canvas_shader.finish();
    canvas_shadow_shader.finish();
    lens_shader.finish();
}

RID RasterizerCanvasBaseGLES3::light_internal_create() {
    return light_internal_owner.make_rid(memnew(LightInternal));
}

void RasterizerCanvasBaseGLES3::light_internal_update(RID p_rid, Light* p_light) {
    (void)p_light;
    ERR_FAIL_COND(!light_internal_owner.owns(p_rid));
}

void RasterizerCanvasBaseGLES3::light_internal_free(RID p_rid) {
    LightInternal* internal = light_internal_owner.getornull(p_rid);
    ERR_FAIL_COND(!internal);
    light_internal_owner.free(p_rid);
    memdelete(internal);
}

void RasterizerCanvasBaseGLES3::canvas_light_shadow_buffer_update(RID p_buffer, const Transform2D& p_light_xform,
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

void RasterizerCanvasBaseGLES3::draw_window_margins(int* p_margins, RID* p_margin_textures) {
    (void)p_margins;
    (void)p_margin_textures;
}

Vector2 RasterizerCanvasBaseGLES3::screen_pixel_size() const {
    const RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    if (!rt || rt->width <= 0 || rt->height <= 0) return Vector2(1, 1);
    return Vector2(1.0f / float(rt->width), 1.0f / float(rt->height));
}

void RasterizerCanvasBaseGLES3::canvas_begin() {
    RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    if (rt && storage->frame.clear_request) {
        const Color& c = storage->frame.clear_request_color;
        bool transparent = rt->flags[RasterizerStorage::RENDER_TARGET_TRANSPARENT];
        glClearColor(c.r, c.g, c.b, transparent ? c.a : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        storage->frame.clear_request = false;
    }
    reset_canvas();

    using CS = CanvasShaderGLES3;
    canvas_shader.set_conditional(CS::USE_TEXTURE_RECT, true);
    const CS::Conditionals off[] = {CS::USE_LIGHTING,          CS::USE_SHADOWS,         CS::SHADOW_FILTER_NEAREST,
                                    CS::SHADOW_FILTER_PCF3,    CS::SHADOW_FILTER_PCF5,  CS::SHADOW_FILTER_PCF7,
                                    CS::SHADOW_FILTER_PCF9,    CS::SHADOW_FILTER_PCF13, CS::USE_DISTANCE_FIELD,
                                    CS::USE_NINEPATCH,         CS::USE_ATTRIB_LIGHT_ANGLE, CS::USE_ATTRIB_MODULATE,
                                    CS::USE_ATTRIB_LARGE_VERTEX, CS::USE_SKELETON};
    for (CS::Conditionals c : off) canvas_shader.set_conditional(c, false);
    canvas_shader.set_custom_shader(0);
    canvas_shader.bind();
    canvas_shader.set_uniform(CS::FINAL_MODULATE, Color(1, 1, 1, 1));
    canvas_shader.set_uniform(CS::MODELVIEW_MATRIX, Transform2D());
    canvas_shader.set_uniform(CS::EXTRA_MATRIX, Transform2D());
    canvas_shader.set_uniform(CS::SCREEN_PIXEL_SIZE, screen_pixel_size());

    glBindBufferBase(GL_UNIFORM_BUFFER, 0, canvas_item_ubo);
    glBindVertexArray(canvas_quad_array);
    using_texture_rect = true;
    using_ninepatch = false;
    using_light_angle = false;
    using_modulate = false;
    using_large_vertex = false;
    using_skeleton = false;
}

void RasterizerCanvasBaseGLES3::canvas_end() {
    glBindVertexArray(0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    glColorMask(1, 1, 1, 1);
    glVertexAttrib4f(CANVAS_ATTRIB_COLOR, 1, 1, 1, 1);
    using_texture_rect = false;
    using_ninepatch = false;
    using_light_angle = false;
}

void RasterizerCanvasBaseGLES3::reset_canvas() {
    RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    if (rt) {
        glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
        glColorMask(1, 1, 1, 1);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    if (rt && rt->flags[RasterizerStorage::RENDER_TARGET_TRANSPARENT])
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (rt && !rt->flags[RasterizerStorage::RENDER_TARGET_NO_SAMPLING]) {
        glActiveTexture(GL_TEXTURE0 + storage->config.max_texture_image_units - 3);
        glBindTexture(GL_TEXTURE_2D, rt->effects.mip_maps[0].color);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, storage->resources.white_tex);
    glVertexAttrib4f(CANVAS_ATTRIB_COLOR, 1, 1, 1, 1);

    // Canvas pixels to clip space: x grows right, y grows down unless the
    // target is flipped.
    float width, height;
    bool flip = false;
    if (rt) {
        width = float(rt->width);
        height = float(rt->height);
        flip = rt->flags[RasterizerStorage::RENDER_TARGET_VFLIP];
    } else {
        Size2 size = OS::get_singleton()->get_window_size();
        width = size.x;
        height = size.y;
    }
    CameraMatrix projection;
    projection.matrix[0][0] = 2.0f / width;
    projection.matrix[1][1] = flip ? 2.0f / height : -2.0f / height;
    projection.matrix[3][0] = -1.0f;
    projection.matrix[3][1] = flip ? -1.0f : 1.0f;
    projection_transform = projection;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) canvas_item_ubo_data.projection_matrix[c * 4 + r] = float(projection.matrix[c][r]);
    canvas_item_ubo_data.time = storage->frame.time[0];

    glBindBuffer(GL_UNIFORM_BUFFER, canvas_item_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(canvas_item_ubo_data), &canvas_item_ubo_data, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    canvas_texscreen_used = false;
}

RasterizerStorageGLES3::Texture* RasterizerCanvasBaseGLES3::_bind_canvas_texture(const RID& p_texture,
                                                                                 const RID& p_normal_map,
                                                                                 bool p_force) {
    RasterizerStorageGLES3::Texture* result = current_tex_ptr;
    if (p_texture != current_tex || p_force) {
        RasterizerStorageGLES3::Texture* texture = storage->texture_owner.getornull(p_texture);
        glActiveTexture(GL_TEXTURE0);
        if (texture) {
            if (texture->redraw_if_visible) VisualServerRaster::changes[0]++;
            if (texture->proxy) texture = texture->proxy;
            if (texture->render_target) texture->render_target->used_in_frame = true;
            glBindTexture(GL_TEXTURE_2D, texture->tex_id);
            current_tex = p_texture;
            current_tex_ptr = texture;
        } else {
            glBindTexture(GL_TEXTURE_2D, storage->resources.white_tex);
            current_tex = RID();
            current_tex_ptr = nullptr;
        }
        result = current_tex_ptr;
    }

    if (p_normal_map == current_normal && !p_force) {
        canvas_shader.set_uniform(CanvasShaderGLES3::USE_DEFAULT_NORMAL, current_normal.is_valid());
    } else {
        RasterizerStorageGLES3::Texture* normal = storage->texture_owner.getornull(p_normal_map);
        glActiveTexture(GL_TEXTURE1);
        if (normal) {
            if (normal->redraw_if_visible) VisualServerRaster::changes[0]++;
            if (normal->proxy) normal = normal->proxy;
            glBindTexture(GL_TEXTURE_2D, normal->tex_id);
            current_normal = p_normal_map;
            canvas_shader.set_uniform(CanvasShaderGLES3::USE_DEFAULT_NORMAL, true);
        } else {
            glBindTexture(GL_TEXTURE_2D, storage->resources.normal_tex);
            current_normal = RID();
            canvas_shader.set_uniform(CanvasShaderGLES3::USE_DEFAULT_NORMAL, false);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    return result;
}

void RasterizerCanvasBaseGLES3::_set_texture_rect_mode(bool p_enable, bool p_ninepatch, bool p_light_angle,
                                                       bool p_modulate, bool p_large_vertex) {
    if (using_texture_rect == p_enable && using_ninepatch == p_ninepatch && using_light_angle == p_light_angle &&
        using_modulate == p_modulate && using_large_vertex == p_large_vertex)
        return;
    using CS = CanvasShaderGLES3;
    if (p_enable) {
        glBindVertexArray(canvas_quad_array);
        canvas_shader.set_conditional(CS::USE_NINEPATCH, p_ninepatch);
        canvas_shader.set_conditional(CS::USE_TEXTURE_RECT, true);
    } else {
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        canvas_shader.set_conditional(CS::USE_NINEPATCH, false);
        canvas_shader.set_conditional(CS::USE_TEXTURE_RECT, false);
    }
    canvas_shader.set_conditional(CS::USE_ATTRIB_LIGHT_ANGLE, p_light_angle);
    canvas_shader.set_conditional(CS::USE_ATTRIB_MODULATE, p_modulate);
    canvas_shader.set_conditional(CS::USE_ATTRIB_LARGE_VERTEX, p_large_vertex);
    canvas_shader.bind();
    canvas_shader.set_uniform(CS::FINAL_MODULATE, canvas_item_modulate);
    canvas_shader.set_uniform(CS::MODELVIEW_MATRIX, final_transform);
    canvas_shader.set_uniform(CS::EXTRA_MATRIX, extra_matrix);
    if (using_skeleton) {
        canvas_shader.set_uniform(CS::SKELETON_TRANSFORM, skeleton_transform);
        canvas_shader.set_uniform(CS::SKELETON_TRANSFORM_INVERSE, skeleton_transform_inverse);
    }
    canvas_shader.set_uniform(CS::SCREEN_PIXEL_SIZE, screen_pixel_size());
    using_texture_rect = p_enable;
    using_ninepatch = p_ninepatch;
    using_light_angle = p_light_angle;
    using_modulate = p_modulate;
    using_large_vertex = p_large_vertex;
}

bool RasterizerCanvasBaseGLES3::_buffer_upload(GLenum p_target, GLuint p_buffer, uint32_t p_offset,
                                               uint32_t p_size, const void* p_data, uint32_t p_buffer_size) {
    glBindBuffer(p_target, p_buffer);
    // Orphaning lets the driver hand out fresh storage instead of waiting
    // for the draw that still reads the old contents.
    glBufferData(p_target, p_buffer_size, nullptr, buffer_usage);
    ERR_FAIL_COND_V_MSG(uint64_t(p_offset) + p_size > p_buffer_size, false,
                        "Condition \"(p_offset_bytes + p_data_size_bytes) > p_buffer_size_bytes\" is true.");
    glBufferSubData(p_target, p_offset, p_size, p_data);
    return true;
}

void RasterizerCanvasBaseGLES3::_count_draw_call() {
    storage->info.current.draw_calls_2d++;
}

// The bytes one streamed draw puts into the vertex buffer: positions, then
// colours (unless one colour stands for all), UVs, bones and weights.
static uint64_t canvas_base_gles3_vertex_bytes(int p_count, const Vector2* p_uvs, const Color* p_colors,
                                               bool p_singlecolor, bool p_bones) {
    uint64_t n = uint64_t(p_count);
    uint64_t bytes = n * sizeof(Vector2);
    if (p_colors && !p_singlecolor) bytes += n * sizeof(Color);
    (void)p_singlecolor;
    if (p_uvs) bytes += n * sizeof(Vector2);
    if (p_bones) bytes += n * sizeof(int) * 4 + n * sizeof(float) * 4;
    return bytes;
}

// Uploads the positions, colours and UVs of a streamed draw and points the
// attributes at them; false when the draw does not fit the buffer.
static bool canvas_base_gles3_stream_vertices(RasterizerCanvasBaseGLES3& p_canvas, int p_count,
                                              const Vector2* p_vertices, const Vector2* p_uvs, const Color* p_colors,
                                              bool p_singlecolor, uint32_t& r_offset) {
    glBindVertexArray(p_canvas.polygon_buffer_pointer_array);
    glBindBuffer(GL_ARRAY_BUFFER, p_canvas.polygon_buffer);
    uint32_t size = uint32_t(p_count) * sizeof(Vector2);
    glBufferData(GL_ARRAY_BUFFER, p_canvas.polygon_buffer_size, nullptr, p_canvas.buffer_usage);
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, p_vertices);
    glEnableVertexAttribArray(CANVAS_ATTRIB_VERTEX);
    glVertexAttribPointer(CANVAS_ATTRIB_VERTEX, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2), nullptr);
    r_offset = size;

    if (p_singlecolor && p_colors) {
        glDisableVertexAttribArray(CANVAS_ATTRIB_COLOR);
        Color c = p_colors[0];
        glVertexAttrib4f(CANVAS_ATTRIB_COLOR, c.r, c.g, c.b, c.a);
    } else if (p_colors) {
        size = uint32_t(p_count) * sizeof(Color);
        glBufferSubData(GL_ARRAY_BUFFER, r_offset, size, p_colors);
        glEnableVertexAttribArray(CANVAS_ATTRIB_COLOR);
        glVertexAttribPointer(CANVAS_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Color),
                              reinterpret_cast<const void*>(uintptr_t(r_offset)));
        r_offset += size;
    } else {
        glDisableVertexAttribArray(CANVAS_ATTRIB_COLOR);
        glVertexAttrib4f(CANVAS_ATTRIB_COLOR, 1, 1, 1, 1);
    }

    if (p_uvs) {
        size = uint32_t(p_count) * sizeof(Vector2);
        glBufferSubData(GL_ARRAY_BUFFER, r_offset, size, p_uvs);
        glEnableVertexAttribArray(CANVAS_ATTRIB_UV);
        glVertexAttribPointer(CANVAS_ATTRIB_UV, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2),
                              reinterpret_cast<const void*>(uintptr_t(r_offset)));
        r_offset += size;
    } else {
        glDisableVertexAttribArray(CANVAS_ATTRIB_UV);
    }
    return true;
}

static void canvas_base_gles3_unbind_stream() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RasterizerCanvasBaseGLES3::_draw_generic(GLuint p_primitive, int p_vertex_count, const Vector2* p_vertices,
                                              const Vector2* p_uvs, const Color* p_colors, bool p_singlecolor) {
    ERR_FAIL_COND(p_vertex_count <= 0 || !p_vertices);
    ERR_FAIL_COND_MSG(canvas_base_gles3_vertex_bytes(p_vertex_count, p_uvs, p_colors, p_singlecolor, false) >
                          polygon_buffer_size,
                      "Condition \"(p_offset_bytes + p_data_size_bytes) > p_buffer_size_bytes\" is true.");
    uint32_t offset = 0;
    canvas_base_gles3_stream_vertices(*this, p_vertex_count, p_vertices, p_uvs, p_colors, p_singlecolor, offset);
    glDrawArrays(p_primitive, 0, p_vertex_count);
    _count_draw_call();
    canvas_base_gles3_unbind_stream();
}

void RasterizerCanvasBaseGLES3::_draw_generic_indices(GLuint p_primitive, const int* p_indices, int p_index_count,
                                                      int p_vertex_count, const Vector2* p_vertices,
                                                      const Vector2* p_uvs, const Color* p_colors,
                                                      bool p_singlecolor) {
    ERR_FAIL_COND(p_vertex_count <= 0 || !p_vertices || p_index_count <= 0 || !p_indices);
    ERR_FAIL_COND_MSG(canvas_base_gles3_vertex_bytes(p_vertex_count, p_uvs, p_colors, p_singlecolor, false) >
                              polygon_buffer_size ||
                          uint64_t(p_index_count) * sizeof(int) > polygon_index_buffer_size,
                      "Condition \"(p_offset_bytes + p_data_size_bytes) > p_buffer_size_bytes\" is true.");
    // An index past the points would read past the arrays on the GPU.
    for (int i = 0; i < p_index_count; ++i) ERR_FAIL_INDEX(p_indices[i], p_vertex_count);
    uint32_t offset = 0;
    canvas_base_gles3_stream_vertices(*this, p_vertex_count, p_vertices, p_uvs, p_colors, p_singlecolor, offset);
    _buffer_upload(GL_ELEMENT_ARRAY_BUFFER, polygon_index_buffer, 0, uint32_t(p_index_count) * sizeof(int), p_indices,
                   polygon_index_buffer_size);
    glDrawElements(p_primitive, p_index_count, GL_UNSIGNED_INT, nullptr);
    _count_draw_call();
    canvas_base_gles3_unbind_stream();
}

void RasterizerCanvasBaseGLES3::_draw_polygon(const int* p_indices, int p_index_count, int p_vertex_count,
                                              const Vector2* p_vertices, const Vector2* p_uvs, const Color* p_colors,
                                              bool p_singlecolor, const int* p_bones, const float* p_weights) {
    ERR_FAIL_COND(p_vertex_count <= 0 || !p_vertices || p_index_count <= 0 || !p_indices);
    bool bones = p_bones && p_weights;
    ERR_FAIL_COND_MSG(canvas_base_gles3_vertex_bytes(p_vertex_count, p_uvs, p_colors, p_singlecolor, bones) >
                              polygon_buffer_size ||
                          uint64_t(p_index_count) * sizeof(int) > polygon_index_buffer_size,
                      "Condition \"(p_offset_bytes + p_data_size_bytes) > p_buffer_size_bytes\" is true.");
    for (int i = 0; i < p_index_count; ++i) ERR_FAIL_INDEX(p_indices[i], p_vertex_count);
    uint32_t offset = 0;
    canvas_base_gles3_stream_vertices(*this, p_vertex_count, p_vertices, p_uvs, p_colors, p_singlecolor, offset);
    if (bones) {
        uint32_t size = uint32_t(p_vertex_count) * sizeof(int) * 4;
        glBufferSubData(GL_ARRAY_BUFFER, offset, size, p_bones);
        glEnableVertexAttribArray(CANVAS_ATTRIB_BONES);
        glVertexAttribIPointer(CANVAS_ATTRIB_BONES, 4, GL_UNSIGNED_INT, sizeof(int) * 4,
                               reinterpret_cast<const void*>(uintptr_t(offset)));
        offset += size;
        size = uint32_t(p_vertex_count) * sizeof(float) * 4;
        glBufferSubData(GL_ARRAY_BUFFER, offset, size, p_weights);
        glEnableVertexAttribArray(CANVAS_ATTRIB_WEIGHTS);
        glVertexAttribPointer(CANVAS_ATTRIB_WEIGHTS, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 4,
                              reinterpret_cast<const void*>(uintptr_t(offset)));
    } else if (using_skeleton) {
        glVertexAttribI4ui(CANVAS_ATTRIB_BONES, 0, 0, 0, 0);
        glVertexAttrib4f(CANVAS_ATTRIB_WEIGHTS, 0, 0, 0, 0);
    }
    _buffer_upload(GL_ELEMENT_ARRAY_BUFFER, polygon_index_buffer, 0, uint32_t(p_index_count) * sizeof(int), p_indices,
                   polygon_index_buffer_size);
    glDrawElements(GL_TRIANGLES, p_index_count, GL_UNSIGNED_INT, nullptr);
    _count_draw_call();
    if (bones) {
        glDisableVertexAttribArray(CANVAS_ATTRIB_BONES);
        glDisableVertexAttribArray(CANVAS_ATTRIB_WEIGHTS);
    }
    canvas_base_gles3_unbind_stream();
}

void RasterizerCanvasBaseGLES3::_draw_gui_primitive(int p_points, const Vector2* p_vertices, const Color* p_colors,
                                                    const Vector2* p_uvs, const float* p_light_angles) {
    // The interleaving array holds four vertices: larger primitives have
    // no GL mode here and would overflow it.
    ERR_FAIL_COND(p_points < 1 || p_points > 4 || !p_vertices);
    static const GLenum prim[5] = {GL_POINTS, GL_POINTS, GL_LINES, GL_TRIANGLES, GL_TRIANGLE_FAN};
    int layout = (p_colors ? 1 : 0) | (p_uvs ? 2 : 0) | (p_light_angles ? 4 : 0);
    int stride = 2 + (p_colors ? 4 : 0) + (p_uvs ? 2 : 0) + (p_light_angles ? 1 : 0);
    float buffer[4 * 9];
    for (int i = 0; i < p_points; ++i) {
        float* v = &buffer[i * stride];
        int k = 0;
        v[k++] = p_vertices[i].x;
        v[k++] = p_vertices[i].y;
        if (p_colors) {
            v[k++] = p_colors[i].r;
            v[k++] = p_colors[i].g;
            v[k++] = p_colors[i].b;
            v[k++] = p_colors[i].a;
        }
        if (p_uvs) {
            v[k++] = p_uvs[i].x;
            v[k++] = p_uvs[i].y;
        }
        if (p_light_angles) v[k++] = p_light_angles[i];
    }
    uint32_t bytes = uint32_t(p_points * stride) * sizeof(float);
    if (!_buffer_upload(GL_ARRAY_BUFFER, polygon_buffer, 0, bytes, buffer, polygon_buffer_size)) return;
    glBindVertexArray(polygon_buffer_quad_arrays[layout]);
    glDrawArrays(prim[p_points], 0, p_points);
    _count_draw_call();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void RasterizerCanvasBaseGLES3::render_rect_nvidia_workaround(const Item::CommandRect* p_rect,
                                                              const RasterizerStorageGLES3::Texture* p_texture) {
    using CS = CanvasShaderGLES3;
    const Rect2& r = p_rect->rect;
    Vector2 points[4] = {r.position, r.position + Vector2(r.size.x, 0), r.position + r.size,
                         r.position + Vector2(0, r.size.y)};
    if (!p_texture) {
        _set_texture_rect_mode(false);
        canvas_shader.set_uniform(CS::CLIP_RECT_UV, false);
        if (!_buffer_upload(GL_ARRAY_BUFFER, polygon_buffer, 0, sizeof(points), points, polygon_buffer_size)) return;
        glBindVertexArray(polygon_buffer_quad_arrays[0]);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        _count_draw_call();
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return;
    }
    bool with_normal = current_normal.is_valid();
    _set_texture_rect_mode(false, false, with_normal);
    bool untiled = (p_rect->flags & CANVAS_RECT_TILE) && !(p_texture->flags & GLES3Texture::FLAG_REPEAT);
    if (untiled) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    canvas_shader.set_uniform(CS::CLIP_RECT_UV, bool(p_rect->flags & CANVAS_RECT_CLIP_UV));
    if (r.size.x < 0) {
        std::swap(points[0], points[1]);
        std::swap(points[2], points[3]);
    }
    if (r.size.y < 0) {
        std::swap(points[0], points[3]);
        std::swap(points[1], points[2]);
    }
    Vector2 uvs[4] = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    if (p_rect->flags & CANVAS_RECT_REGION) {
        double tw = 1.0 / double(p_texture->width), th = 1.0 / double(p_texture->height);
        const Rect2& s = p_rect->source;
        float left = float(s.position.x * tw), top = float(s.position.y * th);
        float right = float((s.position.x + s.size.x) * tw), bottom = float((s.position.y + s.size.y) * th);
        uvs[0] = Vector2(left, top);
        uvs[1] = Vector2(right, top);
        uvs[2] = Vector2(right, bottom);
        uvs[3] = Vector2(left, bottom);
    }
    if (p_rect->flags & CANVAS_RECT_TRANSPOSE) std::swap(uvs[1], uvs[3]);
    if (p_rect->flags & CANVAS_RECT_FLIP_H) {
        std::swap(uvs[0], uvs[1]);
        std::swap(uvs[2], uvs[3]);
    }
    if (p_rect->flags & CANVAS_RECT_FLIP_V) {
        std::swap(uvs[0], uvs[3]);
        std::swap(uvs[1], uvs[2]);
    }
    float buffer[4 * 5];
    int stride = with_normal ? 5 : 4;
    float angle = 1.0f;
    bool fh = p_rect->flags & CANVAS_RECT_FLIP_H, fv = p_rect->flags & CANVAS_RECT_FLIP_V;
    // The angle tells the canvas program how the texture is mirrored, so
    // that normal maps light it the right way round.
    if (fh && fv)
        angle = 4.1415930f;
    else if (fh)
        angle = -4.1415930f;
    else if (fv)
        angle = -1.0f;
    for (int i = 0; i < 4; ++i) {
        float* v = &buffer[i * stride];
        v[0] = points[i].x;
        v[1] = points[i].y;
        v[2] = uvs[i].x;
        v[3] = uvs[i].y;
        if (with_normal) v[4] = angle;
    }
    uint32_t bytes = uint32_t(stride * 4) * sizeof(float);
    if (_buffer_upload(GL_ARRAY_BUFFER, polygon_buffer, 0, bytes, buffer, polygon_buffer_size)) {
        glBindVertexArray(polygon_buffer_quad_arrays[with_normal ? 6 : 2]);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        _count_draw_call();
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (untiled) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void RasterizerCanvasBaseGLES3::draw_generic_textured_rect(const Rect2& p_rect, const Rect2& p_src) {
    using CS = CanvasShaderGLES3;
    canvas_shader.set_uniform(CS::DST_RECT, p_rect);
    canvas_shader.set_uniform(CS::SRC_RECT, p_src);
    canvas_shader.set_uniform(CS::CLIP_RECT_UV, false);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}
