#include "drivers/gles3/rasterizer_gles3.h"

#include <cmath>

#include "core/error_macros.h"
#include "core/math/vector2.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/print_string.h"
#include "drivers/gles3/gles3_settings.h"
#include "drivers/gles3/shader_gles3.h"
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

bool RasterizerGLES3::gl_check_errors() {
    bool any = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (error == GL_OUT_OF_MEMORY)
            ERR_PRINT("GL_OUT_OF_MEMORY: There is not enough memory left to execute the command. The state of the GL "
                      "is undefined.");
        any = true;
    }
    return any;
}

RasterizerGLES3::RasterizerGLES3() {
    storage = memnew(RasterizerStorageGLES3);
    canvas = memnew(RasterizerCanvasGLES3);
    scene = memnew(RasterizerSceneGLES3);
    canvas->storage = storage;
    canvas->scene_render = scene;
    storage->canvas = canvas;
    storage->scene = scene;
    ShaderGLES3::compiles_started_this_frame = &storage->info.current.shader_compiles_started;
    ShaderGLES3::max_frame_compiles_in_progress = &storage->info.current.shader_compiles_in_progress;
}

RasterizerGLES3::~RasterizerGLES3() {
    ShaderGLES3::compiles_started_this_frame = nullptr;
    ShaderGLES3::max_frame_compiles_in_progress = nullptr;
    memdelete(scene);
    memdelete(canvas);
    memdelete(storage);
}

static void APIENTRY rasterizer_gles3_debug_print(GLenum p_source, GLenum p_type, GLuint p_id, GLenum p_severity,
                                                  GLsizei p_length, const GLchar* p_message,
                                                  const void* p_user_param) {
    (void)p_length;
    (void)p_user_param;
    if (p_type == GL_DEBUG_TYPE_PERFORMANCE_ARB || p_type == GL_DEBUG_TYPE_OTHER_ARB) return;
    const char* source = "";
    switch (p_source) {
        case GL_DEBUG_SOURCE_API_ARB: source = "OpenGL"; break;
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB: source = "Windows"; break;
        case GL_DEBUG_SOURCE_SHADER_COMPILER_ARB: source = "Shader Compiler"; break;
        case GL_DEBUG_SOURCE_THIRD_PARTY_ARB: source = "Third Party"; break;
        case GL_DEBUG_SOURCE_APPLICATION_ARB: source = "Application"; break;
        case GL_DEBUG_SOURCE_OTHER_ARB: source = "Other"; break;
        default: break;
    }
    const char* type = "";
    switch (p_type) {
        case GL_DEBUG_TYPE_ERROR_ARB: type = "Error"; break;
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB: type = "Deprecated behavior"; break;
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB: type = "Undefined behavior"; break;
        case GL_DEBUG_TYPE_PORTABILITY_ARB: type = "Portability"; break;
        default: break;
    }
    const char* severity = "";
    switch (p_severity) {
        case GL_DEBUG_SEVERITY_HIGH_ARB: severity = "High"; break;
        case GL_DEBUG_SEVERITY_MEDIUM_ARB: severity = "Medium"; break;
        case GL_DEBUG_SEVERITY_LOW_ARB: severity = "Low"; break;
        default: break;
    }
    String output = String("GL ERROR: Source: ") + source + "\tType: " + type + "\tID: " + itos(p_id) +
                    "\tSeverity: " + severity + "\tMessage: " + String(p_message);
    ERR_PRINT(output);
}

void RasterizerGLES3::initialize() {
    print_verbose("Using GLES3 video driver");
    if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
        if (epoxy_has_gl_extension("GL_ARB_debug_output")) {
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_ARB);
            glDebugMessageCallbackARB(rasterizer_gles3_debug_print, nullptr);
            glEnable(GL_DEBUG_OUTPUT);
        } else {
            print_line("OpenGL debugging not supported!");
        }
    }
    print_line("OpenGL ES 3.0 Renderer: " + storage->get_video_adapter_name());
    storage->initialize();
    gl_check_errors();
    canvas->initialize();
}

void RasterizerGLES3::begin_frame(double p_frame_step) {
    time_total += p_frame_step * double(time_scale);
    // A rollover of zero or less would leave the remainder undefined: the
    // clock then runs on without rolling over.
    double rollover = double(gles3_setting("rendering/limits/time/time_rollover_secs", 3600));
    if (rollover > 0) time_total = std::fmod(time_total, rollover);

    storage->frame.time[0] = float(time_total);
    storage->frame.time[1] = float(std::fmod(time_total, 3600.0));
    storage->frame.time[2] = float(std::fmod(time_total, 900.0));
    storage->frame.time[3] = float(std::fmod(time_total, 60.0));
    storage->frame.count++;
    storage->frame.delta = p_frame_step == 0.0 ? 0.001f : float(p_frame_step);

    storage->update_dirty_resources();
    storage->info.last_frame = storage->info.current;
    storage->info.current = RasterizerStorageGLES3::Info::RenderCounters();
    storage->info.current.shader_compiles_in_progress = ShaderGLES3::active_compiles_count;
    ShaderGLES3::current_frame = storage->frame.count;
}

void RasterizerGLES3::set_current_render_target(RID p_render_target) {
    if (p_render_target.is_valid()) {
        RasterizerStorageGLES3::RenderTarget* rt = storage->render_target_owner.getornull(p_render_target);
        ERR_FAIL_COND(!rt);
        storage->frame.current_rt = rt;
        storage->frame.clear_request = false;
        glViewport(0, 0, rt->width, rt->height);
        return;
    }
    RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    if (rt && storage->frame.clear_request) {
        // Nothing drew into the target: its clear still has to happen.
        glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
        const Color& c = storage->frame.clear_request_color;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    storage->frame.clear_request = false;
    storage->frame.current_rt = nullptr;
    Size2 size = OS::get_singleton()->get_window_size();
    glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
    glBindFramebuffer(GL_FRAMEBUFFER, RasterizerStorageGLES3::system_fbo);
}

void RasterizerGLES3::restore_render_target(bool p_3d_was_drawn) {
    RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    ERR_FAIL_COND(rt == nullptr);
    GLuint fbo = (p_3d_was_drawn && rt->external.fbo) ? rt->external.fbo : rt->fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, rt->width, rt->height);
}

void RasterizerGLES3::clear_render_target(const Color& p_color) {
    ERR_FAIL_COND(!storage->frame.current_rt);
    storage->frame.clear_request = true;
    storage->frame.clear_request_color = p_color;
}

void RasterizerGLES3::blit_render_target_to_screen(RID p_render_target, const Rect2& p_screen_rect, int p_screen) {
    (void)p_screen;
    ERR_FAIL_COND(storage->frame.current_rt);
    RasterizerStorageGLES3::RenderTarget* rt = storage->render_target_owner.getornull(p_render_target);
    ERR_FAIL_COND(!rt);

    if (rt->flags[RasterizerStorage::RENDER_TARGET_KEEP_3D_LINEAR]) {
        canvas->_set_texture_rect_mode(true);
        canvas->canvas_shader.set_custom_shader(0);
        canvas->canvas_shader.set_conditional(CanvasShaderGLES3::LINEAR_TO_SRGB, true);
        canvas->canvas_shader.bind();
        canvas->canvas_begin();
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, RasterizerStorageGLES3::system_fbo);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, rt->external.fbo ? rt->external.color : rt->color);
        // The negative source height turns the bottom-up target upright.
        canvas->draw_generic_textured_rect(p_screen_rect, Rect2(0, 0, 1, -1));
        glBindTexture(GL_TEXTURE_2D, 0);
        canvas->canvas_end();
        canvas->canvas_shader.set_conditional(CanvasShaderGLES3::LINEAR_TO_SRGB, false);
        return;
    }

    glBindFramebuffer(GL_READ_FRAMEBUFFER, rt->external.fbo ? rt->external.fbo : rt->fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, RasterizerStorageGLES3::system_fbo);
    // GL rows run upwards: the window's rows are flipped.
    float window_height = OS::get_singleton()->get_window_size().y;
    GLint x0 = GLint(p_screen_rect.position.x);
    GLint y0 = GLint(window_height - p_screen_rect.position.y - p_screen_rect.size.y);
    GLint x1 = GLint(p_screen_rect.position.x + p_screen_rect.size.x);
    GLint y1 = GLint(window_height - p_screen_rect.position.y);
    glBlitFramebuffer(0, 0, rt->width, rt->height, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, RasterizerStorageGLES3::system_fbo);
}

void RasterizerGLES3::set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale,
                                     bool p_use_filter) {
    if (p_image.is_null() || p_image->empty()) return;
    begin_frame(0.0);

    OS::VideoMode mode = OS::get_singleton()->get_video_mode();
    Size2 window_size = OS::get_singleton()->get_window_size();
    float window_w = window_size.x > 0 ? window_size.x : float(mode.width);
    float window_h = window_size.y > 0 ? window_size.y : float(mode.height);

    glBindFramebuffer(GL_FRAMEBUFFER, RasterizerStorageGLES3::system_fbo);
    glViewport(0, 0, GLsizei(window_w), GLsizei(window_h));
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (OS::get_singleton()->get_window_per_pixel_transparency_enabled())
        glClearColor(0, 0, 0, 0);
    else
        glClearColor(p_color.r, p_color.g, p_color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    canvas->canvas_begin();

    RID texture = storage->texture_create();
    storage->texture_allocate(texture, p_image->get_width(), p_image->get_height(), 0, p_image->get_format(),
                              GLES3Texture::TYPE_2D, p_use_filter ? uint32_t(GLES3Texture::FLAG_FILTER) : 0u);
    storage->texture_set_data(texture, p_image);

    float image_w = float(p_image->get_width()), image_h = float(p_image->get_height());
    Rect2 screen_rect;
    if (p_scale) {
        if (window_w > window_h) {
            screen_rect.size.y = window_h;
            screen_rect.size.x = image_w * window_h / image_h;
            screen_rect.position.x = (window_w - screen_rect.size.x) * 0.5f;
        } else {
            screen_rect.size.x = window_w;
            screen_rect.size.y = image_h * window_w / image_w;
            screen_rect.position.y = (window_h - screen_rect.size.y) * 0.5f;
        }
    } else {
        screen_rect = Rect2(std::floor((window_w - image_w) * 0.5f), std::floor((window_h - image_h) * 0.5f), image_w,
                            image_h);
    }

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, storage->texture_get_texid(texture));
    canvas->draw_generic_textured_rect(screen_rect, Rect2(0, 0, 1, 1));
    glBindTexture(GL_TEXTURE_2D, 0);
    canvas->canvas_end();
    // The canvas' texture cache may still name the texture going away.
    canvas->current_tex = RID();
    canvas->current_tex_ptr = nullptr;
    storage->free(texture);
    end_frame(true);
}

void RasterizerGLES3::end_frame(bool p_swap_buffers) {
    OS* os = OS::get_singleton();
    if (os->_allow_layered && !os->get_window_per_pixel_transparency_enabled()) {
        // Blending may leave alpha below 1: the window is made opaque.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ShaderGLES3::advance_async_shaders_compilation();
    if (p_swap_buffers)
        os->swap_buffers();
    else
        glFinish();
}

void RasterizerGLES3::finalize() {
    storage->finalize();
    canvas->finalize();
}
