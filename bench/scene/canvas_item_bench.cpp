// Canvas items and the viewport input pipeline beside the work done
// directly: 10,000 items asking for a redraw and drawing four rectangles
// each, against the same 40,000 rectangles added straight to the rendering
// server (with the same per-item clear); 1,000 nodes with _input hearing
// mouse motions through the scene tree under a 2x stretch, against a loop
// that maps the event with the same transform and calls the same handlers.
// The server is the recording one with recording off: no GL.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/scene/scene_bench_setup.h"
#include "bench/scene/scene_malloc_counter.h"
#include "core/class_db.h"
#include "core/os/input_event_mouse_motion.h"
#include "scene/2d/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace {

constexpr int BENCH_CANVAS_ITEMS = 10000;
constexpr int BENCH_INPUT_NODES = 1000;

class BenchDrawItem : public CanvasItem {
    ORVCLASS(BenchDrawItem, CanvasItem);

public:
    Transform2D get_transform() const override { return Transform2D(); }

protected:
    void _notification(int p_what) {
        if (p_what != NOTIFICATION_DRAW) return;
        for (int i = 0; i < 4; i++) draw_rect(Rect2(float(i), 0, 4, 4), Color(1, 1, 1));
    }
    static void _bind_methods() {}
};

class BenchInputNode : public Node {
    ORVCLASS(BenchInputNode, Node);

public:
    float sum = 0;
    void _input(const Ref<InputEvent>& p_event) {
        if (const InputEventMouse* m = Object::cast_to<InputEventMouse>(*p_event)) sum += m->get_position().x;
    }

protected:
    static void _bind_methods() { ClassDB::bind_method("_input", &BenchInputNode::_input); }
};

void bench_canvas_setup() {
    static bool ready = [] {
        bench_scene_core_setup();
        ClassDB::register_class<BenchDrawItem>();
        ClassDB::register_class<BenchInputNode>();
        return true;
    }();
    (void)ready;
}

// A raster server over the recording renderer with recording off, made the
// singleton for the scene objects built after it.
struct BenchCanvasServer {
    VisualServerRaster* raster;
    BenchCanvasServer() {
        bench_canvas_setup();
        orvik::test::RecordingRasterizer::make_current(false);
        raster = memnew(VisualServerRaster);
    }
    ~BenchCanvasServer() {
        memdelete(raster);
        orvik::test::RecordingRasterizer::clear_current();
    }
};

void BM_CanvasItemsUpdateAndDraw(benchmark::State& state) {
    BenchCanvasServer server;
    SceneTree* tree = memnew(SceneTree);
    tree->init();
    std::vector<BenchDrawItem*> items;
    for (int i = 0; i < BENCH_CANVAS_ITEMS; i++) {
        BenchDrawItem* item = memnew(BenchDrawItem);
        tree->get_root()->add_child(item);
        items.push_back(item);
    }
    MessageQueue::get_singleton()->flush();
    int64_t mallocs = 0;
    for (auto _ : state) {
        const int64_t before = bench_scene_mallocs.load(std::memory_order_relaxed);
        for (BenchDrawItem* item : items) item->update();
        MessageQueue::get_singleton()->flush();
        mallocs += bench_scene_mallocs.load(std::memory_order_relaxed) - before;
    }
    if (BENCH_SCENE_COUNTS_MALLOCS) {
        state.counters["mallocs_per_item_redraw"] =
            double(mallocs) / (double(state.iterations()) * BENCH_CANVAS_ITEMS);
    }
    tree->finish();
    memdelete(tree);
}
BENCHMARK(BM_CanvasItemsUpdateAndDraw)->Unit(benchmark::kMillisecond);

void BM_ServerAddRectsDirect(benchmark::State& state) {
    BenchCanvasServer server;
    VisualServer* vs = server.raster;
    const RID canvas = vs->canvas_create();
    std::vector<RID> items;
    for (int i = 0; i < BENCH_CANVAS_ITEMS; i++) {
        const RID item = vs->canvas_item_create();
        vs->canvas_item_set_parent(item, canvas);
        items.push_back(item);
    }
    int64_t mallocs = 0;
    for (auto _ : state) {
        const int64_t before = bench_scene_mallocs.load(std::memory_order_relaxed);
        for (const RID& item : items) {
            vs->canvas_item_clear(item);
            for (int i = 0; i < 4; i++)
                vs->canvas_item_add_rect(item, Rect2(float(i), 0, 4, 4), Color(1, 1, 1));
        }
        mallocs += bench_scene_mallocs.load(std::memory_order_relaxed) - before;
    }
    if (BENCH_SCENE_COUNTS_MALLOCS) {
        state.counters["mallocs_per_item_redraw"] =
            double(mallocs) / (double(state.iterations()) * BENCH_CANVAS_ITEMS);
    }
    for (const RID& item : items) vs->free(item);
    vs->free(canvas);
}
BENCHMARK(BM_ServerAddRectsDirect)->Unit(benchmark::kMillisecond);

Ref<InputEventMouseMotion> bench_motion() {
    Ref<InputEventMouseMotion> motion;
    motion.instance();
    motion->set_position(Vector2(300, 200));
    motion->set_global_position(Vector2(300, 200));
    return motion;
}

void BM_MouseMotionThroughTheTree(benchmark::State& state) {
    BenchCanvasServer server;
    SceneTree* tree = memnew(SceneTree);
    tree->init();
    Viewport* root = tree->get_root();
    root->set_attach_to_screen_rect(Rect2(0, 0, 800, 600));
    root->set_size(Size2(800, 600));
    root->set_size_override_stretch(true);
    root->set_size_override(true, Size2(400, 300));
    for (int i = 0; i < BENCH_INPUT_NODES; i++) {
        BenchInputNode* node = memnew(BenchInputNode);
        root->add_child(node);
        node->set_process_input(true);
    }
    const Ref<InputEventMouseMotion> motion = bench_motion();
    for (auto _ : state) tree->input_event(motion);
    state.SetItemsProcessed(state.iterations());
    tree->finish();
    memdelete(tree);
}
BENCHMARK(BM_MouseMotionThroughTheTree)->Unit(benchmark::kMicrosecond);

void BM_MouseMotionDirectCalls(benchmark::State& state) {
    bench_canvas_setup();
    std::vector<BenchInputNode*> nodes;
    for (int i = 0; i < BENCH_INPUT_NODES; i++) nodes.push_back(memnew(BenchInputNode));
    Transform2D stretch;
    stretch.scale(Size2(2, 2));
    const Transform2D local = stretch.affine_inverse();
    const Ref<InputEventMouseMotion> motion = bench_motion();
    const StringName method = "_input";
    for (auto _ : state) {
        const Ref<InputEvent> event = motion->xformed_by(local, Vector2());
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) (*it)->call_multilevel(method, event);
    }
    state.SetItemsProcessed(state.iterations());
    for (BenchInputNode* node : nodes) memdelete(node);
}
BENCHMARK(BM_MouseMotionDirectCalls)->Unit(benchmark::kMicrosecond);

} // namespace
