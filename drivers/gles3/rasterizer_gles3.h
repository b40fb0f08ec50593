#pragma once

// The ES 3 class renderer (OpenGL 3.3 core). It owns its storage, canvas
// and scene parts. In the form that stands here render targets have no GL
// buffers: a target holds the colour it was last cleared to, and copying it
// to the window fills its rectangle with that colour.

#include "core/error_list.h"
#include "drivers/gles3/rasterizer_canvas_gles3.h"
#include "drivers/gles3/rasterizer_scene_gles3.h"
#include "drivers/gles3/rasterizer_storage_gles3.h"
#include "servers/visual/rasterizer.h"

class RasterizerGLES3 : public Rasterizer {
    static Rasterizer* _create_current();

    RasterizerStorageGLES3* storage = nullptr;
    RasterizerCanvasGLES3* canvas = nullptr;
    RasterizerSceneGLES3* scene = nullptr;
    float time_scale = 1.0f;

public:
    // OK when the context current on this thread offers OpenGL 3.3 or newer;
    // ERR_UNAVAILABLE (reported) otherwise.
    static Error is_viable();
    static void register_config() {}
    // Selects this renderer as the one Rasterizer::create builds.
    static void make_current();

    RasterizerStorage* get_storage() override { return storage; }
    RasterizerCanvas* get_canvas() override { return canvas; }
    RasterizerScene* get_scene() override { return scene; }

    void set_shader_time_scale(float p_scale) override { time_scale = p_scale; }
    void initialize() override;
    void begin_frame(double p_frame_step) override;
    void set_current_render_target(RID p_render_target) override;
    void restore_render_target(bool p_3d_was_drawn) override;
    void clear_render_target(const Color& p_color) override;
    void blit_render_target_to_screen(RID p_render_target, const Rect2& p_screen_rect, int p_screen) override;
    void end_frame(bool p_swap_buffers) override;
    void finalize() override {}
    bool is_low_end() const override { return false; }

    RasterizerGLES3();
    ~RasterizerGLES3() override;
};
