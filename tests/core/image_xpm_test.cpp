#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image.h"
#include "tests/core/image_builders.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::Bytes;
using orvik::test::bytes_of;
using orvik::test::ReportCatcher;

class ImageXpmTest : public orvik::test::ImageTestBase {
protected:
    static Ref<Image> read(const std::vector<std::string>& p_lines) {
        std::vector<const char*> ptrs;
        for (const std::string& l : p_lines) ptrs.push_back(l.c_str());
        Ref<Image> img;
        img.instance();
        img->create(ptrs.data(), int(ptrs.size()));
        return img;
    }
};

TEST_F(ImageXpmTest, MagentaIsTransparent) {
    Ref<Image> img = read({"2 1 2 1", "a c #FF0000", "b c #ff00ff", "ab"});
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(bytes_of(img), (Bytes{255, 0, 0, 255, 0, 0, 0, 0}));
    EXPECT_FALSE(img->has_mipmaps());

    const char* fixed[] = {"1 1 1 1", "a\tc\t#123456", "a"};
    Image from_array(fixed);
    EXPECT_EQ(bytes_of(from_array.get_data()), (Bytes{0x12, 0x34, 0x56}));
}

TEST_F(ImageXpmTest, UndefinedKeyStopsTheRow) {
    ReportCatcher catcher;
    Ref<Image> img = read({"2 1 2 1", "a c #00FF00", "b c None", "ab"});
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGB8);
    EXPECT_EQ(bytes_of(img), (Bytes{0, 255, 0, 0, 0, 0}));
}

TEST_F(ImageXpmTest, ShortHexValuesAndEmptyHeaderFields) {
    EXPECT_EQ(bytes_of(read({"1 1 1 1", "a c #12", "a"})), (Bytes{0x12, 0, 0}));
    EXPECT_EQ(bytes_of(read({"1 1 1 1", "a c #FF00F", "a"})), (Bytes{0xFF, 0, 0xF0}));
    EXPECT_EQ(bytes_of(read({"1 1 1 1", "a c #F", "a"})), (Bytes{0xF0, 0, 0}));
    // Two spaces make an empty field, read as 0: no colours, refused.
    ReportCatcher catcher;
    EXPECT_TRUE(read({"1  1 1", "a c #FFFFFF", "a"})->empty());
    EXPECT_EQ(catcher.count(), 1u);
}

// Inconsistent text is refused before any read past the lines or strings.
TEST_F(ImageXpmTest, RefusesTextShorterThanAnnounced) {
    const std::vector<std::vector<std::string>> cases = {
        {"2 2 1 1", "a c #FFFFFF", "aa"},     // one row missing
        {"2 1 3 1", "a c #FFFFFF", "aa"},     // colour lines missing
        {"3 1 1 1", "a c #FFFFFF", "aa"},     // row shorter than the width
        {"1 1 0 1", "a"},                     // no colours at all
        {"1 1 32767 1", "a c #FFFFFF", "a"},  // too many colours
        {"1 1 1 6", "aaaaaa c #FFFFFF", "a"}, // too many characters a pixel
        {"32768 1 1 1", "a c #FFFFFF", "a"},
        {"20000 1 1 1", "a c #FFFFFF", "a"}, // passes the header, the create refuses it
        {""},
    };
    for (const auto& lines : cases) {
        SCOPED_TRACE(lines[0]);
        ReportCatcher catcher;
        Ref<Image> img = read(lines);
        EXPECT_GE(catcher.count(), 1u);
        if (lines[0] != "3 1 1 1") {
            EXPECT_TRUE(img->empty());
        }
    }
    ReportCatcher catcher;
    Ref<Image> img;
    img.instance();
    img->create(nullptr, 0);
    EXPECT_TRUE(img->empty());
}

// The quoted strings of an XPM file, in order.
std::vector<std::string> xpm_strings(const std::string& p_text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = p_text.find('"', pos)) != std::string::npos) {
        size_t end = p_text.find('"', pos + 1);
        if (end == std::string::npos) break;
        out.push_back(p_text.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return out;
}

// A real icon, its transparent colour spelled as magenta, against Pillow's reading.
TEST_F(ImageXpmTest, RealPixmapMatchesPillow) {
    const std::string source = orvik::test::read_file("/usr/share/pixmaps/pstree16.xpm");
    ASSERT_FALSE(source.empty());
    std::vector<std::string> lines = xpm_strings(source);
    std::string rewritten = "/* XPM */\nstatic char * icon[] = {\n";
    for (std::string& l : lines) {
        size_t none = l.find("c None");
        if (none != std::string::npos) l.replace(none, 6, "c #FF00FF");
        rewritten += "\"" + l + "\",\n";
    }
    rewritten += "};\n";
    orvik::test::TempDir dir;
    dir.write("icon.xpm", rewritten);
    const std::string script =
        "from PIL import Image\n"
        "im = Image.open('" + (dir / "icon.xpm").string() + "').convert('RGB')\n"
        "out = bytearray()\n"
        "for p in im.getdata():\n"
        "    out += bytes([0, 0, 0, 0]) if p == (255, 0, 255) else bytes([p[0], p[1], p[2], 255])\n"
        "open('" + (dir / "expected.bin").string() + "', 'wb').write(out)\n";
    dir.write("expect.py", script);
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + (dir / "expect.py").string()), 0);
    const std::string expected = orvik::test::read_file(dir / "expected.bin");

    Ref<Image> img = read(lines);
    EXPECT_EQ(img->get_size(), Vector2(16, 16));
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(bytes_of(img), Bytes(expected.begin(), expected.end()));
}

TEST_F(ImageXpmTest, RealTwoCharacterPixmapStopsAtItsUndefinedColour) {
    std::vector<std::string> lines = xpm_strings(orvik::test::read_file("/usr/share/pixmaps/python3.xpm"));
    ASSERT_GT(lines.size(), 1u);
    ReportCatcher catcher;
    Ref<Image> img = read(lines);
    EXPECT_EQ(img->get_size(), Vector2(32, 32));
    EXPECT_EQ(img->get_format(), Image::FORMAT_RGB8);
    EXPECT_EQ(catcher.count(), 1u);
}

} // namespace
