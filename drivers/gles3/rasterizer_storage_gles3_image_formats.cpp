#include "core/error_macros.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"

namespace {

// How an image format is held on the GPU. Rows with an sRGB-capable format
// name the sRGB internal format first and the linear one second.
struct GLES3FormatRow {
    enum Capability { NONE, S3TC, RGTC, BPTC, PVRTC, ETC, ETC2 };
    Capability capability;
    GLenum internal_srgb;
    GLenum internal_linear; // 0: the row has one internal format
    GLenum format;
    GLenum type;
    bool compressed;
};

// Extension enums libepoxy may not name.
constexpr GLenum GLES3_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT = 0x8A54;
constexpr GLenum GLES3_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT = 0x8A55;
constexpr GLenum GLES3_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT = 0x8A56;
constexpr GLenum GLES3_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT = 0x8A57;
constexpr GLenum GLES3_COMPRESSED_RGB_PVRTC_4BPPV1_IMG = 0x8C00;
constexpr GLenum GLES3_COMPRESSED_RGB_PVRTC_2BPPV1_IMG = 0x8C01;
constexpr GLenum GLES3_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG = 0x8C02;
constexpr GLenum GLES3_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG = 0x8C03;
constexpr GLenum GLES3_ETC1_RGB8_OES = 0x8D64;
constexpr GLenum GLES3_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT = 0x8C4D;
constexpr GLenum GLES3_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT = 0x8C4E;
constexpr GLenum GLES3_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT = 0x8C4F;
constexpr GLenum GLES3_COMPRESSED_RGBA_S3TC_DXT1_EXT = 0x83F1;
constexpr GLenum GLES3_COMPRESSED_RGBA_S3TC_DXT3_EXT = 0x83F2;
constexpr GLenum GLES3_COMPRESSED_RGBA_S3TC_DXT5_EXT = 0x83F3;

constexpr GLenum UB = GL_UNSIGNED_BYTE;

const GLES3FormatRow gles3_format_rows[Image::FORMAT_MAX] = {
    {GLES3FormatRow::NONE, GL_R8, 0, GL_RED, UB, false},                                    // L8
    {GLES3FormatRow::NONE, GL_RG8, 0, GL_RG, UB, false},                                    // LA8
    {GLES3FormatRow::NONE, GL_R8, 0, GL_RED, UB, false},                                    // R8
    {GLES3FormatRow::NONE, GL_RG8, 0, GL_RG, UB, false},                                    // RG8
    {GLES3FormatRow::NONE, GL_SRGB8, GL_RGB8, GL_RGB, UB, false},                           // RGB8
    {GLES3FormatRow::NONE, GL_SRGB8_ALPHA8, GL_RGBA8, GL_RGBA, UB, false},                  // RGBA8
    {GLES3FormatRow::NONE, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false},         // RGBA4444
    {GLES3FormatRow::NONE, GL_RGB5_A1, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, false},       // RGBA5551
    {GLES3FormatRow::NONE, GL_R32F, 0, GL_RED, GL_FLOAT, false},                            // RF
    {GLES3FormatRow::NONE, GL_RG32F, 0, GL_RG, GL_FLOAT, false},                            // RGF
    {GLES3FormatRow::NONE, GL_RGB32F, 0, GL_RGB, GL_FLOAT, false},                          // RGBF
    {GLES3FormatRow::NONE, GL_RGBA32F, 0, GL_RGBA, GL_FLOAT, false},                        // RGBAF
    {GLES3FormatRow::NONE, GL_R16F, 0, GL_RED, GL_HALF_FLOAT, false},                       // RH
    {GLES3FormatRow::NONE, GL_RG16F, 0, GL_RG, GL_HALF_FLOAT, false},                       // RGH
    {GLES3FormatRow::NONE, GL_RGB16F, 0, GL_RGB, GL_HALF_FLOAT, false},                     // RGBH
    {GLES3FormatRow::NONE, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, false},                   // RGBAH
    {GLES3FormatRow::NONE, GL_RGB9_E5, 0, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, false},      // RGBE9995
    {GLES3FormatRow::S3TC, GLES3_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GLES3_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA,
     UB, true}, // DXT1
    {GLES3FormatRow::S3TC, GLES3_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GLES3_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA,
     UB, true}, // DXT3
    {GLES3FormatRow::S3TC, GLES3_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GLES3_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA,
     UB, true},                                                                             // DXT5
    {GLES3FormatRow::RGTC, GL_COMPRESSED_RED_RGTC1, 0, GL_RGBA, UB, true},                   // RGTC_R
    {GLES3FormatRow::RGTC, GL_COMPRESSED_RG_RGTC2, 0, GL_RGBA, UB, true},                    // RGTC_RG
    {GLES3FormatRow::BPTC, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM, GL_RGBA, UB,
     true},                                                                                 // BPTC_RGBA
    {GLES3FormatRow::BPTC, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 0, GL_RGB, GL_FLOAT, true},   // BPTC_RGBF
    {GLES3FormatRow::BPTC, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, GL_RGB, GL_FLOAT, true}, // BPTC_RGBFU
    {GLES3FormatRow::PVRTC, GLES3_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GLES3_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_RGBA,
     UB, true}, // PVRTC2
    {GLES3FormatRow::PVRTC, GLES3_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GLES3_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
     GL_RGBA, UB, true}, // PVRTC2A
    {GLES3FormatRow::PVRTC, GLES3_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, GLES3_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_RGBA,
     UB, true}, // PVRTC4
    {GLES3FormatRow::PVRTC, GLES3_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GLES3_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
     GL_RGBA, UB, true},                                                               // PVRTC4A
    {GLES3FormatRow::ETC, GLES3_ETC1_RGB8_OES, 0, GL_RGBA, UB, true},                  // ETC
    {GLES3FormatRow::ETC2, GL_COMPRESSED_R11_EAC, 0, GL_RED, UB, true},                // ETC2_R11
    {GLES3FormatRow::ETC2, GL_COMPRESSED_SIGNED_R11_EAC, 0, GL_RED, UB, true},         // ETC2_R11S
    {GLES3FormatRow::ETC2, GL_COMPRESSED_RG11_EAC, 0, GL_RG, UB, true},                // ETC2_RG11
    {GLES3FormatRow::ETC2, GL_COMPRESSED_SIGNED_RG11_EAC, 0, GL_RG, UB, true},         // ETC2_RG11S
    {GLES3FormatRow::ETC2, GL_COMPRESSED_SRGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, GL_RGB, UB, true}, // ETC2_RGB8
    {GLES3FormatRow::ETC2, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC, GL_RGBA, UB,
     true}, // ETC2_RGBA8
    {GLES3FormatRow::ETC2, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
     GL_RGBA, UB, true}, // ETC2_RGB8A1
};

bool gles3_capability_on(const RasterizerStorageGLES3::Config& p_config, GLES3FormatRow::Capability p_capability) {
    switch (p_capability) {
        case GLES3FormatRow::NONE: return true;
        case GLES3FormatRow::S3TC: return p_config.s3tc_supported;
        case GLES3FormatRow::RGTC: return p_config.rgtc_supported;
        case GLES3FormatRow::BPTC: return p_config.bptc_supported;
        case GLES3FormatRow::PVRTC: return p_config.pvrtc_supported;
        case GLES3FormatRow::ETC: return p_config.etc_supported;
        case GLES3FormatRow::ETC2: return p_config.etc2_supported;
    }
    return false;
}

} // namespace

Ref<Image> RasterizerStorageGLES3::_get_gl_image_and_format(const Ref<Image>& p_image, Image::Format p_format,
                                                            uint32_t p_flags, Image::Format& r_real_format,
                                                            GLenum& r_gl_format, GLenum& r_gl_internal_format,
                                                            GLenum& r_gl_type, bool& r_compressed, bool& r_srgb,
                                                            bool p_force_decompress) const {
    r_compressed = false;
    r_gl_format = 0;
    r_real_format = p_format;
    r_srgb = false;
    if (int(p_format) < 0 || p_format >= Image::FORMAT_MAX) {
        ERR_FAIL_V(Ref<Image>());
    }
    bool use_srgb = config.srgb_decode_supported || (p_flags & GLES3Texture::FLAG_CONVERT_TO_LINEAR);
    const GLES3FormatRow& row = gles3_format_rows[p_format];
    bool need_decompress = !gles3_capability_on(config, row.capability);
    if (!need_decompress) {
        r_gl_internal_format = (row.internal_linear && !use_srgb) ? row.internal_linear : row.internal_srgb;
        r_gl_format = row.format;
        r_gl_type = row.type;
        r_compressed = row.compressed;
        r_srgb = row.internal_linear != 0;
        if (!p_force_decompress) return p_image;
    }

    // Fallback: an RGBA8 copy (or only the RGBA8 formats without an image).
    if (p_image.is_null()) {
        r_gl_format = GL_RGBA;
        r_gl_type = GL_UNSIGNED_BYTE;
        r_gl_internal_format = use_srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
        r_compressed = false;
        r_real_format = Image::FORMAT_RGBA8;
        r_srgb = true;
        return Ref<Image>();
    }
    Ref<Image> copy = p_image->duplicate();
    copy->decompress();
    ERR_FAIL_COND_V(copy->is_compressed(), copy);
    copy->convert(Image::FORMAT_RGBA8);
    r_gl_format = GL_RGBA;
    r_gl_type = GL_UNSIGNED_BYTE;
    r_gl_internal_format = use_srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    r_compressed = false;
    r_real_format = Image::FORMAT_RGBA8;
    r_srgb = true;
    return copy;
}
