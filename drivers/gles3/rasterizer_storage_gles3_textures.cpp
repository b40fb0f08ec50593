#include "core/error_macros.h"
#include "core/os/memory.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"

using namespace GLES3Texture;

// Cube map faces in layer order: negative before positive on each axis.
static const GLenum texture_gles3_cube_side[6] = {
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
};

// Layers a texture of this type holds: one for 2D, six faces for a cube
// map, depth for arrays and 3D textures.
static int texture_gles3_layer_count(const RasterizerStorageGLES3::Texture* p_texture) {
    switch (p_texture->type) {
        case TYPE_CUBEMAP: return 6;
        case TYPE_2D_ARRAY:
        case TYPE_3D: return p_texture->depth;
        default: return 1;
    }
}

static GLenum texture_gles3_layer_target(const RasterizerStorageGLES3::Texture* p_texture, int p_layer) {
    if (p_texture->type == TYPE_CUBEMAP) return texture_gles3_cube_side[p_layer];
    return p_texture->gl_target;
}

// Generation stops at the maximum level: an earlier single-level upload may
// have capped it at 0 (a cube map still missing faces), so it is opened to
// the whole chain first.
static void texture_gles3_generate_mipmaps(GLenum p_target) {
    glTexParameteri(p_target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(p_target, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(p_target);
}

void glTexStorage2DCustom(GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height,
                          GLenum format, GLenum type) {
    for (GLsizei i = 0; i < levels; ++i) {
        glTexImage2D(target, i, GLint(internalformat), width, height, 0, format, type, nullptr);
        width = width < 2 ? 1 : width / 2;
        height = height < 2 ? 1 : height / 2;
    }
}

RID RasterizerStorageGLES3::texture_create() {
    Texture* texture = memnew(Texture);
    glGenTextures(1, &texture->tex_id);
    return texture_owner.make_rid(texture);
}

void RasterizerStorageGLES3::_texture_apply_min_filter(const Texture* p_texture, bool p_use_mipmaps) const {
    GLint filter;
    bool linear = p_texture->flags & FLAG_FILTER;
    if (p_use_mipmaps) {
        if (linear)
            filter = config.use_nearest_mipmap_filter ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
        else
            filter = config.use_nearest_mipmap_filter ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
    } else {
        filter = linear ? GL_LINEAR : GL_NEAREST;
    }
    glTexParameteri(p_texture->gl_target, GL_TEXTURE_MIN_FILTER, filter);
}

void RasterizerStorageGLES3::_texture_apply_wrap(const Texture* p_texture, uint32_t p_flags) const {
    GLenum target = p_texture->gl_target;
    if ((p_flags & (FLAG_REPEAT | FLAG_MIRRORED_REPEAT)) && target != GL_TEXTURE_CUBE_MAP) {
        float mode = (p_flags & FLAG_MIRRORED_REPEAT) ? float(GL_MIRRORED_REPEAT) : float(GL_REPEAT);
        glTexParameterf(target, GL_TEXTURE_WRAP_S, mode);
        glTexParameterf(target, GL_TEXTURE_WRAP_T, mode);
    } else {
        glTexParameterf(target, GL_TEXTURE_WRAP_S, float(GL_CLAMP_TO_EDGE));
        glTexParameterf(target, GL_TEXTURE_WRAP_T, float(GL_CLAMP_TO_EDGE));
    }
}

void RasterizerStorageGLES3::_texture_apply_srgb_decode(Texture* p_texture, bool p_srgb) const {
    if (!config.srgb_decode_supported || !p_srgb) return;
    if (p_texture->flags & FLAG_CONVERT_TO_LINEAR) {
        glTexParameteri(p_texture->gl_target, GL_TEXTURE_SRGB_DECODE_EXT, GL_DECODE_EXT);
        p_texture->srgb_decode_enabled = true;
    } else {
        glTexParameteri(p_texture->gl_target, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
        p_texture->srgb_decode_enabled = false;
    }
}

void RasterizerStorageGLES3::_texture_apply_anisotropy(const Texture* p_texture) const {
    if (!config.anisotropic_filter_supported) return;
    float level = (p_texture->flags & FLAG_ANISOTROPIC_FILTER) ? config.anisotropic_filter_level : 1.0f;
    glTexParameterf(p_texture->gl_target, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
}

void RasterizerStorageGLES3::texture_allocate(RID p_texture, int p_width, int p_height, int p_depth_3d,
                                              Image::Format p_format, Type p_type, uint32_t p_flags) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    ERR_FAIL_COND(texture->render_target);
    ERR_FAIL_INDEX(int(p_format), int(Image::FORMAT_MAX));
    if (p_type != TYPE_EXTERNAL) {
        // A size the GL cannot hold (or a negative one) would leave storage
        // and record disagreeing, and the layer slots sized wrong.
        int max_size = config.max_texture_size > 0 ? config.max_texture_size : 16384;
        if (p_type == TYPE_CUBEMAP && config.max_cubemap_texture_size > 0) max_size = config.max_cubemap_texture_size;
        ERR_FAIL_COND(p_width < 1 || p_width > max_size);
        ERR_FAIL_COND(p_height < 1 || p_height > max_size);
        if (p_type == TYPE_2D_ARRAY || p_type == TYPE_3D) {
            GLint max_depth = 0;
            glGetIntegerv(p_type == TYPE_3D ? GL_MAX_3D_TEXTURE_SIZE : GL_MAX_ARRAY_TEXTURE_LAYERS, &max_depth);
            ERR_FAIL_COND(p_depth_3d < 1 || p_depth_3d > max_depth);
        }
    }

    texture->depth = p_depth_3d;
    texture->flags = p_flags;
    if (p_flags & FLAG_USED_FOR_STREAMING) texture->flags &= ~uint32_t(FLAG_MIPMAPS);
    texture->uploaded_faces_mask = 0;
    texture->width = p_width;
    texture->height = p_height;
    texture->format = p_format;
    texture->type = p_type;

    switch (p_type) {
        case TYPE_2D:
            texture->gl_target = GL_TEXTURE_2D;
            texture->kept_images.resize(1);
            break;
        case TYPE_CUBEMAP:
            texture->gl_target = GL_TEXTURE_CUBE_MAP;
            texture->kept_images.resize(6);
            break;
        case TYPE_2D_ARRAY:
            texture->gl_target = GL_TEXTURE_2D_ARRAY;
            texture->kept_images.resize(p_depth_3d);
            break;
        case TYPE_3D:
            texture->gl_target = GL_TEXTURE_3D;
            texture->kept_images.resize(p_depth_3d);
            break;
        case TYPE_EXTERNAL:
            texture->gl_target = GL_TEXTURE_2D;
            texture->kept_images.clear();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture->tex_id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            texture->active = true;
            return;
    }
    for (int i = 0; i < texture->kept_images.size(); ++i) texture->kept_images.set(i, Ref<Image>());

    texture->force_decompress = false;
    Image::Format real_format;
    _get_gl_image_and_format(Ref<Image>(), p_format, texture->flags, real_format, texture->gl_format,
                             texture->gl_internal_format, texture->gl_type, texture->compressed, texture->srgb_format,
                             false);
    texture->alloc_width = p_width;
    texture->alloc_height = p_height;
    texture->alloc_depth = p_depth_3d;
    texture->data_size = 0;
    texture->mipmaps = 1;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(texture->gl_target, texture->tex_id);

    if (p_type == TYPE_2D_ARRAY || p_type == TYPE_3D) {
        int width = p_width, height = p_height, depth = p_depth_3d;
        int level = 0;
        for (;;) {
            width = MAX(1, width);
            height = MAX(1, height);
            depth = MAX(1, depth);
            glTexImage3D(texture->gl_target, level, GLint(texture->gl_internal_format), width, height, depth, 0,
                         texture->gl_format, texture->gl_type, nullptr);
            width /= 2;
            height /= 2;
            if (p_type == TYPE_3D) depth /= 2;
            if (!(texture->flags & FLAG_MIPMAPS)) break;
            bool more = width > 0 || height > 0 || (p_type == TYPE_3D && depth > 0);
            if (!more) break;
            level++;
        }
        glTexParameteri(texture->gl_target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(texture->gl_target, GL_TEXTURE_MAX_LEVEL, level);
    } else if (texture->flags & FLAG_USED_FOR_STREAMING) {
        glTexImage2D(texture->gl_target, 0, GLint(texture->gl_internal_format), p_width, p_height, 0,
                     texture->gl_format, texture->gl_type, nullptr);
    }
    texture->active = true;
}

void RasterizerStorageGLES3::texture_set_data(RID p_texture, const Ref<Image>& p_image, int p_layer) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    ERR_FAIL_COND(!texture->active);
    ERR_FAIL_COND(texture->render_target);
    ERR_FAIL_COND(p_image.is_null() || p_image->empty());
    ERR_FAIL_COND(texture->format != p_image->get_format());
    ERR_FAIL_COND(texture->type == TYPE_EXTERNAL);
    // The layer is checked before anything is kept or marked: a layer past
    // the type's slots would write out of range.
    ERR_FAIL_INDEX(p_layer, texture_gles3_layer_count(texture));

    if (config.textures_keep_original && !(texture->flags & FLAG_USED_FOR_STREAMING))
        texture->kept_images.set(p_layer, p_image);

    Image::Format real_format;
    GLenum format, internal_format, type;
    bool compressed, srgb;
    Ref<Image> img = _get_gl_image_and_format(p_image, p_image->get_format(), texture->flags, real_format, format,
                                              internal_format, type, compressed, srgb, texture->force_decompress);
    // A format the GL cannot hold and no decoder can open leaves no usable
    // GL format: nothing is uploaded.
    ERR_FAIL_COND(img.is_null() || format == 0);

    if (config.shrink_textures_x2 && (p_image->has_mipmaps() || !p_image->is_compressed()) &&
        !(texture->flags & FLAG_USED_FOR_STREAMING)) {
        texture->alloc_height = MAX(1, texture->alloc_height / 2);
        texture->alloc_width = MAX(1, texture->alloc_width / 2);
        if (texture->alloc_width == img->get_width() / 2 && texture->alloc_height == img->get_height() / 2) {
            img->shrink_x2();
        } else if (img->get_format() <= Image::FORMAT_RGBA8) {
            img->resize(texture->alloc_width, texture->alloc_height, Image::INTERPOLATE_BILINEAR);
        }
    }

    GLenum blit_target = texture_gles3_layer_target(texture, p_layer);
    texture->data_size = img->get_data().size();
    ERR_FAIL_COND(texture->data_size == 0);
    PoolVector<uint8_t> data = img->get_data();
    PoolVector<uint8_t>::Read read = data.read();

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(texture->gl_target, texture->tex_id);

    bool use_mipmaps = texture->flags & FLAG_MIPMAPS;
    texture->mipmaps_unavailable = compressed && !img->has_mipmaps();
    if (texture->mipmaps_unavailable) use_mipmaps = false;
    _texture_apply_min_filter(texture, use_mipmaps);
    _texture_apply_srgb_decode(texture, srgb);
    glTexParameteri(texture->gl_target, GL_TEXTURE_MAG_FILTER, (texture->flags & FLAG_FILTER) ? GL_LINEAR : GL_NEAREST);
    _texture_apply_wrap(texture, texture->flags);
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (texture->format == Image::FORMAT_L8) {
        swizzle[1] = GL_RED;
        swizzle[2] = GL_RED;
        swizzle[3] = GL_ONE;
    } else if (texture->format == Image::FORMAT_LA8) {
        swizzle[1] = GL_RED;
        swizzle[2] = GL_RED;
        swizzle[3] = GL_GREEN;
    }
    glTexParameteri(texture->gl_target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(texture->gl_target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(texture->gl_target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(texture->gl_target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    _texture_apply_anisotropy(texture);

    int levels = ((texture->flags & FLAG_MIPMAPS) && img->has_mipmaps()) ? img->get_mipmap_count() + 1 : 1;
    int width = img->get_width();
    int height = img->get_height();
    int total = 0;
    bool layered = texture->type == TYPE_2D_ARRAY || texture->type == TYPE_3D;
    for (int i = 0; i < levels; ++i) {
        int offset = 0, size = 0;
        img->get_mipmap_offset_and_size(i, offset, size);
        const uint8_t* level_data = read.ptr() + offset;
        glPixelStorei(GL_UNPACK_ALIGNMENT, compressed ? 4 : 1);
        if (layered) {
            if (compressed)
                glCompressedTexSubImage3D(blit_target, i, 0, 0, p_layer, width, height, 1, internal_format, size,
                                          level_data);
            else
                glTexSubImage3D(blit_target, i, 0, 0, p_layer, width, height, 1, format, type, level_data);
        } else if (compressed) {
            glCompressedTexImage2D(blit_target, i, internal_format, width, height, 0, size, level_data);
        } else if (texture->flags & FLAG_USED_FOR_STREAMING) {
            glTexSubImage2D(blit_target, i, 0, 0, width, height, format, type, level_data);
        } else {
            glTexImage2D(blit_target, i, GLint(internal_format), width, height, 0, format, type, level_data);
        }
        total += size;
        width = MAX(1, width / 2);
        height = MAX(1, height / 2);
    }

    int new_size = total * MAX(1, texture->alloc_depth);
    info.texture_mem -= uint64_t(texture->gpu_data_size);
    info.texture_mem += uint64_t(new_size);
    texture->gpu_data_size = new_size;
    texture->uploaded_faces_mask |= uint16_t(1u << p_layer);

    bool plain = texture->type == TYPE_2D || texture->type == TYPE_CUBEMAP;
    if (plain && (texture->flags & FLAG_MIPMAPS) && levels == 1) {
        bool complete = texture->type != TYPE_CUBEMAP || texture->uploaded_faces_mask == 63;
        if (!texture->mipmaps_unavailable && complete) {
            texture_gles3_generate_mipmaps(texture->gl_target);
        } else {
            glTexParameteri(texture->gl_target, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(texture->gl_target, GL_TEXTURE_MAX_LEVEL, 0);
        }
    } else {
        glTexParameteri(texture->gl_target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(texture->gl_target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    texture->mipmaps = levels;
}

void RasterizerStorageGLES3::texture_set_data_partial(RID p_texture, const Ref<Image>& p_image, int p_src_x,
                                                      int p_src_y, int p_src_w, int p_src_h, int p_dst_x, int p_dst_y,
                                                      int p_dst_mip, int p_layer) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    ERR_FAIL_COND(!texture->active);
    ERR_FAIL_COND(texture->render_target);
    ERR_FAIL_COND(p_image.is_null() || p_image->empty());
    ERR_FAIL_COND(texture->format != p_image->get_format());
    ERR_FAIL_COND(p_src_w <= 0 || p_src_h <= 0);
    ERR_FAIL_COND(p_src_x < 0 || p_src_y < 0 || p_src_x + p_src_w > p_image->get_width() ||
                  p_src_y + p_src_h > p_image->get_height());
    ERR_FAIL_COND(p_dst_x < 0 || p_dst_y < 0 || p_dst_x + p_src_w > texture->alloc_width ||
                  p_dst_y + p_src_h > texture->alloc_height);
    ERR_FAIL_COND(p_dst_mip < 0 || p_dst_mip >= texture->mipmaps);
    ERR_FAIL_COND(texture->type == TYPE_EXTERNAL);
    ERR_FAIL_INDEX(p_layer, texture_gles3_layer_count(texture));

    Ref<Image> source = p_image;
    if (p_src_x != 0 || p_src_y != 0 || p_src_w != p_image->get_width() || p_src_h != p_image->get_height())
        source = p_image->get_rect(Rect2(float(p_src_x), float(p_src_y), float(p_src_w), float(p_src_h)));

    Image::Format real_format;
    GLenum format, internal_format, type;
    bool compressed, srgb;
    Ref<Image> img = _get_gl_image_and_format(source, source->get_format(), texture->flags, real_format, format,
                                              internal_format, type, compressed, srgb, texture->force_decompress);
    ERR_FAIL_COND(img.is_null() || format == 0);

    GLenum blit_target = texture_gles3_layer_target(texture, p_layer);
    PoolVector<uint8_t> data = img->get_data();
    PoolVector<uint8_t>::Read read = data.read();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(texture->gl_target, texture->tex_id);
    bool layered = texture->type == TYPE_2D_ARRAY || texture->type == TYPE_3D;
    glPixelStorei(GL_UNPACK_ALIGNMENT, texture->compressed ? 4 : 1);
    if (layered) {
        if (texture->compressed)
            glCompressedTexSubImage3D(blit_target, p_dst_mip, p_dst_x, p_dst_y, p_layer, p_src_w, p_src_h, 1,
                                      internal_format, data.size(), read.ptr());
        else
            glTexSubImage3D(blit_target, p_dst_mip, p_dst_x, p_dst_y, p_layer, p_src_w, p_src_h, 1, format, type,
                            read.ptr());
    } else if (texture->compressed) {
        glCompressedTexSubImage2D(blit_target, p_dst_mip, p_dst_x, p_dst_y, p_src_w, p_src_h, internal_format,
                                  data.size(), read.ptr());
    } else {
        glTexSubImage2D(blit_target, p_dst_mip, p_dst_x, p_dst_y, p_src_w, p_src_h, format, type, read.ptr());
    }
    glTexParameteri(texture->gl_target, GL_TEXTURE_MAG_FILTER, (texture->flags & FLAG_FILTER) ? GL_LINEAR : GL_NEAREST);
}

Ref<Image> RasterizerStorageGLES3::texture_get_data(RID p_texture, int p_layer) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, Ref<Image>());
    ERR_FAIL_COND_V(!texture->active, Ref<Image>());
    ERR_FAIL_COND_V(texture->data_size == 0 && !texture->render_target, Ref<Image>());

    if (texture->type == TYPE_CUBEMAP) {
        ERR_FAIL_INDEX_V(p_layer, 6, Ref<Image>());
        if (p_layer < texture->kept_images.size() && texture->kept_images[p_layer].is_valid())
            return texture->kept_images[p_layer];
    }
    if (texture->type == TYPE_2D_ARRAY || texture->type == TYPE_3D) {
        ERR_FAIL_INDEX_V(p_layer, texture->alloc_depth, Ref<Image>());
        return _texture_read_layered(texture, p_layer);
    }
    return _texture_read_direct(texture, p_layer);
}

Ref<Image> RasterizerStorageGLES3::_texture_read_layered(const Texture* p_texture, int p_layer) const {
    Image::Format real_format;
    GLenum format, internal_format, type;
    bool compressed, srgb;
    _get_gl_image_and_format(Ref<Image>(), p_texture->format, p_texture->flags, real_format, format, internal_format,
                             type, compressed, srgb, p_texture->force_decompress);
    int width = p_texture->alloc_width, height = p_texture->alloc_height;
    PoolVector<uint8_t> data;
    int64_t size = Image::get_image_data_size(width, height, Image::FORMAT_RGBA8, false);
    data.resize(int(size * 2));

    GLuint fbo = 0, temp = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &temp);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, temp);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, temp, 0);

    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glColorMask(1, 1, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(p_texture->gl_target, p_texture->tex_id);
    glViewport(0, 0, width, height);

    CopyShaderGLES3& copy = const_cast<CopyShaderGLES3&>(shaders.copy);
    copy.set_conditional(CopyShaderGLES3::LINEAR_TO_SRGB, !srgb);
    copy.set_conditional(CopyShaderGLES3::USE_TEXTURE3D, p_texture->type == TYPE_3D);
    copy.set_conditional(CopyShaderGLES3::USE_TEXTURE2DARRAY, p_texture->type == TYPE_2D_ARRAY);
    copy.bind();
    float layer = p_texture->type == TYPE_2D_ARRAY ? float(p_layer) : float(p_layer) / float(p_texture->alloc_depth);
    copy.set_uniform(CopyShaderGLES3::LAYER, layer);

    glBindVertexArray(resources.quad_array);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    {
        PoolVector<uint8_t>::Write write = data.write();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, write.ptr());
    }
    copy.set_conditional(CopyShaderGLES3::USE_TEXTURE3D, false);
    copy.set_conditional(CopyShaderGLES3::USE_TEXTURE2DARRAY, false);
    copy.set_conditional(CopyShaderGLES3::LINEAR_TO_SRGB, false);
    glBindFramebuffer(GL_FRAMEBUFFER, system_fbo);
    glDeleteTextures(1, &temp);
    glDeleteFramebuffers(1, &fbo);

    data.resize(int(size));
    Ref<Image> img = memnew(Image(width, height, false, Image::FORMAT_RGBA8, data));
    if (!p_texture->compressed) img->convert(real_format);
    return img;
}

Ref<Image> RasterizerStorageGLES3::_texture_read_direct(const Texture* p_texture, int p_layer) const {
    Image::Format real_format;
    GLenum format, internal_format, type;
    bool compressed, srgb;
    _get_gl_image_and_format(Ref<Image>(), p_texture->format, p_texture->flags, real_format, format, internal_format,
                             type, compressed, srgb, false);
    int width = p_texture->alloc_width, height = p_texture->alloc_height;
    int64_t size = Image::get_image_data_size(width, height, real_format, p_texture->mipmaps > 1);
    PoolVector<uint8_t> data;
    data.resize(int(size * 2));

    // A cube map is read face by face: reading the cube target itself is
    // refused by a GL 3.3 context and would leave the image empty.
    GLenum read_target = p_texture->gl_target;
    if (p_texture->type == TYPE_CUBEMAP) read_target = texture_gles3_cube_side[p_layer];

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(p_texture->gl_target, p_texture->tex_id);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    {
        PoolVector<uint8_t>::Write write = data.write();
        for (int i = 0; i < p_texture->mipmaps; ++i) {
            int64_t offset = Image::get_image_mipmap_offset(width, height, real_format, i);
            if (p_texture->compressed) {
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glGetCompressedTexImage(read_target, i, write.ptr() + offset);
            } else {
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glGetTexImage(read_target, i, p_texture->gl_format, p_texture->gl_type, write.ptr() + offset);
            }
        }
    }

    Image::Format image_format = real_format;
    if (p_texture->gl_internal_format == GL_RGB10_A2) {
        // Render targets: each 32-bit texel becomes the top 8 bits of its
        // three 10-bit fields and its 2-bit alpha spread over 0..255.
        PoolVector<uint8_t>::Write write = data.write();
        uint8_t* bytes = write.ptr();
        for (int64_t i = 0; i < size / 4; ++i) {
            uint32_t texel;
            memcpy(&texel, bytes + i * 4, 4);
            bytes[i * 4 + 0] = uint8_t((texel >> 2) & 0xFF);
            bytes[i * 4 + 1] = uint8_t((texel >> 12) & 0xFF);
            bytes[i * 4 + 2] = uint8_t((texel >> 22) & 0xFF);
            bytes[i * 4 + 3] = uint8_t(((texel >> 30) & 0x3) * 85);
        }
        image_format = Image::FORMAT_RGBA8;
    }
    data.resize(int(size));
    return memnew(Image(width, height, p_texture->mipmaps > 1, image_format, data));
}

void RasterizerStorageGLES3::texture_set_flags(RID p_texture, uint32_t p_flags) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    if (texture->render_target) p_flags &= (FLAG_REPEAT | FLAG_FILTER);
    uint32_t old_flags = texture->flags;
    texture->flags = p_flags;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(texture->gl_target, texture->tex_id);
    _texture_apply_wrap(texture, p_flags);
    _texture_apply_anisotropy(texture);
    bool use_mipmaps = (p_flags & FLAG_MIPMAPS) && !texture->mipmaps_unavailable;
    if (use_mipmaps && !(old_flags & FLAG_MIPMAPS) && texture->mipmaps == 1)
        texture_gles3_generate_mipmaps(texture->gl_target);
    _texture_apply_min_filter(texture, use_mipmaps);
    _texture_apply_srgb_decode(texture, texture->srgb_format);
    glTexParameteri(texture->gl_target, GL_TEXTURE_MAG_FILTER, (p_flags & FLAG_FILTER) ? GL_LINEAR : GL_NEAREST);
}

uint32_t RasterizerStorageGLES3::texture_get_flags(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, 0);
    return texture->flags;
}

Image::Format RasterizerStorageGLES3::texture_get_format(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, Image::FORMAT_L8);
    return texture->format;
}

Type RasterizerStorageGLES3::texture_get_type(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, TYPE_2D);
    return texture->type;
}

uint32_t RasterizerStorageGLES3::texture_get_texid(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, 0);
    return texture->tex_id;
}

uint32_t RasterizerStorageGLES3::texture_get_width(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, 0);
    return uint32_t(texture->width);
}

uint32_t RasterizerStorageGLES3::texture_get_height(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, 0);
    return uint32_t(texture->height);
}

uint32_t RasterizerStorageGLES3::texture_get_depth(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, 0);
    return uint32_t(texture->depth);
}

void RasterizerStorageGLES3::texture_set_size_override(RID p_texture, int p_width, int p_height, int p_depth) {
    (void)p_depth;
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    ERR_FAIL_COND(texture->render_target);
    ERR_FAIL_COND(p_width <= 0 || p_width > 16384);
    ERR_FAIL_COND(p_height <= 0 || p_height > 16384);
    texture->width = p_width;
    texture->height = p_height;
}

void RasterizerStorageGLES3::texture_bind(RID p_texture, uint32_t p_texture_no) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    glActiveTexture(GL_TEXTURE0 + p_texture_no);
    glBindTexture(texture->gl_target, texture->tex_id);
}

void RasterizerStorageGLES3::texture_set_path(RID p_texture, const String& p_path) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    texture->path = p_path;
}

String RasterizerStorageGLES3::texture_get_path(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, String());
    return texture->path;
}

void RasterizerStorageGLES3::texture_set_detect_3d_callback(RID p_texture, void (*p_callback)(void*),
                                                            void* p_userdata) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    texture->detect_3d_callback = p_callback;
    texture->detect_3d_userdata = p_userdata;
}

void RasterizerStorageGLES3::texture_set_detect_srgb_callback(RID p_texture, void (*p_callback)(void*),
                                                              void* p_userdata) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    texture->detect_srgb_callback = p_callback;
    texture->detect_srgb_userdata = p_userdata;
}

void RasterizerStorageGLES3::texture_set_detect_normal_callback(RID p_texture, void (*p_callback)(void*),
                                                                void* p_userdata) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    texture->detect_normal_callback = p_callback;
    texture->detect_normal_userdata = p_userdata;
}

void RasterizerStorageGLES3::texture_set_proxy(RID p_texture, RID p_proxy) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    if (texture->proxy) {
        texture->proxy->proxy_users.erase(texture);
        texture->proxy = nullptr;
    }
    if (!p_proxy.is_valid()) return;
    Texture* proxy = texture_owner.getornull(p_proxy);
    ERR_FAIL_COND(!proxy);
    ERR_FAIL_COND(proxy == texture);
    proxy->proxy_users.insert(texture);
    texture->proxy = proxy;
}

Size2 RasterizerStorageGLES3::texture_size_with_proxy(RID p_texture) const {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND_V(!texture, Size2());
    const Texture* shown = texture->proxy ? texture->proxy : texture;
    return Size2(float(shown->width), float(shown->height));
}

void RasterizerStorageGLES3::texture_set_force_redraw_if_visible(RID p_texture, bool p_enable) {
    Texture* texture = texture_owner.getornull(p_texture);
    ERR_FAIL_COND(!texture);
    texture->redraw_if_visible = p_enable;
}
