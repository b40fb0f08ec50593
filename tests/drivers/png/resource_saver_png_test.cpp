// The PNG saver in the resource saver list: it takes image textures only
// (known by class name, since textures live above the drivers) and writes
// the texture's image as a PNG file.
#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/io/image_loader.h"
#include "core/io/resource_saver.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/register_driver_types.h"
#include "tests/core/image_builders.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

namespace {

// Stands in for the scene layer's texture: the saver only asks for its
// width and its image.
class ImageTexture : public Resource {
    ORVCLASS(ImageTexture, Resource);

public:
    Ref<Image> image;
    int get_width() const { return image.is_valid() ? image->get_width() : 0; }
    Ref<Image> get_data() const { return image; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("get_width", &ImageTexture::get_width);
        ClassDB::bind_method("get_data", &ImageTexture::get_data);
    }
};

class ResourceSaverPngTest : public orvik::test::ImageTestBase {
protected:
    static void SetUpTestSuite() {
        ImageTestBase::SetUpTestSuite();
        orvik::test::test_os();
        ClassDB::register_class<ImageTexture>();
        register_core_driver_types();
    }
    static void TearDownTestSuite() {
        ImageLoader::cleanup();
        unregister_core_driver_types();
        ImageTestBase::TearDownTestSuite();
    }
};

TEST_F(ResourceSaverPngTest, RecognisesImageTexturesOnly) {
    ResourceSaverPNG saver;
    Ref<ImageTexture> texture;
    texture.instance();
    Ref<Image> image = orvik::test::image_of(1, 1, Image::FORMAT_L8, {7});
    struct Case {
        RES resource;
        bool recognised;
    } cases[] = {{RES(), false}, {RES(image), false}, {RES(texture), true}};
    for (const Case& c : cases) {
        EXPECT_EQ(saver.recognize(c.resource), c.recognised);
        List<String> extensions;
        saver.get_recognized_extensions(c.resource, &extensions);
        EXPECT_EQ(extensions.size(), c.recognised ? 1 : 0);
        if (c.recognised) EXPECT_EQ(extensions.front()->get(), String("png"));
    }
    EXPECT_EQ(saver.get_class(), String("ResourceFormatSaver"));
}

TEST_F(ResourceSaverPngTest, SavesTheTexturesImageThroughTheSaverList) {
    orvik::test::TempDir dir;
    const String path = String::utf8((dir / "t.png").c_str());
    Ref<ImageTexture> texture;
    texture.instance();
    {
        orvik::test::ReportCatcher catcher;
        EXPECT_EQ(ResourceSaver::save(path, texture), ERR_INVALID_PARAMETER); // empty: nothing written
        EXPECT_FALSE(std::filesystem::exists(dir / "t.png"));
        Ref<Image> image = orvik::test::image_of(1, 1, Image::FORMAT_L8, {7});
        EXPECT_EQ(ResourceSaver::save(path, image), ERR_FILE_UNRECOGNIZED); // no saver takes a plain image
    }
    texture->image = orvik::test::image_of(2, 1, Image::FORMAT_RGBA8, {1, 2, 3, 255, 4, 5, 6, 255});
    ASSERT_EQ(ResourceSaver::save(path, texture), OK);
    Ref<Image> back;
    back.instance();
    ASSERT_EQ(back->load(path), OK);
    EXPECT_EQ(back->get_width(), 2);
    EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(orvik::test::bytes_of(back->get_data()), orvik::test::bytes_of(texture->image->get_data()));
}

} // namespace
