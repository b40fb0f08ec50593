// Random sequences of canvas, viewport and 2D light operations (create,
// parent, reorder, hide, draw commands, free, draw) against the recording
// renderer: no sequence may crash, hang, leak or touch freed records. Each
// byte picks an operation; the bytes after it pick handles and values.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/pool_vector.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "core/string_name.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace {

struct CanvasOpsInput {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int16_t i16() { return int16_t(uint16_t(byte()) | uint16_t(byte()) << 8); }
    float coord() { return float(i16()) / 64.0f; }
    bool done() const { return pos >= size; }
};

struct CanvasOpsPools {
    std::vector<RID> canvases, items, viewports, lights, occluders, polygons, all;
    RID pick(const std::vector<RID>& p_pool, uint8_t p_byte) {
        if (p_pool.empty() || p_byte == 255) return RID();
        return p_pool[p_byte % p_pool.size()];
    }
    RID keep(std::vector<RID>& p_pool, RID p_rid) {
        p_pool.push_back(p_rid);
        all.push_back(p_rid);
        return p_rid;
    }
};

constexpr int CANVAS_OPS_MAX_STEPS = 400;
constexpr int CANVAS_OPS_MAX_POINTS = 24;

Vector<Vector2> canvas_ops_points(CanvasOpsInput& in) {
    Vector<Vector2> points;
    int n = in.byte() % CANVAS_OPS_MAX_POINTS;
    for (int i = 0; i < n; i++) points.push_back(Vector2(in.coord(), in.coord()));
    return points;
}

void canvas_ops_step(VisualServer* vs, orvik::test::RecordingRasterizer* rec, CanvasOpsInput& in, CanvasOpsPools& p) {
    uint8_t op = in.byte() % 26;
    switch (op) {
        case 0: p.keep(p.canvases, vs->canvas_create()); break;
        case 1: p.keep(p.items, vs->canvas_item_create()); break;
        case 2: {
            RID it = p.pick(p.items, in.byte());
            uint8_t sel = in.byte();
            vs->canvas_item_set_parent(it, sel & 1 ? p.pick(p.canvases, sel >> 1) : p.pick(p.items, sel >> 1));
            break;
        }
        case 3: vs->canvas_item_set_z_index(p.pick(p.items, in.byte()), in.i16()); break;
        case 4: vs->canvas_item_set_visible(p.pick(p.items, in.byte()), in.byte() & 1); break;
        case 5: vs->canvas_item_set_sort_children_by_y(p.pick(p.items, in.byte()), in.byte() & 1); break;
        case 6: vs->canvas_item_set_draw_index(p.pick(p.items, in.byte()), in.i16()); break;
        case 7: vs->canvas_item_add_rect(p.pick(p.items, in.byte()), Rect2(in.coord(), in.coord(), in.coord(), in.coord()), Color(1, 1, 1)); break;
        case 8: vs->canvas_item_add_polygon(p.pick(p.items, in.byte()), canvas_ops_points(in), Vector<Color>()); break;
        case 9: vs->canvas_item_add_line(p.pick(p.items, in.byte()), Vector2(in.coord(), in.coord()), Vector2(in.coord(), in.coord()), Color(), in.byte() % 8, in.byte() & 1); break;
        case 10: {
            if (p.all.empty()) break;
            vs->free(p.all[in.byte() % p.all.size()]);
            break;
        }
        case 11: vs->draw(false, 0.0); break;
        case 12: {
            RID vp = p.keep(p.viewports, vs->viewport_create());
            vs->viewport_set_size(vp, 1 + in.byte(), 1 + in.byte());
            if (in.byte() & 1) vs->viewport_attach_to_screen(vp, Rect2(0, 0, 64, 64), 0);
            vs->viewport_set_active(vp, true);
            break;
        }
        case 13: vs->viewport_attach_canvas(p.pick(p.viewports, in.byte()), p.pick(p.canvases, in.byte())); break;
        case 14: vs->viewport_set_canvas_stacking(p.pick(p.viewports, in.byte()), p.pick(p.canvases, in.byte()), in.i16(), in.i16()); break;
        case 15: {
            RID l = p.keep(p.lights, vs->canvas_light_create());
            vs->canvas_light_set_texture(l, rec->storage.make_texture(Size2(1 + in.byte(), 1 + in.byte())));
            vs->canvas_light_attach_to_canvas(l, p.pick(p.canvases, in.byte()));
            vs->canvas_light_set_mode(l, VisualServer::CanvasLightMode(in.byte() % 4));
            vs->canvas_light_set_layer_range(l, in.byte() % 4 - 2, in.byte() % 4 - 2);
            break;
        }
        case 16: vs->canvas_light_set_shadow_enabled(p.pick(p.lights, in.byte()), in.byte() & 1); break;
        case 17: vs->canvas_light_set_shadow_buffer_size(p.pick(p.lights, in.byte()), in.i16()); break;
        case 18: {
            RID o = p.keep(p.occluders, vs->canvas_light_occluder_create());
            vs->canvas_light_occluder_attach_to_canvas(o, p.pick(p.canvases, in.byte()));
            vs->canvas_light_occluder_set_polygon(o, p.pick(p.polygons, in.byte()));
            break;
        }
        case 19: {
            RID poly = p.keep(p.polygons, vs->canvas_occluder_polygon_create());
            vs->canvas_occluder_polygon_set_shape(poly, canvas_ops_points(in), in.byte() & 1);
            break;
        }
        case 20: vs->canvas_item_set_transform(p.pick(p.items, in.byte()), Transform2D(in.coord(), Vector2(in.coord(), in.coord()))); break;
        case 21: vs->canvas_item_set_modulate(p.pick(p.items, in.byte()), Color(1, 1, 1, float(in.byte()) / 255.0f)); break;
        case 22: vs->canvas_item_set_clip(p.pick(p.items, in.byte()), in.byte() & 1); break;
        case 23: vs->canvas_set_item_mirroring(p.pick(p.canvases, in.byte()), p.pick(p.items, in.byte()), Vector2(in.byte() % 3, in.byte() % 3)); break;
        case 24: {
            RID it = p.pick(p.items, in.byte());
            Vector<Vector2> points = canvas_ops_points(in);
            Vector<int> indices;
            int n = in.byte() % 12;
            for (int i = 0; i < n; i++) indices.push_back(int(in.byte()) - 8);
            vs->canvas_item_add_triangle_array(it, indices, points, Vector<Color>(), Vector<Vector2>(), Vector<int>(),
                                               Vector<float>(), RID(), int(in.byte()) - 2);
            break;
        }
        default: vs->canvas_item_set_draw_behind_parent(p.pick(p.items, in.byte()), in.byte() & 1); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        _print_error_enabled = false;
        return true;
    }();
    (void)ready;

    ProjectSettings* settings = memnew(ProjectSettings);
    orvik::test::RecordingRasterizer::make_current(false);
    VisualServerRaster* raster = memnew(VisualServerRaster);
    VisualServer* vs = raster;
    orvik::test::RecordingRasterizer* rec = orvik::test::RecordingRasterizer::last;

    CanvasOpsInput in{data, size};
    CanvasOpsPools pools;
    for (int step = 0; step < CANVAS_OPS_MAX_STEPS && !in.done(); step++) canvas_ops_step(vs, rec, in, pools);
    vs->draw(false, 0.0);

    for (RID rid : pools.all) vs->free(rid);
    memdelete(raster);
    orvik::test::RecordingRasterizer::clear_current();
    memdelete(settings);
    return 0;
}
