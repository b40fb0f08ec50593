// One streamed frame of a 512 by 384 picture: the renderer's texture upload
// of an RGBA8 image to a streaming texture, drawn as one textured rectangle
// through the canvas item path into the window, beside raw glTexSubImage2D
// plus one quad drawn with a minimal program. Both end with glFinish, so
// the figures hold the GL work (Mesa's software rasteriser under Xvfb).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/image.h"
#include "core/os/memory.h"
#include "core/string_name.h"
#include "drivers/gles3/rasterizer_gles3.h"
#include "tests/core/os/test_os.h"
#include "tests/support/gl_window.h"
#include "tests/support/xvfb_server.h"

namespace {

constexpr int STREAM_BENCH_WIDTH = 512;
constexpr int STREAM_BENCH_HEIGHT = 384;

struct StreamBenchDisplay {
    orvik::test::XvfbServer xvfb;
    orvik::test::GLWindow window;
    bool ok = false;
    StreamBenchDisplay() {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        orvik::test::test_os();
        ok = xvfb.start() && window.open(640, 480);
    }
};

StreamBenchDisplay& stream_bench_display() {
    static StreamBenchDisplay display;
    return display;
}

Ref<Image> stream_bench_image(uint8_t p_seed) {
    PoolVector<uint8_t> data;
    data.resize(STREAM_BENCH_WIDTH * STREAM_BENCH_HEIGHT * 4);
    {
        PoolVector<uint8_t>::Write w = data.write();
        for (int i = 0; i < data.size(); ++i) w[i] = uint8_t(i * 13 + p_seed);
    }
    return memnew(Image(STREAM_BENCH_WIDTH, STREAM_BENCH_HEIGHT, false, Image::FORMAT_RGBA8, data));
}

void BM_RendererStreamedTextureFrame(benchmark::State& state) {
    if (!stream_bench_display().ok) {
        state.SkipWithError("no display");
        return;
    }
    auto rasterizer = std::make_unique<RasterizerGLES3>();
    rasterizer->initialize();
    RasterizerStorageGLES3* storage = rasterizer->get_gles3_storage();
    RasterizerCanvasGLES3* canvas = rasterizer->get_gles3_canvas();
    RID texture = storage->texture_create();
    storage->texture_allocate(texture, STREAM_BENCH_WIDTH, STREAM_BENCH_HEIGHT, 0, Image::FORMAT_RGBA8,
                              GLES3Texture::TYPE_2D, GLES3Texture::FLAG_USED_FOR_STREAMING);
    Ref<Image> frames[2] = {stream_bench_image(1), stream_bench_image(2)};
    RasterizerCanvas::Item* item = memnew(RasterizerCanvas::Item);
    auto* rect = memnew(RasterizerCanvas::Item::CommandRect);
    rect->rect = Rect2(0, 0, STREAM_BENCH_WIDTH, STREAM_BENCH_HEIGHT);
    rect->modulate = Color(1, 1, 1, 1);
    rect->texture = texture;
    item->commands.push_back(rect);
    auto frame = [&](int p_n) {
        rasterizer->begin_frame(0.016);
        storage->texture_set_data(texture, frames[p_n & 1]);
        canvas->canvas_begin();
        canvas->canvas_render_items(item, 0, Color(1, 1, 1, 1), nullptr, Transform2D());
        canvas->canvas_end();
        glFinish();
    };
    // The first frame compiles the program variants: it is not timed.
    frame(0);
    int n = 1;
    for (auto _ : state) frame(n++);
    memdelete(item);
    storage->free(texture);
    rasterizer->finalize();
}
BENCHMARK(BM_RendererStreamedTextureFrame)->Unit(benchmark::kMillisecond);

GLuint stream_bench_program() {
    const char* vertex = "#version 330\nlayout(location = 0) in vec2 v;\nout vec2 uv;\n"
                         "void main() { uv = v; gl_Position = vec4(v.x * 1.6 - 1.0, 1.0 - v.y * 1.6, 0.0, 1.0); }\n";
    const char* fragment = "#version 330\nuniform sampler2D t;\nin vec2 uv;\nout vec4 c;\n"
                           "void main() { c = texture(t, uv); }\n";
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

void BM_RawTexSubImageAndQuad(benchmark::State& state) {
    if (!stream_bench_display().ok) {
        state.SkipWithError("no display");
        return;
    }
    GLuint program = stream_bench_program();
    GLuint texture = 0, buffer = 0, array = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, STREAM_BENCH_WIDTH, STREAM_BENCH_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const float quad[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 640, 480);
    glUseProgram(program);
    Ref<Image> frames[2] = {stream_bench_image(1), stream_bench_image(2)};
    auto frame = [&](int p_n) {
        PoolVector<uint8_t> data = frames[p_n & 1]->get_data();
        PoolVector<uint8_t>::Read read = data.read();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, STREAM_BENCH_WIDTH, STREAM_BENCH_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE,
                        read.ptr());
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glFinish();
    };
    // The first draw compiles the program on the GL side: it is not timed.
    frame(0);
    int n = 1;
    for (auto _ : state) frame(n++);
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawTexSubImageAndQuad)->Unit(benchmark::kMillisecond);

} // namespace
