#pragma once

// The ES 3 class renderer (OpenGL 3.3 core). Its storage, canvas and scene
// parts grow onto this class; what stands here clears the screen to the
// server's clear colour and presents the frame.

#include "core/error_list.h"
#include "servers/visual/rasterizer.h"

class RasterizerGLES3 : public Rasterizer {
    static Rasterizer* _create_current();

public:
    // OK when the context current on this thread offers OpenGL 3.3 or newer;
    // ERR_UNAVAILABLE (reported) otherwise.
    static Error is_viable();
    static void register_config() {}
    // Selects this renderer as the one Rasterizer::create builds.
    static void make_current();

    void initialize() override;
    void begin_frame(double p_frame_step) override;
    void clear_render_target(const Color& p_color) override;
    void end_frame(bool p_swap_buffers) override;
    void finalize() override {}
};
