#pragma once

// A raster server over the recording renderer. Tests create server objects
// through `vs` and hand them to `keep`, which frees them at tear-down.

#include <vector>

#include "core/os/memory.h"
#include "core/project_settings.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/core/variant_setup.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace orvik::test {

template <class T>
std::vector<T> as_std(const Vector<T>& p_vector) {
    return std::vector<T>(p_vector.ptr(), p_vector.ptr() + p_vector.size());
}

class RecordingServerTest : public VariantTestBase {
protected:
    ProjectSettings settings;
    VisualServerRaster* raster = nullptr;
    VisualServer* vs = nullptr; // the abstract interface callers use
    RecordingRasterizer* rec = nullptr;
    std::vector<RID> kept;

    void SetUp() override {
        VariantTestBase::SetUp();
        RecordingRasterizer::low_end = false;
        RecordingRasterizer::make_current();
        raster = memnew(VisualServerRaster);
        vs = raster;
        rec = RecordingRasterizer::last;
    }
    void TearDown() override {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) vs->free(*it);
        memdelete(raster);
        RecordingRasterizer::clear_current();
    }
    RID keep(RID p_rid) {
        kept.push_back(p_rid);
        return p_rid;
    }
    VisualServerCanvas* canvas_server() const { return VSG::canvas; }
    VisualServerViewport* viewport_server() const { return VSG::viewport; }
    VisualServerCanvas::Item* item(RID p_rid) const { return VSG::canvas->canvas_item_owner.getornull(p_rid); }
    VisualServerViewport::Viewport* viewport(RID p_rid) const {
        return VSG::viewport->viewport_owner.getornull(p_rid);
    }

    // A screen-attached, active viewport of the size that shows one canvas.
    RID screen_viewport(RID p_canvas, int p_width = 100, int p_height = 100) {
        RID vp = keep(vs->viewport_create());
        vs->viewport_set_size(vp, p_width, p_height);
        vs->viewport_attach_to_screen(vp, Rect2(0, 0, float(p_width), float(p_height)));
        vs->viewport_set_active(vp, true);
        if (p_canvas.is_valid()) vs->viewport_attach_canvas(vp, p_canvas);
        return vp;
    }
    // An item under a parent with one rectangle command.
    RID rect_item(RID p_parent, const Rect2& p_rect = Rect2(0, 0, 10, 10)) {
        RID ci = keep(vs->canvas_item_create());
        vs->canvas_item_set_parent(ci, p_parent);
        vs->canvas_item_add_rect(ci, p_rect, Color(1, 1, 1));
        return ci;
    }
    // The lists of the last canvas pass as (z, item) pairs in draw order.
    std::vector<std::pair<int, RasterizerCanvas::Item*>> last_pass() const {
        std::vector<std::pair<int, RasterizerCanvas::Item*>> out;
        if (rec->canvas.passes.empty()) return out;
        for (const auto& list : rec->canvas.passes.back().lists)
            for (RasterizerCanvas::Item* it : list.items) out.push_back({list.z, it});
        return out;
    }
};

} // namespace orvik::test
