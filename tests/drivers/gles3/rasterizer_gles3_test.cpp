#include <cmath>

#include "core/project_settings.h"
#include "tests/core/report_catcher.h"
#include "tests/drivers/gles3/gles3_fixture.h"

using namespace orvik::test;

namespace {

using RS = RasterizerStorage;

class GLES3RasterizerTest : public GLES3Test {
protected:
    RID target(int p_width, int p_height) {
        RID rt = storage->render_target_create();
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D_EFFECTS, true);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D, true);
        storage->render_target_set_size(rt, p_width, p_height);
        return rt;
    }
    static bool pixel_is(const RgbaImage& p_image, int p_x, int p_y, uint8_t p_r, uint8_t p_g, uint8_t p_b) {
        const uint8_t* p = &p_image.pixels[(size_t(p_y) * size_t(p_image.width) + size_t(p_x)) * 4];
        return p[0] == p_r && p[1] == p_g && p[2] == p_b;
    }
    void clear_window(const Color& p_color) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(p_color.r, p_color.g, p_color.b, p_color.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(GLES3RasterizerTest, FrameClockAndDelta) {
    rasterizer->begin_frame(0.0);
    EXPECT_FLOAT_EQ(storage->frame.delta, 0.001f);
    EXPECT_EQ(rasterizer->get_time_total(), 0.0);
    rasterizer->begin_frame(0.5);
    EXPECT_FLOAT_EQ(storage->frame.delta, 0.5f);
    rasterizer->set_shader_time_scale(0.0f);
    rasterizer->begin_frame(0.25);
    EXPECT_EQ(rasterizer->get_time_total(), 0.5);
    EXPECT_FLOAT_EQ(storage->frame.delta, 0.25f);
    EXPECT_EQ(storage->frame.count, 3u);
    rasterizer->set_shader_time_scale(1.0f);
    rasterizer->begin_frame(3599.75);
    // Past the rollover (3600 s by default) the clock starts again.
    EXPECT_NEAR(rasterizer->get_time_total(), 0.25, 1e-9);
    rasterizer->begin_frame(100.0);
    EXPECT_FLOAT_EQ(storage->frame.time[3], float(std::fmod(100.25, 60.0)));
    EXPECT_FLOAT_EQ(storage->frame.time[2], 100.25f);
}

TEST_F(GLES3RasterizerTest, RolloverOfZeroOrLessLeavesTheClockRunning) {
    ProjectSettings settings;
    for (double rollover : {0.0, -5.0}) {
        settings.set_setting("rendering/limits/time/time_rollover_secs", rollover);
        rasterizer->begin_frame(7000.0);
        EXPECT_FALSE(std::isnan(rasterizer->get_time_total())) << rollover;
        EXPECT_GE(rasterizer->get_time_total(), 7000.0);
    }
}

TEST_F(GLES3RasterizerTest, FrameCountersRollOver) {
    storage->info.current.draw_calls_2d = 7;
    rasterizer->begin_frame(0.016);
    EXPECT_EQ(storage->get_render_info(VisualServer::INFO_2D_DRAW_CALLS_IN_FRAME), 7u);
    EXPECT_EQ(storage->info.current.draw_calls_2d, 0u);
}

TEST_F(GLES3RasterizerTest, PendingClearHappensWhenNothingDrewIntoTheTarget) {
    RID rt = target(8, 8);
    rasterizer->begin_frame(0.016);
    rasterizer->set_current_render_target(rt);
    rasterizer->clear_render_target(Color(0, 1, 0, 1));
    EXPECT_TRUE(storage->frame.clear_request);
    rasterizer->set_current_render_target(RID());
    EXPECT_FALSE(storage->frame.clear_request);
    Ref<Image> back = storage->texture_get_data(storage->render_target_get_texture(rt));
    std::vector<uint8_t> bytes = bytes_of(back);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    storage->free(rt);
}

TEST_F(GLES3RasterizerTest, BlitCopiesTheTargetIntoItsWindowRectangle) {
    RID rt = target(30, 40);
    rasterizer->begin_frame(0.016);
    clear_window(Color(0, 0, 1, 1));
    rasterizer->set_current_render_target(rt);
    rasterizer->clear_render_target(Color(1, 0, 0, 1));
    rasterizer->restore_render_target(false);
    canvas->canvas_begin();
    canvas->canvas_end();
    rasterizer->set_current_render_target(RID());
    rasterizer->blit_render_target_to_screen(rt, Rect2(10, 20, 30, 40), 3);
    RgbaImage window = window_pixels(64, 64);
    EXPECT_TRUE(pixel_is(window, 10, 20, 255, 0, 0));
    EXPECT_TRUE(pixel_is(window, 39, 59, 255, 0, 0));
    EXPECT_TRUE(pixel_is(window, 9, 20, 0, 0, 255));
    EXPECT_TRUE(pixel_is(window, 40, 59, 0, 0, 255));
    EXPECT_TRUE(pixel_is(window, 10, 60, 0, 0, 255));
    storage->free(rt);
}

TEST_F(GLES3RasterizerTest, MisorderedCallsAreReportedAndDrawNothing) {
    RID rt = target(8, 8);
    ReportCatcher catcher;
    rasterizer->restore_render_target(false);
    rasterizer->clear_render_target(Color(1, 1, 1, 1));
    rasterizer->set_current_render_target(rt);
    rasterizer->blit_render_target_to_screen(rt, Rect2(0, 0, 8, 8), 0);
    rasterizer->set_current_render_target(RID());
    rasterizer->blit_render_target_to_screen(RID(), Rect2(0, 0, 8, 8), 0);
    EXPECT_EQ(catcher.count(), 4u);
    EXPECT_TRUE(catcher.mentions("current_rt"));
    storage->free(rt);
}

TEST_F(GLES3RasterizerTest, BootImageIsCentredOverTheBackground) {
    Ref<Image> image = memnew(Image(40, 20, false, Image::FORMAT_RGBA8));
    image->fill(Color(1, 1, 0, 1));
    rasterizer->set_boot_image(image, Color(0, 0, 1, 1), false, false);
    // The frame was swapped; the test OS swaps nothing, so the back buffer
    // still holds it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    RgbaImage window = read_top_left(WINDOW_WIDTH, WINDOW_HEIGHT, WINDOW_HEIGHT);
    EXPECT_TRUE(pixel_is(window, 300, 230, 255, 255, 0));
    EXPECT_TRUE(pixel_is(window, 339, 249, 255, 255, 0));
    EXPECT_TRUE(pixel_is(window, 299, 230, 0, 0, 255));
    EXPECT_TRUE(pixel_is(window, 340, 249, 0, 0, 255));
    EXPECT_TRUE(pixel_is(window, 0, 0, 0, 0, 255));
    // An empty image draws nothing, not even a frame.
    uint64_t frames = storage->frame.count;
    rasterizer->set_boot_image(Ref<Image>(), Color(), false, false);
    EXPECT_EQ(storage->frame.count, frames);
    EXPECT_TRUE(storage->texture_owner.getornull(RID()) == nullptr);
}

} // namespace

namespace {

// Settings read at start: a fresh renderer initialised under them.
class GLES3SettingsTest : public VariantTestBase {
protected:
    std::unique_ptr<ProjectSettings> settings;
    void SetUp() override {
        VariantTestBase::SetUp();
        test_os();
        ASSERT_TRUE(gles3_display().ok) << gles3_display().error;
        settings = std::make_unique<ProjectSettings>();
    }
    RasterizerStorageGLES3::Config initialised() {
        RasterizerGLES3 rasterizer;
        rasterizer.initialize();
        RasterizerStorageGLES3::Config config = rasterizer.get_gles3_storage()->config;
        rasterizer.finalize();
        return config;
    }
};

TEST_F(GLES3SettingsTest, AsynchronousCompilationAskedForIsNotSupportedYet) {
    settings->set_setting("rendering/gles3/shaders/shader_compilation_mode", 2);
    settings->set_setting("rendering/gles3/shaders/max_simultaneous_compiles", 0);
    RasterizerStorageGLES3::Config config = initialised();
    EXPECT_TRUE(config.async_compilation_enabled);
    EXPECT_TRUE(config.shader_cache_enabled);
    EXPECT_EQ(ShaderGLES3::max_simultaneous_compiles, 1);
    settings->set_setting("rendering/gles3/shaders/shader_compilation_mode", 0);
    config = initialised();
    EXPECT_FALSE(config.async_compilation_enabled);
    EXPECT_EQ(ShaderGLES3::max_simultaneous_compiles, 0);
}

TEST_F(GLES3SettingsTest, DepthPrepassIsDroppedForListedRenderers) {
    struct Case {
        const char* vendors;
        bool prepass;
    };
    // The test renderer calls itself llvmpipe.
    const Case cases[] = {{"PowerVR,Mali,Adreno,Apple", true},
                          {" LLVMpipe ,Mali", false},
                          {",,", true},
                          {"", true}};
    for (const Case& c : cases) {
        settings->set_setting("rendering/quality/depth_prepass/disable_for_vendors", c.vendors);
        EXPECT_EQ(initialised().depth_prepass_enabled, c.prepass) << c.vendors;
    }
}

} // namespace
