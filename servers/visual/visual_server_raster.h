#pragma once

// The rendering server that runs on the calling thread and forwards to the
// renderer the platform selected. It holds the two change counts that tell
// the frame loop whether a new frame is needed: high-priority changes made
// through its setters and low-priority ones the renderer counts while it
// draws. Its canvas, viewport and scene parts grow onto this class.

#include "servers/visual/rasterizer.h"
#include "servers/visual/visual_server.h"

class VisualServerRaster : public VisualServer {
    ORVCLASS(VisualServerRaster, VisualServer);

    Rasterizer* rasterizer = nullptr;
    Color clear_color = Color(0.3f, 0.3f, 0.3f, 1.0f);
    int changes_high = 0;
    int changes_low = 0;

public:
    void free(RID p_rid) override;
    // Emits "frame_pre_draw", draws the frame, emits "frame_post_draw".
    void draw(bool p_swap_buffers = true, double p_frame_step = 0.0) override;
    void sync() override {}
    bool has_changed(ChangedPriority p_priority = CHANGED_PRIORITY_ANY) const override;
    // Builds the renderer the platform selected.
    void init() override;
    void finish() override;
    String get_video_adapter_name() const override;
    String get_video_adapter_vendor() const override;
    void set_default_clear_color(const Color& p_color) override;
    void call_set_use_vsync(bool p_enable) override;

    // The renderers count their own low-priority changes while drawing.
    void add_low_priority_change() { ++changes_low; }

    VisualServerRaster() = default;
    ~VisualServerRaster() override;
};
