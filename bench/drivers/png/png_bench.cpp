// PNG decoding and encoding of a 4096 by 4096 RGBA image through the
// driver, beside the same calls to libpng's simplified interface made
// directly, so the ratio shows what the engine adds around libpng.

#include <benchmark/benchmark.h>

#include <png.h>

#include <cstring>
#include <vector>

#include "core/image.h"
#include "core/string_name.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"

namespace {

constexpr int PNG_BENCH_SIDE = 4096;

void png_bench_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)done;
}

// Smooth gradients with some noise: compresses like a real picture.
const std::vector<uint8_t>& png_bench_pixels() {
    static std::vector<uint8_t> px = [] {
        std::vector<uint8_t> out(size_t(PNG_BENCH_SIDE) * PNG_BENCH_SIDE * 4);
        uint32_t s = 99;
        for (int y = 0; y < PNG_BENCH_SIDE; y++) {
            for (int x = 0; x < PNG_BENCH_SIDE; x++) {
                s = s * 1664525u + 1013904223u;
                uint8_t* p = &out[(size_t(y) * PNG_BENCH_SIDE + x) * 4];
                p[0] = uint8_t(x / 16 + (s >> 30));
                p[1] = uint8_t(y / 16);
                p[2] = uint8_t((x + y) / 32);
                p[3] = 255;
            }
        }
        return out;
    }();
    return px;
}

std::vector<uint8_t> png_bench_direct_encode() {
    png_image img;
    memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = PNG_BENCH_SIDE;
    img.height = PNG_BENCH_SIDE;
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, png_bench_pixels().data(), 0, nullptr);
    out.resize(size);
    return out;
}

const std::vector<uint8_t>& png_bench_stream() {
    static std::vector<uint8_t> png = png_bench_direct_encode();
    return png;
}

Ref<Image> png_bench_image() {
    PoolVector<uint8_t> data;
    data.resize(int(png_bench_pixels().size()));
    {
        PoolVector<uint8_t>::Write w = data.write();
        memcpy(w.ptr(), png_bench_pixels().data(), png_bench_pixels().size());
    }
    Ref<Image> img;
    img.instance();
    img->create(PNG_BENCH_SIDE, PNG_BENCH_SIDE, false, Image::FORMAT_RGBA8, data);
    return img;
}

void BM_PngDecodeDriver(benchmark::State& state) {
    png_bench_setup();
    const std::vector<uint8_t>& png = png_bench_stream();
    for (auto _ : state) {
        Ref<Image> img = ImageLoaderPNG::load_mem_png(png.data(), int(png.size()));
        benchmark::DoNotOptimize(img->get_width());
    }
}
BENCHMARK(BM_PngDecodeDriver)->Unit(benchmark::kMillisecond);

void BM_PngDecodeLibpng(benchmark::State& state) {
    png_bench_setup();
    const std::vector<uint8_t>& png = png_bench_stream();
    for (auto _ : state) {
        png_image img;
        memset(&img, 0, sizeof(img));
        img.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&img, png.data(), png.size());
        img.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
        png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond);

void BM_PngEncodeDriver(benchmark::State& state) {
    png_bench_setup();
    Ref<Image> img = png_bench_image();
    for (auto _ : state) {
        PoolVector<uint8_t> buffer;
        PNGDriverCommon::image_to_png(img, buffer);
        benchmark::DoNotOptimize(buffer.size());
    }
}
BENCHMARK(BM_PngEncodeDriver)->Unit(benchmark::kMillisecond);

void BM_PngEncodeLibpng(benchmark::State& state) {
    png_bench_setup();
    png_bench_pixels();
    for (auto _ : state) {
        std::vector<uint8_t> out = png_bench_direct_encode();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PngEncodeLibpng)->Unit(benchmark::kMillisecond);

} // namespace
