#pragma once

// Start-up, the frame loop and shutdown of the engine. What stands here is
// the frame step the platform's run loop calls: the main loop's idle step
// and drawing. Set-up, fixed physics steps and clean-up grow onto it.

#include <cstdint>

class Main {
    static uint64_t last_ticks;
    static bool force_redraw_requested;

public:
    // Runs one frame; true when the main loop asks to quit.
    static bool iteration();
    // The next frame is drawn even in low-processor mode.
    static void force_redraw();
};
