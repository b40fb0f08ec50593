#include "drivers/gles3/canvas_shader_gles3.h"

#include "drivers/gles3/shaders/canvas.glsl.gen.h"
#include "drivers/gles3/shaders/canvas_shadow.glsl.gen.h"
#include "drivers/gles3/shaders/lens_distorted.glsl.gen.h"

void CanvasShaderGLES3::init() {
    static const char* conditionals[] = {
        "#define USE_ATTRIB_LIGHT_ANGLE\n", "#define USE_ATTRIB_MODULATE\n",  "#define USE_ATTRIB_LARGE_VERTEX\n",
        "#define USE_SKELETON\n",           "#define USE_TEXTURE_RECT\n",     "#define USE_INSTANCING\n",
        "#define USE_INSTANCE_CUSTOM\n",    "#define MODULATE_USED\n",        "#define USE_NINEPATCH\n",
        "#define USE_LIGHTING\n",           "#define USE_SHADOWS\n",          "#define USE_PARTICLES\n",
        "#define USE_PIXEL_SNAP\n",         "#define USE_DISTANCE_FIELD\n",   "#define DEBUG_ENCODED_32\n",
        "#define SHADOW_VEC_USED\n",        "#define USE_RGBA_SHADOWS\n",     "#define SHADOW_USE_GRADIENT\n",
        "#define SHADOW_FILTER_NEAREST\n",  "#define SHADOW_FILTER_PCF3\n",   "#define SHADOW_FILTER_PCF5\n",
        "#define SHADOW_FILTER_PCF7\n",     "#define SHADOW_FILTER_PCF9\n",   "#define SHADOW_FILTER_PCF13\n",
        "#define LINEAR_TO_SRGB\n",
    };
    static const char* uniforms[] = {"dst_rect",
                                     "src_rect",
                                     "color_texpixel_size",
                                     "modelview_matrix",
                                     "extra_matrix",
                                     "final_modulate",
                                     "skeleton_transform",
                                     "skeleton_transform_inverse",
                                     "screen_pixel_size",
                                     "clip_rect_uv",
                                     "np_repeat_v",
                                     "np_repeat_h",
                                     "np_draw_center",
                                     "np_margins",
                                     "use_default_normal"};
    // Negative units count back from the number of texture units.
    static const TexUnitPair texunits[] = {{"skeleton_texture", -4}, {"color_texture", 0}, {"normal_texture", 1},
                                           {"screen_texture", -3},   {"light_texture", -1}, {"shadow_texture", -2}};
    static const UBOPair ubos[] = {{"CanvasItemData", 0}, {"LightData", 1}, {"UniformData", 2}};
    setup(conditionals, 25, uniforms, 15, nullptr, 0, texunits, 6, ubos, 3, nullptr, 0, canvas_glsl_vertex,
          canvas_glsl_fragment, canvas_glsl_vertex_line, canvas_glsl_fragment_line);
}

void CanvasShadowShaderGLES3::init() {
    static const char* conditionals[] = {"#define USE_RGBA_SHADOWS\n"};
    static const char* uniforms[] = {"projection_matrix", "light_matrix", "world_matrix", "distance_norm"};
    setup(conditionals, 1, uniforms, 4, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, canvas_shadow_glsl_vertex,
          canvas_shadow_glsl_fragment, canvas_shadow_glsl_vertex_line, canvas_shadow_glsl_fragment_line);
}

void LensDistortedShaderGLES3::init() {
    static const char* uniforms[] = {"offset", "scale", "eye_center", "k1", "k2", "upscale", "aspect_ratio"};
    static const TexUnitPair texunits[] = {{"source", 0}};
    setup(nullptr, 0, uniforms, 7, nullptr, 0, texunits, 1, nullptr, 0, nullptr, 0, lens_distorted_glsl_vertex,
          lens_distorted_glsl_fragment, lens_distorted_glsl_vertex_line, lens_distorted_glsl_fragment_line);
}
