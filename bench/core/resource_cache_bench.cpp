// Looking a path up in the resource cache from 1 and 8 reader threads,
// beside a std::shared_mutex + std::unordered_map of the same paths. Items
// per second are look-ups per second over all threads.

#include <benchmark/benchmark.h>

#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/resource.h"

namespace {

constexpr int CACHE_BENCH_PATHS = 1024;

struct CacheBenchPaths {
    std::vector<Ref<Resource>> resources;
    std::vector<String> paths;
    std::vector<std::string> std_paths;
    std::unordered_map<std::string, void*> peer;
    std::shared_mutex peer_lock;
};

CacheBenchPaths& cache_bench_paths() {
    static CacheBenchPaths* paths = [] {
        StringName::setup();
        CacheBenchPaths* p = new CacheBenchPaths();
        for (int i = 0; i < CACHE_BENCH_PATHS; i++) {
            const std::string path = "res://assets/level_" + std::to_string(i) + "/texture.stex";
            Ref<Resource> res = memnew(Resource);
            res->set_path(String(path.c_str()));
            p->resources.push_back(res);
            p->paths.push_back(String(path.c_str()));
            p->std_paths.push_back(path);
            p->peer[path] = res.ptr();
        }
        return p;
    }();
    return *paths;
}

void BM_ResourceCacheGet(benchmark::State& state) {
    CacheBenchPaths& p = cache_bench_paths();
    size_t i = size_t(state.thread_index()) * 97;
    for (auto _ : state) {
        Resource* r = ResourceCache::get(p.paths[i % CACHE_BENCH_PATHS]);
        benchmark::DoNotOptimize(r);
        i++;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourceCacheGet)->Threads(1)->Threads(8)->UseRealTime();

void BM_SharedMutexMapGet(benchmark::State& state) {
    CacheBenchPaths& p = cache_bench_paths();
    size_t i = size_t(state.thread_index()) * 97;
    for (auto _ : state) {
        void* r = nullptr;
        {
            std::shared_lock<std::shared_mutex> guard(p.peer_lock);
            auto found = p.peer.find(p.std_paths[i % CACHE_BENCH_PATHS]);
            if (found != p.peer.end()) r = found->second;
        }
        benchmark::DoNotOptimize(r);
        i++;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedMutexMapGet)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
