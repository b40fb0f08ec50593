#include "drivers/gles3/rasterizer_gles3.h"

#include "core/error_macros.h"
#include "core/math/vector2.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/print_string.h"
#include "drivers/gles_common/gl_loader.h"

Rasterizer* RasterizerGLES3::_create_current() {
    return memnew(RasterizerGLES3);
}

Error RasterizerGLES3::is_viable() {
    GLVersion version = gl_loader_current_version();
    ERR_FAIL_COND_V_MSG(version.major == 0, ERR_UNAVAILABLE,
                        "No OpenGL context is current, or its entry points cannot be loaded.");
    ERR_FAIL_COND_V_MSG(version.major * 10 + version.minor < 33, ERR_UNAVAILABLE,
                        "OpenGL 3.3 or newer is required, the context offers " + itos(version.major) + "." +
                            itos(version.minor) + ".");
    return OK;
}

void RasterizerGLES3::make_current() {
    _create_func = _create_current;
}

void RasterizerGLES3::initialize() {
    print_verbose("Using GLES3 video driver");
}

void RasterizerGLES3::begin_frame(double p_frame_step) {
    (void)p_frame_step;
    Size2 size = OS::get_singleton()->get_window_size();
    glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
}

void RasterizerGLES3::clear_render_target(const Color& p_color) {
    glClearColor(p_color.r, p_color.g, p_color.b, p_color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void RasterizerGLES3::end_frame(bool p_swap_buffers) {
    if (p_swap_buffers) OS::get_singleton()->swap_buffers();
}
