#include <gtest/gtest.h>

#include <cmath>

#include "core/image.h"
#include "core/image_scalers.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::level0_of;
using orvik::test::ReportCatcher;

class ImageResizeTest : public orvik::test::ImageTestBase {};

template <void (*kernel)(const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t)>
Bytes scaled_by(const Bytes& p_src, uint32_t p_sw, uint32_t p_sh, uint32_t p_dw, uint32_t p_dh, int p_cc = 1) {
    Bytes out(size_t(p_dw) * p_dh * p_cc, 0xEE);
    kernel(p_src.data(), out.data(), p_sw, p_sh, p_dw, p_dh);
    return out;
}

TEST_F(ImageResizeTest, NearestSamplesTopLeftCorners) {
    EXPECT_EQ((scaled_by<_scale_nearest<1, uint8_t>>({1, 2, 3, 4}, 4, 1, 2, 1)), (Bytes{1, 3}));
    EXPECT_EQ((scaled_by<_scale_nearest<1, uint8_t>>({1, 2}, 2, 1, 4, 1)), (Bytes{1, 1, 2, 2}));
}

TEST_F(ImageResizeTest, BilinearFixedPoint) {
    EXPECT_EQ((scaled_by<_scale_bilinear<1, uint8_t>>({0, 255}, 2, 1, 4, 1)), (Bytes{0, 63, 191, 255}));
    EXPECT_EQ((scaled_by<_scale_bilinear<2, uint8_t>>({7, 200}, 1, 1, 2, 2, 2)), (Bytes{7, 200, 7, 200, 7, 200, 7, 200}));
    const Bytes src = {0, 10, 250, 3, 77, 128, 9, 255, 1};
    EXPECT_EQ((scaled_by<_scale_bilinear<1, uint8_t>>(src, 3, 3, 3, 3)), src);
    // Float: the weights are the fixed-point ones over 256.
    const float in[2] = {0.0f, 1.0f};
    float out[4];
    _scale_bilinear<1, float>(reinterpret_cast<const uint8_t*>(in), reinterpret_cast<uint8_t*>(out), 2, 1, 4, 1);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 0.75f);
}

TEST_F(ImageResizeTest, BicubicEdgesAndExactDoubling) {
    EXPECT_EQ(_bicubic_interp_kernel(0.5), 0.5625);
    EXPECT_EQ(_bicubic_interp_kernel(-1.5), -0.0625);
    EXPECT_EQ(_bicubic_interp_kernel(2.5), 0.0);
    EXPECT_EQ(_bicubic_interp_kernel(NAN), 0.0);

    // The first row and column weigh 1.0625 in all: a uniform 100 gives 113
    // in the corner, 106 along the edges and 100 inside.
    Bytes out = scaled_by<_scale_cubic<1, uint8_t>>(Bytes(64, 100), 8, 8, 5, 5);
    EXPECT_EQ(out[0], 113);
    EXPECT_EQ(out[3], 106);
    EXPECT_EQ(out[5 * 3], 106);
    EXPECT_EQ(out[5 * 2 + 2], 100);

    Bytes src(16);
    for (int i = 0; i < 16; i++) src[i] = uint8_t(i * 13);
    out = scaled_by<_scale_cubic<1, uint8_t>>(src, 4, 4, 8, 8);
    for (int l = 0; l < 4; l++)
        for (int k = 0; k < 4; k++) EXPECT_EQ(out[(2 * l + 1) * 8 + 2 * k + 1], src[l * 4 + k]);
}

TEST_F(ImageResizeTest, LanczosKeepsUniformAndOvershootsOnlyInFloat) {
    for (auto dims : {std::pair<uint32_t, uint32_t>{3, 7}, {16, 5}}) {
        Bytes out = scaled_by<_scale_lanczos<2, uint8_t>>(Bytes(size_t(dims.first) * 4 * 2, 77), dims.first, 4,
                                                        dims.second, 3, 2);
        for (uint8_t v : out) EXPECT_EQ(v, 77);
    }
    float step[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float fout[16];
    _scale_lanczos<1, float>(reinterpret_cast<const uint8_t*>(step), reinterpret_cast<uint8_t*>(fout), 8, 1, 16, 1);
    float lo = 1, hi = 0;
    for (float v : fout) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_LT(lo, 0.0f);
    EXPECT_GT(hi, 1.0f);
    const Bytes bstep = {0, 0, 0, 0, 255, 255, 255, 255};
    Bytes bout = scaled_by<_scale_lanczos<1, uint8_t>>(bstep, 8, 1, 16, 1);
    EXPECT_EQ(bout.front(), 0);
    EXPECT_EQ(bout.back(), 255);
}

TEST_F(ImageResizeTest, ResizeChecksInOrder) {
    struct Case {
        int w, h;
        const char* message;
    };
    const Case cases[] = {
        {0, 1, "Image width must be greater than 0."},
        {1, -1, "Image height must be greater than 0."},
        {16385, 1, "Image width cannot be greater than 16384."},
        {1, 16385, "Image height cannot be greater than 16384."},
    };
    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {9});
    for (const Case& c : cases) {
        ReportCatcher catcher;
        img->resize(c.w, c.h);
        EXPECT_TRUE(catcher.mentions(c.message)) << c.message;
    }
    ReportCatcher catcher;
    Image().resize(2, 2);
    EXPECT_TRUE(catcher.mentions("Cannot resize image before creating it, use create() or create_from_data() first."));
    Image(4, 4, false, Image::FORMAT_DXT1).resize(8, 8);
    EXPECT_TRUE(catcher.mentions("Cannot resize in compressed or custom image formats."));
    img->lock();
    img->resize(2, 2);
    EXPECT_TRUE(catcher.mentions("Cannot resize image when it is locked."));
    img->unlock();
    img->resize(2, 2, Image::Interpolation(7));
    EXPECT_EQ(img->get_width(), 1);
    img->resize(16384, 1);
    EXPECT_EQ(img->get_width(), 16384);
}

TEST_F(ImageResizeTest, ResizeKeepsOrRegeneratesMipmaps) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_L8, {0, 100, 200, 40, 77}, true);
    img->resize(2, 2);
    EXPECT_EQ(bytes_of(img), (Bytes{0, 100, 200, 40, 77}));
    img->resize(4, 2, Image::INTERPOLATE_NEAREST);
    EXPECT_TRUE(img->has_mipmaps());
    EXPECT_EQ(bytes_of(img), (Bytes{0, 0, 100, 100, 200, 200, 40, 40, 100, 70, 85}));
}

TEST_F(ImageResizeTest, TrilinearPicksAndBlendsLevels) {
    Image base(256, 256, false, Image::FORMAT_L8);
    base.lock();
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) base.set_pixel(x, y, Color(float((x * 7 + y * 3) % 256) / 255.0f, 0, 0));
    base.unlock();
    Ref<Image> plain = base.duplicate();
    Ref<Image> bilinear = base.duplicate();
    plain->resize(77, 77, Image::INTERPOLATE_TRILINEAR);
    bilinear->resize(77, 77, Image::INTERPOLATE_BILINEAR);
    EXPECT_EQ(bytes_of(plain), bytes_of(bilinear));

    Ref<Image> mm = base.duplicate();
    mm->generate_mipmaps();
    Bytes chain = bytes_of(mm);
    Ref<Image> half = mm->duplicate();
    half->resize(128, 128, Image::INTERPOLATE_TRILINEAR);
    EXPECT_EQ(level0_of(half), Bytes(chain.begin() + 65536, chain.begin() + 65536 + 128 * 128));

    // Level 1.73: levels 1 and 2 scaled and blended with a = 68.
    Ref<Image> odd = mm->duplicate();
    odd->resize(77, 77, Image::INTERPOLATE_TRILINEAR);
    Bytes l1 = scaled_by<_scale_bilinear<1, uint8_t>>(Bytes(chain.begin() + 65536, chain.begin() + 81920), 128, 128, 77, 77);
    Bytes l2 = scaled_by<_scale_bilinear<1, uint8_t>>(Bytes(chain.begin() + 81920, chain.begin() + 86016), 64, 64, 77, 77);
    Bytes expected(77 * 77);
    for (size_t i = 0; i < expected.size(); i++) expected[i] = uint8_t((l1[i] * 68 + l2[i] * 188) >> 8);
    EXPECT_EQ(level0_of(odd), expected);
    EXPECT_TRUE(odd->has_mipmaps());
}

TEST_F(ImageResizeTest, PackedFormatsResampleThroughColours) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_RGBA4444, {0x5A, 0xC3, 0x5A, 0xC3, 0x5A, 0xC3, 0x5A, 0xC3});
    img->resize(3, 5);
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA4444);
    EXPECT_EQ(bytes_of(img).size(), 30u);
    for (size_t i = 0; i < 30; i += 2) EXPECT_EQ(bytes_of(img)[i + 1], 0xC3) << i;

    Image rgbe(2, 1, false, Image::FORMAT_RGBE9995);
    rgbe.lock();
    rgbe.set_pixel(0, 0, Color(1, 1, 1));
    rgbe.set_pixel(1, 0, Color(1, 1, 1));
    rgbe.unlock();
    rgbe.resize(4, 1);
    rgbe.lock();
    EXPECT_EQ(rgbe.get_pixel(3, 0), Color(1, 1, 1));
    rgbe.unlock();
}

TEST_F(ImageResizeTest, ResizeToPowerOfTwo) {
    Image img(100, 30, false, Image::FORMAT_L8);
    img.resize_to_po2();
    EXPECT_EQ(img.get_size(), Vector2(128, 32));
    Image sq(100, 30, false, Image::FORMAT_L8);
    sq.resize_to_po2(true);
    EXPECT_EQ(sq.get_size(), Vector2(128, 128));
}

TEST_F(ImageResizeTest, ShrinkByHalf) {
    Ref<Image> img = image_of(5, 3, Image::FORMAT_L8, {0, 4, 8, 12, 99, 4, 8, 12, 16, 99, 99, 99, 99, 99, 99});
    img->shrink_x2();
    EXPECT_EQ(img->get_size(), Vector2(2, 1));
    EXPECT_EQ(bytes_of(img), (Bytes{4, 12}));

    ReportCatcher catcher;
    Image tall(1, 8, false, Image::FORMAT_L8);
    tall.shrink_x2();
    EXPECT_EQ(tall.get_height(), 8);
    Image tiny(1, 1, true, Image::FORMAT_L8);
    tiny.shrink_x2();
    EXPECT_EQ(tiny.get_data().size(), 1);
    EXPECT_EQ(catcher.count(), 3u);

    Ref<Image> row = image_of(8, 1, Image::FORMAT_L8, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17}, true);
    row->shrink_x2();
    EXPECT_EQ(row->get_size(), Vector2(4, 1));
    EXPECT_TRUE(row->has_mipmaps());
    EXPECT_EQ(bytes_of(row), (Bytes{11, 12, 13, 14, 15, 16, 17}));

    Ref<Image> packed = image_of(2, 2, Image::FORMAT_RGBA5551, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    packed->shrink_x2();
    // Fields rounded half up: 31 * 3 / 4 = 23.25 -> 23; alpha 3 / 4 -> 1.
    const uint16_t expect = uint16_t(23 << 11 | 23 << 6 | 23 << 1 | 1);
    EXPECT_EQ(bytes_of(packed), (Bytes{uint8_t(expect & 0xFF), uint8_t(expect >> 8)}));
}

TEST_F(ImageResizeTest, Crops) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_L8, {1, 2, 3, 4});
    img->crop(3, 3);
    EXPECT_EQ(bytes_of(img), (Bytes{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    Bytes px(16);
    for (int i = 0; i < 16; i++) px[i] = uint8_t(i + 1);
    img = image_of(4, 4, Image::FORMAT_L8, px);
    img->crop_from_point(2, 2, 4, 4);
    EXPECT_EQ(bytes_of(img), (Bytes{11, 12, 0, 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    struct Case {
        int x, y, w, h;
        const char* message;
    };
    const Case cases[] = {
        {-1, 0, 1, 1, "Start x position cannot be smaller than 0."},
        {0, -1, 1, 1, "Start y position cannot be smaller than 0."},
        {0, 0, 0, 1, "Width of image must be greater than 0."},
        {0, 0, 1, 0, "Height of image must be greater than 0."},
        {16000, 0, 385, 1, "End x position cannot be greater than 16384."},
        {0, 16000, 1, 385, "End y position cannot be greater than 16384."},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        img->crop_from_point(c.x, c.y, c.w, c.h);
        EXPECT_TRUE(catcher.mentions(c.message)) << c.message;
    }
}

TEST_F(ImageResizeTest, Hq2xDoublesAndKeepsTheFormat) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_L8, {0, 255, 255, 255, 191}, true);
    img->expand_x2_hq2x();
    EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
    EXPECT_EQ(img->get_size(), Vector2(4, 4));
    EXPECT_TRUE(img->has_mipmaps());
    const Bytes l0 = level0_of(img);
    EXPECT_EQ(l0[0], 0);
    EXPECT_EQ(l0[15], 255);

    // Doubled sides must still make a valid image.
    ReportCatcher catcher;
    Image wide(8193, 1, false, Image::FORMAT_L8);
    wide.expand_x2_hq2x();
    EXPECT_EQ(wide.get_width(), 8193);
    EXPECT_EQ(catcher.count(), 1u);
}

} // namespace
