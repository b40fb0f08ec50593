// Image operations on 4096 by 4096 pixels beside their peers in this
// program: byte-format conversion beside memcpy of the output bytes, fills
// beside memset, single-pixel access beside a raw byte loop, and mipmap
// generation and bilinear and Lanczos resizing beside stb_image_resize on
// the same image.
//
// Large blocks stay in the heap (no mmap, no trimming), peers included, so
// every figure compares the work, not the kernel's zeroing of fresh pages.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <vector>

#include <stb/stb_image_resize.h>

#include "core/image.h"
#include "core/string_name.h"

namespace {

constexpr int IMAGE_BENCH_SIDE = 4096;

void image_bench_setup() {
    static bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)done;
}

// A deterministic, non-uniform picture.
std::vector<uint8_t> image_bench_pixels(int p_side, int p_channels) {
    std::vector<uint8_t> px(size_t(p_side) * p_side * p_channels);
    uint32_t s = 12345;
    for (uint8_t& b : px) {
        s = s * 1664525u + 1013904223u;
        b = uint8_t(s >> 24);
    }
    return px;
}

Ref<Image> image_bench_image(Image::Format p_format, int p_channels) {
    std::vector<uint8_t> px = image_bench_pixels(IMAGE_BENCH_SIDE, p_channels);
    PoolVector<uint8_t> data;
    data.resize(int(px.size()));
    {
        PoolVector<uint8_t>::Write w = data.write();
        memcpy(w.ptr(), px.data(), px.size());
    }
    Ref<Image> img;
    img.instance();
    img->create(IMAGE_BENCH_SIDE, IMAGE_BENCH_SIDE, false, p_format, data);
    return img;
}

void BM_ImageConvertRGBA8ToRGB8(benchmark::State& state) {
    image_bench_setup();
    Ref<Image> src = image_bench_image(Image::FORMAT_RGBA8, 4);
    for (auto _ : state) {
        Ref<Image> img = src->duplicate();
        img->convert(Image::FORMAT_RGB8);
        benchmark::DoNotOptimize(img->get_data().size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(IMAGE_BENCH_SIDE) * IMAGE_BENCH_SIDE * 3);
}
BENCHMARK(BM_ImageConvertRGBA8ToRGB8)->Unit(benchmark::kMillisecond);

void BM_MemcpyConvertOutputBytes(benchmark::State& state) {
    image_bench_setup();
    const size_t bytes = size_t(IMAGE_BENCH_SIDE) * IMAGE_BENCH_SIDE * 3;
    std::vector<uint8_t> src(bytes, 1);
    for (auto _ : state) {
        uint8_t* dst = static_cast<uint8_t*>(malloc(bytes));
        memcpy(dst, src.data(), bytes);
        benchmark::DoNotOptimize(dst);
        free(dst);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyConvertOutputBytes)->Unit(benchmark::kMillisecond);

void BM_ImageFill(benchmark::State& state) {
    image_bench_setup();
    Ref<Image> img = image_bench_image(Image::FORMAT_RGBA8, 4);
    for (auto _ : state) {
        img->fill(Color(0.2f, 0.4f, 0.6f, 0.8f));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(IMAGE_BENCH_SIDE) * IMAGE_BENCH_SIDE * 4);
}
BENCHMARK(BM_ImageFill)->Unit(benchmark::kMillisecond);

void BM_ImageFillRect(benchmark::State& state) {
    image_bench_setup();
    Ref<Image> img = image_bench_image(Image::FORMAT_RGBA8, 4);
    for (auto _ : state) {
        img->fill_rect(Rect2(1, 1, IMAGE_BENCH_SIDE - 2, IMAGE_BENCH_SIDE - 2), Color(0.2f, 0.4f, 0.6f, 0.8f));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(IMAGE_BENCH_SIDE - 2) * (IMAGE_BENCH_SIDE - 2) * 4);
}
BENCHMARK(BM_ImageFillRect)->Unit(benchmark::kMillisecond);

void BM_MemsetFill(benchmark::State& state) {
    image_bench_setup();
    std::vector<uint8_t> buf(size_t(IMAGE_BENCH_SIDE) * IMAGE_BENCH_SIDE * 4);
    for (auto _ : state) {
        memset(buf.data(), 0x5A, buf.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(buf.size()));
}
BENCHMARK(BM_MemsetFill)->Unit(benchmark::kMillisecond);

constexpr int IMAGE_BENCH_PIXEL_SIDE = 512;

void BM_ImageGetSetPixel(benchmark::State& state) {
    image_bench_setup();
    Image img(IMAGE_BENCH_PIXEL_SIDE, IMAGE_BENCH_PIXEL_SIDE, false, Image::FORMAT_RGBA8);
    img.lock();
    for (auto _ : state) {
        for (int y = 0; y < IMAGE_BENCH_PIXEL_SIDE; y++) {
            for (int x = 0; x < IMAGE_BENCH_PIXEL_SIDE; x++) {
                Color c = img.get_pixel(x, y);
                c.r = 1.0f - c.r;
                img.set_pixel(x, y, c);
            }
        }
        benchmark::ClobberMemory();
    }
    img.unlock();
    state.SetItemsProcessed(state.iterations() * IMAGE_BENCH_PIXEL_SIDE * IMAGE_BENCH_PIXEL_SIDE);
}
BENCHMARK(BM_ImageGetSetPixel)->Unit(benchmark::kMicrosecond);

// The same read-modify-write on raw RGBA bytes through floats.
void BM_RawPixelLoop(benchmark::State& state) {
    image_bench_setup();
    std::vector<uint8_t> px(size_t(IMAGE_BENCH_PIXEL_SIDE) * IMAGE_BENCH_PIXEL_SIDE * 4);
    for (auto _ : state) {
        for (int y = 0; y < IMAGE_BENCH_PIXEL_SIDE; y++) {
            for (int x = 0; x < IMAGE_BENCH_PIXEL_SIDE; x++) {
                uint8_t* p = &px[(size_t(y) * IMAGE_BENCH_PIXEL_SIDE + x) * 4];
                float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f, a = p[3] / 255.0f;
                r = 1.0f - r;
                p[0] = uint8_t(r * 255.0f);
                p[1] = uint8_t(g * 255.0f);
                p[2] = uint8_t(b * 255.0f);
                p[3] = uint8_t(a * 255.0f);
                benchmark::DoNotOptimize(p);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * IMAGE_BENCH_PIXEL_SIDE * IMAGE_BENCH_PIXEL_SIDE);
}
BENCHMARK(BM_RawPixelLoop)->Unit(benchmark::kMicrosecond);

void BM_ImageGenerateMipmaps(benchmark::State& state) {
    image_bench_setup();
    Ref<Image> src = image_bench_image(Image::FORMAT_RGBA8, 4);
    for (auto _ : state) {
        Ref<Image> img = src->duplicate();
        img->generate_mipmaps();
        benchmark::DoNotOptimize(img->get_data().size());
    }
}
BENCHMARK(BM_ImageGenerateMipmaps)->Unit(benchmark::kMillisecond);

// stb's chain: each level box-filtered from the one above.
void BM_StbMipmapChain(benchmark::State& state) {
    image_bench_setup();
    std::vector<uint8_t> src = image_bench_pixels(IMAGE_BENCH_SIDE, 4);
    for (auto _ : state) {
        std::vector<uint8_t> chain(src.size() / 3 * 4 + 64);
        memcpy(chain.data(), src.data(), src.size());
        size_t ofs = 0;
        int w = IMAGE_BENCH_SIDE;
        while (w > 1) {
            const int nw = w / 2;
            stbir_resize_uint8_generic(chain.data() + ofs, w, w, 0, chain.data() + ofs + size_t(w) * w * 4, nw, nw,
                                       0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR,
                                       nullptr);
            ofs += size_t(w) * w * 4;
            w = nw;
        }
        benchmark::DoNotOptimize(chain.data());
    }
}
BENCHMARK(BM_StbMipmapChain)->Unit(benchmark::kMillisecond);

void image_bench_resize(benchmark::State& state, Image::Interpolation p_mode) {
    image_bench_setup();
    Ref<Image> src = image_bench_image(Image::FORMAT_RGBA8, 4);
    const int dst = int(state.range(0));
    for (auto _ : state) {
        Ref<Image> img = src->duplicate();
        img->resize(dst, dst, p_mode);
        benchmark::DoNotOptimize(img->get_data().size());
    }
}

void stb_bench_resize(benchmark::State& state, stbir_filter p_filter) {
    image_bench_setup();
    std::vector<uint8_t> src = image_bench_pixels(IMAGE_BENCH_SIDE, 4);
    const int dst = int(state.range(0));
    for (auto _ : state) {
        std::vector<uint8_t> out(size_t(dst) * dst * 4);
        stbir_resize_uint8_generic(src.data(), IMAGE_BENCH_SIDE, IMAGE_BENCH_SIDE, 0, out.data(), dst, dst, 0, 4, 3, 0,
                                   STBIR_EDGE_CLAMP, p_filter, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ImageResizeBilinear(benchmark::State& state) { image_bench_resize(state, Image::INTERPOLATE_BILINEAR); }
void BM_StbResizeTriangle(benchmark::State& state) { stb_bench_resize(state, STBIR_FILTER_TRIANGLE); }
void BM_ImageResizeLanczos(benchmark::State& state) { image_bench_resize(state, Image::INTERPOLATE_LANCZOS); }
// stb has no Lanczos filter: its Catmull-Rom cubic is the nearest sharp one.
void BM_StbResizeCatmullRom(benchmark::State& state) { stb_bench_resize(state, STBIR_FILTER_CATMULLROM); }

BENCHMARK(BM_ImageResizeBilinear)->Arg(2048)->Arg(6144)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbResizeTriangle)->Arg(2048)->Arg(6144)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageResizeLanczos)->Arg(2048)->Arg(6144)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbResizeCatmullRom)->Arg(2048)->Arg(6144)->Unit(benchmark::kMillisecond);

} // namespace
