// The scene tree's hot paths beside plain C++ doing the same work: one idle
// step over 10,000 processing nodes against a vector of objects with a
// virtual process call; building and freeing a 100,000-node tree against
// plain objects with vector children; a realtime group call to 10,000
// members against 10,000 direct calls by name.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/scene/scene_bench_setup.h"
#include "bench/scene/scene_malloc_counter.h"
#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/message_queue.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/register_scene_types.h"

namespace {

constexpr int BENCH_SCENE_PROCESSING_NODES = 10000;
constexpr int BENCH_SCENE_TREE_NODES = 100000;
constexpr int BENCH_SCENE_FAN_OUT = 10;

class BenchProcessNode : public Node {
    ORVCLASS(BenchProcessNode, Node);

public:
    double total = 0;
    int64_t pings = 0;
    void ping() { pings++; }

protected:
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_PROCESS) total += get_process_delta_time();
    }
    static void _bind_methods() { ClassDB::bind_method("ping", &BenchProcessNode::ping); }
};

void bench_scene_setup() {
    static bool ready = [] {
        bench_scene_core_setup();
        ClassDB::register_class<BenchProcessNode>();
        return true;
    }();
    (void)ready;
}

// A started tree with the given number of processing nodes under the root.
SceneTree* bench_scene_tree(int p_nodes, std::vector<BenchProcessNode*>* r_nodes = nullptr) {
    bench_scene_setup();
    SceneTree* tree = memnew(SceneTree);
    tree->init();
    for (int i = 0; i < p_nodes; i++) {
        BenchProcessNode* n = memnew(BenchProcessNode);
        n->set_process(true);
        n->add_to_group("bench");
        tree->get_root()->add_child(n);
        if (r_nodes) r_nodes->push_back(n);
    }
    tree->idle(0.0f); // the first pass sorts the processing group
    List<Node*> sorted;
    tree->get_nodes_in_group("bench", &sorted); // and this the called one
    return tree;
}

void bench_scene_free_tree(SceneTree* p_tree) {
    p_tree->finish();
    memdelete(p_tree);
}

void BM_SceneTreeIdleStep(benchmark::State& state) {
    SceneTree* tree = bench_scene_tree(BENCH_SCENE_PROCESSING_NODES);
    int64_t mallocs = 0;
    for (auto _ : state) {
        const int64_t before = bench_scene_mallocs.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(tree->idle(0.016f));
        mallocs += bench_scene_mallocs.load(std::memory_order_relaxed) - before;
    }
    state.counters["ns_per_node"] = benchmark::Counter(
        double(state.iterations()) * BENCH_SCENE_PROCESSING_NODES,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (BENCH_SCENE_COUNTS_MALLOCS) state.counters["mallocs_per_step"] = double(mallocs) / double(state.iterations());
    bench_scene_free_tree(tree);
}
BENCHMARK(BM_SceneTreeIdleStep)->Unit(benchmark::kMicrosecond);

struct PlainProcessor {
    double total = 0;
    virtual ~PlainProcessor() = default;
    virtual void process(double p_delta) { total += p_delta; }
};

void BM_PlainVirtualProcess(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainProcessor>> objects;
    for (int i = 0; i < BENCH_SCENE_PROCESSING_NODES; i++) objects.push_back(std::make_unique<PlainProcessor>());
    for (auto _ : state) {
        for (auto& o : objects) o->process(0.016);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_node"] = benchmark::Counter(
        double(state.iterations()) * BENCH_SCENE_PROCESSING_NODES,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualProcess)->Unit(benchmark::kMicrosecond);

// Fan-out 10 below p_parent until p_count nodes exist (breadth first).
void bench_scene_build(Node* p_parent, int p_count) {
    std::vector<Node*> level{p_parent};
    int made = 0;
    for (size_t i = 0; made < p_count; i++) {
        Node* parent = level[i];
        for (int c = 0; c < BENCH_SCENE_FAN_OUT && made < p_count; c++, made++) {
            Node* n = memnew(Node);
            parent->add_child(n);
            level.push_back(n);
        }
    }
}

void BM_SceneTreeBuildAndFree(benchmark::State& state) {
    bench_scene_setup();
    SceneTree* tree = memnew(SceneTree);
    tree->init();
    for (auto _ : state) {
        Node* branch = memnew(Node);
        tree->get_root()->add_child(branch);
        bench_scene_build(branch, BENCH_SCENE_TREE_NODES - 1);
        branch->queue_delete();
        tree->_flush_delete_queue();
    }
    bench_scene_free_tree(tree);
}
BENCHMARK(BM_SceneTreeBuildAndFree)->Unit(benchmark::kMillisecond);

struct PlainTreeNode {
    std::vector<PlainTreeNode*> children;
    ~PlainTreeNode() {
        for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
    }
};

void BM_PlainTreeBuildAndFree(benchmark::State& state) {
    for (auto _ : state) {
        PlainTreeNode* root = new PlainTreeNode;
        std::vector<PlainTreeNode*> level{root};
        int made = 1;
        for (size_t i = 0; made < BENCH_SCENE_TREE_NODES; i++) {
            for (int c = 0; c < BENCH_SCENE_FAN_OUT && made < BENCH_SCENE_TREE_NODES; c++, made++) {
                PlainTreeNode* n = new PlainTreeNode;
                level[i]->children.push_back(n);
                level.push_back(n);
            }
        }
        benchmark::DoNotOptimize(root);
        delete root;
    }
}
BENCHMARK(BM_PlainTreeBuildAndFree)->Unit(benchmark::kMillisecond);

void BM_SceneTreeCallGroupRealtime(benchmark::State& state) {
    SceneTree* tree = bench_scene_tree(BENCH_SCENE_PROCESSING_NODES);
    const StringName group = "bench";
    const StringName method = "ping";
    for (auto _ : state) tree->call_group_flags(SceneTree::GROUP_CALL_REALTIME, group, method);
    bench_scene_free_tree(tree);
}
BENCHMARK(BM_SceneTreeCallGroupRealtime)->Unit(benchmark::kMicrosecond);

void BM_DirectObjectCalls(benchmark::State& state) {
    std::vector<BenchProcessNode*> nodes;
    SceneTree* tree = bench_scene_tree(BENCH_SCENE_PROCESSING_NODES, &nodes);
    const StringName method = "ping";
    for (auto _ : state) {
        for (BenchProcessNode* n : nodes) {
            Variant::CallError ce;
            n->call(method, nullptr, 0, ce);
        }
    }
    bench_scene_free_tree(tree);
}
BENCHMARK(BM_DirectObjectCalls)->Unit(benchmark::kMicrosecond);

} // namespace
