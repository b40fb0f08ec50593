#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/image.h"
#include "core/math/half_float.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::ReportCatcher;

class ImagePixelTest : public orvik::test::ImageTestBase {
protected:
    Bytes written(Image::Format p_format, const Color& p_color) {
        Image img(1, 1, false, p_format);
        img.lock();
        img.set_pixel(0, 0, p_color);
        img.unlock();
        return bytes_of(img.get_data());
    }
    Color read(Image::Format p_format, const Bytes& p_bytes) {
        Ref<Image> img = image_of(1, 1, p_format, p_bytes);
        img->lock();
        Color c = img->get_pixel(0, 0);
        img->unlock();
        return c;
    }
};

TEST_F(ImagePixelTest, EncodingsOfTheUncompressedFormats) {
    struct Case {
        Image::Format format;
        Color color;
        Bytes bytes;
    };
    const Case cases[] = {
        {Image::FORMAT_RGBA8, Color(1, 0.5f, 0, 1), {255, 127, 0, 255}},
        {Image::FORMAT_RGBA8, Color(-1, 2, 0.999f, 0), {0, 255, 254, 0}},
        {Image::FORMAT_L8, Color(0.2f, 0.8f, 0.1f, 0.3f), {204}},
        {Image::FORMAT_LA8, Color(0.2f, 0.8f, 0.1f, 0.3f), {204, 76}},
        {Image::FORMAT_RG8, Color(1, 0.2f, 0.9f), {255, 51}},
        {Image::FORMAT_RGBA4444, Color(1, 0, 0, 1), {0x0F, 0xF0}},
        {Image::FORMAT_RGBA4444, Color(2, -1, 0.5f, 1), {0x7F, 0xF0}},
        {Image::FORMAT_RGBA5551, Color(1, 1, 1, 1), {0xFF, 0xFF}},
        {Image::FORMAT_RGBA5551, Color(0, 0, 0, 0.5f), {0, 0}},
        {Image::FORMAT_RGBA5551, Color(0, 0, 0, 0.51f), {1, 0}},
        {Image::FORMAT_RH, Color(1.0f, 0, 0), {0x00, 0x3C}},
        {Image::FORMAT_RH, Color(-2.0f, 0, 0), {0x00, 0xC0}},
        {Image::FORMAT_RH, Color(65535.0f, 0, 0), {0xFF, 0x7B}},
        {Image::FORMAT_RH, Color(65536.0f, 0, 0), {0x00, 0x7C}},
        {Image::FORMAT_RH, Color(0.00001f, 0, 0), {0, 0}},
        {Image::FORMAT_RH, Color(-0.00001f, 0, 0), {0, 0}},
        {Image::FORMAT_RH, Color(1.0007f, 0, 0), {0x00, 0x3C}},
        {Image::FORMAT_RGBE9995, Color(0, 0, 0), {0, 0, 0, 0}},
        // Exponent 16, mantissas 256: 256 | 256 << 9 | 256 << 18 | 16 << 27.
        {Image::FORMAT_RGBE9995, Color(1, 1, 1), {0x00, 0x01, 0x02, 0x84}},
        // Clamped to 65408: mantissa 511 with exponent 31.
        {Image::FORMAT_RGBE9995, Color(100000, 0, 0), {0xFF, 0x01, 0x00, 0xF8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.color.r));
        EXPECT_EQ(written(c.format, c.color), c.bytes);
    }
}

TEST_F(ImagePixelTest, ReadingBack) {
    Color c = read(Image::FORMAT_RGBA8, {255, 127, 0, 255});
    EXPECT_EQ(c.g, float(127 / 255.0));
    c = read(Image::FORMAT_L8, {204});
    EXPECT_EQ(c.r, float(204 / 255.0));
    EXPECT_EQ(c.b, c.r);
    EXPECT_EQ(c.a, 1.0f);
    c = read(Image::FORMAT_RGBA5551, {0xFF, 0xFF});
    EXPECT_EQ(c, Color(1, 1, 1, 1));
    c = read(Image::FORMAT_RH, {0x01, 0x00});
    EXPECT_EQ(c.r, std::ldexp(1.0f, -24));
    c = read(Image::FORMAT_RGBE9995, {0x00, 0x01, 0x02, 0x84});
    EXPECT_EQ(c, Color(1, 1, 1, 1));
    c = read(Image::FORMAT_RGF, {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0});
    EXPECT_EQ(c, Color(1, -2, 0, 1));
}

TEST_F(ImagePixelTest, HalfFloatsWidenExactly) {
    EXPECT_TRUE(std::signbit(half_to_float(0x8000)));
    EXPECT_EQ(half_to_float(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(half_to_float(0x7E00)));
    EXPECT_EQ(float_to_half(std::numeric_limits<float>::quiet_NaN()) & 0x7FFF, 0x7FFF);
    for (uint32_t h = 0; h < 0x7C00; h++) EXPECT_EQ(float_to_half(half_to_float(uint16_t(h))), h < 0x400 ? 0 : h);
}

TEST_F(ImagePixelTest, PointFormTruncatesTowardZero) {
    Ref<Image> img = image_of(3, 1, Image::FORMAT_L8, {0, 0, 0});
    img->lock();
    img->set_pixelv(Point2(2.9f, -0.5f), Color(1, 1, 1));
    EXPECT_EQ(img->get_pixelv(Point2(2.9f, -0.5f)).r, 1.0f);
    img->unlock();
    EXPECT_EQ(bytes_of(img), (Bytes{0, 0, 255}));
}

TEST_F(ImagePixelTest, OnlyTheAddressedBytesChange) {
    Ref<Image> img = image_of(2, 2, Image::FORMAT_RGB8, Bytes(15, 9), true);
    img->lock();
    img->set_pixel(1, 1, Color(0, 0, 0));
    img->unlock();
    Bytes expected(15, 9);
    expected[9] = expected[10] = expected[11] = 0;
    EXPECT_EQ(bytes_of(img), expected);
}

// Unlocked images, coordinates outside and compressed formats are reported
// and touch nothing.
TEST_F(ImagePixelTest, RefusalsTouchNothing) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_L8, {1, 2});
    ReportCatcher catcher;
    EXPECT_EQ(img->get_pixel(0, 0), Color());
    img->set_pixel(0, 0, Color(1, 1, 1));
    EXPECT_EQ(catcher.count(), 2u);
    img->lock();
    const int coords[][2] = {{2, 0}, {-1, 0}, {0, 1}, {0, -1}, {1 << 30, 1 << 30}};
    for (const auto& xy : coords) {
        EXPECT_EQ(img->get_pixel(xy[0], xy[1]), Color());
        img->set_pixel(xy[0], xy[1], Color(1, 1, 1));
    }
    img->unlock();
    EXPECT_EQ(catcher.count(), 12u);
    EXPECT_EQ(bytes_of(img), (Bytes{1, 2}));

    catcher.clear();
    Image dxt(4, 4, false, Image::FORMAT_DXT1);
    dxt.lock();
    EXPECT_EQ(dxt.get_pixel(0, 0), Color(0, 0, 0, 1));
    EXPECT_TRUE(catcher.mentions("Can't get_pixel() on compressed image, sorry."));
    dxt.set_pixel(0, 0, Color(1, 1, 1));
    EXPECT_TRUE(catcher.mentions("Can't set_pixel() on compressed image, sorry."));
    dxt.unlock();
    EXPECT_EQ(bytes_of(dxt.get_data()), Bytes(8, 0));
}

} // namespace
