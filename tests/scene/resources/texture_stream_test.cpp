// Stream textures read from files the independent Python writer makes:
// raw bodies with and without mipmaps, PNG and WebP piece chains, custom
// sizes, the resource loader entry, and files that lie about themselves.

#include <webp/decode.h>

#include "core/io/resource_loader.h"
#include "drivers/png/image_loader_png.h"
#include "scene/resources/texture_stream.h"
#include "tests/scene/resources/texture_fixture.h"
#include "tests/support/stex_writer.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

namespace {

// Stands in for the WebP module's unpack hook: the tag "WEBP", then WebP data.
Ref<Image> test_webp_unpacker(const PoolVector<uint8_t>& p_buffer) {
    ERR_FAIL_COND_V(p_buffer.size() <= 4, Ref<Image>());
    PoolVector<uint8_t>::Read r = p_buffer.read();
    ERR_FAIL_COND_V(memcmp(r.ptr(), "WEBP", 4) != 0, Ref<Image>());
    int width = 0, height = 0;
    uint8_t* rgba = WebPDecodeRGBA(r.ptr() + 4, size_t(p_buffer.size() - 4), &width, &height);
    ERR_FAIL_COND_V_MSG(!rgba, Ref<Image>(), "Error unpacking WEBP image.");
    PoolVector<uint8_t> data;
    data.resize(width * height * 4);
    memcpy(data.write().ptr(), rgba, size_t(width * height * 4));
    WebPFree(rgba);
    Ref<Image> image;
    image.instance();
    image->create(width, height, false, Image::FORMAT_RGBA8, data);
    return image;
}

// The writer's piece pattern: the red byte and the colour of pixel (x, y).
int piece_red(int p_x, int p_y) {
    return (p_x * 37 + p_y * 11) & 255;
}
Color piece_pixel(int p_x, int p_y) {
    return Color(piece_red(p_x, p_y) / 255.0f, ((p_x * 5 + p_y * 71) & 255) / 255.0f, ((p_x + p_y) & 255) / 255.0f,
                 (p_x + p_y) % 2 == 0 ? 1.0f : 0.0f);
}

String str(const std::filesystem::path& p_path) {
    return String::utf8(p_path.string().c_str());
}

} // namespace

class StreamTextureTest : public TextureServerTest {
protected:
    static inline TempDir* dir = nullptr;
    static inline bool written = false;
    ImageLoaderPNG* png = nullptr;
    Ref<Image> (*saved_webp)(const PoolVector<uint8_t>&) = nullptr;
    Ref<StreamTexture> texture;
    ChangeCounter changes;

    static std::filesystem::path file(const char* p_name) { return *dir / p_name; }

    // Every file of the suite, written in one run of the writer.
    static void SetUpTestSuite() {
        dir = new TempDir;
        const std::vector<std::pair<std::filesystem::path, std::string>> files = {
            {file("raw.stex"), "--size 64 32 --raw 5 --flags 5"},
            {file("raw_custom.stex"), "--size 64 32 --raw 5 --custom 128 64"},
            {file("raw_custom_w.stex"), "--size 64 32 --raw 5 --custom 100 0"},
            {file("raw_bits.stex"), "--size 64 32 --raw 5 --flags 5 --extra-bits " + std::to_string(0xAB400000)},
            {file("mip_cut.stex"), "--size 8 4 --raw 5 --mipmaps --levels 1"},
            {file("mip_full.stex"), "--size 8 4 --raw 0 --mipmaps"},
            {file("png_one.stex"), "--size 30 30 --custom 0 0 --pieces png 6x4:RGBA"},
            {file("png_zero_size.stex"), "--size 0 0 --pieces png 2x2:RGBA"},
            {file("webp_three.stex"), "--size 4 4 --pieces webp 4x4:RGBA 2x2:RGB 1x1:L"},
            {file("png_custom.stex"), "--size 4 2 --custom 8 4 --pieces png 4x2:RGBA"},
            // Files that lie about themselves.
            {file("magic0.stex"), "--size 4 4 --raw 5 --magic XVST"},
            {file("magic3.stex"), "--size 4 4 --raw 5 --magic OVSx"},
            {file("format_max.stex"), "--size 4 4 --raw 37"},
            {file("format_huge.stex"), "--size 4 4 --raw " + std::to_string(0xFFFFF)},
            {file("too_wide.stex"), "--size 20000 1 --raw 0 --body-bytes 16"},
            {file("raw_zero.stex"), "--size 0 4 --raw 5"},
            {file("raw_short.stex"), "--size 64 32 --raw 5 --truncate 1"},
            {file("mip_short.stex"), "--size 8 4 --raw 5 --mipmaps --levels 1 --truncate 1"},
            {file("big_claim.stex"), "--size 16384 16384 --raw 11 --body-bytes 64"},
            {file("zero_pieces.stex"), "--size 4 4 --pieces png 4x4:RGBA --piece-count 0"},
            {file("short_piece.stex"), "--size 4 4 --pieces png 4x4:RGBA --piece-size-delta 1000"},
            {file("missing_pieces.stex"), "--size 4 4 --pieces png 4x4:RGBA --piece-count 3"},
            {file("many_pieces.stex"), "--size 4 4 --pieces png 4x4:RGBA --piece-count 4000000000"},
            {file("wrong_tag.stex"), "--size 4 4 --pieces webp 4x4:RGBA --extra-bits " + std::to_string(1 << 20)},
            {file("bad_piece.stex"), "--size 4 4 --pieces png 4x4:RGBA --truncate 0 --piece-size-delta 0"},
        };
        written = write_stex_files(files);
        // A piece whose bytes are not PNG past its tag.
        std::string bad = read_file(file("bad_piece.stex"));
        for (size_t i = 32; i < bad.size(); i++) bad[i] = char(0x5A);
        dir->write("bad_piece.stex", bad);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override {
        TextureServerTest::SetUp();
        png = new ImageLoaderPNG; // installs the PNG unpack hook
        saved_webp = Image::webp_unpacker;
        Image::webp_unpacker = test_webp_unpacker;
        texture.instance();
        changes.listen(texture.ptr());
        ASSERT_TRUE(written) << "the writer failed";
    }
    void TearDown() override {
        texture.unref();
        Image::webp_unpacker = saved_webp;
        delete png;
        TextureServerTest::TearDown();
    }
    RecordedRecord* server_texture() const { return stored(texture->get_rid()); }
    Error load(const char* p_name) { return texture->load(str(file(p_name))); }
};

TEST_F(StreamTextureTest, RawFileLoadsAtItsSizeWithItsFlags) {
    EXPECT_EQ(std::filesystem::file_size(file("raw.stex")), 20u + 8192u);
    ASSERT_EQ(load("raw.stex"), OK);
    EXPECT_EQ(texture->get_size(), Size2(64, 32));
    EXPECT_FALSE(texture->has_alpha());
    EXPECT_EQ(texture->get_flags(), 5u);
    EXPECT_EQ(texture->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(texture->get_load_path(), str(file("raw.stex")));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(server_texture()->path, str(file("raw.stex"))) << "a texture without a resource path names its file";
    EXPECT_EQ(log().starting_with("texture_allocate").back(),
              "texture_allocate " + rec_id(texture->get_rid()) + " 64 32 0 5 0 5");
    EXPECT_EQ(log().count("texture_set_size_override"), 0);

    const std::vector<uint8_t> bytes = image_bytes(texture->get_data());
    ASSERT_EQ(bytes.size(), 8192u);
    for (size_t i = 0; i < bytes.size(); i++) ASSERT_EQ(bytes[i], stex_raw_byte(int64_t(i))) << i;

    // Bit 22 and bits 24 to 31 change nothing in reading.
    Ref<StreamTexture> other;
    other.instance();
    ASSERT_EQ(other->load(str(file("raw_bits.stex"))), OK);
    EXPECT_EQ(image_bytes(other->get_data()), bytes);
}

TEST_F(StreamTextureTest, CustomSizesOverrideWhatIsReported) {
    ASSERT_EQ(load("raw_custom.stex"), OK);
    EXPECT_EQ(texture->get_size(), Size2(128, 64));
    EXPECT_EQ(server_texture()->width, 64);
    EXPECT_EQ(log().starting_with("texture_set_size_override").back(),
              "texture_set_size_override " + rec_id(texture->get_rid()) + " 128 64 0");

    ASSERT_EQ(load("raw_custom_w.stex"), OK);
    EXPECT_EQ(texture->get_size(), Size2(100, 32));
    EXPECT_EQ(log().starting_with("texture_set_size_override").back(),
              "texture_set_size_override " + rec_id(texture->get_rid()) + " 100 0 0");
}

TEST_F(StreamTextureTest, MipmappedRawBodyCutAfterItsFirstLevelReadsZeros) {
    ASSERT_EQ(load("mip_cut.stex"), OK);
    Ref<Image> image = texture->get_data();
    ASSERT_TRUE(image.is_valid());
    EXPECT_TRUE(image->has_mipmaps());
    const std::vector<uint8_t> bytes = image_bytes(image);
    ASSERT_EQ(int64_t(bytes.size()), Image::get_image_data_size(8, 4, Image::FORMAT_RGBA8, true));
    for (size_t i = 0; i < bytes.size(); i++)
        ASSERT_EQ(bytes[i], i < 128 ? stex_raw_byte(int64_t(i)) : 0) << i;

    ASSERT_EQ(load("mip_full.stex"), OK);
    EXPECT_EQ(texture->get_format(), Image::FORMAT_L8);
    EXPECT_EQ(image_bytes(texture->get_data()).size(), 32u + 8 + 2 + 1);
}

TEST_F(StreamTextureTest, OnePieceIsTakenAsDecodedWhateverTheHeaderSays) {
    ASSERT_EQ(load("png_one.stex"), OK);
    EXPECT_EQ(texture->get_size(), Size2(30, 30)) << "reported from the header";
    EXPECT_EQ(server_texture()->width, 6) << "allocated at the image's own size";
    EXPECT_EQ(server_texture()->height, 4);
    Ref<Image> image = texture->get_data();
    ASSERT_TRUE(image.is_valid());
    image->lock();
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(image->get_pixel(x, y), piece_pixel(x, y)) << x << "," << y;
    image->unlock();
}

TEST_F(StreamTextureTest, LaterPiecesTakeTheFirstPieceFormat) {
    ASSERT_EQ(load("webp_three.stex"), OK);
    Ref<Image> image = texture->get_data();
    ASSERT_TRUE(image.is_valid());
    EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
    EXPECT_TRUE(image->has_mipmaps());
    image->lock();
    EXPECT_EQ(image->get_pixel(1, 2), piece_pixel(1, 2));
    image->unlock();
    // Level 1 was an RGB piece: its pixels keep their colour and gain full alpha.
    int offset = 0, size = 0, w = 0, h = 0;
    image->get_mipmap_offset_size_and_dimensions(1, offset, size, w, h);
    const std::vector<uint8_t> bytes = image_bytes(image);
    EXPECT_EQ(bytes[size_t(offset + 4)], uint8_t(piece_red(1, 0)));
    EXPECT_EQ(bytes[size_t(offset + 7)], 255);
}

TEST_F(StreamTextureTest, FilesThatLieAreRefusedAndTheTextureStays) {
    ASSERT_EQ(load("raw.stex"), OK);
    const int allocations = log().count("texture_allocate");
    struct Case {
        const char* file;
        Error expected;
    };
    const Case cases[] = {
        {"magic0.stex", ERR_FILE_CORRUPT},        {"magic3.stex", ERR_FILE_CORRUPT},
        {"format_max.stex", ERR_FILE_CORRUPT},    {"format_huge.stex", ERR_FILE_CORRUPT},
        {"too_wide.stex", ERR_FILE_CORRUPT},      {"raw_zero.stex", ERR_FILE_CORRUPT},
        {"raw_short.stex", ERR_FILE_CORRUPT},     {"mip_short.stex", ERR_FILE_CORRUPT},
        {"big_claim.stex", ERR_FILE_CORRUPT},     {"zero_pieces.stex", ERR_FILE_CORRUPT},
        {"short_piece.stex", ERR_FILE_CORRUPT},   {"missing_pieces.stex", ERR_FILE_CORRUPT},
        {"many_pieces.stex", ERR_FILE_CORRUPT},   {"wrong_tag.stex", ERR_FILE_CORRUPT},
        {"bad_piece.stex", ERR_FILE_CORRUPT},     {"no_such_file.stex", ERR_CANT_OPEN},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        EXPECT_EQ(load(c.file), c.expected) << c.file;
        EXPECT_GE(reports.count(), 1u) << c.file;
        EXPECT_EQ(texture->get_size(), Size2(64, 32)) << c.file;
        EXPECT_EQ(texture->get_load_path(), str(file("raw.stex"))) << c.file;
    }
    EXPECT_EQ(log().count("texture_allocate"), allocations);
    EXPECT_EQ(changes.count, 1);

    ReportCatcher reports;
    load("no_such_file.stex");
    EXPECT_TRUE(reports.has_message_containing("Unable to open file: " + u8(str(file("no_such_file.stex"))) + "."));
}

TEST_F(StreamTextureTest, ResourceLoaderHandsStexFilesToTheTexture) {
    ResourceFormatLoaderStreamTexture loader;
    List<String> extensions;
    loader.get_recognized_extensions(&extensions);
    ASSERT_EQ(extensions.size(), 1);
    EXPECT_EQ(extensions.front()->get(), "stex");
    EXPECT_TRUE(loader.handles_type("StreamTexture"));
    EXPECT_FALSE(loader.handles_type("Texture"));
    const std::pair<const char*, const char*> types[] = {
        {"a.stex", "StreamTexture"}, {"res://b.STEX", "StreamTexture"}, {"c.StEx", "StreamTexture"},
        {"d.stex.png", ""},          {"e.tex", ""},                     {"stex", ""},
    };
    for (const auto& [path, type] : types) EXPECT_EQ(loader.get_resource_type(path), type) << path;

    Error err = FAILED;
    RES loaded = loader.load(str(file("raw.stex")), "", &err);
    EXPECT_EQ(err, OK);
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(Ref<StreamTexture>(loaded)->get_size(), Size2(64, 32));
    {
        ReportCatcher quiet;
        EXPECT_TRUE(loader.load(str(file("magic0.stex")), "", &err).is_null());
    }
    EXPECT_EQ(err, ERR_FILE_CORRUPT);

    // Through the registry that start-up fills.
    loaded = ResourceLoader::load(str(file("raw_custom.stex")));
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(loaded->get_class(), "StreamTexture");
}

TEST_F(StreamTextureTest, FlagsArePushedEveryTime) {
    texture->set_flags(3);
    texture->set_flags(3);
    EXPECT_EQ(log().count("texture_set_flags"), 2);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(texture->get_format(), Image::FORMAT_MAX);

    List<PropertyInfo> list;
    texture->get_property_list(&list);
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next()) {
        if (e->get().name == "flags") {
            EXPECT_EQ(e->get().usage, uint32_t(PROPERTY_USAGE_NOEDITOR));
        }
    }
    texture->set("load_path", str(file("raw.stex")));
    EXPECT_EQ(texture->get_size(), Size2(64, 32));
    EXPECT_EQ(String(texture->get("load_path")), str(file("raw.stex")));
}

TEST_F(StreamTextureTest, PixelOpacityFollowsTheStoredPixelsAtTheReportedSize) {
    EXPECT_TRUE(texture->is_pixel_opaque(0, 0)) << "never loaded: no pixels";
    ASSERT_EQ(load("png_custom.stex"), OK); // 4 x 2 pixels reported as 8 x 4
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(texture->is_pixel_opaque(x, y), (x / 2 + y / 2) % 2 == 0) << x << "," << y;

    // A header size of 0 with a decodable piece: nothing to scale to.
    ASSERT_EQ(load("png_zero_size.stex"), OK);
    EXPECT_EQ(texture->get_size(), Size2(0, 0));
    EXPECT_TRUE(texture->is_pixel_opaque(1, 0));
}

} // namespace orvik::test
