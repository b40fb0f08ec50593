#pragma once

// The GL 3.3 renderer: owns the storage, the 2D renderer and the 3D
// renderer, keeps the shader clock, begins and ends frames, selects the
// render target that is drawn into with its pending clear, copies finished
// targets into the window and draws the boot image.

#include "core/error_list.h"
#include "core/image.h"
#include "drivers/gles3/rasterizer_canvas_gles3.h"
#include "drivers/gles3/rasterizer_scene_gles3.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"
#include "servers/visual/rasterizer.h"

class RasterizerGLES3 : public Rasterizer {
    static Rasterizer* _create_current();

    RasterizerStorageGLES3* storage = nullptr;
    RasterizerCanvasGLES3* canvas = nullptr;
    RasterizerSceneGLES3* scene = nullptr;
    double time_total = 0.0;
    float time_scale = 1.0f;

public:
    // OK when the context current on this thread offers OpenGL 3.3 or newer;
    // ERR_UNAVAILABLE (reported) otherwise.
    static Error is_viable();
    static void register_config() {}
    // Selects this renderer as the one Rasterizer::create builds.
    static void make_current();
    // Drains the GL error queue; true when it held an error.
    static bool gl_check_errors();

    RasterizerStorage* get_storage() override { return storage; }
    RasterizerCanvas* get_canvas() override { return canvas; }
    RasterizerScene* get_scene() override { return scene; }
    RasterizerStorageGLES3* get_gles3_storage() const { return storage; }
    RasterizerCanvasGLES3* get_gles3_canvas() const { return canvas; }
    double get_time_total() const { return time_total; }

    void set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale, bool p_use_filter) override;
    void set_shader_time_scale(float p_scale) override { time_scale = p_scale; }
    void initialize() override;
    void begin_frame(double p_frame_step) override;
    void set_current_render_target(RID p_render_target) override;
    void restore_render_target(bool p_3d_was_drawn) override;
    void clear_render_target(const Color& p_color) override;
    void blit_render_target_to_screen(RID p_render_target, const Rect2& p_screen_rect, int p_screen) override;
    void end_frame(bool p_swap_buffers) override;
    void finalize() override;
    bool is_low_end() const override { return false; }

    RasterizerGLES3();
    ~RasterizerGLES3() override;
};
