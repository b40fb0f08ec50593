// Decoding real PNG and WebP files made by Pillow, their failures, and the
// bounded reading of a local pack's image files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/hdpack/image.h"
#include "game/hdpack/key.h"
#include "tests/game/hdpack/pack_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hdtest::ImagePlan;
using orvik::test::TempDir;

std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
    const std::string s = orvik::test::read_file(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

hdpack::Entry entry_for(const std::vector<uint8_t>& bytes, const ImagePlan& s) {
    return hdpack::Entry{false, s.format, s.width, s.height, hdpack::sha256_hex(bytes)};
}

std::filesystem::path image_path(const TempDir& tmp, const ImagePlan& s) {
    return tmp / "pack" / "images" / (s.key + "." + (s.format.empty() ? "png" : s.format));
}

TEST(HdImage, DecodesPillowImagesExactly) {
    if (!hdtest::have_pillow()) GTEST_SKIP() << "python3 with Pillow not installed";
    hdtest::PackPlan pack;
    const char* png_modes[] = {"RGBA", "RGB", "LA", "L", "1", "P", "I;16"};
    int n = 0;
    for (const char* mode : png_modes) {
        ImagePlan s = hdtest::image(hdtest::key_of(++n), 7, 5, "png");
        s.mode = mode;
        pack.images.push_back(s);
    }
    pack.images.push_back(hdtest::image(hdtest::key_of(++n), 9, 4, "")); // empty format means PNG
    ImagePlan interlaced = hdtest::image(hdtest::key_of(++n), 13, 11, "png");
    interlaced.interlaced = true;
    pack.images.push_back(interlaced);
    pack.images.push_back(hdtest::image(hdtest::key_of(++n), 9, 4, "webp"));
    ImagePlan lossy = hdtest::image(hdtest::key_of(++n), 16, 6, "webp");
    lossy.lossless = false;
    lossy.mode = "RGB";
    pack.images.push_back(lossy);
    TempDir tmp;
    ASSERT_TRUE(hdtest::make_pack(tmp / "pack", pack));

    for (const ImagePlan& s : pack.images) {
        const std::vector<uint8_t> bytes = file_bytes(image_path(tmp, s));
        auto [image, err] = hdpack::decode_entry(entry_for(bytes, s), bytes);
        ASSERT_FALSE(err) << s.format << " " << s.mode << ": " << err.message();
        EXPECT_EQ(image->Width, s.width);
        EXPECT_EQ(image->Height, s.height);
        EXPECT_EQ(image->RGBA, hdtest::expected_rgba(tmp / "pack", s.key)) << s.format << " " << s.mode;
    }
}

TEST(HdImage, DecodeFailures) {
    if (!hdtest::have_pillow()) GTEST_SKIP() << "python3 with Pillow not installed";
    TempDir tmp;
    const ImagePlan png = hdtest::image(hdtest::key_of(1), 8, 4, "png");
    const ImagePlan webp = hdtest::image(hdtest::key_of(2), 8, 4, "webp");
    ASSERT_TRUE(hdtest::make_pack(tmp / "pack", {2, false, {png, webp}}));
    const std::vector<uint8_t> png_bytes = file_bytes(image_path(tmp, png));
    const std::vector<uint8_t> webp_bytes = file_bytes(image_path(tmp, webp));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        hdpack::Entry entry; // digest taken from `bytes` when empty
        const char* want;    // whole message, or its start when it ends in "*"
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    auto flip = [](std::vector<uint8_t> b, size_t at) {
        b[at] ^= 0x55;
        return b;
    };
    const Case cases[] = {
        {"digest of other bytes",
         png_bytes,
         {false, "png", 8, 4, std::string(64, '0')},
         "HD image checksum mismatch"},
        {"manifest too wide",
         png_bytes,
         {false, "png", 10, 4, ""},
         "HD image dimensions do not match manifest"},
        {"manifest too high",
         webp_bytes,
         {false, "webp", 8, 3, ""},
         "HD image dimensions do not match manifest"},
        {"webp named png", webp_bytes, {false, "png", 8, 4, ""}, "png: *"},
        {"png named webp", png_bytes, {false, "webp", 8, 4, ""}, "webp: *"},
        {"png cut short", cut(png_bytes, 20), {false, "png", 8, 4, ""}, "png: *"},
        {"png pixel data damaged",
         flip(png_bytes, png_bytes.size() - 20),
         {false, "png", 8, 4, ""},
         "png: *"},
        {"webp cut short", cut(webp_bytes, 10), {false, "webp", 8, 4, ""}, "webp: *"},
        {"empty file", {}, {false, "", 8, 4, ""}, "png: *"},
        {"over the size limit",
         std::vector<uint8_t>(hdpack::kMaxImageFileBytes + 1),
         {false, "png", 8, 4, ""},
         "HD image exceeds size limit"},
    };
    for (const Case& c : cases) {
        hdpack::Entry e = c.entry;
        if (e.SHA256.empty()) e.SHA256 = hdpack::sha256_hex(c.bytes);
        const std::string got = vk::error_text(hdpack::decode_entry(e, c.bytes).err);
        const std::string want = c.want;
        if (want.ends_with("*"))
            EXPECT_TRUE(got.starts_with(want.substr(0, want.size() - 1))) << c.name << ": " << got;
        else
            EXPECT_EQ(got, want) << c.name;
    }
}

TEST(HdImage, SvgGoesThroughTheHook) {
    const std::string text = "<svg/>";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const hdpack::Entry e{false, "svg", 3, 2, hdpack::sha256_hex(bytes)};
    std::string seen_path;
    int64_t seen_w = 0, seen_h = 0;
    const hdpack::SVGRenderer good = [&](const std::string& path, std::span<const uint8_t> b, int64_t w,
                                         int64_t h) -> vk::Result<std::vector<uint8_t>> {
        seen_path = path;
        seen_w = w;
        seen_h = h;
        EXPECT_EQ(std::string(b.begin(), b.end()), text);
        return {std::vector<uint8_t>(size_t(w * h * 4), 7), {}};
    };
    auto [image, err] = hdpack::decode_svg(e, "/p/images/x.svg", bytes, good);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(seen_path, "/p/images/x.svg");
    EXPECT_EQ(seen_w, 3);
    EXPECT_EQ(seen_h, 2);
    EXPECT_EQ(image->RGBA, std::vector<uint8_t>(24, 7));

    const hdpack::SVGRenderer short_buffer = [](const std::string&, std::span<const uint8_t>, int64_t w,
                                                int64_t h) -> vk::Result<std::vector<uint8_t>> {
        return {std::vector<uint8_t>(size_t(w * h * 4 - 1)), {}};
    };
    const hdpack::SVGRenderer failing = [](const std::string&, std::span<const uint8_t>, int64_t,
                                           int64_t) -> vk::Result<std::vector<uint8_t>> {
        return {{}, vk::Error::New("host cannot rasterise")};
    };
    EXPECT_EQ(vk::error_text(hdpack::decode_svg(e, "p", bytes, short_buffer).err),
              "invalid SVG pixel buffer");
    EXPECT_EQ(vk::error_text(hdpack::decode_svg(e, "p", bytes, failing).err), "host cannot rasterise");
    EXPECT_EQ(vk::error_text(hdpack::decode_svg(e, "p", bytes, nullptr).err), "SVG decoder unavailable");
    hdpack::Entry wrong = e;
    wrong.SHA256 = std::string(64, 'f');
    EXPECT_EQ(vk::error_text(hdpack::decode_svg(wrong, "p", bytes, good).err), "HD image checksum mismatch");
}

TEST(HdImageFile, ReadsOnlyBoundedRegularFiles) {
    TempDir tmp;
    const std::string small = tmp.write("small.png", "12345").string();
    auto [bytes, err] = hdpack::read_image_file(small);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");

    const std::string exact = tmp.write("exact.png", std::string(hdpack::kMaxImageFileBytes, 'x')).string();
    EXPECT_EQ(hdpack::read_image_file(exact).value.size(), hdpack::kMaxImageFileBytes);
    const std::string big = tmp.write("big.png", std::string(hdpack::kMaxImageFileBytes + 1, 'x')).string();
    EXPECT_EQ(vk::error_text(hdpack::read_image_file(big).err), "HD image exceeds size limit");

    // Neither a FIFO without a writer nor a link to an endless device may
    // block or be read without end.
    const std::string fifo = (tmp / "fifo.png").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(vk::error_text(hdpack::read_image_file(fifo).err), "HD image must be a regular file");
    const std::string zero = (tmp / "zero.png").string();
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    EXPECT_EQ(vk::error_text(hdpack::read_image_file(zero).err), "HD image must be a regular file");
    EXPECT_EQ(vk::error_text(hdpack::read_image_file(tmp.path().string()).err),
              "HD image must be a regular file");
    const std::string missing = (tmp / "missing.png").string();
    EXPECT_EQ(vk::error_text(hdpack::read_image_file(missing).err),
              "open " + missing + ": no such file or directory");
}

} // namespace
