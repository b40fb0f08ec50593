#include "core/io/image_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/object/object_names_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;

// A decoder of a made-up format: one byte each for width and height, then
// grey bytes. It declines data that does not start with its tag byte, after
// reading that byte.
class ProbeImageLoader : public ImageFormatLoader {
public:
    String extension;
    uint8_t tag;
    int calls = 0;
    uint64_t position_seen = 0;

    ProbeImageLoader(const char* p_extension, uint8_t p_tag) : extension(p_extension), tag(p_tag) {}

    Error load_image(Ref<Image> p_image, FileAccess* f, bool, float) override {
        calls++;
        position_seen = f->get_position();
        if (f->get_8() != tag) return ERR_FILE_UNRECOGNIZED;
        const int w = f->get_8(), h = f->get_8();
        PoolVector<uint8_t> px;
        px.resize(w * h);
        {
            PoolVector<uint8_t>::Write wr = px.write();
            if (f->get_buffer(wr.ptr(), uint64_t(w * h)) != uint64_t(w * h)) return ERR_FILE_CORRUPT;
        }
        p_image->create(w, h, false, Image::FORMAT_L8, px);
        return OK;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override { p_extensions->push_back(extension); }
};

class ImageLoaderTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        orvik::test::test_os();
    }
    void TearDown() override { ImageLoader::cleanup(); }
    String path(const char* p_name, const std::string& p_bytes) { return s8(dir.write(p_name, p_bytes).string()); }
    orvik::test::TempDir dir;
};

TEST_F(ImageLoaderTest, ExtensionsIgnoreCaseAndOrderDecides) {
    ProbeImageLoader first("prb", 'A'), second("PRB", 'B');
    ImageLoader::add_image_format_loader(&first);
    ImageLoader::add_image_format_loader(&second);
    EXPECT_EQ(ImageLoader::recognize("Prb"), &first);
    List<String> exts;
    ImageLoader::get_recognized_extensions(&exts);
    EXPECT_EQ(exts.size(), 2);

    Ref<Image> img;
    img.instance();
    ReportCatcher catcher;
    // The first declines after reading a byte; the second goes on from there.
    EXPECT_EQ(ImageLoader::load_image(path("pic.PRB", std::string("xB\x02\x01\x07\x09", 6)), img), OK);
    EXPECT_EQ(second.position_seen, 1u);
    EXPECT_EQ(img->get_width(), 2);
    EXPECT_TRUE(catcher.mentions("Error loading image: "));

    catcher.clear();
    EXPECT_EQ(ImageLoader::load_image(path("pic.prb", std::string("A\x05\x05", 3)), img), ERR_FILE_CORRUPT);
    EXPECT_EQ(second.calls, 1); // a real error stops the walk
    EXPECT_EQ(ImageLoader::load_image(path("pic.xyz", "A"), img), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(ImageLoader::load_image(s8((dir / "missing.prb").string()), img), ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(catcher.mentions("Error opening file '"));
    EXPECT_EQ(ImageLoader::load_image(path("pic.prb", "A"), Ref<Image>()), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(catcher.mentions("It's not a reference to a valid Image object."));

    ImageLoader::cleanup();
    EXPECT_EQ(ImageLoader::recognize("prb"), nullptr);
    EXPECT_EQ(ImageLoader::load_image(path("pic2.prb", std::string("A\x01\x01\x07", 4)), img), ERR_FILE_UNRECOGNIZED);
}

TEST_F(ImageLoaderTest, CallersFileStaysOpen) {
    ProbeImageLoader probe("prb", 'A');
    ImageLoader::add_image_format_loader(&probe);
    FileAccess* f = FileAccess::open(path("own.prb", std::string("A\x01\x01\x07", 4)), FileAccess::READ);
    ASSERT_NE(f, nullptr);
    Ref<Image> img;
    img.instance();
    EXPECT_EQ(ImageLoader::load_image("own.prb", img, f), OK);
    EXPECT_TRUE(f->is_open());
    memdelete(f);
}

std::string image_resource_bytes(const std::string& p_format, const std::string& p_payload) {
    std::string out = "OVIM";
    const uint32_t n = uint32_t(p_format.size());
    for (int i = 0; i < 4; i++) out += char((n >> (8 * i)) & 0xFF);
    return out + p_format + p_payload;
}

TEST_F(ImageLoaderTest, ImageResourceFiles) {
    ProbeImageLoader probe("prb", 'A');
    ImageLoader::add_image_format_loader(&probe);
    Ref<ResourceFormatLoaderImage> loader;
    loader.instance();
    Error err = OK;
    RES res = loader->load(path("a.image", image_resource_bytes("PRB", std::string("A\x01\x02\x07\x08", 5))), "", &err);
    EXPECT_EQ(err, OK);
    Ref<Image> img = res;
    ASSERT_TRUE(img.is_valid());
    EXPECT_EQ(img->get_height(), 2);

    ReportCatcher catcher;
    struct Case {
        std::string bytes;
        Error error;
    };
    const Case cases[] = {
        {"OVIX\x03\0\0\0prbA", ERR_FILE_UNRECOGNIZED},
        {image_resource_bytes("png", "A"), ERR_FILE_UNRECOGNIZED},
        {image_resource_bytes("prb", std::string("A\x09\x09", 3)), ERR_FILE_CORRUPT},
        // A length word with bit 31 set is no format name.
        {std::string("OVIM\x03\0\0\x80prb", 11), ERR_FILE_UNRECOGNIZED},
        {"OV", ERR_FILE_UNRECOGNIZED},
    };
    for (const Case& c : cases) {
        err = OK;
        EXPECT_TRUE(loader->load(path("b.image", c.bytes), "", &err).is_null());
        EXPECT_EQ(err, c.error);
    }
    EXPECT_TRUE(loader->load(s8((dir / "none.image").string()), "", &err).is_null());
    EXPECT_EQ(err, ERR_CANT_OPEN);

    EXPECT_EQ(loader->get_resource_type("a.IMAGE"), "Image");
    EXPECT_EQ(loader->get_resource_type("a.png"), "");
    EXPECT_TRUE(loader->handles_type("Image"));
    EXPECT_TRUE(loader->recognize_path("x/a.Image"));
}

} // namespace
