// Textures on the paths the game uses, beside plain C++ doing the bare
// work: uploading one 512 by 384 RGBA8 frame into an ImageTexture (the
// recording renderer keeps the pixels with one copy, as an upload would)
// against one memcpy of the same 786,432 bytes; and loading a raw 2048 by
// 2048 RGBA8 stream texture file against FileAccess::get_buffer of the
// same file into a new buffer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/scene/scene_malloc_counter.h"
#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/message_queue.h"
#include "core/os/file_access.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "drivers/unix/file_access_unix.h"
#include "scene/register_scene_types.h"
#include "scene/resources/texture_image.h"
#include "scene/resources/texture_stream.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace {

constexpr int BENCH_FRAME_WIDTH = 512;
constexpr int BENCH_FRAME_HEIGHT = 384;
constexpr int BENCH_STEX_SIDE = 2048;

void bench_texture_setup() {
    static bool ready = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        if (!ProjectSettings::get_singleton()) memnew(ProjectSettings);
        if (!MessageQueue::get_singleton()) new MessageQueue(4096);
        if (!ClassDB::class_exists("ImageTexture")) register_scene_types();
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        return true;
    }();
    (void)ready;
}

// A raster server over the recording renderer that keeps nothing per call.
struct BenchServer {
    VisualServerRaster* raster;
    BenchServer() {
        orvik::test::RecordingRasterizer::make_current(false);
        raster = memnew(VisualServerRaster);
    }
    ~BenchServer() {
        memdelete(raster);
        orvik::test::RecordingRasterizer::clear_current();
    }
};

Ref<Image> bench_frame(uint8_t p_seed) {
    PoolVector<uint8_t> data;
    data.resize(BENCH_FRAME_WIDTH * BENCH_FRAME_HEIGHT * 4);
    {
        PoolVector<uint8_t>::Write w = data.write();
        for (int i = 0; i < data.size(); ++i) w[i] = uint8_t(i * 13 + p_seed);
    }
    return memnew(Image(BENCH_FRAME_WIDTH, BENCH_FRAME_HEIGHT, false, Image::FORMAT_RGBA8, data));
}

void BM_ImageTextureSetDataFrame(benchmark::State& state) {
    bench_texture_setup();
    BenchServer server;
    Ref<ImageTexture> texture;
    texture.instance();
    Ref<Image> frames[2] = {bench_frame(1), bench_frame(2)};
    texture->create_from_image(frames[0], Texture::FLAG_VIDEO_SURFACE);
    texture->set_data(frames[1]); // the size is stable from here on
    int64_t n = 0;
    int64_t mallocs = 0;
    for (auto _ : state) {
        const int64_t before = bench_scene_mallocs.load(std::memory_order_relaxed);
        texture->set_data(frames[n++ & 1]);
        mallocs += bench_scene_mallocs.load(std::memory_order_relaxed) - before;
    }
    state.SetBytesProcessed(state.iterations() * BENCH_FRAME_WIDTH * BENCH_FRAME_HEIGHT * 4);
    if (BENCH_SCENE_COUNTS_MALLOCS) state.counters["mallocs_per_frame"] = double(mallocs) / double(state.iterations());
}
BENCHMARK(BM_ImageTextureSetDataFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
    const size_t bytes = size_t(BENCH_FRAME_WIDTH) * BENCH_FRAME_HEIGHT * 4;
    std::vector<uint8_t> sources[2] = {std::vector<uint8_t>(bytes, 1), std::vector<uint8_t>(bytes, 2)};
    std::vector<uint8_t> kept(bytes);
    int64_t n = 0;
    for (auto _ : state) {
        memcpy(kept.data(), sources[n++ & 1].data(), bytes);
        benchmark::DoNotOptimize(kept.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

// A raw 2048 by 2048 RGBA8 stream texture file in the temporary folder,
// written once (the 20-byte header, then the pixels) and removed at exit.
const std::string& bench_stex_path() {
    static const std::string path = [] {
        std::string made = "/tmp/orvik-bench-texture-" + std::to_string(getpid()) + ".stex";
        FILE* f = fopen(made.c_str(), "wb");
        if (!f) return std::string();
        const uint16_t side = BENCH_STEX_SIDE;
        const uint32_t flags = 0, format = Image::FORMAT_RGBA8;
        fwrite("OVST", 1, 4, f);
        const uint16_t sizes[4] = {side, 0, side, 0}; // little-endian host
        fwrite(sizes, 2, 4, f);
        fwrite(&flags, 4, 1, f);
        fwrite(&format, 4, 1, f);
        std::vector<uint8_t> row(size_t(BENCH_STEX_SIDE) * 4);
        for (size_t i = 0; i < row.size(); i++) row[i] = uint8_t(i * 31 + 7);
        for (int y = 0; y < BENCH_STEX_SIDE; y++) fwrite(row.data(), 1, row.size(), f);
        fclose(f);
        atexit([] { unlink(bench_stex_path().c_str()); });
        return made;
    }();
    return path;
}

void BM_StreamTextureLoadRaw2048(benchmark::State& state) {
    bench_texture_setup();
    if (bench_stex_path().empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    BenchServer server;
    Ref<StreamTexture> texture;
    texture.instance();
    const String path = String::utf8(bench_stex_path().c_str());
    for (auto _ : state) {
        if (texture->load(path) != OK) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(BENCH_STEX_SIDE) * BENCH_STEX_SIDE * 4);
}
BENCHMARK(BM_StreamTextureLoadRaw2048)->Unit(benchmark::kMillisecond);

void BM_FileGetBufferRaw2048(benchmark::State& state) {
    bench_texture_setup();
    if (bench_stex_path().empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    const String path = String::utf8(bench_stex_path().c_str());
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(path, FileAccess::READ);
        PoolVector<uint8_t> data;
        data.resize(int(f->get_len()));
        {
            PoolVector<uint8_t>::Write w = data.write();
            f->get_buffer(w.ptr(), uint64_t(data.size()));
        }
        memdelete(f);
        benchmark::DoNotOptimize(data.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(BENCH_STEX_SIDE) * BENCH_STEX_SIDE * 4);
}
BENCHMARK(BM_FileGetBufferRaw2048)->Unit(benchmark::kMillisecond);

} // namespace
