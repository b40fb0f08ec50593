// The game's road to the screen: a Sprite showing an ImageTexture whose
// pixels are replaced every frame, drawn by the GL 3.3 renderer into a real
// window on Xvfb and read back against golden pictures drawn by Pillow.

#include "scene/2d/sprite.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/texture_image.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/drivers/gles3/gles3_fixture.h"
#include "tests/scene/resources/texture_fixture.h"
#include "tests/servers/visual/recording_rasterizer.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

namespace {

// A 64 x 48 frame, left half one colour and right half another.
Ref<Image> two_colour_frame(Color p_left, Color p_right) {
    Ref<Image> image;
    image.instance();
    image->create(64, 48, false, Image::FORMAT_RGBA8);
    image->fill_rect(Rect2(0, 0, 32, 48), p_left);
    image->fill_rect(Rect2(32, 0, 32, 48), p_right);
    return image;
}

} // namespace

TEST(SpriteWindow, AFrameReplacedEveryTickReachesTheWindow) {
    ensure_scene_setup();
    GLES3Display& display = gles3_display();
    ASSERT_TRUE(display.ok) << display.error;
    scene_test_os().window_size = Size2(640, 480);
    RasterizerGLES3::make_current();
    VisualServerRaster* raster = memnew(VisualServerRaster);
    raster->init();
    SceneTree* tree = memnew(SceneTree);
    tree->init();
    raster->set_default_clear_color(Color(0, 0, 0, 1));

    Ref<ImageTexture> video;
    video.instance();
    video->create_from_image(two_colour_frame(Color(1, 1, 1), Color(1, 1, 1)), Texture::FLAG_VIDEO_SURFACE);
    Sprite* sprite = memnew(Sprite);
    sprite->set_texture(video);
    sprite->set_centered(false);
    sprite->set_position(Vector2(16, 8));
    tree->get_root()->add_child(sprite);

    TempDir dir;
    const std::string goldens = (dir / "goldens").string();
    ASSERT_EQ(run_command("/usr/bin/python3 '" + source_dir() + "/tests/scene/2d/sprite_frames.py' '" + goldens + "'"),
              0);
    const Color frames[2][2] = {{Color(1, 0, 0), Color(0, 0, 1)}, {Color(0, 1, 0), Color(1, 1, 0)}};
    for (int n = 0; n < 2; n++) {
        video->set_data(two_colour_frame(frames[n][0], frames[n][1]));
        // What a frame runs for canvas items: the redraw comes from the queue.
        tree->_flush_ugc();
        MessageQueue::get_singleton()->flush();
        tree->flush_transform_notifications();
        raster->draw(false, 0.016);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        const RgbaImage shown = read_top_left(96, 64, 480);
        EXPECT_EQ(count_golden_differences(shown, goldens + "/frame" + std::to_string(n) + ".png", 2), 0)
            << "frame " << n;
    }

    tree->finish();
    memdelete(tree);
    MessageQueue::get_singleton()->flush();
    video.unref();
    raster->finish();
    memdelete(raster);
    RecordingRasterizer::clear_current(); // no renderer selected for later tests
}

} // namespace orvik::test
