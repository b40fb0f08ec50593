#pragma once

// The three programs of the 2D renderer: the canvas program that draws every
// canvas item, the program that writes occluder depths into 2D light shadow
// buffers, and the lens distortion program of headset output.

#include "drivers/gles3/shader_gles3.h"

class CanvasShaderGLES3 : public ShaderGLES3 {
public:
    enum Conditionals {
        USE_ATTRIB_LIGHT_ANGLE,
        USE_ATTRIB_MODULATE,
        USE_ATTRIB_LARGE_VERTEX,
        USE_SKELETON,
        USE_TEXTURE_RECT,
        USE_INSTANCING,
        USE_INSTANCE_CUSTOM,
        MODULATE_USED,
        USE_NINEPATCH,
        USE_LIGHTING,
        USE_SHADOWS,
        USE_PARTICLES,
        USE_PIXEL_SNAP,
        USE_DISTANCE_FIELD,
        DEBUG_ENCODED_32,
        SHADOW_VEC_USED,
        USE_RGBA_SHADOWS,
        SHADOW_USE_GRADIENT,
        SHADOW_FILTER_NEAREST,
        SHADOW_FILTER_PCF3,
        SHADOW_FILTER_PCF5,
        SHADOW_FILTER_PCF7,
        SHADOW_FILTER_PCF9,
        SHADOW_FILTER_PCF13,
        LINEAR_TO_SRGB,
    };
    enum Uniforms {
        DST_RECT,
        SRC_RECT,
        COLOR_TEXPIXEL_SIZE,
        MODELVIEW_MATRIX,
        EXTRA_MATRIX,
        FINAL_MODULATE,
        SKELETON_TRANSFORM,
        SKELETON_TRANSFORM_INVERSE,
        SCREEN_PIXEL_SIZE,
        CLIP_RECT_UV,
        NP_REPEAT_V,
        NP_REPEAT_H,
        NP_DRAW_CENTER,
        NP_MARGINS,
        USE_DEFAULT_NORMAL,
    };

    String get_shader_name() const override { return "CanvasShaderGLES3"; }
    void init() override;

    void set_conditional(Conditionals p_which, bool p_value) { _set_conditional(p_which, p_value); }
    template <class T> void set_uniform(Uniforms p_uniform, const T& p_value) const {
        set_uniform_value(p_uniform, p_value);
    }
};

class CanvasShadowShaderGLES3 : public ShaderGLES3 {
public:
    enum Conditionals {
        USE_RGBA_SHADOWS,
    };
    enum Uniforms {
        PROJECTION_MATRIX,
        LIGHT_MATRIX,
        WORLD_MATRIX,
        DISTANCE_NORM,
    };

    String get_shader_name() const override { return "CanvasShadowShaderGLES3"; }
    void init() override;

    void set_conditional(Conditionals p_which, bool p_value) { _set_conditional(p_which, p_value); }
    template <class T> void set_uniform(Uniforms p_uniform, const T& p_value) const {
        set_uniform_value(p_uniform, p_value);
    }
};

class LensDistortedShaderGLES3 : public ShaderGLES3 {
public:
    enum Uniforms {
        OFFSET,
        SCALE,
        EYE_CENTER,
        K1,
        K2,
        UPSCALE,
        ASPECT_RATIO,
    };

    String get_shader_name() const override { return "LensDistortedShaderGLES3"; }
    void init() override;

    template <class T> void set_uniform(Uniforms p_uniform, const T& p_value) const {
        set_uniform_value(p_uniform, p_value);
    }
};
