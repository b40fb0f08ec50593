// One game frame uploaded through an ImageTexture into the GL 3.3 renderer
// (the rendering server's raster front end, the renderer's streaming
// texture), beside a bare glTexSubImage2D of the same 786,432 bytes. Both
// end with glFinish, so the figures hold the GL work (Mesa's software
// rasteriser under Xvfb).

#include <benchmark/benchmark.h>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/project_settings.h"
#include "drivers/gles3/rasterizer_gles3.h"
#include "scene/register_scene_types.h"
#include "scene/resources/texture_image.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/core/os/test_os.h"
#include "tests/support/gl_window.h"
#include "tests/support/xvfb_server.h"

namespace {

constexpr int GL_BENCH_WIDTH = 512;
constexpr int GL_BENCH_HEIGHT = 384;

struct TextureGLBenchDisplay {
    orvik::test::XvfbServer xvfb;
    orvik::test::GLWindow window;
    bool ok = false;
    TextureGLBenchDisplay() {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        if (!ProjectSettings::get_singleton()) memnew(ProjectSettings);
        orvik::test::test_os();
        if (!ClassDB::class_exists("ImageTexture")) register_scene_types();
        ok = xvfb.start() && window.open(640, 480);
    }
};

TextureGLBenchDisplay& texture_gl_bench_display() {
    static TextureGLBenchDisplay display;
    return display;
}

Ref<Image> texture_gl_bench_frame(uint8_t p_seed) {
    PoolVector<uint8_t> data;
    data.resize(GL_BENCH_WIDTH * GL_BENCH_HEIGHT * 4);
    {
        PoolVector<uint8_t>::Write w = data.write();
        for (int i = 0; i < data.size(); ++i) w[i] = uint8_t(i * 13 + p_seed);
    }
    return memnew(Image(GL_BENCH_WIDTH, GL_BENCH_HEIGHT, false, Image::FORMAT_RGBA8, data));
}

void BM_ImageTextureSetDataGL(benchmark::State& state) {
    if (!texture_gl_bench_display().ok) {
        state.SkipWithError("no display");
        return;
    }
    RasterizerGLES3::make_current();
    VisualServerRaster* raster = memnew(VisualServerRaster);
    raster->init();
    {
        Ref<ImageTexture> texture;
        texture.instance();
        Ref<Image> frames[2] = {texture_gl_bench_frame(1), texture_gl_bench_frame(2)};
        texture->create_from_image(frames[0], Texture::FLAG_VIDEO_SURFACE);
        glFinish();
        int64_t n = 1;
        for (auto _ : state) {
            texture->set_data(frames[n++ & 1]);
            glFinish();
        }
    }
    raster->finish();
    memdelete(raster);
}
BENCHMARK(BM_ImageTextureSetDataGL)->Unit(benchmark::kMicrosecond);

void BM_RawTexSubImageFrame(benchmark::State& state) {
    if (!texture_gl_bench_display().ok) {
        state.SkipWithError("no display");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GL_BENCH_WIDTH, GL_BENCH_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Ref<Image> frames[2] = {texture_gl_bench_frame(1), texture_gl_bench_frame(2)};
    glFinish();
    int64_t n = 1;
    for (auto _ : state) {
        PoolVector<uint8_t> data = frames[n++ & 1]->get_data();
        PoolVector<uint8_t>::Read read = data.read();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GL_BENCH_WIDTH, GL_BENCH_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE,
                        read.ptr());
        glFinish();
    }
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_RawTexSubImageFrame)->Unit(benchmark::kMicrosecond);

} // namespace
