#include <vector>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"

RID RasterizerStorageGLES3::canvas_light_shadow_buffer_create(int p_width) {
    ERR_FAIL_COND_V(p_width < 1, RID());
    CanvasLightShadow* cls = memnew(CanvasLightShadow);
    cls->size = MIN(p_width, config.max_texture_size);
    cls->height = 16;

    glActiveTexture(GL_TEXTURE0);
    glGenFramebuffers(1, &cls->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, cls->fbo);
    glGenRenderbuffers(1, &cls->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, cls->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, cls->size, cls->height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, cls->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenTextures(1, &cls->distance);
    glBindTexture(GL_TEXTURE_2D, cls->distance);
    if (config.use_rgba_2d_shadows)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cls->size, cls->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, cls->size, cls->height, 0, GL_RED, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cls->distance, 0);

    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // A failed buffer takes its GL objects with it.
        glDeleteFramebuffers(1, &cls->fbo);
        glDeleteRenderbuffers(1, &cls->depth);
        glDeleteTextures(1, &cls->distance);
        memdelete(cls);
        ERR_FAIL_COND_V(status != GL_FRAMEBUFFER_COMPLETE, RID());
    }
    return canvas_light_shadow_owner.make_rid(cls);
}

RID RasterizerStorageGLES3::canvas_light_occluder_create() {
    CanvasOccluder* co = memnew(CanvasOccluder);
    glGenVertexArrays(1, &co->array_id);
    return canvas_occluder_owner.make_rid(co);
}

void RasterizerStorageGLES3::canvas_light_occluder_set_polylines(RID p_occluder, const Vector<Vector2>& p_lines) {
    CanvasOccluder* co = canvas_occluder_owner.getornull(p_occluder);
    ERR_FAIL_COND(!co);
    // Indices are 16-bit: more segments than they can name are refused
    // rather than wrapped onto other segments' vertices.
    ERR_FAIL_COND(p_lines.size() / 2 > MAX_OCCLUDER_SEGMENTS);
    co->lines = p_lines;

    // Only whole segments are built and drawn: an odd last point is left
    // out, so no index stays unwritten.
    int points = (p_lines.size() / 2) * 2;
    if (points != co->len) {
        if (co->index_id) glDeleteBuffers(1, &co->index_id);
        if (co->vertex_id) glDeleteBuffers(1, &co->vertex_id);
        co->index_id = 0;
        co->vertex_id = 0;
        co->len = 0;
    }
    if (points == 0) return;

    std::vector<float> geometry(size_t(points) * 6);
    std::vector<uint16_t> indices(size_t(points) * 3);
    const Vector2* lines = p_lines.ptr();
    for (int k = 0; k < points / 2; ++k) {
        const Vector2& a = lines[k * 2 + 0];
        const Vector2& b = lines[k * 2 + 1];
        float* v = &geometry[size_t(k) * 12];
        const float quad[12] = {a.x, a.y, 16384, b.x, b.y, 16384, b.x, b.y, -16384, a.x, a.y, -16384};
        for (int i = 0; i < 12; ++i) v[i] = quad[i];
        uint16_t* idx = &indices[size_t(k) * 6];
        uint16_t base = uint16_t(k * 4);
        const uint16_t tri[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                                 uint16_t(base + 3), base};
        for (int i = 0; i < 6; ++i) idx[i] = tri[i];
    }

    GLsizeiptr geometry_bytes = GLsizeiptr(geometry.size() * sizeof(float));
    GLsizeiptr index_bytes = GLsizeiptr(indices.size() * sizeof(uint16_t));
    if (!co->vertex_id) {
        glGenBuffers(1, &co->vertex_id);
        glBindBuffer(GL_ARRAY_BUFFER, co->vertex_id);
        glBufferData(GL_ARRAY_BUFFER, geometry_bytes, geometry.data(), GL_STATIC_DRAW);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, co->vertex_id);
        glBufferSubData(GL_ARRAY_BUFFER, 0, geometry_bytes, geometry.data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!co->index_id) {
        glGenBuffers(1, &co->index_id);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, co->index_id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, index_bytes, indices.data(), GL_DYNAMIC_DRAW);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, co->index_id);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, index_bytes, indices.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    co->len = points;
    glBindVertexArray(co->array_id);
    glBindBuffer(GL_ARRAY_BUFFER, co->vertex_id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, co->index_id);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
