#include <cmath>
#include <cstdlib>

#include "core/os/memory.h"
#include "tests/core/report_catcher.h"
#include "tests/drivers/gles3/gles3_fixture.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

using Item = RasterizerCanvas::Item;
using RS = RasterizerStorage;

// The expected pictures, drawn by Pillow from the same geometry once per
// test program.
const std::string& canvas_goldens() {
    static TempDir dir;
    static std::string folder = [] {
        std::string out = (dir / "goldens").string();
        std::string command = "/usr/bin/python3 " + source_dir() + "/tests/drivers/gles3/canvas_goldens.py " + out;
        if (std::system(command.c_str()) != 0) return std::string();
        return out;
    }();
    return folder;
}

class GLES3CanvasTest : public GLES3Test {
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;
    RID rt;
    std::vector<Item*> items;
    std::vector<RID> textures;

    void SetUp() override {
        GLES3Test::SetUp();
        ASSERT_FALSE(canvas_goldens().empty()) << "the golden pictures could not be drawn";
        rt = storage->render_target_create();
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D_EFFECTS, true);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D, true);
        storage->render_target_set_size(rt, W, H);
    }
    void TearDown() override {
        for (Item* item : items) memdelete(item);
        for (RID t : textures) storage->free(t);
        if (storage) storage->free(rt);
        GLES3Test::TearDown();
    }

    Item* item() {
        Item* it = memnew(Item);
        if (!items.empty()) items.back()->next = it;
        items.push_back(it);
        return it;
    }
    template <class C> C* add(Item* p_item) {
        C* command = memnew(C);
        p_item->commands.push_back(command);
        return command;
    }
    Item::CommandRect* rect(Item* p_item, const Rect2& p_rect, const Color& p_colour, RID p_texture = RID(),
                            uint8_t p_flags = 0, const Rect2& p_source = Rect2()) {
        auto* r = add<Item::CommandRect>(p_item);
        r->rect = p_rect;
        r->modulate = p_colour;
        r->texture = p_texture;
        r->flags = p_flags;
        r->source = p_source;
        return r;
    }
    RID texture_from(const Ref<Image>& p_image) {
        RID t = storage->texture_create();
        storage->texture_allocate(t, p_image->get_width(), p_image->get_height(), 0, p_image->get_format(),
                                  GLES3Texture::TYPE_2D, 0);
        storage->texture_set_data(t, p_image);
        textures.push_back(t);
        return t;
    }
    // 4 x 4 texels in 2 x 2 quadrants: red, green / blue, white.
    RID quadrant_texture() {
        Ref<Image> image = memnew(Image(4, 4, false, Image::FORMAT_RGBA8));
        image->lock();
        const Color quadrants[2][2] = {{Color(1, 0, 0), Color(0, 1, 0)}, {Color(0, 0, 1), Color(1, 1, 1)}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) image->set_pixel(x, y, quadrants[y / 2][x / 2]);
        image->unlock();
        return texture_from(image);
    }

    // Draws the items into the target, shows it in the window's top left
    // corner and reads it back.
    RgbaImage draw() {
        rasterizer->begin_frame(0.016);
        rasterizer->set_current_render_target(rt);
        rasterizer->clear_render_target(Color(0.2f, 0.2f, 0.2f, 1));
        rasterizer->restore_render_target(false);
        canvas->canvas_begin();
        if (!items.empty()) canvas->canvas_render_items(items.front(), 0, Color(1, 1, 1, 1), nullptr, Transform2D());
        canvas->canvas_end();
        rasterizer->set_current_render_target(RID());
        rasterizer->blit_render_target_to_screen(rt, Rect2(0, 0, W, H), 0);
        return window_pixels(W, H);
    }
    void expect_golden(const RgbaImage& p_image, const std::string& p_name, int p_allowed_edge_pixels) {
        std::string path = canvas_goldens() + "/" + p_name + ".png";
        int differing = count_golden_differences(p_image, path, 2);
        EXPECT_GE(differing, 0) << path;
        EXPECT_LE(differing, p_allowed_edge_pixels) << p_name;
        if (differing > p_allowed_edge_pixels) save_png("/tmp/" + p_name + "_drawn.png", p_image);
    }
};

TEST_F(GLES3CanvasTest, RectsWithModulateNegativeSizesAndItemTransforms) {
    Item* a = item();
    rect(a, Rect2(4, 4, 20, 12), Color(1, 0, 0, 1));
    rect(a, Rect2(50, 20, -16, -10), Color(0, 1, 0, 1));
    Item* b = item();
    b->final_modulate = Color(1, 1, 1, 0.5f);
    rect(b, Rect2(8, 24, 24, 16), Color(1, 1, 1, 1));
    Item* c = item();
    c->final_transform = Transform2D(0, Vector2(40, 30));
    rect(c, Rect2(0, 0, 10, 10), Color(0, 0, 1, 1));
    expect_golden(draw(), "rects", 0);
    EXPECT_EQ(storage->info.current.items_2d, 3u);
}

TEST_F(GLES3CanvasTest, TexturedRectsFlippedTransposedAndRegions) {
    RID t = quadrant_texture();
    Item* a = item();
    rect(a, Rect2(4, 4, 16, 16), Color(1, 1, 1, 1), t);
    rect(a, Rect2(24, 4, 16, 16), Color(1, 1, 1, 1), t, RasterizerCanvas::CANVAS_RECT_FLIP_H);
    rect(a, Rect2(4, 26, 16, 16), Color(1, 1, 1, 1), t, RasterizerCanvas::CANVAS_RECT_TRANSPOSE);
    rect(a, Rect2(24, 26, 16, 16), Color(1, 1, 1, 1), t, RasterizerCanvas::CANVAS_RECT_FLIP_V);
    rect(a, Rect2(44, 4, 8, 8), Color(1, 1, 1, 1), t, RasterizerCanvas::CANVAS_RECT_REGION, Rect2(2, 0, 2, 2));
    expect_golden(draw(), "textured", 0);
}

TEST_F(GLES3CanvasTest, NinePatchesInEachAxisMode) {
    Ref<Image> image = memnew(Image(6, 6, false, Image::FORMAT_RGBA8));
    image->lock();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool centre = x >= 2 && x <= 3 && y >= 2 && y <= 3;
            image->set_pixel(x, y, !centre ? Color(1, 0, 0) : ((x + y) % 2 == 0 ? Color(0, 1, 0) : Color(0, 0, 1)));
        }
    image->unlock();
    RID t = texture_from(image);
    Item* a = item();
    struct Patch {
        Rect2 rect;
        int x_mode, y_mode;
        bool centre;
    };
    const Patch patches[] = {{Rect2(2, 2, 30, 20), 0, 0, true},
                             {Rect2(34, 2, 28, 20), 1, 1, true},
                             {Rect2(2, 26, 30, 20), 0, 1, false}};
    for (const Patch& p : patches) {
        auto* np = add<Item::CommandNinePatch>(a);
        np->rect = p.rect;
        np->texture = t;
        np->color = Color(1, 1, 1, 1);
        for (float& m : np->margin) m = 2;
        np->axis_x = p.x_mode;
        np->axis_y = p.y_mode;
        np->draw_center = p.centre;
    }
    expect_golden(draw(), "ninepatch", 0);
}

TEST_F(GLES3CanvasTest, PolygonsCirclesLinesAndPrimitives) {
    Item* a = item();
    auto* polygon = add<Item::CommandPolygon>(a);
    polygon->points = {Vector2(4, 4), Vector2(28, 4), Vector2(4, 28)};
    polygon->indices = {0, 1, 2};
    polygon->count = 3;
    polygon->colors = {Color(1, 1, 0, 1)};
    auto* circle = add<Item::CommandCircle>(a);
    circle->pos = Vector2(44, 16);
    circle->radius = 10;
    circle->color = Color(1, 0, 1, 1);
    auto* thin = add<Item::CommandLine>(a);
    thin->from = Vector2(2, 40.5f);
    thin->to = Vector2(60, 40.5f);
    thin->color = Color(1, 1, 1, 1);
    auto* thick = add<Item::CommandLine>(a);
    thick->from = Vector2(34, 30);
    thick->to = Vector2(60, 30);
    thick->width = 4;
    thick->color = Color(0, 1, 1, 1);
    auto* primitive = add<Item::CommandPrimitive>(a);
    primitive->points = {Vector2(36, 34), Vector2(62, 34), Vector2(62, 46)};
    primitive->colors = {Color(0, 1, 0, 1)};
    // Edges may round either way between the two rasterisers.
    expect_golden(draw(), "shapes", 40);
}

TEST_F(GLES3CanvasTest, ClipAppliesUntilACommandIgnoresIt) {
    Item* a = item();
    a->final_clip_owner = a;
    a->final_clip_rect = Rect2(10, 10, 20, 20);
    rect(a, Rect2(0, 0, 64, 48), Color(1, 0, 0, 1));
    add<Item::CommandClipIgnore>(a)->ignore = true;
    add<Item::CommandTransform>(a)->xform = Transform2D(0, Vector2(5, 0));
    rect(a, Rect2(40, 30, 10, 10), Color(0, 1, 0, 1));
    add<Item::CommandClipIgnore>(a)->ignore = false;
    rect(a, Rect2(40, 0, 10, 5), Color(0, 0, 1, 1)); // clipped away again
    expect_golden(draw(), "clip", 0);
}

// Draws that do not fit or would read past their arrays are reported and
// skipped; the rest of the item still draws.
TEST_F(GLES3CanvasTest, MalformedCommandsAreSkippedWithAReport) {
    Item* a = item();
    auto* five = add<Item::CommandPrimitive>(a);
    five->points = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(2, 2)};
    add<Item::CommandPrimitive>(a);
    auto* short_colours = add<Item::CommandPolygon>(a);
    short_colours->points = {Vector2(4, 4), Vector2(28, 4), Vector2(4, 28)};
    short_colours->indices = {0, 1, 2};
    short_colours->count = 3;
    short_colours->colors = {Color(1, 1, 0, 1), Color(1, 1, 0, 1)};
    auto* bad_index = add<Item::CommandPolygon>(a);
    bad_index->points = {Vector2(4, 4), Vector2(28, 4), Vector2(4, 28)};
    bad_index->indices = {0, 1, 7};
    bad_index->count = 3;
    auto* huge = add<Item::CommandPolyLine>(a);
    huge->lines.resize(int(canvas->polygon_buffer_size / sizeof(Vector2)) + 1);
    rect(a, Rect2(4, 4, 20, 12), Color(1, 0, 0, 1));
    ReportCatcher catcher;
    RgbaImage image = draw();
    EXPECT_GE(catcher.count(), 5u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const uint8_t* p = &image.pixels[(size_t(8) * W + 8) * 4];
    EXPECT_EQ(p[0], 255); // the rect after them
    const uint8_t* q = &image.pixels[(size_t(20) * W + 6) * 4];
    EXPECT_EQ(q[0], 255); // the polygon, with its short colour list left out: white
    EXPECT_EQ(q[2], 255);
}

} // namespace
