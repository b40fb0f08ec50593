#include "core/image.h"

#include <gtest/gtest.h>

#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::image_of;
using orvik::test::pool_bytes;
using orvik::test::ReportCatcher;
using orvik::test::u8;

class ImageDataTest : public orvik::test::ImageTestBase {};

TEST_F(ImageDataTest, ChainSizesFollowTheFormatTable) {
    struct Case {
        int w, h;
        Image::Format format;
        bool mipmaps;
        int64_t size;
        int count;
    };
    const Case cases[] = {
        {5, 3, Image::FORMAT_RGB8, true, 54, 2},     {4, 4, Image::FORMAT_RGBA8, true, 84, 2},
        {5, 5, Image::FORMAT_DXT1, false, 32, 2},    {8, 4, Image::FORMAT_DXT1, true, 40, 3},
        {16, 8, Image::FORMAT_PVRTC2, false, 32, 4}, {3, 1, Image::FORMAT_L8, true, 4, 1},
        {1, 1, Image::FORMAT_RGBA8, true, 4, 0},     {256, 64, Image::FORMAT_RGBA8, true, 87388, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(Image::get_format_name(c.format)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(Image::get_image_data_size(c.w, c.h, c.format, c.mipmaps), c.size);
        EXPECT_EQ(Image::get_image_required_mipmaps(c.w, c.h, c.format), c.count);
    }
    // The largest float image does not fit 32 bits and must not wrap.
    EXPECT_EQ(Image::get_image_data_size(16384, 16384, Image::FORMAT_RGBAF), int64_t(1) << 32);
}

TEST_F(ImageDataTest, MipmapOffsetsAndTheirRange) {
    Image img(32, 32, true, Image::FORMAT_RGBA8);
    const int offsets[] = {0, 4096, 5120, 5376, 5440, 5456};
    for (int i = 0; i < 6; i++) EXPECT_EQ(img.get_mipmap_offset(i), offsets[i]);
    int ofs, size, w, h;
    img.get_mipmap_offset_size_and_dimensions(2, ofs, size, w, h);
    EXPECT_EQ(ofs, 5120);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);

    ReportCatcher catcher;
    EXPECT_EQ(img.get_mipmap_offset(6), -1);
    Image plain(4, 4, false, Image::FORMAT_RGBA8);
    EXPECT_EQ(plain.get_mipmap_offset(1), -1);
    EXPECT_EQ(catcher.count(), 2u);

    // PVRTC levels below the format minimum stay inside the buffer.
    Image pvr(32, 32, true, Image::FORMAT_PVRTC4);
    for (int i = 0; i <= pvr.get_mipmap_count(); i++) {
        pvr.get_mipmap_offset_and_size(i, ofs, size);
        EXPECT_LE(ofs + size, pvr.get_data().size()) << "level " << i;
    }
}

TEST_F(ImageDataTest, DefaultImageIsEmpty) {
    Image img;
    EXPECT_TRUE(img.empty());
    EXPECT_EQ(img.get_format(), Image::FORMAT_L8);
    EXPECT_EQ(img.get_width(), 0);
    EXPECT_FALSE(img.has_mipmaps());
    EXPECT_EQ(img.get_mipmap_count(), 0);
    EXPECT_EQ(img.get_mipmap_offset(0), 0);
}

TEST_F(ImageDataTest, BlankCreateRefusalsKeepTheImage) {
    struct Case {
        int w, h, format;
        const char* message;
    };
    const Case cases[] = {
        {0, 1, 0, "The Image width specified (0 pixels) must be greater than 0 pixels."},
        {-3, 1, 0, "The Image width specified (-3 pixels) must be greater than 0 pixels."},
        {1, 0, 0, "The Image height specified (0 pixels) must be greater than 0 pixels."},
        {16385, 1, 0, "The Image width specified (16385 pixels) cannot be greater than 16384pixels."},
        {1, 16385, 0, "The Image height specified (16385 pixels) cannot be greater than 16384pixels."},
        {1, 1, 37, "The Image format specified (37) is out of range. See Image's Format enum."},
        // 4 GiB of float pixels: refused rather than allocated at a wrapped size.
        {16384, 16384, Image::FORMAT_RGBAF, "exceeds the largest image buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Ref<Image> img = image_of(2, 1, Image::FORMAT_L8, {7, 9});
        ReportCatcher catcher;
        img->create(c.w, c.h, false, Image::Format(c.format));
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_TRUE(catcher.mentions(c.message));
        EXPECT_EQ(bytes_of(img), (Bytes{7, 9}));
        EXPECT_EQ(img->get_width(), 2);
    }
    Image big(16384, 16384, false, Image::FORMAT_L8);
    EXPECT_EQ(big.get_data().size(), 16384 * 16384);
}

TEST_F(ImageDataTest, CreateFromDataChecksTheSize) {
    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {5});
    ReportCatcher catcher;
    img->create(4, 4, true, Image::FORMAT_RGBA8, pool_bytes(Bytes(64)));
    EXPECT_TRUE(catcher.mentions("Expected Image data size of 4x4x4 (with 2 mipmaps) = 84 bytes, got 64 bytes instead."));
    img->create(2, 2, false, Image::FORMAT_RGBA8, pool_bytes(Bytes(15)));
    EXPECT_TRUE(catcher.mentions("2x2x4 (without mipmaps) = 16 bytes, got 15 bytes instead."));
    img->create(2, 1, true, Image::FORMAT_L8, pool_bytes(Bytes(2)));
    EXPECT_TRUE(catcher.mentions("2x1x1 (with 1 mipmap) = 3 bytes"));
    img->create(16385, 1, false, Image::FORMAT_L8, pool_bytes(Bytes(16385)));
    EXPECT_TRUE(catcher.mentions("cannot be greater than 16384 pixels."));
    EXPECT_EQ(bytes_of(img), Bytes{5});

    // The buffer is shared, not copied.
    PoolVector<uint8_t> buf = pool_bytes(Bytes(84, 1));
    img->create(4, 4, true, Image::FORMAT_RGBA8, buf);
    EXPECT_TRUE(img->get_data().is_same(buf));
}

TEST_F(ImageDataTest, SizeConstructorKeepsTheMipmapFlagOnFailure) {
    ReportCatcher catcher;
    Image img(0, 4, true, Image::FORMAT_RGBA8);
    EXPECT_TRUE(img.empty());
    EXPECT_TRUE(img.has_mipmaps());
}

TEST_F(ImageDataTest, DictionaryFormRoundTripsAndChecksKeys) {
    Ref<Image> img = image_of(2, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4, 5, 6, 7, 8});
    Dictionary d = img->_get_data();
    EXPECT_EQ(u8(String(d["format"])), "RGBA8");
    Image copy;
    copy._set_data(d);
    EXPECT_EQ(copy.get_width(), 2);
    EXPECT_TRUE(copy.get_data().is_same(img->get_data()));

    ReportCatcher catcher;
    for (const char* name : {"FORMAT_RGBA8", "rgba8"}) {
        Dictionary bad = img->_get_data();
        bad["format"] = name;
        Image other;
        other._set_data(bad);
        EXPECT_TRUE(other.empty()) << name;
    }
    Dictionary no_mipmaps;
    no_mipmaps["width"] = 2;
    no_mipmaps["height"] = 1;
    no_mipmaps["format"] = "RGBA8";
    no_mipmaps["data"] = img->get_data();
    Image other;
    other._set_data(no_mipmaps);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(catcher.count(), 3u);
}

TEST_F(ImageDataTest, FormatNames) {
    EXPECT_EQ(u8(Image::get_format_name(Image::FORMAT_DXT1)), "DXT1 RGB8");
    ReportCatcher catcher;
    EXPECT_EQ(u8(Image::get_format_name(Image::FORMAT_MAX)), "");
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(Image::get_format_pixel_size(Image::Format(99)), 0);
}

TEST_F(ImageDataTest, DuplicateSharesUntilOneWrites) {
    Ref<Image> img = image_of(1, 1, Image::FORMAT_RGBA8, {10, 20, 30, 40});
    Ref<Image> dup = img->duplicate();
    EXPECT_TRUE(dup->get_data().is_same(img->get_data()));
    img->lock();
    img->set_pixel(0, 0, Color(1, 1, 1, 1));
    img->unlock();
    EXPECT_EQ(bytes_of(dup), (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(bytes_of(img), (Bytes{255, 255, 255, 255}));
}

TEST_F(ImageDataTest, LockRules) {
    ReportCatcher catcher;
    Image empty;
    empty.lock();
    EXPECT_FALSE(empty.is_locked());
    empty.unlock();
    EXPECT_EQ(catcher.count(), 1u);

    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {3});
    img->lock();
    img->lock();
    catcher.clear();
    // Neither create form may swap the buffer under an open lock.
    img->create(2, 2, false, Image::FORMAT_L8);
    EXPECT_TRUE(catcher.mentions("Cannot create image when it is locked."));
    catcher.clear();
    img->create(1, 1, false, Image::FORMAT_L8, pool_bytes({9}));
    EXPECT_TRUE(catcher.mentions("Cannot create image when it is locked."));
    img->unlock();
    EXPECT_FALSE(img->is_locked());
    EXPECT_EQ(bytes_of(img), Bytes{3});
}

TEST_F(ImageDataTest, CopyInternalsFromRefusesNull) {
    Ref<Image> img = image_of(1, 1, Image::FORMAT_L8, {3});
    ReportCatcher catcher;
    img->copy_internals_from(Ref<Image>());
    EXPECT_TRUE(catcher.mentions("It's not a reference to a valid Image object."));
    EXPECT_EQ(bytes_of(img), Bytes{3});
}

} // namespace
