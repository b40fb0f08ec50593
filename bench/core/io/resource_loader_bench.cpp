// Loading a path that is already cached, beside looking the same path up in
// the resource cache directly: the pipeline's cost over the bare lookup.

#include <benchmark/benchmark.h>

#include "core/core_string_names.h"
#include "core/io/resource_loader.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/string_name.h"

namespace {

class BenchLoader : public ResourceFormatLoader {
public:
    RES load(const String&, const String&, Error* r_error) override {
        Ref<Resource> res;
        res.instance();
        if (r_error) *r_error = OK;
        return res;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override { p_extensions->push_back("tres"); }
};

// A project as the engine runs one: settings in place, one loader, one cached resource.
RES cached_bench_resource() {
    static RES held = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        ProjectSettings* settings = memnew(ProjectSettings);
        settings->set_resource_path("/tmp");
        Ref<BenchLoader> loader;
        loader.instance();
        ResourceLoader::add_resource_format_loader(loader);
        return ResourceLoader::load("res://bench/cached.tres");
    }();
    return held;
}

void BM_ResourceLoader_load_cached(benchmark::State& state) {
    RES held = cached_bench_resource();
    const String path = "res://bench/cached.tres";
    for (auto _ : state) {
        RES res = ResourceLoader::load(path);
        benchmark::DoNotOptimize(res.ptr());
    }
}

void BM_ResourceCache_get(benchmark::State& state) {
    RES held = cached_bench_resource();
    const String path = "res://bench/cached.tres";
    for (auto _ : state) benchmark::DoNotOptimize(ResourceCache::get(path));
}

} // namespace

BENCHMARK(BM_ResourceLoader_load_cached);
BENCHMARK(BM_ResourceCache_get);
