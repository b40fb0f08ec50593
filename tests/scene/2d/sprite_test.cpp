// Sprite over the recording rendering server: the cell it draws and the
// rectangles it answers, its signals and redraw requests, the frame and
// grid reports, and pixel hit tests against Pillow's own reading of a
// sheet's alpha, flips, regions and repeats included.

#include <fstream>
#include <sstream>

#include "core/io/image_loader.h"
#include "drivers/png/image_loader_png.h"
#include "scene/2d/sprite.h"
#include "scene/resources/texture_image.h"
#include "tests/scene/2d/canvas_item_fixture.h"
#include "tests/scene/resources/texture_fixture.h"
#include "tests/support/source_paths.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

namespace {

// Logs the signals it is connected to, by name.
class SignalLog : public Object {
    ORVCLASS(SignalLog, Object);

public:
    std::vector<std::string> heard;
    void _heard(const String& p_what) { heard.push_back(u8(p_what)); }
    static void _bind_methods() { ClassDB::bind_method("_heard", &SignalLog::_heard); }
    void listen(Object* p_object, const char* p_signal) {
        Vector<Variant> binds;
        binds.push_back(String(p_signal));
        p_object->connect(p_signal, this, "_heard", binds);
    }
};

using Flags = RasterizerCanvas::CanvasRectFlags;

} // namespace

class SpriteTest : public CanvasSceneTest {
protected:
    Sprite* sprite = nullptr;
    SignalLog signals;

    void SetUp() override {
        CanvasSceneTest::SetUp();
        static bool registered = [] {
            ClassDB::register_class<SignalLog>();
            return true;
        }();
        (void)registered;
        sprite = memnew(Sprite);
        sprite->set_name("sprite");
        root()->add_child(sprite);
        for (const char* s : {"frame_changed", "texture_changed", "item_rect_changed"}) signals.listen(sprite, s);
        frame();
    }
    void TearDown() override {
        Engine::get_singleton()->_gpu_pixel_snap = false;
        for (RID rid : kept_items) vs->free(rid);
        CanvasSceneTest::TearDown();
    }
    // The one textured rectangle the sprite drew in the last redraw.
    const RasterizerCanvas::Item::CommandRect* drawn() {
        frame();
        const auto list = commands(sprite);
        if (list.size() != 1 || list[0]->type != RasterizerCanvas::Item::Command::TYPE_RECT) return nullptr;
        return static_cast<const RasterizerCanvas::Item::CommandRect*>(list[0]);
    }
    void sheet_100_by_60() {
        sprite->set_texture(fixed_texture(100, 60, keep_rid()));
        sprite->set_hframes(3);
        sprite->set_vframes(2);
        sprite->set_frame(4);
        sprite->set_centered(false);
    }
    RID keep_rid() {
        kept_items.push_back(vs->canvas_item_create());
        return kept_items.back();
    }
    std::vector<RID> kept_items;
};

TEST_F(SpriteTest, WithoutATextureNothingIsDrawn) {
    sprite->update();
    frame();
    EXPECT_TRUE(commands(sprite).empty());
    EXPECT_EQ(sprite->get_rect(), Rect2(0, 0, 1, 1));
    EXPECT_EQ(sprite->get_anchorable_rect(), Rect2(0, 0, 1, 1));
    EXPECT_FALSE(sprite->is_pixel_opaque(Point2(0, 0)));
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(SpriteTest, SheetCellsDrawWithFractionsAndMeasureInWholePixels) {
    sheet_100_by_60();
    const auto* cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->source.is_equal_approx(Rect2(100.0f / 3, 30, 100.0f / 3, 30)));
    EXPECT_TRUE(cell->rect.is_equal_approx(Rect2(0, 0, 100.0f / 3, 30)));
    EXPECT_EQ(cell->flags, Flags::CANVAS_RECT_REGION) << "no clip without a region";
    EXPECT_EQ(sprite->get_rect(), Rect2(0, 0, 33, 30));

    sprite->set_centered(true);
    cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->rect.position.is_equal_approx(Vector2(-50.0f / 3, -15)));
    EXPECT_EQ(sprite->get_rect().position, Vector2(-16.5f, -15));

    Engine::get_singleton()->_gpu_pixel_snap = true;
    sprite->update();
    cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rect.position, Vector2(-17, -15));
    EXPECT_EQ(sprite->get_rect().position, Vector2(-17, -15));
}

TEST_F(SpriteTest, FlipsMirrorTheDrawnCellOnly) {
    sheet_100_by_60();
    Ref<FixedTexture> normal = fixed_texture(1, 1, keep_rid());
    sprite->set_normal_map(normal);
    sprite->set_flip_h(true);
    sprite->set_flip_v(true);
    const auto* cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, Flags::CANVAS_RECT_REGION | Flags::CANVAS_RECT_FLIP_H | Flags::CANVAS_RECT_FLIP_V);
    EXPECT_GT(cell->rect.size.x, 0) << "the server draws the negative width over the same area";
    EXPECT_EQ(cell->normal_map, normal->get_rid());
    EXPECT_EQ(sprite->get_rect(), Rect2(0, 0, 33, 30));

    sprite->set_region(true);
    sprite->set_region_rect(Rect2(0, 0, 30, 30));
    sprite->set_region_filter_clip(true);
    cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->flags & Flags::CANVAS_RECT_CLIP_UV);
}

TEST_F(SpriteTest, SignalsAndRedrawRequestsPerSetter) {
    sheet_100_by_60();
    frame();
    signals.heard.clear();

    sprite->set_frame(4); // the current frame
    EXPECT_EQ(signals.heard, std::vector<std::string>{"frame_changed"});
    EXPECT_FALSE(sprite->is_pending_update());

    signals.heard.clear();
    sprite->set_frame(5);
    EXPECT_EQ(signals.heard, (std::vector<std::string>{"item_rect_changed", "frame_changed"}));
    frame();

    signals.heard.clear();
    sprite->set_region_rect(Rect2(1, 2, 3, 4)); // region disabled: silent
    EXPECT_TRUE(signals.heard.empty());
    EXPECT_FALSE(sprite->is_pending_update());
    sprite->set_region(true);
    EXPECT_TRUE(signals.heard.empty());
    EXPECT_TRUE(sprite->is_pending_update());
    frame();
    sprite->set_region_rect(Rect2(1, 2, 3, 4)); // equal: nothing
    EXPECT_TRUE(signals.heard.empty());
    sprite->set_region_rect(Rect2(1, 2, 3, 5));
    EXPECT_EQ(signals.heard, std::vector<std::string>{"item_rect_changed"});
    frame();

    signals.heard.clear();
    Ref<FixedTexture> texture = sprite->get_texture();
    sprite->set_texture(texture); // the same reference: nothing
    EXPECT_TRUE(signals.heard.empty());
    EXPECT_FALSE(sprite->is_pending_update());
    sprite->set_texture(Ref<Texture>());
    EXPECT_EQ(signals.heard, (std::vector<std::string>{"texture_changed", "item_rect_changed"}));
    frame();
    texture->emit_changed();
    EXPECT_FALSE(sprite->is_pending_update()) << "the old texture was disconnected";
}

TEST_F(SpriteTest, TextureContentChangesRedrawWithoutRectangleSignals) {
    Ref<ImageTexture> video;
    video.instance();
    video->create_from_image(opaque_image(512, 384));
    sprite->set_texture(video);
    frame();
    signals.heard.clear();
    for (int f = 0; f < 3; f++) {
        video->set_data(rgba_image(512, 384, [f](int, int) { return f * 100; }));
        EXPECT_TRUE(sprite->is_pending_update()) << f;
        const auto* cell = drawn();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->texture, video->get_rid());
        EXPECT_EQ(cell->rect, Rect2(-256, -192, 512, 384));
    }
    EXPECT_TRUE(signals.heard.empty());
}

TEST_F(SpriteTest, FrameAndGridReports) {
    sprite->set_texture(fixed_texture(40, 10, keep_rid()));
    sprite->set_hframes(2);
    sprite->set_vframes(2);
    sprite->set_frame(1);
    signals.heard.clear();

    for (int bad : {-1, 4}) {
        reports.clear();
        sprite->set_frame(bad);
        EXPECT_EQ(sprite->get_frame(), 1);
        EXPECT_TRUE(reports.mentions("p_frame") && reports.mentions("vframes * hframes")) << bad;
    }
    EXPECT_TRUE(signals.heard.empty());

    sprite->set_frame_coords(Vector2(1.9f, 0.5f));
    EXPECT_EQ(sprite->get_frame(), 1);
    sprite->set_frame_coords(Vector2(0, 1));
    EXPECT_EQ(sprite->get_frame(), 2);
    EXPECT_EQ(sprite->get_frame_coords(), Vector2(0, 1));
    reports.clear();
    sprite->set_frame_coords(Vector2(2, 9));
    EXPECT_TRUE(reports.mentions("int(p_coord.x)"));
    EXPECT_FALSE(reports.mentions("int(p_coord.y)")) << "the column is tested first";
    sprite->set_frame_coords(Vector2(1e30f, 0));
    EXPECT_EQ(sprite->get_frame(), 2);

    reports.clear();
    sprite->set_hframes(0);
    sprite->set_vframes(-3);
    EXPECT_TRUE(reports.has_message_containing("Amount of hframes cannot be smaller than 1."));
    EXPECT_TRUE(reports.has_message_containing("Amount of vframes cannot be smaller than 1."));
    EXPECT_EQ(sprite->get_hframes(), 2);
    EXPECT_EQ(sprite->get_vframes(), 2);

    // Shrinking the grid leaves the frame: the cell lies below the texture.
    sprite->set_vframes(1);
    sprite->set_hframes(4);
    sprite->set_frame(3);
    sprite->set_hframes(1);
    EXPECT_EQ(sprite->get_frame(), 3);
    const auto* cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->source, Rect2(0, 30, 40, 10));
    reports.clear();
    sprite->set_frame(3);
    EXPECT_EQ(reports.count(), 1u);
}

TEST_F(SpriteTest, EmptyRegionDrawsNothingVisible) {
    sprite->set_texture(fixed_texture(8, 8, keep_rid()));
    sprite->set_region(true);
    sprite->set_region_rect(Rect2(10, 20, 0, 0));
    const auto* cell = drawn();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rect.size, Size2(0, 0));
    EXPECT_EQ(sprite->get_rect().size, Size2(1, 1));
    EXPECT_FALSE(sprite->is_pixel_opaque(Point2(0, 0)));
}

// Every pixel centre of the drawn cell, against Pillow's alpha of the sheet:
// the cell's columns read backwards under flip_h and its rows under flip_v.
TEST_F(SpriteTest, PixelOpacityMatchesPillowsAlpha) {
    TempDir dir;
    const std::string base = (dir / "sheet").string();
    ASSERT_EQ(run_command("/usr/bin/python3 '" + source_dir() + "/tests/scene/2d/sprite_sheet.py' '" + base +
                          "' 12 10"),
              0);
    std::vector<std::vector<int>> alpha;
    {
        std::istringstream rows(read_file(base + ".txt"));
        std::string line;
        while (std::getline(rows, line)) {
            std::istringstream values(line);
            alpha.emplace_back(std::istream_iterator<int>(values), std::istream_iterator<int>());
        }
    }
    ASSERT_EQ(alpha.size(), 10u);
    ImageLoaderPNG png;
    ImageLoader::add_image_format_loader(&png);
    Ref<Image> image;
    image.instance();
    ASSERT_EQ(image->load(String::utf8((base + ".png").c_str())), OK);
    ImageLoader::remove_image_format_loader(&png);
    Ref<ImageTexture> sheet;
    sheet.instance();
    sheet->create_from_image(image, 0);

    struct Case {
        bool region;
        int hframes, vframes, frame;
        bool flip_h, flip_v;
    };
    const Case cases[] = {
        {false, 1, 1, 0, false, false}, {false, 3, 2, 4, false, false}, {false, 3, 2, 4, true, false},
        {false, 2, 5, 7, false, true},  {true, 2, 1, 1, true, true},
    };
    sprite->set_texture(sheet);
    sprite->set_offset(Vector2(3, -2));
    int checked = 0;
    for (const Case& c : cases) {
        sprite->set_region(c.region);
        sprite->set_region_rect(Rect2(2, 1, 8, 6));
        sprite->set_hframes(c.hframes);
        sprite->set_vframes(c.vframes);
        sprite->set_frame(c.frame);
        sprite->set_flip_h(c.flip_h);
        sprite->set_flip_v(c.flip_v);
        const Rect2i base_rect = c.region ? Rect2i(2, 1, 8, 6) : Rect2i(0, 0, 12, 10);
        const int w = base_rect.size.x / c.hframes, h = base_rect.size.y / c.vframes;
        const int sx = base_rect.position.x + (c.frame % c.hframes) * w;
        const int sy = base_rect.position.y + (c.frame / c.hframes) * h;
        const Rect2 cell = sprite->get_rect();
        for (int iy = 0; iy < h; iy++)
            for (int ix = 0; ix < w; ix++) {
                const int px = sx + (c.flip_h ? w - 1 - ix : ix);
                const int py = sy + (c.flip_v ? h - 1 - iy : iy);
                const bool expected = alpha[size_t(py)][size_t(px)] >= 26;
                const Point2 at = cell.position + Vector2(ix + 0.5f, iy + 0.5f);
                ASSERT_EQ(sprite->is_pixel_opaque(at), expected)
                    << "case " << (&c - cases) << " cell pixel " << ix << "," << iy;
                checked++;
            }
        // The right and bottom edges are outside.
        EXPECT_FALSE(sprite->is_pixel_opaque(cell.position + Vector2(float(w), 0.5f)));
        EXPECT_FALSE(sprite->is_pixel_opaque(cell.position + Vector2(0.5f, float(h))));
    }
    EXPECT_GT(checked, 100);
}

TEST_F(SpriteTest, RepeatingTexturesWrapTheLookup) {
    // Opaque only in the first column of a 4 by 1 texture.
    Ref<ImageTexture> strip;
    strip.instance();
    strip->create_from_image(rgba_image(4, 1, [](int x, int) { return x == 0 ? 255 : 0; }),
                             Texture::FLAG_REPEAT);
    sprite->set_texture(strip);
    sprite->set_centered(false);
    sprite->set_region(true);
    sprite->set_region_rect(Rect2(0, 0, 12, 1));
    std::string repeat, mirrored;
    for (int x = 0; x < 12; x++) repeat += sprite->is_pixel_opaque(Point2(x + 0.5f, 0.5f)) ? '#' : '.';
    strip->set_flags(Texture::FLAG_REPEAT | Texture::FLAG_MIRRORED_REPEAT);
    for (int x = 0; x < 12; x++) mirrored += sprite->is_pixel_opaque(Point2(x + 0.5f, 0.5f)) ? '#' : '.';
    EXPECT_EQ(repeat, "#...#...#...");
    // Odd repetitions read width - q - 1 of the fractional q: the mirrored
    // copy sits half a pixel over, as the lookup is defined.
    EXPECT_EQ(mirrored, "#.....###...");

    strip->set_flags(0); // no repeat: clamped to the last column
    EXPECT_FALSE(sprite->is_pixel_opaque(Point2(11.5f, 0.5f)));
    sprite->set_region_rect(Rect2(-1e30f, 0, 2e30f, 1));
    sprite->is_pixel_opaque(Point2(1, 0.5f)); // far outside the texture: saturates, no undefined cast
    sprite->set_region_rect(Rect2(0, 0, NAN, 1));
    EXPECT_FALSE(sprite->is_pixel_opaque(Point2(1, 0.5f)));
}

TEST_F(SpriteTest, FramePropertyRangeFollowsTheGrid) {
    auto frame_property = [this](const char* p_name) {
        List<PropertyInfo> list;
        sprite->get_property_list(&list);
        for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next())
            if (e->get().name == p_name) return e->get();
        return PropertyInfo();
    };
    EXPECT_EQ(u8(frame_property("frame").hint_string), "0,0,1");
    sprite->set_hframes(2);
    sprite->set_vframes(2);
    const PropertyInfo frame_info = frame_property("frame");
    EXPECT_EQ(frame_info.hint, PROPERTY_HINT_RANGE);
    EXPECT_EQ(u8(frame_info.hint_string), "0,3,1");
    EXPECT_EQ(frame_info.usage, 7u | (1u << 25));
    EXPECT_EQ(frame_property("frame_coords").usage, 2u | (1u << 25));
    EXPECT_EQ(frame_property("region_rect").usage, 7u);
    EXPECT_TRUE(ClassDB::can_instance("Sprite"));
    EXPECT_TRUE(ClassDB::has_signal("Sprite", "texture_changed"));
}

} // namespace orvik::test
