#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/io/image_loader.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/register_driver_types.h"
#include "tests/core/image_builders.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::pool_bytes;
using orvik::test::ReportCatcher;
using orvik::test::s8;

std::string png_fixture_script(const char* p_name) {
    return std::string("/usr/bin/python3 ") + orvik::test::source_dir() + "/tests/drivers/png/" + p_name;
}

// The PNG files made once per program by Pillow, with their expected bytes.
const orvik::test::TempDir& png_fixtures() {
    static orvik::test::TempDir dir;
    static bool made = orvik::test::run_command(png_fixture_script("png_fixtures.py") + " " + dir.path().string()) == 0;
    EXPECT_TRUE(made);
    return dir;
}

Bytes png_file_bytes(const std::filesystem::path& p_path) {
    const std::string s = orvik::test::read_file(p_path);
    return Bytes(s.begin(), s.end());
}

class PngDriverTest : public orvik::test::ImageTestBase {
protected:
    static void SetUpTestSuite() {
        ImageTestBase::SetUpTestSuite();
        orvik::test::test_os();
        register_core_driver_types();
    }
    static void TearDownTestSuite() {
        ImageLoader::cleanup();
        unregister_core_driver_types();
        ImageTestBase::TearDownTestSuite();
    }

    static Ref<Image> decode(const Bytes& p_png) {
        return ImageLoaderPNG::load_mem_png(p_png.data(), int(p_png.size()));
    }

    // Pillow's reading of a PNG stream: "mode width height hex".
    static std::string pillow_reading(const Bytes& p_png) {
        orvik::test::TempDir dir;
        dir.write("out.png", std::string(p_png.begin(), p_png.end()));
        EXPECT_EQ(orvik::test::run_command("pngcheck -q " + (dir / "out.png").string()), 0);
        const std::string out = (dir / "reading.txt").string();
        orvik::test::run_command(png_fixture_script("png_readback.py") + " " + (dir / "out.png").string() + " > " + out);
        std::string text = orvik::test::read_file(out);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    static std::string hex(const Bytes& p_bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (uint8_t b : p_bytes) out += std::string{digits[b >> 4], digits[b & 15]};
        return out;
    }
};

TEST_F(PngDriverTest, DecodesEveryColourType) {
    struct Case {
        const char* name;
        Image::Format format;
        int width;
    };
    const Case cases[] = {
        {"rgba", Image::FORMAT_RGBA8, 5},        {"rgb", Image::FORMAT_RGB8, 5},
        {"grey", Image::FORMAT_L8, 5},           {"grey_trns", Image::FORMAT_LA8, 5},
        {"grey16", Image::FORMAT_L8, 5},         {"palette", Image::FORMAT_RGB8, 5},
        {"palette_trns", Image::FORMAT_RGBA8, 5}, {"interlaced", Image::FORMAT_RGB8, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> img = decode(png_file_bytes(png_fixtures() / (std::string(c.name) + ".png")));
        ASSERT_TRUE(img.is_valid());
        EXPECT_EQ(img->get_format(), c.format);
        EXPECT_EQ(img->get_width(), c.width);
        EXPECT_FALSE(img->has_mipmaps());
        EXPECT_EQ(bytes_of(img), png_file_bytes(png_fixtures() / (std::string(c.name) + ".bin")));
    }
}

TEST_F(PngDriverTest, EncodedStreamsReadBackInPillow) {
    struct Case {
        Image::Format format;
        Bytes pixels;
        std::string reading;
    };
    const Case cases[] = {
        {Image::FORMAT_L8, {0, 128, 255}, "L 3 1 0080ff"},
        {Image::FORMAT_LA8, {1, 2, 3, 4, 5, 6}, "LA 3 1 010203040506"},
        {Image::FORMAT_RGB8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "RGB 3 1 010203040506070809"},
        // All-opaque RGBA stays RGBA.
        {Image::FORMAT_RGBA8, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}, "RGBA 3 1 010203ff040506ff070809ff"},
        // Packed and float formats report no alpha: saved as RGB.
        {Image::FORMAT_RGBA4444, {0x00, 0xF0, 0x00, 0x0F, 0xF0, 0x00}, "RGB 3 1 ff000000ff000000ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        Ref<Image> img = image_of(3, 1, c.format, c.pixels);
        PoolVector<uint8_t> png = img->save_png_to_buffer();
        ASSERT_GT(png.size(), 8);
        EXPECT_EQ(pillow_reading(bytes_of(png)), c.reading);
        EXPECT_EQ(bytes_of(img), c.pixels); // the caller's image is never changed
    }

    Image f(1, 1, false, Image::FORMAT_RF);
    f.lock();
    f.set_pixel(0, 0, Color(0.5f, 0, 0));
    f.unlock();
    EXPECT_EQ(pillow_reading(bytes_of(f.save_png_to_buffer())), "RGB 1 1 7f0000");
}

TEST_F(PngDriverTest, OnlyLevelZeroIsWrittenAndPrefixesStay) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_L8, {10, 20, 15}, true);
    PoolVector<uint8_t> buffer = pool_bytes({'a', 'b'});
    ASSERT_EQ(PNGDriverCommon::image_to_png(img, buffer), OK);
    Bytes all = bytes_of(buffer);
    EXPECT_EQ(all[0], 'a');
    EXPECT_EQ(all[1], 'b');
    Ref<Image> back = decode(Bytes(all.begin() + 2, all.end()));
    ASSERT_TRUE(back.is_valid());
    EXPECT_FALSE(back->has_mipmaps());
    EXPECT_EQ(bytes_of(back), (Bytes{10, 20}));

    ReportCatcher catcher;
    PoolVector<uint8_t> untouched = pool_bytes({1});
    EXPECT_NE(PNGDriverCommon::image_to_png(Ref<Image>(), untouched), OK);
    EXPECT_EQ(bytes_of(untouched), Bytes{1});
    EXPECT_NE(PNGDriverCommon::image_to_png(image_of(4, 4, Image::FORMAT_DXT1, Bytes(8)), untouched), OK);
    EXPECT_EQ(bytes_of(untouched), Bytes{1});
}

TEST_F(PngDriverTest, DamagedStreamsAreRefused) {
    const Bytes good = png_file_bytes(png_fixtures() / "rgba.png");
    std::vector<Bytes> damaged;
    for (size_t keep : {size_t(0), size_t(7), size_t(33), good.size() / 2, good.size() - 13})
        damaged.push_back(Bytes(good.begin(), good.begin() + long(keep)));
    Bytes flipped = good;
    flipped[good.size() - 20] ^= 0x5A; // inside the image data: its checksum fails
    damaged.push_back(flipped);
    Bytes bad_header = good;
    bad_header[16] = 0x7F; // an absurd width
    damaged.push_back(bad_header);

    for (const Bytes& d : damaged) {
        ReportCatcher catcher;
        EXPECT_TRUE(decode(d).is_null()) << d.size();
        EXPECT_GE(catcher.count(), 1u);
        Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {9});
        if (!d.empty()) EXPECT_NE(img->load_png_from_buffer(pool_bytes(d)), OK);
        EXPECT_EQ(bytes_of(img), Bytes{9});
    }
}

// A decodable stream the engine cannot hold must not "load" as an empty image.
TEST_F(PngDriverTest, OversizeIsInvalidData) {
    const Bytes wide = png_file_bytes(png_fixtures() / "too_wide.png");
    ReportCatcher catcher;
    Ref<Image> img;
    img.instance();
    EXPECT_EQ(PNGDriverCommon::png_to_image(wide.data(), wide.size(), false, img), ERR_INVALID_DATA);
    EXPECT_TRUE(img->empty());
    EXPECT_TRUE(decode(wide).is_null());
}

TEST_F(PngDriverTest, LosslessPacking) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_RGBA8, Bytes(16, 77));
    PoolVector<uint8_t> packed = Image::png_packer(img);
    Bytes bytes = bytes_of(packed);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'P', 'N', 'G', ' ', 0x89, 'P', 'N', 'G'}));
    Ref<Image> back = Image::png_unpacker(packed);
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(bytes_of(back), Bytes(16, 77));

    ReportCatcher catcher;
    EXPECT_TRUE(Image::png_unpacker(pool_bytes(Bytes(bytes.begin() + 4, bytes.end()))).is_null());
    EXPECT_TRUE(Image::png_unpacker(pool_bytes({'P', 'N', 'G'})).is_null());
}

TEST_F(PngDriverTest, HooksLoadersAndFiles) {
    const Bytes png = png_file_bytes(png_fixtures() / "rgb.png");
    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {1}, false);
    img->create(2, 2, true, Image::FORMAT_L8);
    EXPECT_EQ(img->load_png_from_buffer(pool_bytes(png)), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGB8);
    EXPECT_FALSE(img->has_mipmaps());

    Image from_memory(png.data(), int(png.size()));
    EXPECT_EQ(bytes_of(from_memory.get_data()), png_file_bytes(png_fixtures() / "rgb.bin"));

    orvik::test::TempDir dir;
    const String saved = s8((dir / "saved.png").string());
    EXPECT_EQ(img->save_png(saved), OK);
    Ref<Image> loaded;
    loaded.instance();
    const String upper = s8(dir.write("COPY.PNG", orvik::test::read_file(dir / "saved.png")).string());
    EXPECT_EQ(loaded->load(upper), OK);
    EXPECT_EQ(bytes_of(loaded), bytes_of(img));
    EXPECT_EQ(pillow_reading(png_file_bytes(dir / "saved.png")).substr(0, 8), "RGB 5 3 ");

    ReportCatcher catcher;
    EXPECT_NE(img->save_png(s8((dir / "no" / "such" / "dir.png").string())), OK);

    // An image resource file naming png.
    std::string res = "OVIM";
    res += std::string("\x03\0\0\0", 4) + "png" + std::string(png.begin(), png.end());
    Ref<ResourceFormatLoaderImage> res_loader;
    res_loader.instance();
    Error err;
    Ref<Image> from_res = res_loader->load(s8(dir.write("a.image", res).string()), "", &err);
    EXPECT_EQ(err, OK);
    ASSERT_TRUE(from_res.is_valid());
    EXPECT_EQ(from_res->get_width(), 5);
}

} // namespace
