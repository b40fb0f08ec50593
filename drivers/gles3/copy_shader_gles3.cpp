#include "drivers/gles3/copy_shader_gles3.h"

#include "drivers/gles3/shaders/copy.glsl.gen.h"

void CopyShaderGLES3::init() {
    static const char* conditionals[] = {
        "#define USE_DISPLAY_TRANSFORM\n", "#define USE_COPY_SECTION\n",  "#define V_FLIP\n",
        "#define USE_ASYM_PANO\n",         "#define USE_TEXTURE3D\n",     "#define USE_TEXTURE2DARRAY\n",
        "#define YCBCR_TO_SRGB\n",         "#define USE_CUBEMAP\n",       "#define SEP_CBCR_TEXTURE\n",
        "#define USE_LOD\n",               "#define USE_MULTIPLIER\n",    "#define USE_BCS\n",
        "#define USE_COLOR_CORRECTION\n",  "#define USE_PANORAMA\n",      "#define LINEAR_TO_SRGB\n",
        "#define SRGB_TO_LINEAR\n",        "#define DEBUG_GRADIENT\n",    "#define DISABLE_ALPHA\n",
        "#define GAUSSIAN_HORIZONTAL\n",   "#define GAUSSIAN_VERTICAL\n",
    };
    static const char* uniforms[] = {"copy_section", "display_transform", "pano_transform", "asym_proj",
                                     "mip_level",    "layer",             "multiplier",     "sky_transform",
                                     "pixel_size",   "bcs"};
    static const TexUnitPair texunits[] = {{"source_cube", 0}, {"source_3d", 0}, {"source_2d_array", 0},
                                           {"source", 0},      {"CbCr", 1},      {"color_correction", 1}};
    setup(conditionals, 20, uniforms, 10, nullptr, 0, texunits, 6, nullptr, 0, nullptr, 0, copy_glsl_vertex,
          copy_glsl_fragment, copy_glsl_vertex_line, copy_glsl_fragment_line);
}
