#include <gtest/gtest.h>

#include "core/image.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::level0_of;
using orvik::test::ReportCatcher;

class ImageConvertTest : public orvik::test::ImageTestBase {};

TEST_F(ImageConvertTest, ByteFormatsConvertByTheChannelRule) {
    struct Case {
        Image::Format from;
        Bytes in;
        Image::Format to;
        Bytes out;
    };
    const Case cases[] = {
        {Image::FORMAT_R8, {255}, Image::FORMAT_L8, {85}},
        {Image::FORMAT_RG8, {200, 100}, Image::FORMAT_L8, {100}},
        {Image::FORMAT_LA8, {7, 9}, Image::FORMAT_RGBA8, {7, 7, 7, 9}},
        {Image::FORMAT_L8, {7}, Image::FORMAT_RG8, {7, 7}},
        {Image::FORMAT_L8, {7}, Image::FORMAT_LA8, {7, 255}},
        {Image::FORMAT_R8, {30}, Image::FORMAT_RGBA8, {30, 0, 0, 255}},
        {Image::FORMAT_RGBA8, {10, 20, 31, 5}, Image::FORMAT_LA8, {20, 5}},
        {Image::FORMAT_RGBA8, {10, 20, 31, 5}, Image::FORMAT_RG8, {10, 20}},
        {Image::FORMAT_RGB8, {10, 20, 30}, Image::FORMAT_R8, {10}},
        {Image::FORMAT_LA8, {7, 9}, Image::FORMAT_L8, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Ref<Image> img = image_of(1, 1, c.from, c.in);
        img->convert(c.to);
        EXPECT_EQ(img->get_format(), c.to);
        EXPECT_EQ(bytes_of(img), c.out);
    }
}

TEST_F(ImageConvertTest, ColourPathAndMipmaps) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_RGB8, {255, 0, 0, 0, 0, 255, 128, 0, 128}, true);
    img->convert(Image::FORMAT_RGBAF);
    EXPECT_TRUE(img->has_mipmaps());
    img->lock();
    EXPECT_EQ(img->get_pixel(0, 0), Color(1, 0, 0, 1));
    img->unlock();
    img->convert(Image::FORMAT_RGB8);
    EXPECT_EQ(bytes_of(img), (Bytes{255, 0, 0, 0, 0, 255, 128, 0, 128}));

    // The packed formats have no mipmap builder: reported, flag dropped.
    ReportCatcher catcher;
    img->convert(Image::FORMAT_RGBA4444);
    EXPECT_TRUE(catcher.mentions("Cannot generate mipmaps in custom image formats."));
    EXPECT_FALSE(img->has_mipmaps());
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA4444);
}

TEST_F(ImageConvertTest, ConvertRefusals) {
    ReportCatcher catcher;
    Image empty;
    empty.convert(Image::FORMAT_RGBA8);
    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {4});
    img->convert(Image::FORMAT_L8);
    EXPECT_EQ(catcher.count(), 0u);
    img->lock();
    img->convert(Image::FORMAT_RGB8);
    EXPECT_TRUE(catcher.mentions("Cannot convert image when it is locked."));
    img->unlock();
    img->convert(Image::FORMAT_DXT1);
    EXPECT_TRUE(catcher.mentions("Cannot convert to <-> from compressed formats. Use compress() and decompress() instead."));
    EXPECT_EQ(bytes_of(img), Bytes{4});
}

TEST_F(ImageConvertTest, AlphaAnalyses) {
    EXPECT_EQ(image_of(2, 1, Image::FORMAT_RGBA8, {0, 0, 0, 0, 0, 0, 0, 255})->detect_alpha(), Image::ALPHA_BIT);
    EXPECT_EQ(image_of(2, 1, Image::FORMAT_RGBA8, {0, 0, 0, 254, 0, 0, 0, 255})->detect_alpha(), Image::ALPHA_NONE);
    EXPECT_EQ(image_of(2, 1, Image::FORMAT_LA8, {0, 0, 0, 128})->detect_alpha(), Image::ALPHA_BLEND);
    EXPECT_EQ(Image(4, 4, false, Image::FORMAT_DXT5).detect_alpha(), Image::ALPHA_BLEND);
    EXPECT_EQ(Image(1, 1, false, Image::FORMAT_RGBAF).detect_alpha(), Image::ALPHA_NONE);

    EXPECT_TRUE(Image(1, 1, false, Image::FORMAT_R8).is_invisible());
    EXPECT_TRUE(Image(1, 1, false, Image::FORMAT_RGBAF).is_invisible());
    EXPECT_FALSE(Image(1, 1, false, Image::FORMAT_RGB8).is_invisible());
    EXPECT_TRUE(Image(2, 2, false, Image::FORMAT_RGBA8).is_invisible());
    EXPECT_FALSE(image_of(1, 1, Image::FORMAT_LA8, {0, 1})->is_invisible());

    Ref<Image> img = image_of(4, 3, Image::FORMAT_LA8, Bytes(24, 0));
    EXPECT_EQ(img->get_used_rect(), Rect2());
    Bytes px(24, 0);
    px[(1 * 4 + 1) * 2 + 1] = 5;
    px[(2 * 4 + 2) * 2 + 1] = 5;
    img = image_of(4, 3, Image::FORMAT_LA8, px);
    img->lock();
    EXPECT_EQ(img->get_used_rect(), Rect2(1, 1, 2, 2));
    EXPECT_FALSE(img->is_locked()); // the analysis unlocks
    EXPECT_EQ(Image(5, 2, false, Image::FORMAT_RGB8).get_used_rect(), Rect2(0, 0, 5, 2));
}

TEST_F(ImageConvertTest, DetectedChannelsAndOptimize) {
    struct Case {
        Image::Format format;
        Bytes bytes;
        Image::DetectChannels channels;
    };
    const Case cases[] = {
        {Image::FORMAT_RGBA8, {9, 9, 9, 255}, Image::DETECTED_L},
        {Image::FORMAT_RGBA8, {9, 9, 9, 254}, Image::DETECTED_LA},
        {Image::FORMAT_RGB8, {9, 0, 0}, Image::DETECTED_R},
        {Image::FORMAT_RGB8, {9, 3, 0}, Image::DETECTED_RG},
        {Image::FORMAT_RGB8, {9, 3, 1}, Image::DETECTED_RGB},
        {Image::FORMAT_RGB8, {0, 3, 1}, Image::DETECTED_RGBA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_of(1, 1, c.format, c.bytes)->get_detected_channels(), c.channels);
    }
    Ref<Image> img = image_of(1, 1, Image::FORMAT_RGBA8, {9, 3, 0, 255});
    img->optimize_channels();
    EXPECT_EQ(img->get_format(), Image::FORMAT_RG8);
    ReportCatcher catcher;
    EXPECT_EQ(Image(4, 4, false, Image::FORMAT_DXT1).get_detected_channels(), Image::DETECTED_RGBA);
    EXPECT_EQ(Image().get_detected_channels(), Image::DETECTED_RGBA);
    EXPECT_EQ(catcher.count(), 2u);
}

TEST_F(ImageConvertTest, ColourSpaceTransforms) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_RGBA8, {255, 255, 255, 255, 200, 100, 50, 128});
    img->premultiply_alpha();
    EXPECT_EQ(bytes_of(img), (Bytes{254, 254, 254, 255, 100, 50, 25, 128}));

    img = image_of(2, 1, Image::FORMAT_RGBA8, {64, 128, 192, 77, 255, 0, 0, 0, 255, 0, 0, 0}, true);
    img->srgb_to_linear();
    // Level 1 (one pixel) is mapped too.
    EXPECT_EQ(bytes_of(img), (Bytes{13, 55, 134, 77, 255, 0, 0, 0, 255, 0, 0, 0}));
    ReportCatcher catcher;
    Ref<Image> grey = image_of(1, 1, Image::FORMAT_L8, {64});
    grey->srgb_to_linear();
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(bytes_of(grey), Bytes{64});

    Ref<Image> rgbe = image_of(1, 1, Image::FORMAT_RGBE9995, {0x00, 0x01, 0x02, 0x84}); // (1, 1, 1)
    Ref<Image> srgb = rgbe->rgbe_to_srgb();
    ASSERT_TRUE(srgb.is_valid());
    EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
    EXPECT_EQ(bytes_of(srgb), (Bytes{255, 255, 255}));
    EXPECT_TRUE(grey->rgbe_to_srgb().is_null());
}

TEST_F(ImageConvertTest, FixAlphaEdgesTakesTheNearestOpaqueColour) {
    // Row 0: opaque red at x 0 and blue (alpha 20, just opaque enough) at x 2.
    Bytes px(7 * 2 * 4, 0);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &px[size_t(y * 7 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    set(0, 0, 255, 0, 0, 255);
    set(2, 0, 0, 0, 255, 20);
    set(6, 1, 1, 2, 3, 19);
    Ref<Image> img = image_of(7, 2, Image::FORMAT_RGBA8, px);
    img->fix_alpha_edges();
    Bytes out = bytes_of(img);
    auto rgb = [&](int x, int y) { return Bytes(&out[size_t(y * 7 + x) * 4], &out[size_t(y * 7 + x) * 4 + 4]); };
    // (1, 0) is as near to both: the first in scan order wins.
    EXPECT_EQ(rgb(1, 0), (Bytes{255, 0, 0, 0}));
    EXPECT_EQ(rgb(3, 0), (Bytes{0, 0, 255, 0}));
    // (6, 1) is 4 columns and a row from the blue pixel: within reach; alpha stays.
    EXPECT_EQ(rgb(6, 1), (Bytes{0, 0, 255, 19}));

    ReportCatcher catcher;
    img->lock();
    img->fix_alpha_edges();
    EXPECT_TRUE(catcher.mentions("Cannot modify image when it is locked."));
    img->unlock();
}

TEST_F(ImageConvertTest, NormalMapTransforms) {
    Ref<Image> flat = image_of(2, 2, Image::FORMAT_L8, {40, 40, 40, 40});
    flat->bumpmap_to_normalmap();
    EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(bytes_of(flat), (Bytes{127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255}));

    Ref<Image> xy = image_of(1, 1, Image::FORMAT_RGB8, {10, 20, 30});
    xy->normalmap_to_xy();
    EXPECT_EQ(xy->get_format(), Image::FORMAT_LA8);
    EXPECT_EQ(bytes_of(xy), (Bytes{20, 10}));

    // A refused conversion stops it before any byte is moved.
    ReportCatcher catcher;
    Image dxt(4, 4, false, Image::FORMAT_DXT5);
    dxt.normalmap_to_xy();
    EXPECT_EQ(dxt.get_format(), Image::FORMAT_DXT5);
    EXPECT_EQ(bytes_of(dxt.get_data()), Bytes(16, 0));

    Ref<Image> n = image_of(1, 1, Image::FORMAT_RGB8, {255, 128, 128});
    n->normalize();
    EXPECT_EQ(bytes_of(n), (Bytes{254, 127, 127}));
}

// Thin compression hooks: one packs into DXT1 blocks of zeros, one refuses.
static void image_test_compress_to_dxt1(Image* p_image, float, Image::CompressSource) {
    PoolVector<uint8_t> blocks;
    blocks.resize(int(Image::get_image_data_size(p_image->get_width(), p_image->get_height(), Image::FORMAT_DXT1)));
    p_image->create(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_DXT1, blocks);
}
static void image_test_compress_refuse(Image*, float, Image::CompressSource) {}
static void image_test_decompress_nothing(Image*) {}
static void image_test_decompress_bc(Image* p_image) {
    p_image->create(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8);
}

TEST_F(ImageConvertTest, CompressAndDecompressThroughHooks) {
    ReportCatcher catcher;
    Ref<Image> img = image_of(4, 4, Image::FORMAT_RGBA8, Bytes(64, 1));
    EXPECT_EQ(img->compress(Image::COMPRESS_ETC), ERR_UNAVAILABLE);
    EXPECT_EQ(img->compress(Image::CompressMode(6)), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(catcher.mentions("Invalid compress mode."));
    // A negative mode from a script must not index the hook table.
    EXPECT_EQ(img->compress(Image::CompressMode(-1)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(img->compress(Image::COMPRESS_S3TC, Image::CompressSource(4)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(img->compress(Image::COMPRESS_S3TC, Image::CompressSource(-2)), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(catcher.mentions("Invalid compress source."));
    EXPECT_EQ(img->decompress(), ERR_UNAVAILABLE);

    auto* saved_bc = Image::_image_compress_bc_func;
    auto* saved_bptc = Image::_image_compress_bptc_func;
    auto* saved_dbc = Image::_image_decompress_bc;
    Image::set_compress_bc_func(image_test_compress_to_dxt1);
    Image::set_compress_bptc_func(image_test_compress_refuse);
    Image::_image_decompress_bc = image_test_decompress_bc;
    // A hook that did nothing is a failure, not success.
    EXPECT_EQ(img->compress(Image::COMPRESS_BPTC), FAILED);
    EXPECT_EQ(img->compress(Image::COMPRESS_S3TC), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_DXT1);
    EXPECT_EQ(img->decompress(), OK);
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
    Image::_image_decompress_bc = image_test_decompress_nothing;
    Ref<Image> dxt = image_of(4, 4, Image::FORMAT_DXT1, Bytes(8, 0));
    EXPECT_EQ(dxt->decompress(), FAILED);
    Image::_image_compress_bc_func = saved_bc;
    Image::_image_compress_bptc_func = saved_bptc;
    Image::_image_decompress_bc = saved_dbc;
}

} // namespace
