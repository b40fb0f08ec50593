// The root viewport of a scene tree on a real window (Xvfb, Mesa): canvas
// items, their layers, behind-parent and top-level drawing reach the
// screen, compared with a small golden picture drawn with cairo.

#include <cstdlib>

#include "tests/drivers/gles3/gles3_fixture.h"
#include "tests/scene/2d/canvas_item_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {
namespace {

class ViewportGLTest : public ::testing::Test {
protected:
    VisualServerRaster* raster = nullptr;
    SceneTree* tree = nullptr;

    void SetUp() override {
        ensure_scene_setup();
        static bool registered = [] {
            if (!ClassDB::class_exists("TestItem")) ClassDB::register_class<TestItem>();
            return true;
        }();
        (void)registered;
        scene_test_os().window_size = Size2(640, 480);
        GLES3Display& display = gles3_display();
        ASSERT_TRUE(display.ok) << display.error;
        RasterizerGLES3::make_current();
        raster = memnew(VisualServerRaster);
        raster->init();
        raster->set_default_clear_color(Color(0.2f, 0.2f, 0.2f, 1.0f));
        tree = memnew(SceneTree);
        tree->init();
    }
    void TearDown() override {
        if (tree) {
            MessageQueue::get_singleton()->flush();
            tree->finish();
            memdelete(tree);
            MessageQueue::get_singleton()->flush();
        }
        if (raster) {
            raster->finish();
            memdelete(raster);
        }
    }

    TestItem* rect_item(Node* p_parent, const Rect2& p_rect, const Color& p_color) {
        TestItem* it = memnew(TestItem);
        it->on_draw = [p_rect, p_color](TestItem* p) { p->draw_rect(p_rect, p_color); };
        p_parent->add_child(it);
        return it;
    }
    CanvasLayer* layer(int p_index, const Vector2& p_offset) {
        CanvasLayer* l = memnew(CanvasLayer);
        l->set_layer(p_index);
        l->set_offset(p_offset);
        tree->get_root()->add_child(l);
        return l;
    }
};

TEST_F(ViewportGLTest, LayersBehindParentAndTopLevelItemsReachTheWindow) {
    Viewport* root = tree->get_root();
    TestItem* parent = rect_item(root, Rect2(4, 4, 20, 12), Color(1, 0, 0));
    TestItem* behind = rect_item(parent, Rect2(10, 4, 20, 12), Color(0, 1, 0));
    behind->set_draw_behind_parent(true);
    TestItem* top = rect_item(parent, Rect2(0, 0, 10, 10), Color(1, 1, 1));
    top->set_as_toplevel(true);
    top->set_local(Transform2D(0, Vector2(40, 24)));
    parent->set_local(Transform2D(0, Vector2(0, 0)));
    rect_item(layer(1, Vector2(10, 0)), Rect2(30, 2, 8, 30), Color(0, 0, 1));
    rect_item(layer(-1, Vector2()), Rect2(0, 30, 64, 18), Color(1, 1, 0));

    tree->idle(0.0f); // the redraws, draw indices and transforms of a frame
    raster->draw(false, 0.0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    const RgbaImage frame = read_top_left(64, 48, 480);

    TempDir dir;
    const std::string out = (dir / "goldens").string();
    ASSERT_EQ(
        std::system(
            ("/usr/bin/python3 " + source_dir() + "/tests/scene/main/canvas_goldens.py " + out).c_str()),
        0);
    EXPECT_EQ(count_golden_differences(frame, out + "/layers.png", 2), 0);
}

} // namespace
} // namespace orvik::test
