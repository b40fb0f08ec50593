// Image textures against the recording renderer: what reaches the server
// and when, the stored properties in their loading order, the alpha cache
// behind hit tests, and the reports of bad input.

#include <algorithm>

#include "core/io/image_loader.h"
#include "drivers/png/image_loader_png.h"
#include "scene/resources/texture_image.h"
#include "tests/scene/resources/texture_fixture.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

class ImageTextureTest : public TextureServerTest {
protected:
    Ref<ImageTexture> texture;
    ChangeCounter changes;

    void SetUp() override {
        TextureServerTest::SetUp();
        texture.instance();
        changes.listen(texture.ptr());
    }
    void TearDown() override {
        texture.unref();
        TextureServerTest::TearDown();
    }
    RecordedRecord* server_texture() const { return stored(texture->get_rid()); }
};

TEST_F(ImageTextureTest, ANewTextureHasAHandleAndNothingElse) {
    ASSERT_NE(server_texture(), nullptr);
    EXPECT_FALSE(server_texture()->allocated);
    EXPECT_EQ(texture->get_width(), 0);
    EXPECT_EQ(texture->get_height(), 0);
    EXPECT_EQ(texture->get_flags(), 7u);
    EXPECT_EQ(texture->get_storage(), ImageTexture::STORAGE_RAW);
    EXPECT_FLOAT_EQ(texture->get_lossy_storage_quality(), 0.7f);
    EXPECT_TRUE(texture->get_data().is_null());
    EXPECT_FALSE(texture->has_alpha());
    EXPECT_TRUE(texture->is_pixel_opaque(0, 0));
    EXPECT_EQ(texture->get_base_extension(), "tex");
    EXPECT_EQ(texture->get_save_class(), "Texture");
    EXPECT_TRUE(ClassDB::can_instance("ImageTexture"));

    const RID rid = texture->get_rid();
    texture.unref();
    EXPECT_EQ(stored(rid), nullptr) << "the server texture goes with the object";
}

TEST_F(ImageTextureTest, CreationAllocatesAndUploads) {
    Ref<Image> image = rgba_image(4, 3, [](int x, int) { return x * 60; });
    texture->create_from_image(image, Texture::FLAG_FILTER);
    EXPECT_EQ(log().starting_with("texture_allocate").back(),
              "texture_allocate " + rec_id(texture->get_rid()) + " 4 3 0 5 0 4");
    EXPECT_EQ(server_texture()->uploads, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(texture->get_size(), Size2(4, 3));
    EXPECT_EQ(texture->get_format(), Image::FORMAT_RGBA8);
    EXPECT_TRUE(texture->has_alpha());
    EXPECT_EQ(image_bytes(texture->get_data()), image_bytes(image));

    // create alone allocates without pixels: a fresh texture answers no data.
    Ref<ImageTexture> bare;
    bare.instance();
    bare->create(8, 2, Image::FORMAT_L8, 0);
    EXPECT_TRUE(stored(bare->get_rid())->allocated);
    EXPECT_TRUE(bare->get_data().is_null());
    EXPECT_EQ(bare->get_size(), Size2(8, 2));
    EXPECT_FALSE(bare->has_alpha());
}

TEST_F(ImageTextureTest, BadImagesAreRefusedAndChangeNothing) {
    texture->create_from_image(opaque_image(2, 2), 1);
    const int allocations = log().count("texture_allocate");
    ReportCatcher reports;
    Ref<Image> empty;
    empty.instance();
    texture->create_from_image(empty, 4);
    texture->create_from_image(Ref<Image>(), 4);
    texture->set_data(Ref<Image>());
    texture->set("image", 5); // no image at all
    EXPECT_EQ(reports.count(), 4u);
    EXPECT_TRUE(reports.has_message_containing("Invalid image"));
    EXPECT_EQ(log().count("texture_allocate"), allocations);
    EXPECT_EQ(texture->get_flags(), 1u);
    EXPECT_EQ(texture->get_size(), Size2(2, 2));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ImageTextureTest, SetDataUploadsIntoTheSameStorage) {
    texture->create_from_image(opaque_image(4, 4));
    EXPECT_FALSE(texture->is_pixel_opaque(0, 0) == false);
    Ref<Image> next = rgba_image(4, 4, [](int, int) { return 0; });
    texture->set_data(next);
    EXPECT_EQ(log().count("texture_allocate"), 1);
    EXPECT_EQ(server_texture()->uploads, 2);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(image_bytes(texture->get_data()), image_bytes(next));
    EXPECT_FALSE(texture->is_pixel_opaque(0, 0)) << "the alpha cache follows the new pixels";
}

TEST_F(ImageTextureTest, FlagsWaitForStorageAndArePushedOnlyWhenTheyChange) {
    texture->set_flags(Texture::FLAG_REPEAT);
    texture->set("flags", int(Texture::FLAG_REPEAT | Texture::FLAG_MIPMAPS));
    EXPECT_EQ(log().count("texture_set_flags"), 0);
    EXPECT_EQ(changes.count, 0);

    texture->set("image", opaque_image(2, 2));
    EXPECT_EQ(server_texture()->flags, 3u) << "the image property creates with the stored flags";

    texture->set_flags(Texture::FLAG_FILTER);
    texture->set_flags(Texture::FLAG_FILTER);
    EXPECT_EQ(log().count("texture_set_flags"), 1);
    EXPECT_EQ(server_texture()->flags, 4u);

    texture->create_from_image(opaque_image(2, 2), 0);
    EXPECT_EQ(server_texture()->flags, 0u) << "direct creation uses its own flags";
}

TEST_F(ImageTextureTest, SizeOverridesKeepZeroComponentsButThePropertyDoesNot) {
    texture->create_from_image(opaque_image(32, 16));
    struct Case {
        const char* how;
        Size2 size;
        Size2 expected;
    };
    const Case cases[] = {
        {"override", Size2(0, 0), Size2(32, 16)},
        {"override", Size2(64, 0), Size2(64, 16)},
        {"override", Size2(0, 8.9f), Size2(64, 8)},
        {"property", Size2(10, 20), Size2(10, 20)},
        {"property", Size2(0, 0), Size2(0, 0)},
    };
    int pushes = log().count("texture_set_size_override");
    for (const Case& c : cases) {
        if (std::string(c.how) == "override") {
            texture->set_size_override(c.size);
        } else {
            texture->set("size", c.size);
        }
        EXPECT_EQ(texture->get_size(), c.expected) << c.how << " " << c.size.x << "," << c.size.y;
        EXPECT_EQ(log().count("texture_set_size_override"), ++pushes) << "pushed every time";
        EXPECT_EQ(Size2(texture->get("size")), c.expected);
    }
    EXPECT_EQ(server_texture()->width, 32) << "the allocation stays";
}

TEST_F(ImageTextureTest, StoredPropertiesLoadInListOrder) {
    List<PropertyInfo> list;
    texture->get_property_list(&list);
    std::vector<std::string> names;
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next()) names.push_back(u8(e->get().name));
    const auto category = std::find(names.begin(), names.end(), "ImageTexture");
    ASSERT_LE(category + 6, names.end());
    EXPECT_EQ(std::vector<std::string>(category, category + 6),
              (std::vector<std::string>{"ImageTexture", "storage", "lossy_quality", "flags", "image", "size"}));
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next())
        if (e->get().name == "image") {
            EXPECT_EQ(e->get().usage, 16777223u);
        }

    Ref<ImageTexture> loaded;
    loaded.instance();
    for (const char* name : {"flags", "image", "size"}) loaded->set(name, texture->get(name));
    EXPECT_TRUE(loaded->get_data().is_null()) << "no image to copy yet";

    texture->create_from_image(opaque_image(4, 2), Texture::FLAG_MIRRORED_REPEAT);
    texture->set_size_override(Size2(8, 4));
    Ref<ImageTexture> copy;
    copy.instance();
    for (const char* name : {"flags", "image", "size"}) copy->set(name, texture->get(name));
    const RecordedRecord* r = stored(copy->get_rid());
    EXPECT_EQ(r->flags, 32u);
    EXPECT_EQ(r->width, 4);
    EXPECT_EQ(r->size_override, Size2(8, 4));
    EXPECT_EQ(copy->get_size(), Size2(8, 4));

    bool valid = false;
    EXPECT_EQ(texture->get("image_data", &valid).get_type(), Variant::NIL);
    EXPECT_TRUE(valid) << "handled, with nothing written";
}

TEST_F(ImageTextureTest, DataDictionaryCreatesThenAppliesItsSettings) {
    Dictionary data;
    data["image"] = opaque_image(6, 3);
    data["flags"] = 2;
    data["storage"] = 1;
    data["lossy_quality"] = 0.25;
    data["size"] = Vector2(0, 9);
    texture->set("_data", data);
    EXPECT_EQ(server_texture()->flags, 2u);
    EXPECT_EQ(texture->get_storage(), ImageTexture::STORAGE_COMPRESS_LOSSY);
    EXPECT_FLOAT_EQ(texture->get_lossy_storage_quality(), 0.25f);
    EXPECT_EQ(texture->get_size(), Size2(6, 9));

    ReportCatcher reports;
    Dictionary no_image;
    texture->set("_data", no_image);
    EXPECT_TRUE(reports.mentions("!img.is_valid()"));
    EXPECT_TRUE(no_image.has("image")) << "the missing key is read through the writable index";
    EXPECT_EQ(texture->get_size(), Size2(6, 9));
}

// Pixel (x, y) is opaque when x + y is even, with alpha 26 against 25 of
// 255 on the far column, around the 0.1 threshold.
TEST_F(ImageTextureTest, PixelOpacityScalesTheReportedSizeToThePixels) {
    Ref<Image> image = rgba_image(4, 2, [](int x, int y) {
        if (x == 3) return y == 0 ? 26 : 25;
        return (x + y) % 2 == 0 ? 255 : 0;
    });
    texture->create_from_image(image);
    struct Case {
        int x, y;
        bool opaque;
    };
    const Case plain[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {3, 0, true}, {3, 1, false},
                          {-9, 0, true}, {-9, 1, false}, {100, 0, true}, {2, 50, false}};
    for (const Case& c : plain) EXPECT_EQ(texture->is_pixel_opaque(c.x, c.y), c.opaque) << c.x << "," << c.y;

    texture->set_size_override(Size2(8, 4));
    for (const Case& c : plain)
        if (c.x >= 0 && c.x < 4 && c.y >= 0 && c.y < 2)
            EXPECT_EQ(texture->is_pixel_opaque(c.x * 2, c.y * 2), c.opaque) << c.x << "," << c.y << " doubled";
}

TEST_F(ImageTextureTest, PixelOpacityWithAZeroReportedSizeAnswersOpaque) {
    texture->create_from_image(rgba_image(2, 2, [](int, int) { return 0; }));
    EXPECT_FALSE(texture->is_pixel_opaque(1, 1)); // the cache is built here
    texture->set("size", Vector2(0, 0));
    EXPECT_TRUE(texture->is_pixel_opaque(1, 1));
    texture->set("size", Vector2(2, 0));
    EXPECT_TRUE(texture->is_pixel_opaque(1, 1));
}

TEST_F(ImageTextureTest, DrawingNeedsSomeSize) {
    RID item = canvas_item();
    texture->draw(item, Point2());
    texture->draw_rect(item, Rect2(0, 0, 4, 4), false);
    texture->draw_rect_region(item, Rect2(0, 0, 4, 4), Rect2(0, 0, 1, 1));
    EXPECT_EQ(commands(item).size(), 0);

    texture->create(16, 8, Image::FORMAT_RGBA8);
    texture->set("size", Vector2(16, 0));
    texture->draw(item, Point2(1, 2));
    texture->draw_rect(item, Rect2(0, 0, 4, 4), true);
    texture->draw_rect_region(item, Rect2(0, 0, 4, 4), Rect2(0, 0, 1, 1), Color(1, 1, 1), false, Ref<Texture>(), false);
    ASSERT_EQ(commands(item).size(), 3);
    EXPECT_EQ(rect_command(item, 0)->rect, Rect2(1, 2, 16, 0));
    EXPECT_EQ(rect_command(item, 0)->texture, texture->get_rid());
}

TEST_F(ImageTextureTest, DeprecatedLoadWarnsOnceAndResetsTheFlags) {
    ImageLoaderPNG png;
    ImageLoader::add_image_format_loader(&png);
    TempDir dir;
    ASSERT_EQ(run_command("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGBA', (3, 5), (1, 2, 3, 4)).save('" +
                          (dir / "a.png").string() + "')\""),
              0);
    texture->set_flags(0);
    ReportCatcher reports;
    const String path = String::utf8((dir / "a.png").string().c_str());
    EXPECT_EQ(texture->load(path), OK);
    EXPECT_EQ(texture->get_flags(), 7u);
    EXPECT_EQ(texture->get_size(), Size2(3, 5));
    EXPECT_NE(texture->load(String::utf8((dir / "missing.png").string().c_str())), OK);
    EXPECT_EQ(texture->get_size(), Size2(3, 5));
    int warnings = 0;
    for (const Report& r : reports.reports())
        if (r.error == "This method has been deprecated and will be removed in the future.") warnings++;
    EXPECT_LE(warnings, 1) << "the warning is shown once per process";
    ImageLoader::remove_image_format_loader(&png);
}

TEST_F(ImageTextureTest, ReloadHookReportsAnUnreadablePath) {
    texture->create_from_image(opaque_image(2, 2));
    texture->set_path("res://nowhere/missing_texture.png");
    EXPECT_EQ(server_texture()->path, "res://nowhere/missing_texture.png");
    ReportCatcher reports;
    texture->call("_reload_hook", RID());
    EXPECT_TRUE(reports.has_message_containing("Cannot load image from path 'res://nowhere/missing_texture.png'."));
    EXPECT_EQ(server_texture()->uploads, 1);
    texture->set_path("");
}

} // namespace orvik::test
