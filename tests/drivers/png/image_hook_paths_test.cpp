// The Image hook paths on real data: JPEG made by Pillow, WebP made by
// cwebp, S3TC blocks made by libsquish, each behind a thin test hook.

#include <gtest/gtest.h>

#include <string>

#include "core/image.h"
#include "core/io/image_loader.h"
#include "drivers/register_driver_types.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"
#include "tests/support/image_hooks.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::pool_bytes;
using orvik::test::ReportCatcher;

class ImageHookPathsTest : public orvik::test::ImageTestBase {
protected:
    static void SetUpTestSuite() {
        ImageTestBase::SetUpTestSuite();
        register_core_driver_types();
        orvik::test::install_image_hooks();
    }
    static void TearDownTestSuite() {
        orvik::test::remove_image_hooks();
        ImageLoader::cleanup();
        unregister_core_driver_types();
        ImageTestBase::TearDownTestSuite();
    }

    // A file made by a shell command in a fresh folder; "$D" names the folder.
    static Bytes made_by(const std::string& p_command, const char* p_name) {
        orvik::test::TempDir dir;
        EXPECT_EQ(orvik::test::run_command("D=" + dir.path().string() + "; " + p_command), 0) << p_command;
        const std::string s = orvik::test::read_file(dir / p_name);
        return Bytes(s.begin(), s.end());
    }
};

const char* hook_paths_pillow = "/usr/bin/python3 -c \"from PIL import Image; ";

TEST_F(ImageHookPathsTest, JpegThroughTheMemoryConstructorAndBuffer) {
    const Bytes jpg = made_by(std::string(hook_paths_pillow) +
                                  "Image.new('RGB', (16, 8), (200, 40, 90)).save('$D/a.jpg', quality=95)\"",
                              "a.jpg");
    ASSERT_GT(jpg.size(), 100u);
    {
        // The PNG decoder refuses it first (and says so), then the JPEG one reads it.
        ReportCatcher catcher;
        Image img(jpg.data(), int(jpg.size()));
        EXPECT_GE(catcher.count(), 1u);
        ASSERT_FALSE(img.empty());
        EXPECT_EQ(img.get_format(), Image::FORMAT_RGB8);
        img.lock();
        const Color c = img.get_pixel(5, 5);
        img.unlock();
        EXPECT_NEAR(c.r * 255, 200, 3);
        EXPECT_NEAR(c.g * 255, 40, 3);
        EXPECT_NEAR(c.b * 255, 90, 3);
    }
    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {1});
    EXPECT_EQ(img->load_jpg_from_buffer(pool_bytes(jpg)), OK);
    EXPECT_EQ(img->get_width(), 16);

    ReportCatcher catcher;
    const Bytes junk = {1, 2, 3, 4, 5};
    Image none(junk.data(), int(junk.size()));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(img->load_jpg_from_buffer(pool_bytes(junk)), ERR_PARSE_ERROR);
    EXPECT_EQ(img->get_width(), 16);
}

TEST_F(ImageHookPathsTest, WebpThroughItsBuffer) {
    const Bytes webp = made_by(std::string(hook_paths_pillow) +
                                   "Image.new('RGBA', (3, 2), (10, 20, 30, 128)).save('$D/a.png')\" && "
                                   "cwebp -quiet -lossless -exact $D/a.png -o $D/a.webp",
                               "a.webp");
    ASSERT_FALSE(webp.empty());
    Ref<Image> img;
    img.instance();
    EXPECT_EQ(img->load_webp_from_buffer(pool_bytes(webp)), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(bytes_of(img), (Bytes{10, 20, 30, 128, 10, 20, 30, 128, 10, 20, 30, 128, 10, 20, 30, 128, 10, 20, 30,
                                    128, 10, 20, 30, 128}));
    ReportCatcher catcher;
    EXPECT_EQ(img->load_tga_from_buffer(pool_bytes(webp)), ERR_UNAVAILABLE);
    EXPECT_TRUE(catcher.mentions("TGA module was not installed."));
    EXPECT_EQ(img->load_bmp_from_buffer(pool_bytes(webp)), ERR_UNAVAILABLE);
    EXPECT_TRUE(catcher.mentions("BMP module isn't enabled"));
}

TEST_F(ImageHookPathsTest, S3tcRoundTripAndPngOfACompressedImage) {
    Ref<Image> img;
    img.instance();
    img->create(8, 8, false, Image::FORMAT_RGBA8);
    img->fill(Color(1, 0, 0, 1));
    ASSERT_EQ(img->compress(Image::COMPRESS_S3TC, Image::COMPRESS_SOURCE_SRGB, 0.7f), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_DXT1);
    EXPECT_EQ(img->get_data().size(), 32);

    // The PNG encoder decompresses a copy; the image itself stays compressed.
    Ref<Image> back;
    back.instance();
    ASSERT_EQ(back->load_png_from_buffer(img->save_png_to_buffer()), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_DXT1);
    back->lock();
    EXPECT_EQ(back->get_pixel(3, 3), Color(1, 0, 0, 1));
    back->unlock();

    ASSERT_EQ(img->decompress(), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
    img->lock();
    EXPECT_EQ(img->get_pixel(7, 7), Color(1, 0, 0, 1));
    img->unlock();
}

} // namespace
