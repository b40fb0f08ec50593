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

RasterizerGLES3::RasterizerGLES3() {
    storage = memnew(RasterizerStorageGLES3);
    canvas = memnew(RasterizerCanvasGLES3);
    canvas->storage = storage;
    scene = memnew(RasterizerSceneGLES3);
}

RasterizerGLES3::~RasterizerGLES3() {
    memdelete(scene);
    memdelete(canvas);
    memdelete(storage);
}

void RasterizerGLES3::initialize() {
    print_verbose("Using GLES3 video driver");
}

void RasterizerGLES3::begin_frame(double p_frame_step) {
    (void)p_frame_step;
    storage->update_dirty_resources();
}

void RasterizerGLES3::set_current_render_target(RID p_render_target) {
    if (p_render_target.is_valid()) {
        RasterizerStorageGLES3::RenderTarget* rt = storage->render_target_owner.getornull(p_render_target);
        ERR_FAIL_COND(!rt);
        storage->current_rt = rt;
        storage->clear_request = false;
        return;
    }
    storage->flush_clear_request();
    storage->current_rt = nullptr;
    Size2 size = OS::get_singleton()->get_window_size();
    glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
}

void RasterizerGLES3::restore_render_target(bool p_3d_was_drawn) {
    (void)p_3d_was_drawn;
    ERR_FAIL_COND(storage->current_rt == nullptr);
}

void RasterizerGLES3::clear_render_target(const Color& p_color) {
    ERR_FAIL_COND(!storage->current_rt);
    storage->clear_request = true;
    storage->clear_request_color = p_color;
}

void RasterizerGLES3::blit_render_target_to_screen(RID p_render_target, const Rect2& p_screen_rect, int p_screen) {
    (void)p_screen;
    ERR_FAIL_COND(storage->current_rt);
    RasterizerStorageGLES3::RenderTarget* rt = storage->render_target_owner.getornull(p_render_target);
    ERR_FAIL_COND(!rt);
    if (!rt->cleared) return;
    float window_height = OS::get_singleton()->get_window_size().y;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(p_screen_rect.position.x), GLint(window_height - p_screen_rect.position.y - p_screen_rect.size.y),
              GLsizei(p_screen_rect.size.x), GLsizei(p_screen_rect.size.y));
    glClearColor(rt->content.r, rt->content.g, rt->content.b, rt->content.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void RasterizerGLES3::end_frame(bool p_swap_buffers) {
    if (p_swap_buffers) OS::get_singleton()->swap_buffers();
}
