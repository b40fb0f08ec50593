#pragma once

// The renderer behind the raster server. The platform picks the renderer
// the GL context can run (its make_current fills _create_func); the raster
// server builds it in init and drives one frame at a time.

#include "core/color.h"

class Rasterizer {
protected:
    static Rasterizer* (*_create_func)();

public:
    // The renderer the platform selected; null when none was selected.
    static Rasterizer* create();

    virtual void initialize() = 0;
    virtual void begin_frame(double p_frame_step) = 0;
    // Clears the screen's render target to the colour.
    virtual void clear_render_target(const Color& p_color) = 0;
    virtual void end_frame(bool p_swap_buffers) = 0;
    virtual void finalize() = 0;

    virtual ~Rasterizer() = default;
};
