// Loading a binary resource that holds a 100 MB PoolVector3Array, beside
// reading the same file with one get_buffer; its compressed form beside
// libzstd decoding the same blocks.

#include <benchmark/benchmark.h>

#include <zstd.h>

#include <string>
#include <vector>

#include "bench/core/io/bench_files.h"
#include "core/class_db.h"
#include "core/io/resource_format_binary.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

namespace {

class BinaryBenchResource : public Resource {
    ORVCLASS(BinaryBenchResource, Resource)

public:
    PoolVector3Array points;
    void set_points(const PoolVector3Array& p_points) { points = p_points; }
    PoolVector3Array get_points() const { return points; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_points", &BinaryBenchResource::set_points);
        ClassDB::bind_method("get_points", &BinaryBenchResource::get_points);
        ClassDB::add_property("BinaryBenchResource", PropertyInfo(Variant::POOL_VECTOR3_ARRAY, "points"),
                              "set_points", "get_points");
    }
};

constexpr int BENCH_POINTS = 100 * 1000 * 1000 / 12;

// The plain and compressed files, written once.
const std::string& binary_bench_dir() {
    static const std::string dir = [] {
        const std::string d = bench_files_dir();
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        ClassDB::register_class<Resource>();
        ClassDB::register_class<BinaryBenchResource>();
        Ref<BinaryBenchResource> res;
        res.instance();
        res->points.resize(BENCH_POINTS);
        {
            PoolVector3Array::Write w = res->points.write();
            for (int i = 0; i < BENCH_POINTS; i++) w[i] = Vector3(float(i), float(i % 1000), 0.5f);
        }
        ResourceFormatSaverBinary saver;
        saver.save(String::utf8((d + "/points.res").c_str()), res);
        saver.save(String::utf8((d + "/points_z.res").c_str()), res, ResourceSaver::FLAG_COMPRESS);
        return d;
    }();
    return dir;
}

void load_points(benchmark::State& state, const char* p_name) {
    const String path = String::utf8((binary_bench_dir() + p_name).c_str());
    ResourceFormatLoaderBinary loader;
    int64_t bytes = 0;
    for (auto _ : state) {
        Ref<ResourceInteractiveLoader> staged = loader.load_interactive(path);
        if (staged.is_null() || staged->wait() != ERR_FILE_EOF) {
            state.SkipWithError("load failed");
            return;
        }
        Ref<BinaryBenchResource> res = staged->get_resource();
        bytes += int64_t(res->points.size()) * 12;
    }
    state.SetBytesProcessed(bytes);
}

void BM_ResourceFormatBinary_load_points(benchmark::State& state) {
    load_points(state, "/points.res");
}

void BM_ResourceFormatBinary_load_points_get_buffer(benchmark::State& state) {
    const String path = String::utf8((binary_bench_dir() + "/points.res").c_str());
    int64_t bytes = 0;
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(path, FileAccess::READ);
        std::vector<uint8_t> buffer(f->get_len());
        f->get_buffer(buffer.data(), buffer.size());
        memdelete(f);
        benchmark::DoNotOptimize(buffer.data());
        bytes += int64_t(buffer.size());
    }
    state.SetBytesProcessed(bytes);
}

void BM_ResourceFormatBinary_load_points_compressed(benchmark::State& state) {
    load_points(state, "/points_z.res");
}

// The container's blocks straight through libzstd: header (magic, mode,
// block size, total), the block sizes, then the blocks.
void BM_ResourceFormatBinary_load_points_compressed_libzstd(benchmark::State& state) {
    const String path = String::utf8((binary_bench_dir() + "/points_z.res").c_str());
    int64_t bytes = 0;
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(path, FileAccess::READ);
        std::vector<uint8_t> file(f->get_len());
        f->get_buffer(file.data(), file.size());
        memdelete(f);
        auto u32 = [&file](size_t at) {
            return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
                   uint32_t(file[at + 3]) << 24;
        };
        const uint32_t block = u32(8);
        const uint32_t total = u32(12);
        const uint32_t count = total / block + 1;
        std::vector<uint8_t> out(total);
        size_t in_at = 16 + 4 * size_t(count);
        for (uint32_t b = 0; b < count; b++) {
            const uint32_t csize = u32(16 + 4 * size_t(b));
            const size_t out_at = size_t(b) * block;
            const size_t room = std::min<size_t>(block, total - out_at);
            ZSTD_decompress(out.data() + out_at, room, file.data() + in_at, csize);
            in_at += csize;
        }
        benchmark::DoNotOptimize(out.data());
        bytes += int64_t(total);
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_ResourceFormatBinary_load_points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceFormatBinary_load_points_get_buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceFormatBinary_load_points_compressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceFormatBinary_load_points_compressed_libzstd)->Unit(benchmark::kMillisecond);
