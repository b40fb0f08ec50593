#include <gtest/gtest.h>

#include "core/image.h"
#include "core/math/half_float.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::ReportCatcher;

class ImageMipmapsTest : public orvik::test::ImageTestBase {};

TEST_F(ImageMipmapsTest, AveragesRoundHalfUp) {
    const uint8_t cases[][5] = {{1, 2, 2, 2, 2}, {0, 0, 0, 1, 0}, {0, 0, 1, 1, 1}, {255, 255, 255, 255, 255}};
    for (const auto& c : cases) {
        uint8_t out;
        Image::average_4_uint8(out, c[0], c[1], c[2], c[3]);
        EXPECT_EQ(out, c[4]);
    }
}

TEST_F(ImageMipmapsTest, OddSidesDropTheLastColumnAndRow) {
    Ref<Image> img = image_of(5, 3, Image::FORMAT_L8, {0, 4, 8, 12, 99, 4, 8, 12, 16, 99, 99, 99, 99, 99, 99});
    ASSERT_EQ(img->generate_mipmaps(), OK);
    EXPECT_TRUE(img->has_mipmaps());
    Bytes out = bytes_of(img);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(Bytes(out.begin() + 15, out.end()), (Bytes{4, 12, 8}));
}

TEST_F(ImageMipmapsTest, ChainShapes) {
    Image one(1, 1, false, Image::FORMAT_RGBA8);
    EXPECT_EQ(one.generate_mipmaps(), OK);
    EXPECT_TRUE(one.has_mipmaps());
    EXPECT_EQ(one.get_data().size(), 4);

    Image wide(256, 64, false, Image::FORMAT_RGBA8);
    EXPECT_EQ(wide.generate_mipmaps(), OK);
    EXPECT_EQ(wide.get_mipmap_count(), 8);
    EXPECT_EQ(wide.get_data().size(), 87388);

    // Generating again rebuilds the whole chain from level 0.
    Ref<Image> img = image_of(2, 1, Image::FORMAT_R8, {10, 20, 99}, true);
    EXPECT_EQ(img->generate_mipmaps(), OK);
    EXPECT_EQ(bytes_of(img), (Bytes{10, 20, 15}));
    img->clear_mipmaps();
    EXPECT_FALSE(img->has_mipmaps());
    EXPECT_EQ(bytes_of(img), (Bytes{10, 20}));
    img->clear_mipmaps();
    EXPECT_EQ(bytes_of(img), (Bytes{10, 20}));
}

TEST_F(ImageMipmapsTest, RenormalizedBytesDriftOneStepDown) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_RGB8, {128, 128, 255, 128, 128, 255, 128, 128, 255, 128, 128, 255});
    ASSERT_EQ(img->generate_mipmaps(true), OK);
    Bytes out = bytes_of(img);
    EXPECT_EQ(Bytes(out.begin() + 12, out.end()), (Bytes{127, 127, 254}));

    img = image_of(1, 1, Image::FORMAT_RGBA8, {255, 128, 128, 9});
    uint8_t px[4] = {255, 128, 128, 9};
    Image::renormalize_uint8(px);
    EXPECT_EQ(Bytes(px, px + 4), (Bytes{254, 127, 127, 9}));
}

TEST_F(ImageMipmapsTest, FloatAndHalfAndSharedExponentLevels) {
    Ref<Image> rf = image_of(2, 1, Image::FORMAT_RF, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}); // 1, 2
    ASSERT_EQ(rf->generate_mipmaps(), OK);
    Bytes out = bytes_of(rf);
    float level1;
    memcpy(&level1, &out[8], 4);
    EXPECT_EQ(level1, 1.5f);

    // A mean below 2^-14 in magnitude becomes +0.
    const uint16_t tiny = float_to_half(0.0001f), neg = float_to_half(-0.0001f);
    uint16_t res;
    Image::average_4_half(res, tiny, tiny, tiny, neg);
    EXPECT_EQ(res, 0);
    Image::average_4_half(res, 0x3C00, 0x3C00, 0x4000, 0x4000);
    EXPECT_EQ(res, float_to_half(1.5f));

    uint16_t zero[3] = {0x8000, 0, 0};
    Image::renormalize_half(zero);
    EXPECT_EQ(zero[0], 0);

    uint32_t w;
    const uint32_t one = 0x84020100; // (1, 1, 1)
    Image::average_4_rgbe9995(w, one, one, one, one);
    EXPECT_EQ(w, one);
}

TEST_F(ImageMipmapsTest, Refusals) {
    ReportCatcher catcher;
    Image packed(2, 2, false, Image::FORMAT_RGBA4444);
    EXPECT_EQ(packed.generate_mipmaps(), ERR_UNAVAILABLE);
    EXPECT_TRUE(catcher.mentions("Cannot generate mipmaps in custom image formats."));
    Image dxt(4, 4, false, Image::FORMAT_DXT1);
    EXPECT_EQ(dxt.generate_mipmaps(), ERR_UNAVAILABLE);
    EXPECT_TRUE(catcher.mentions("Cannot generate mipmaps in compressed or custom image formats."));
    Image empty;
    EXPECT_EQ(empty.generate_mipmaps(), ERR_UNCONFIGURED);
    Image locked(2, 2, false, Image::FORMAT_L8);
    locked.lock();
    EXPECT_EQ(locked.generate_mipmaps(), ERR_UNAVAILABLE);
    EXPECT_TRUE(catcher.mentions("Cannot modify image when it is locked."));
    locked.unlock();

    // A locked image keeps its chain and says so.
    Image chain(2, 2, true, Image::FORMAT_L8);
    chain.lock();
    catcher.clear();
    chain.clear_mipmaps();
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_TRUE(chain.has_mipmaps());
    EXPECT_EQ(chain.get_data().size(), 5);
    chain.unlock();
}

} // namespace
