#pragma once

// The storage's copy and conversion program: draws one source (a 2D level,
// an array layer, a 3D slice, a cube map or a panorama) over the bound
// framebuffer, converting colour on the way as its conditionals say.

#include "drivers/gles3/shader_gles3.h"

class CopyShaderGLES3 : public ShaderGLES3 {
public:
    enum Conditionals {
        USE_DISPLAY_TRANSFORM,
        USE_COPY_SECTION,
        V_FLIP,
        USE_ASYM_PANO,
        USE_TEXTURE3D,
        USE_TEXTURE2DARRAY,
        YCBCR_TO_SRGB,
        USE_CUBEMAP,
        SEP_CBCR_TEXTURE,
        USE_LOD,
        USE_MULTIPLIER,
        USE_BCS,
        USE_COLOR_CORRECTION,
        USE_PANORAMA,
        LINEAR_TO_SRGB,
        SRGB_TO_LINEAR,
        DEBUG_GRADIENT,
        DISABLE_ALPHA,
        GAUSSIAN_HORIZONTAL,
        GAUSSIAN_VERTICAL,
    };
    enum Uniforms {
        COPY_SECTION,
        DISPLAY_TRANSFORM,
        PANO_TRANSFORM,
        ASYM_PROJ,
        MIP_LEVEL,
        LAYER,
        MULTIPLIER,
        SKY_TRANSFORM,
        PIXEL_SIZE,
        BCS,
    };

    String get_shader_name() const override { return "CopyShaderGLES3"; }
    void init() override;

    void set_conditional(Conditionals p_which, bool p_value) { _set_conditional(p_which, p_value); }
    template <class T> void set_uniform(Uniforms p_uniform, const T& p_value) const {
        set_uniform_value(p_uniform, p_value);
    }
};
