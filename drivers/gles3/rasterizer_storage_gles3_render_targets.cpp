#include <cstdio>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"

// Samples per multisample mode; the two extended modes ask for more.
static const int render_target_gles3_msaa_value[] = {0, 2, 4, 8, 16, 4, 16};

struct RenderTargetGLES3ColorFormat {
    GLenum internal_format;
    GLenum type;
    Image::Format image_format;
};

static RenderTargetGLES3ColorFormat render_target_gles3_color_format(const RasterizerStorageGLES3::RenderTarget* rt,
                                                                     bool p_half_float) {
    using RS = RasterizerStorage;
    if (rt->flags[RS::RENDER_TARGET_HDR] && p_half_float && !rt->flags[RS::RENDER_TARGET_NO_3D]) {
        if (rt->flags[RS::RENDER_TARGET_USE_32_BPC_DEPTH]) return {GL_RGBA32F, GL_FLOAT, Image::FORMAT_RGBAF};
        return {GL_RGBA16F, GL_HALF_FLOAT, Image::FORMAT_RGBAH};
    }
    if (rt->flags[RS::RENDER_TARGET_NO_3D_EFFECTS]) {
        if (rt->flags[RS::RENDER_TARGET_TRANSPARENT]) return {GL_RGBA8, GL_UNSIGNED_BYTE, Image::FORMAT_RGBA8};
        return {GL_RGB10_A2, GL_UNSIGNED_INT_2_10_10_10_REV, Image::FORMAT_RGBA8};
    }
    return {GL_RGBA8, GL_UNSIGNED_BYTE, Image::FORMAT_RGBA8};
}

static void render_target_gles3_plain_texture_params() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

static GLuint render_target_gles3_renderbuffer(GLenum p_format, int p_samples, int p_width, int p_height) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (p_samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, p_samples, p_format, p_width, p_height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, p_format, p_width, p_height);
    return rb;
}

void RasterizerStorageGLES3::_render_target_allocate(RenderTarget* rt) {
    if (rt->width <= 0 || rt->height <= 0) return;
    RenderTargetGLES3ColorFormat cf = render_target_gles3_color_format(rt, config.framebuffer_half_float_supported);
    glActiveTexture(GL_TEXTURE0);

    glGenFramebuffers(1, &rt->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
    glGenTextures(1, &rt->depth);
    glBindTexture(GL_TEXTURE_2D, rt->depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, rt->width, rt->height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    render_target_gles3_plain_texture_params();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                           rt->external.depth ? rt->external.depth : rt->depth, 0);

    glGenTextures(1, &rt->color);
    glBindTexture(GL_TEXTURE_2D, rt->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(cf.internal_format), rt->width, rt->height, 0, GL_RGBA, cf.type, nullptr);
    render_target_gles3_plain_texture_params();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->color, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        printf("framebuffer fail, status: %x\n", status);
        ERR_FAIL_COND(status != GL_FRAMEBUFFER_COMPLETE);
    }

    Texture* tex = texture_owner.getornull(rt->texture);
    tex->tex_id = rt->color;
    tex->format = cf.image_format;
    tex->width = tex->alloc_width = rt->width;
    tex->height = tex->alloc_height = rt->height;
    tex->gl_format = GL_RGBA;
    tex->gl_internal_format = cf.internal_format;
    tex->gl_type = cf.type;
    tex->active = true;
    texture_set_flags(rt->texture, tex->flags);

    // The 3D buffers: only a 3D viewport (with effects or multisampling)
    // has them.
    if (rt->flags[RENDER_TARGET_NO_3D] ||
        (rt->flags[RENDER_TARGET_NO_3D_EFFECTS] && rt->msaa == VisualServer::VIEWPORT_MSAA_DISABLED)) {
        rt->buffers.active = false;
        rt->buffers.effects_active = true;
    } else {
        rt->buffers.active = true;
        int samples = render_target_gles3_msaa_value[rt->msaa];
        GLint max_samples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
        if (max_samples < samples) {
            WARN_PRINT("MSAA must be <= GL_MAX_SAMPLES, falling-back to GL_MAX_SAMPLES = " + itos(max_samples));
            samples = max_samples;
        }
        glGenFramebuffers(1, &rt->buffers.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, rt->buffers.fbo);
        rt->buffers.depth = render_target_gles3_renderbuffer(GL_DEPTH_COMPONENT24, samples, rt->width, rt->height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rt->buffers.depth);
        rt->buffers.diffuse = render_target_gles3_renderbuffer(cf.internal_format, samples, rt->width, rt->height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rt->buffers.diffuse);

        if (rt->flags[RENDER_TARGET_NO_3D_EFFECTS]) {
            rt->buffers.effects_active = false;
            glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
        } else {
            rt->buffers.effects_active = true;
            rt->buffers.specular =
                render_target_gles3_renderbuffer(cf.internal_format, samples, rt->width, rt->height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER, rt->buffers.specular);
            rt->buffers.normal_rough = render_target_gles3_renderbuffer(GL_RGBA8, samples, rt->width, rt->height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_RENDERBUFFER,
                                      rt->buffers.normal_rough);
            rt->buffers.sss = render_target_gles3_renderbuffer(GL_R8, samples, rt->width, rt->height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, GL_RENDERBUFFER, rt->buffers.sss);
            status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                printf("err status: %x\n", status);
                _render_target_clear(rt);
                ERR_FAIL_COND(status != GL_FRAMEBUFFER_COMPLETE);
            }

            glGenFramebuffers(1, &rt->buffers.effect_fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, rt->buffers.effect_fbo);
            glGenTextures(1, &rt->buffers.effect);
            glBindTexture(GL_TEXTURE_2D, rt->buffers.effect);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(cf.internal_format), rt->width, rt->height, 0, GL_RGBA, cf.type,
                         nullptr);
            render_target_gles3_plain_texture_params();
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->buffers.effect, 0);
            status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                printf("err status: %x\n", status);
                _render_target_clear(rt);
                ERR_FAIL_COND(status != GL_FRAMEBUFFER_COMPLETE);
            }

            for (int i = 0; i < 2; ++i) {
                glGenFramebuffers(1, &rt->effects.ssao.blur_fbo[i]);
                glBindFramebuffer(GL_FRAMEBUFFER, rt->effects.ssao.blur_fbo[i]);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, rt->depth, 0);
                glGenTextures(1, &rt->effects.ssao.blur_red[i]);
                glBindTexture(GL_TEXTURE_2D, rt->effects.ssao.blur_red[i]);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, rt->width, rt->height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
                render_target_gles3_plain_texture_params();
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       rt->effects.ssao.blur_red[i], 0);
                status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
                if (status != GL_FRAMEBUFFER_COMPLETE) {
                    glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
                    _render_target_clear(rt);
                    ERR_FAIL_COND(status != GL_FRAMEBUFFER_COMPLETE);
                }
            }

            glGenTextures(1, &rt->effects.ssao.linear_depth);
            glBindTexture(GL_TEXTURE_2D, rt->effects.ssao.linear_depth);
            int ssao_w = rt->width / 2, ssao_h = rt->height / 2;
            for (int level = 0; level < 4; ++level) {
                glTexImage2D(GL_TEXTURE_2D, level, GL_R16UI, ssao_w >> level, ssao_h >> level, 0, GL_RED_INTEGER,
                             GL_UNSIGNED_SHORT, nullptr);
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
            for (int level = 0; level < 4; ++level) {
                GLuint fbo = 0;
                glGenFramebuffers(1, &fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       rt->effects.ssao.linear_depth, level);
                rt->effects.ssao.depth_mipmap_fbos.push_back(fbo);
            }

            glGenFramebuffers(1, &rt->exposure.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, rt->exposure.fbo);
            glGenTextures(1, &rt->exposure.color);
            glBindTexture(GL_TEXTURE_2D, rt->exposure.color);
            if (config.framebuffer_float_supported)
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1, 1, 0, GL_RED, GL_FLOAT, nullptr);
            else if (config.framebuffer_half_float_supported)
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R16F, 1, 1, 0, GL_RED, GL_HALF_FLOAT, nullptr);
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB10_A2, 1, 1, 0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV,
                             nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->exposure.color, 0);
            status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
                _render_target_clear(rt);
                ERR_FAIL_COND(status != GL_FRAMEBUFFER_COMPLETE);
            }
        }
    }

    if (rt->flags[RENDER_TARGET_NO_SAMPLING] || rt->width <= 1 || rt->height <= 1) {
        glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
        return;
    }
    _render_target_make_mip_chains(rt, cf.internal_format, cf.type);
}

void RasterizerStorageGLES3::_render_target_make_mip_chains(RenderTarget* rt, GLenum p_color_internal,
                                                            GLenum p_color_type) {
    for (int chain = 0; chain < 2; ++chain) {
        RenderTarget::Effects::MipMaps& mm = rt->effects.mip_maps[chain];
        ERR_FAIL_COND(!mm.sizes.empty());
        int w = rt->width, h = rt->height;
        if (chain == 1) {
            w >>= 1;
            h >>= 1;
        }
        glGenTextures(1, &mm.color);
        glBindTexture(GL_TEXTURE_2D, mm.color);
        int level = 0;
        for (;;) {
            RenderTarget::Effects::MipMaps::Size size;
            size.width = w;
            size.height = h;
            mm.sizes.push_back(size);
            w >>= 1;
            h >>= 1;
            if (w < 2 || h < 2) break;
            level++;
        }
        int lw = mm.sizes[0].width, lh = mm.sizes[0].height;
        for (int l = 0; l <= level; ++l) {
            glTexImage2D(GL_TEXTURE_2D, l, GLint(p_color_internal), lw, lh, 0, GL_RGBA, p_color_type, nullptr);
            lw = MAX(1, lw >> 1);
            lh = MAX(1, lh >> 1);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);

        glDisable(GL_SCISSOR_TEST);
        glColorMask(1, 1, 1, 1);
        if (!rt->buffers.active) glDepthMask(GL_TRUE);

        for (size_t j = 0; j < mm.sizes.size(); ++j) {
            RenderTarget::Effects::MipMaps::Size& size = mm.sizes[j];
            glGenFramebuffers(1, &size.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, size.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mm.color, GLint(j));
            bool used_depth = chain == 0 && j == 0;
            if (used_depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, rt->depth, 0);
            GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
                _render_target_clear(rt);
                ERR_FAIL_COND(status != GL_FRAMEBUFFER_COMPLETE);
            }
            glViewport(0, 0, size.width, size.height);
            glClearColor(1.0, 0.0, 1.0, 0.0);
            glClear(GL_COLOR_BUFFER_BIT);
            if (used_depth) {
                glClearDepth(1.0);
                glClear(GL_DEPTH_BUFFER_BIT);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
        mm.levels = level;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void RasterizerStorageGLES3::_render_target_clear(RenderTarget* rt) {
    if (rt->fbo) {
        glDeleteFramebuffers(1, &rt->fbo);
        glDeleteTextures(1, &rt->color);
        rt->fbo = 0;
        rt->color = 0;
    }
    if (rt->buffers.active) {
        glDeleteFramebuffers(1, &rt->buffers.fbo);
        glDeleteRenderbuffers(1, &rt->buffers.depth);
        glDeleteRenderbuffers(1, &rt->buffers.diffuse);
        if (rt->buffers.effects_active) {
            glDeleteRenderbuffers(1, &rt->buffers.specular);
            glDeleteRenderbuffers(1, &rt->buffers.normal_rough);
            glDeleteRenderbuffers(1, &rt->buffers.sss);
            glDeleteFramebuffers(1, &rt->buffers.effect_fbo);
            glDeleteTextures(1, &rt->buffers.effect);
        }
        rt->buffers = RenderTarget::Buffers();
    }
    rt->buffers.active = false;
    rt->buffers.effects_active = false;
    if (rt->depth) {
        glDeleteTextures(1, &rt->depth);
        rt->depth = 0;
    }
    if (rt->effects.ssao.blur_fbo[0]) {
        glDeleteFramebuffers(2, rt->effects.ssao.blur_fbo);
        glDeleteTextures(2, rt->effects.ssao.blur_red);
        for (GLuint fbo : rt->effects.ssao.depth_mipmap_fbos) glDeleteFramebuffers(1, &fbo);
        rt->effects.ssao.depth_mipmap_fbos.clear();
        glDeleteTextures(1, &rt->effects.ssao.linear_depth);
        rt->effects.ssao = RenderTarget::Effects::SSAO();
    }
    if (rt->exposure.fbo) {
        glDeleteFramebuffers(1, &rt->exposure.fbo);
        glDeleteTextures(1, &rt->exposure.color);
        rt->exposure = RenderTarget::Exposure();
    }
    Texture* tex = texture_owner.getornull(rt->texture);
    if (tex) {
        tex->alloc_height = tex->alloc_width = 0;
        tex->width = tex->height = 0;
        tex->active = false;
    }
    if (rt->external.fbo) {
        glDeleteFramebuffers(1, &rt->external.fbo);
        if (tex) tex->tex_id = rt->color;
        rt->external = RenderTarget::External();
    }
    for (RenderTarget::Effects::MipMaps& mm : rt->effects.mip_maps) {
        if (!mm.color) continue;
        for (RenderTarget::Effects::MipMaps::Size& size : mm.sizes) glDeleteFramebuffers(1, &size.fbo);
        glDeleteTextures(1, &mm.color);
        mm.sizes.clear();
        mm.levels = 0;
        mm.color = 0;
    }
}

RID RasterizerStorageGLES3::render_target_create() {
    RenderTarget* rt = memnew(RenderTarget);
    Texture* t = memnew(Texture);
    t->type = GLES3Texture::TYPE_2D;
    t->format = Image::FORMAT_R8;
    t->mipmaps = 1;
    t->active = true;
    t->render_target = rt;
    rt->texture = texture_owner.make_rid(t);
    return render_target_owner.make_rid(rt);
}

void RasterizerStorageGLES3::render_target_set_position(RID p_target, int p_x, int p_y) {
    (void)p_target;
    (void)p_x;
    (void)p_y;
}

void RasterizerStorageGLES3::render_target_set_size(RID p_target, int p_width, int p_height) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    if (rt->width == p_width && rt->height == p_height) return;
    _render_target_clear(rt);
    rt->width = p_width;
    rt->height = p_height;
    _render_target_allocate(rt);
}

RID RasterizerStorageGLES3::render_target_get_texture(RID p_target) const {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND_V(!rt, RID());
    return rt->texture;
}

uint32_t RasterizerStorageGLES3::render_target_get_depth_texture_id(RID p_target) const {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND_V(!rt, 0);
    return rt->external.depth ? rt->external.depth : rt->depth;
}

void RasterizerStorageGLES3::render_target_set_external_texture(RID p_target, unsigned int p_color,
                                                                unsigned int p_depth) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    Texture* tex = texture_owner.getornull(rt->texture);
    if (p_color == 0) {
        if (!rt->external.fbo) return;
        if (rt->external.depth && rt->fbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, rt->depth, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
        }
        glDeleteFramebuffers(1, &rt->external.fbo);
        tex->tex_id = rt->color;
        tex->width = tex->alloc_width = rt->width;
        tex->height = tex->alloc_height = rt->height;
        rt->external = RenderTarget::External();
        return;
    }
    if (!rt->external.fbo) glGenFramebuffers(1, &rt->external.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rt->external.fbo);
    rt->external.color = p_color;
    tex->tex_id = p_color;
    tex->width = tex->alloc_width = rt->width;
    tex->height = tex->alloc_height = rt->height;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p_color, 0);
    GLenum color_status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    rt->external.depth = p_depth;
    if (p_depth && rt->fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, p_depth, 0);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) printf("framebuffer fail, status: %x\n", status);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
    if (color_status != GL_FRAMEBUFFER_COMPLETE) {
        printf("framebuffer fail, status: %x\n", color_status);
        ERR_FAIL_COND(color_status != GL_FRAMEBUFFER_COMPLETE);
    }
}

void RasterizerStorageGLES3::render_target_set_flag(RID p_target, RenderTargetFlags p_flag, bool p_value) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    ERR_FAIL_INDEX(int(p_flag), int(RENDER_TARGET_FLAG_MAX));
    rt->flags[p_flag] = p_value;
    switch (p_flag) {
        case RENDER_TARGET_NO_3D_EFFECTS:
        case RENDER_TARGET_NO_3D:
        case RENDER_TARGET_NO_SAMPLING:
        case RENDER_TARGET_HDR:
        case RENDER_TARGET_USE_32_BPC_DEPTH:
            _render_target_clear(rt);
            _render_target_allocate(rt);
            break;
        default: break;
    }
}

bool RasterizerStorageGLES3::render_target_was_used(RID p_target) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND_V(!rt, false);
    return rt->used_in_frame;
}

void RasterizerStorageGLES3::render_target_clear_used(RID p_target) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->used_in_frame = false;
}

void RasterizerStorageGLES3::render_target_set_msaa(RID p_target, VisualServer::ViewportMSAA p_msaa) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    ERR_FAIL_INDEX(int(p_msaa), 7);
    if (rt->msaa == p_msaa) return;
    _render_target_clear(rt);
    rt->msaa = p_msaa;
    _render_target_allocate(rt);
}

void RasterizerStorageGLES3::render_target_set_use_fxaa(RID p_target, bool p_fxaa) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->use_fxaa = p_fxaa;
}

void RasterizerStorageGLES3::render_target_set_use_debanding(RID p_target, bool p_debanding) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->use_debanding = p_debanding;
}

void RasterizerStorageGLES3::render_target_set_sharpen_intensity(RID p_target, float p_intensity) {
    RenderTarget* rt = render_target_owner.getornull(p_target);
    ERR_FAIL_COND(!rt);
    rt->sharpen_intensity = p_intensity;
}
