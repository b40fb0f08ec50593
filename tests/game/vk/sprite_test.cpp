#include "game/vk/sprite.h"

#include <gtest/gtest.h>

#include "tests/game/vk/seed_writer.h"
#include "tests/support/asset_files.h"

namespace vk::test {
namespace {

constexpr auto copy = orvik::test::SpriteCopy;
constexpr auto skip = orvik::test::SpriteSkip;
constexpr auto fill = orvik::test::SpriteFill;
constexpr auto lit = orvik::test::SpriteLiteral;

std::string sprite(int height, int width, std::vector<std::vector<uint8_t>> rows, int oy = 0, int ox = 0) {
    return orvik::test::SpriteRuns(height, width, rows, oy, ox);
}

Result<Sprite> decode(const std::string& data) {
    return DecodeSprite(Bytes::Copy(data));
}

TEST(VkSprite, DecodesEveryRunKind) {
    // 3 × 3. The cursor runs through the whole image: the second row entry
    // covers only two pixels and the third entry goes on from there, copying
    // the pixels one width earlier.
    const std::string data = sprite(3, 3, {{lit(2), 4, 5, skip(1)}, {fill(2), 9}, {copy(4)}}, -6, 12);
    WriteSeed("vk_decode_sprite", "every-kind", data);
    auto [s, err] = decode(data);
    ASSERT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(s.Width, 3);
    EXPECT_EQ(s.Height, 3);
    EXPECT_EQ(s.PosYraw, -6);
    EXPECT_EQ(s.PosXraw, 12);
    EXPECT_EQ(s.Indexed, (std::vector<uint8_t>{4, 5, 0, 9, 9, 0, 9, 9, 0}));
    EXPECT_EQ(s.Opaque, (std::vector<uint8_t>{1, 1, 0, 1, 1, 0, 1, 1, 0}));
}

TEST(VkSprite, CopyTakesItsSourceAsOneBlock) {
    // Width 2: the copy of 4 pixels overlaps its own output. The source is
    // the two literal pixels and the two untouched ones as they were.
    const std::string data = sprite(3, 2, {{lit(2), 1, 2}, {copy(4)}, {}});
    WriteSeed("vk_decode_sprite", "overlapping-copy", data);
    auto [s, err] = decode(data);
    ASSERT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(s.Indexed, (std::vector<uint8_t>{1, 2, 1, 2, 0, 0}));
    EXPECT_EQ(s.Opaque, (std::vector<uint8_t>{1, 1, 1, 1, 0, 0}));
}

TEST(VkSprite, OneRowEntryMayFillTheWholeImage) {
    // 2 × 2: the first row entry decodes all four pixels; the data end
    // where the second row's length should be.
    auto [s, err] = decode(sprite(2, 2, {{fill(3), 7, skip(1)}}));
    EXPECT_EQ(err.message(), "truncated VelkoFactory data at 13: need 2 bytes, have 13");
    EXPECT_EQ(s.Indexed, (std::vector<uint8_t>{7, 7, 7, 0}));
    EXPECT_EQ(s.Opaque, (std::vector<uint8_t>{1, 1, 1, 0}));
}

TEST(VkSprite, Failures) {
    const struct {
        const char* name;
        std::string data;
        const char* want;
        std::vector<uint8_t> indexed, opaque; // the pixels decoded up to the failure
    } cases[] = {
        {"short head",
         std::string("\x01\x00\x01", 3),
         "truncated VelkoFactory data at 2: need 2 bytes, have 3",
         {},
         {}},
        {"too wide", sprite(1, 4097, {}), "invalid sprite dimensions 4097x1", {}, {}},
        {"too tall", sprite(4097, 1, {}), "invalid sprite dimensions 1x4097", {}, {}},
        {"negative", sprite(2, -1, {}), "invalid sprite dimensions -1x2", {}, {}},
        {"copy in the first row",
         sprite(2, 2, {{copy(1)}}),
         "sprite copies before first row",
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"copy of nothing in the first row",
         sprite(2, 2, {{skip(1), copy(0)}}),
         "sprite copies before first row",
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"run past the last pixel",
         sprite(2, 2, {{lit(1), 3}, {fill(4), 1}}),
         "sprite run exceeds image at row 1",
         {3, 0, 0, 0},
         {1, 0, 0, 0}},
        {"fill without its index",
         sprite(1, 3, {{skip(1), fill(2)}}),
         "truncated VelkoFactory data at 2: need 1 bytes, have 2",
         {0, 0, 0},
         {0, 1, 1}},
        {"literal cut short",
         sprite(1, 4, {{lit(3), 8, 9}}),
         "truncated VelkoFactory data at 1: need 3 bytes, have 3",
         {0, 0, 0, 0},
         {1, 1, 1, 0}},
        {"row cut short",
         sprite(2, 1, {{skip(1)}}) + std::string("\x05\x00\x01", 3),
         "truncated VelkoFactory data at 13: need 5 bytes, have 14",
         {0, 0},
         {0, 0}},
        {"negative row length",
         sprite(1, 1, {}) + std::string("\xff\xff", 2),
         "truncated VelkoFactory data at 10: need -1 bytes, have 10",
         {0},
         {0}},
    };
    for (const auto& c : cases) {
        auto [s, err] = decode(c.data);
        EXPECT_EQ(err.message(), c.want) << c.name;
        EXPECT_EQ(s.Indexed, c.indexed) << c.name;
        EXPECT_EQ(s.Opaque, c.opaque) << c.name;
    }
    // The head fields are kept even when the size is refused.
    EXPECT_EQ(decode(sprite(1, 5000, {}, 3, 4)).value.PosXraw, 4);
}

TEST(VkSprite, EmptyAndEdgeSizes) {
    for (auto [h, w] : {std::pair{0, 0}, std::pair{0, 4096}, std::pair{2, 0}}) {
        auto [s, err] = decode(sprite(h, w, std::vector<std::vector<uint8_t>>(h)));
        EXPECT_TRUE(err.ok()) << err.message();
        EXPECT_TRUE(s.Indexed.empty());
        EXPECT_EQ(s.Width, w);
    }
    // Bytes after the last row are ignored; runs need not cover the image.
    auto [s, err] = decode(sprite(1, 4096, {{skip(1), lit(1), 6}}) + "trailing");
    ASSERT_TRUE(err.ok()) << err.message();
    ASSERT_EQ(s.Indexed.size(), 4096u);
    EXPECT_EQ(s.Indexed[1], 6);
    EXPECT_EQ(s.Opaque[0], 0);
}

} // namespace
} // namespace vk::test
