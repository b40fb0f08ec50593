#include <cstdlib>

#include "core/os/memory.h"
#include "core/project_settings.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/drivers/gles3/gles3_fixture.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

// The rendering server front end over this renderer, as the game drives it:
// a screen-attached viewport clears to its colour and shows its canvas.
class GLES3ServerTest : public VariantTestBase {
protected:
    std::unique_ptr<ProjectSettings> settings;
    VisualServerRaster* raster = nullptr;
    VisualServer* vs = nullptr;
    std::vector<RID> kept;

    void SetUp() override {
        VariantTestBase::SetUp();
        test_os();
        GLES3Display& display = gles3_display();
        ASSERT_TRUE(display.ok) << display.error;
        settings = std::make_unique<ProjectSettings>();
        RasterizerGLES3::make_current();
        raster = memnew(VisualServerRaster);
        vs = raster;
        raster->init();
    }
    void TearDown() override {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) vs->free(*it);
        if (raster) {
            raster->finish();
            memdelete(raster);
        }
    }
    RID keep(RID p_rid) {
        kept.push_back(p_rid);
        return p_rid;
    }
    RID item_under(RID p_parent) {
        RID ci = keep(vs->canvas_item_create());
        vs->canvas_item_set_parent(ci, p_parent);
        return ci;
    }
};

TEST_F(GLES3ServerTest, ScreenViewportShowsItsClearColourAndCanvasItems) {
    vs->set_default_clear_color(Color(0.2f, 0.2f, 0.2f, 1.0f));
    RID canvas = keep(vs->canvas_create());
    RID viewport = keep(vs->viewport_create());
    vs->viewport_set_size(viewport, 64, 48);
    vs->viewport_attach_to_screen(viewport, Rect2(0, 0, 64, 48));
    vs->viewport_set_active(viewport, true);
    vs->viewport_attach_canvas(viewport, canvas);

    RID a = item_under(canvas);
    vs->canvas_item_add_rect(a, Rect2(4, 4, 20, 12), Color(1, 0, 0, 1));
    vs->canvas_item_add_rect(a, Rect2(50, 20, -16, -10), Color(0, 1, 0, 1));
    RID b = item_under(canvas);
    vs->canvas_item_set_modulate(b, Color(1, 1, 1, 0.5f));
    vs->canvas_item_add_rect(b, Rect2(8, 24, 24, 16), Color(1, 1, 1, 1));
    RID c = item_under(canvas);
    vs->canvas_item_set_transform(c, Transform2D(0, Vector2(40, 30)));
    vs->canvas_item_add_rect(c, Rect2(0, 0, 10, 10), Color(0, 0, 1, 1));

    vs->draw(false, 0.0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    RgbaImage frame = read_top_left(64, 48, 480);

    TempDir dir;
    std::string out = (dir / "goldens").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 " + source_dir() + "/tests/drivers/gles3/canvas_goldens.py " + out).c_str()),
              0);
    EXPECT_EQ(count_golden_differences(frame, out + "/rects.png", 2), 0);
    EXPECT_EQ(vs->get_render_info(VisualServer::INFO_2D_ITEMS_IN_FRAME), 0u); // counted for the next frame
    vs->draw(false, 0.0);
    EXPECT_EQ(vs->get_render_info(VisualServer::INFO_2D_ITEMS_IN_FRAME), 3u);
}

} // namespace
