// One frame of a large canvas against a peer that sorts the same items by
// (z, draw index) with std::stable_sort and walks them once. The canvas:
// 20,000 items with four commands each over 17 z levels, half of them under
// y-sorting parents, drawn by a renderer that does nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/os/memory.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/string_name.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace {

constexpr int CANVAS_BENCH_GROUPS = 200;
constexpr int CANVAS_BENCH_PER_GROUP = 100;

struct CanvasBenchScene {
    ProjectSettings* settings = nullptr;
    VisualServerRaster* raster = nullptr;
    std::vector<RID> rids;

    CanvasBenchScene() {
        static bool ready = [] {
            MemoryPool::setup(65536);
            StringName::setup();
            return true;
        }();
        (void)ready;
        settings = memnew(ProjectSettings);
        orvik::test::RecordingRasterizer::make_current(false);
        raster = memnew(VisualServerRaster);
        VisualServer* vs = raster;
        RID canvas = keep(vs->canvas_create());
        RID vp = keep(vs->viewport_create());
        vs->viewport_set_size(vp, 1024, 768);
        vs->viewport_attach_to_screen(vp, Rect2(0, 0, 1024, 768), 0);
        vs->viewport_set_active(vp, true);
        vs->viewport_attach_canvas(vp, canvas);
        for (int g = 0; g < CANVAS_BENCH_GROUPS; g++) {
            RID group = keep(vs->canvas_item_create());
            vs->canvas_item_set_parent(group, canvas);
            vs->canvas_item_set_sort_children_by_y(group, g % 2 == 0);
            for (int i = 0; i < CANVAS_BENCH_PER_GROUP; i++) {
                RID ci = keep(vs->canvas_item_create());
                vs->canvas_item_set_parent(ci, group);
                float x = float((g * 37 + i * 11) % 1000), y = float((g * 13 + i * 29) % 740);
                vs->canvas_item_set_transform(ci, Transform2D(0, Vector2(x, y)));
                vs->canvas_item_set_z_index(ci, (g + i) % 17 - 8);
                vs->canvas_item_set_draw_index(ci, (i * 7919) % CANVAS_BENCH_PER_GROUP);
                for (int c = 0; c < 4; c++) vs->canvas_item_add_rect(ci, Rect2(float(c), 0, 8, 8), Color(1, 1, 1));
            }
        }
    }
    ~CanvasBenchScene() {
        for (auto it = rids.rbegin(); it != rids.rend(); ++it) raster->free(*it);
        memdelete(raster);
        orvik::test::RecordingRasterizer::clear_current();
        memdelete(settings);
    }
    RID keep(RID p_rid) {
        rids.push_back(p_rid);
        return p_rid;
    }
};

void BM_CanvasFrame(benchmark::State& state) {
    CanvasBenchScene scene;
    scene.raster->draw(false, 0.0); // the first frame sorts the lists and grows the scratch
    uint64_t allocs_before = Memory::alloc_count.load();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.raster->draw(false, 0.0);
        frames++;
    }
    state.counters["net_allocs_per_frame"] =
        frames ? double(Memory::alloc_count.load() - allocs_before) / double(frames) : 0.0;
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMillisecond);

struct PeerItem {
    int z;
    int draw_index;
    const void* item;
};

void BM_StableSortPeer(benchmark::State& state) {
    std::vector<PeerItem> source;
    for (int g = 0; g < CANVAS_BENCH_GROUPS; g++)
        for (int i = 0; i < CANVAS_BENCH_PER_GROUP; i++)
            source.push_back({(g + i) % 17 - 8, (i * 7919) % CANVAS_BENCH_PER_GROUP, &source});
    std::vector<PeerItem> items;
    items.reserve(source.size());
    for (auto _ : state) {
        items.clear();
        for (const PeerItem& it : source) items.push_back(it);
        std::stable_sort(items.begin(), items.end(), [](const PeerItem& a, const PeerItem& b) {
            return a.z != b.z ? a.z < b.z : a.draw_index < b.draw_index;
        });
        int64_t sum = 0;
        for (const PeerItem& it : items) sum += it.z + it.draw_index;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StableSortPeer)->Unit(benchmark::kMillisecond);

} // namespace
