#include "servers/visual/visual_server_raster.h"

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"

VisualServerRaster::~VisualServerRaster() {
    finish();
}

void VisualServerRaster::free(RID p_rid) {
    // No part of this server owns resources yet, so any id is unknown here.
    ERR_FAIL_COND_MSG(p_rid.is_valid(), "Invalid ID: no part of the rendering server owns it.");
}

void VisualServerRaster::draw(bool p_swap_buffers, double p_frame_step) {
    changes_high = 0;
    changes_low = 0;
    emit_signal("frame_pre_draw");
    if (rasterizer) {
        rasterizer->begin_frame(p_frame_step);
        rasterizer->clear_render_target(clear_color);
        rasterizer->end_frame(p_swap_buffers);
    }
    emit_signal("frame_post_draw");
}

bool VisualServerRaster::has_changed(ChangedPriority p_priority) const {
    switch (p_priority) {
        case CHANGED_PRIORITY_LOW:
            return changes_low > 0;
        case CHANGED_PRIORITY_HIGH:
            return changes_high > 0;
        default:
            return changes_low > 0 || changes_high > 0;
    }
}

void VisualServerRaster::init() {
    if (rasterizer) return;
    rasterizer = Rasterizer::create();
    ERR_FAIL_COND_MSG(!rasterizer, "No renderer was selected for the rendering server.");
    rasterizer->initialize();
}

void VisualServerRaster::finish() {
    if (!rasterizer) return;
    rasterizer->finalize();
    memdelete(rasterizer);
    rasterizer = nullptr;
}

String VisualServerRaster::get_video_adapter_name() const {
    return String();
}

String VisualServerRaster::get_video_adapter_vendor() const {
    return String();
}

void VisualServerRaster::set_default_clear_color(const Color& p_color) {
    clear_color = p_color;
}

void VisualServerRaster::call_set_use_vsync(bool p_enable) {
    OS::get_singleton()->_set_use_vsync(p_enable);
}
