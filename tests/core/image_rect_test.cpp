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

class ImageRectTest : public orvik::test::ImageTestBase {
protected:
    static Ref<Image> numbered(int p_w, int p_h) {
        Bytes px(size_t(p_w) * p_h);
        for (size_t i = 0; i < px.size(); i++) px[i] = uint8_t(i + 1);
        return image_of(p_w, p_h, Image::FORMAT_L8, px);
    }
    static uint8_t at(const Ref<Image>& p_img, int p_x, int p_y) {
        return bytes_of(p_img)[size_t(p_y) * p_img->get_width() + p_x];
    }
};

TEST_F(ImageRectTest, BlitClipsNegativeSourceAndEdges) {
    Ref<Image> src = numbered(4, 4);
    Ref<Image> dst = image_of(10, 10, Image::FORMAT_L8, Bytes(100, 0));
    dst->blit_rect(src, Rect2(-2, 0, 4, 4), Point2(5, 5));
    // Source columns 0 and 1 land on destination columns 7 and 8.
    EXPECT_EQ(at(dst, 7, 5), 1);
    EXPECT_EQ(at(dst, 8, 5), 2);
    EXPECT_EQ(at(dst, 8, 8), 14);
    EXPECT_EQ(at(dst, 9, 5), 0);
    EXPECT_EQ(at(dst, 6, 5), 0);

    ReportCatcher catcher;
    Bytes before = bytes_of(dst);
    dst->blit_rect(src, Rect2(0, 0, 4, 4), Point2(10, 0));
    dst->blit_rect(src, Rect2(0, 0, 0, 4), Point2(0, 0));
    dst->blit_rect(src, Rect2(-0.5f, 0, 1, 1), Point2(0, 0.9f));
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(at(dst, 0, 0), 1);
    before[0] = 1;
    EXPECT_EQ(bytes_of(dst), before);
}

TEST_F(ImageRectTest, BlitFromItselfCopiesInScanOrder) {
    Ref<Image> img = numbered(4, 1);
    img->blit_rect(img, Rect2(0, 0, 3, 1), Point2(1, 0));
    EXPECT_EQ(bytes_of(img), (Bytes{1, 1, 1, 1}));
}

TEST_F(ImageRectTest, BlitRefusals) {
    Ref<Image> dst = numbered(2, 2);
    ReportCatcher catcher;
    dst->blit_rect(Ref<Image>(), Rect2(0, 0, 1, 1), Point2());
    EXPECT_TRUE(catcher.mentions("It's not a reference to a valid Image object."));
    dst->blit_rect(image_of(1, 1, Image::FORMAT_R8, {9}), Rect2(0, 0, 1, 1), Point2());
    Ref<Image> dxt = image_of(4, 4, Image::FORMAT_DXT1, Bytes(8, 1));
    Ref<Image> dxt2 = image_of(4, 4, Image::FORMAT_DXT1, Bytes(8, 2));
    dxt2->blit_rect(dxt, Rect2(0, 0, 4, 4), Point2());
    EXPECT_TRUE(catcher.mentions("Cannot blit_rect in compressed or custom image formats."));
    // Pixel-sized copies of a block format would run off its data.
    dxt2->blit_rect_mask(dxt, image_of(4, 4, Image::FORMAT_L8, Bytes(16, 255)), Rect2(0, 0, 4, 4), Point2());
    EXPECT_TRUE(catcher.mentions("Cannot blit_rect_mask in compressed or custom image formats."));
    EXPECT_EQ(bytes_of(dxt2), Bytes(8, 2));
    dst->blit_rect_mask(numbered(2, 2), numbered(3, 2), Rect2(0, 0, 2, 2), Point2());
    EXPECT_TRUE(catcher.mentions("Source image width is different from mask width."));
    dst->blit_rect_mask(numbered(2, 2), numbered(2, 3), Rect2(0, 0, 2, 2), Point2());
    EXPECT_TRUE(catcher.mentions("Source image height is different from mask height."));
    EXPECT_EQ(bytes_of(dst), (Bytes{1, 2, 3, 4}));
}

TEST_F(ImageRectTest, MaskGatesByAlpha) {
    Ref<Image> src = image_of(2, 1, Image::FORMAT_L8, {50, 60});
    Ref<Image> mask = image_of(2, 1, Image::FORMAT_LA8, {0, 0, 0, 1});
    Ref<Image> dst = image_of(2, 1, Image::FORMAT_L8, {1, 2});
    dst->blit_rect_mask(src, mask, Rect2(0, 0, 2, 1), Point2());
    EXPECT_EQ(bytes_of(dst), (Bytes{1, 60}));
    EXPECT_FALSE(mask->is_locked());
}

TEST_F(ImageRectTest, BlendOver) {
    struct Case {
        Color dst, src, out;
    };
    const Case cases[] = {
        {Color(0, 0, 1, 1), Color(1, 0, 0, 0.5f), Color(0.5f, 0, 0.5f, 1)},
        {Color(0, 0, 0, 0), Color(1, 0.2f, 0.6f, 0.5f), Color(1, 0.2f, 0.6f, 0.5f)},
        {Color(0.3f, 0.3f, 0.3f, 1), Color(1, 1, 1, 0), Color(0.3f, 0.3f, 0.3f, 1)},
        {Color(0.3f, 0.3f, 0.3f, 1), Color(0, 1, 0, 1), Color(0, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        Image dst(1, 1, false, Image::FORMAT_RGBAF);
        Image src(1, 1, false, Image::FORMAT_RGBAF);
        dst.lock();
        dst.set_pixel(0, 0, c.dst);
        dst.unlock();
        src.lock();
        src.set_pixel(0, 0, c.src);
        src.unlock();
        Ref<Image> d = dst.duplicate();
        d->blend_rect(Ref<Image>(src.duplicate()), Rect2(0, 0, 1, 1), Point2());
        d->lock();
        EXPECT_EQ(d->get_pixel(0, 0), c.out);
        d->unlock();
    }
    Ref<Image> dst = image_of(2, 1, Image::FORMAT_RGBA8, {0, 0, 0, 255, 0, 0, 0, 255});
    Ref<Image> src = image_of(2, 1, Image::FORMAT_RGBA8, {255, 255, 255, 255, 255, 255, 255, 255});
    dst->blend_rect_mask(src, image_of(2, 1, Image::FORMAT_LA8, {0, 255, 0, 0}), Rect2(0, 0, 2, 1), Point2());
    EXPECT_EQ(bytes_of(dst), (Bytes{255, 255, 255, 255, 0, 0, 0, 255}));
}

TEST_F(ImageRectTest, FillsWriteLevelZeroOnly) {
    Ref<Image> img = image_of(3, 1, Image::FORMAT_RGB8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7}, true);
    img->fill(Color(1, 0, 0));
    EXPECT_EQ(bytes_of(img), (Bytes{255, 0, 0, 255, 0, 0, 255, 0, 0, 7, 7, 7}));

    Ref<Image> big = image_of(12, 12, Image::FORMAT_L8, Bytes(144, 0));
    big->fill_rect(Rect2(10, 10, -4, -4), Color(1, 1, 1));
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++)
            EXPECT_EQ(at(big, x, y), (x >= 6 && x <= 9 && y >= 6 && y <= 9) ? 255 : 0) << x << "," << y;
    big->fill_rect(Rect2(-5, 2, 100, 2), Color(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(at(big, 0, 2), 51);
    EXPECT_EQ(at(big, 11, 3), 51);
    EXPECT_EQ(at(big, 0, 4), 0);

    ReportCatcher catcher;
    Ref<Image> dxt = image_of(4, 4, Image::FORMAT_DXT1, Bytes(8, 3));
    dxt->fill(Color());
    dxt->fill_rect(Rect2(0, 0, 1, 1), Color());
    EXPECT_TRUE(catcher.mentions("Cannot fill in compressed or custom image formats."));
    EXPECT_TRUE(catcher.mentions("Cannot fill rect in compressed or custom image formats."));
    EXPECT_EQ(bytes_of(dxt), Bytes(8, 3));
}

TEST_F(ImageRectTest, FlipsRebuildMipmaps) {
    Ref<Image> img = image_of(3, 2, Image::FORMAT_L8, {1, 2, 3, 4, 5, 6});
    img->flip_x();
    EXPECT_EQ(bytes_of(img), (Bytes{3, 2, 1, 6, 5, 4}));
    img->flip_y();
    EXPECT_EQ(bytes_of(img), (Bytes{6, 5, 4, 3, 2, 1}));

    Ref<Image> row = image_of(2, 1, Image::FORMAT_L8, {10, 20, 99}, true);
    row->flip_y();
    EXPECT_EQ(bytes_of(row), (Bytes{10, 20, 15}));

    ReportCatcher catcher;
    Ref<Image> dxt = image_of(4, 4, Image::FORMAT_DXT1, Bytes(8, 3));
    dxt->flip_x();
    dxt->flip_y();
    EXPECT_TRUE(catcher.mentions("Cannot flip_x in compressed or custom image formats."));
    EXPECT_TRUE(catcher.mentions("Cannot flip_y in compressed or custom image formats."));
}

TEST_F(ImageRectTest, GetRect) {
    Ref<Image> img = numbered(3, 3);
    Ref<Image> part = img->get_rect(Rect2(1, 1, 3, 2));
    EXPECT_EQ(bytes_of(part), (Bytes{5, 6, 0, 8, 9, 0}));
    ReportCatcher catcher;
    Ref<Image> none = img->get_rect(Rect2(0, 0, 0.5f, 2));
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(catcher.count(), 2u);
}

} // namespace
