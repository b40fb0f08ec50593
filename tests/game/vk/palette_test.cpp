#include "game/vk/palette.h"

#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"

#include <random>

#include "game/vk/palette_expand.h"

namespace {

using orvik::test::ByteWriter;
using BO = orvik::test::ByteOrder;

std::vector<uint8_t> rawPalette(BO order, int entries) {
    ByteWriter w(order);
    for (int i = 0; i < entries; ++i)
        w.u16(0xEEEE).u16(static_cast<uint16_t>(i << 8 | 0x11)).u16(static_cast<uint16_t>((i + 1) << 8 | 0x22))
            .u16(static_cast<uint16_t>((i + 2) << 8 | 0x33));
    return {w.str().begin(), w.str().end()};
}

std::array<uint8_t, 4> entry(const vk::PaletteTable& t, int i) { return {t[4 * i], t[4 * i + 1], t[4 * i + 2], t[4 * i + 3]}; }

TEST(VkPalette, HighBytesInEitherOrder) {
    for (BO order : {BO::Little, BO::Big}) {
        const auto vkOrder = order == BO::Big ? vk::ByteOrder::Big : vk::ByteOrder::Little;
        const vk::PaletteTable t = vk::PaletteRGBA(rawPalette(order, 256), 256, vkOrder);
        EXPECT_EQ(entry(t, 7), (std::array<uint8_t, 4>{7, 8, 9, 255}));
        EXPECT_EQ(entry(t, 254), (std::array<uint8_t, 4>{254, 255, 0, 255}));
        if (order == BO::Big) {
            EXPECT_EQ(entry(t, 0), (std::array<uint8_t, 4>{0, 1, 2, 255}));
            EXPECT_EQ(entry(t, 255), (std::array<uint8_t, 4>{255, 0, 1, 255}));
        } else { // black and white fixed at both ends
            EXPECT_EQ(entry(t, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
            EXPECT_EQ(entry(t, 255), (std::array<uint8_t, 4>{255, 255, 255, 255}));
        }
    }
}

TEST(VkPalette, CountsAndShortRawData) {
    const vk::PaletteTable none = vk::PaletteRGBA({}, 0, vk::ByteOrder::Big);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(entry(none, i), (std::array<uint8_t, 4>{0, 0, 0, uint8_t(i == 0 ? 255 : 0)})) << i;

    // Three entries of raw data, cut inside the third's green; a count of 5.
    std::vector<uint8_t> raw = rawPalette(BO::Big, 3);
    raw.resize(8 * 2 + 4);
    const vk::PaletteTable t = vk::PaletteRGBA(raw, 5, vk::ByteOrder::Big);
    EXPECT_EQ(entry(t, 1), (std::array<uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_EQ(entry(t, 2), (std::array<uint8_t, 4>{2, 0, 0, 255}));
    EXPECT_EQ(entry(t, 4), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(entry(t, 5), (std::array<uint8_t, 4>{0, 0, 0, 0}));

    const vk::PaletteTable over = vk::PaletteRGBA(rawPalette(BO::Little, 256), 9999, vk::ByteOrder::Little);
    EXPECT_EQ(entry(over, 200)[3], 255);
    const vk::PaletteTable under = vk::PaletteRGBA(rawPalette(BO::Little, 256), -3, vk::ByteOrder::Little);
    EXPECT_EQ(entry(under, 1), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(entry(under, 255), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(VkPalette, IndexedToRGBA) {
    vk::PaletteTable t{};
    t[4 * 3] = 10, t[4 * 3 + 1] = 20, t[4 * 3 + 2] = 30, t[4 * 3 + 3] = 0; // alpha ignored
    const uint8_t idx[] = {3, 0};
    uint8_t out[9] = {};
    ASSERT_FALSE(vk::IndexedRGBA(idx, t, std::span(out, 8)));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9), (std::vector<uint8_t>{10, 20, 30, 255, 0, 0, 0, 255, 0}));

    // Enough pixels for the wide path and a tail.
    vk::PaletteTable ramp{};
    for (int i = 0; i < 256; ++i) ramp[4 * i] = uint8_t(i), ramp[4 * i + 1] = uint8_t(~i), ramp[4 * i + 2] = 7;
    std::vector<uint8_t> many(19), rgba(19 * 4);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i * 37);
    ASSERT_FALSE(vk::IndexedRGBA(many, ramp, rgba));
    for (size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 4 * i, rgba.begin() + 4 * i + 4),
                  (std::vector<uint8_t>{many[i], uint8_t(~many[i]), 7, 255}))
            << i;

    EXPECT_EQ(vk::IndexedRGBA(idx, t, std::span(out, 7)).message(), "invalid palette or RGBA buffer size");
    EXPECT_EQ(vk::IndexedRGBA(idx, std::span(t.data(), 1023), std::span(out, 8)).message(),
              "invalid palette or RGBA buffer size");
}

// Every way the processor offers gives the portable loop's bytes, at
// lengths around the wide steps and from unaligned starts, and writes
// nothing past the end.
TEST(VkPalette, ExpandWaysAgree) {
    std::mt19937 rng(5);
    uint32_t table[256];
    for (uint32_t& w : table) w = static_cast<uint32_t>(rng());
    std::vector<uint8_t> indices(300);
    for (uint8_t& b : indices) b = static_cast<uint8_t>(rng());
    for (vk::ExpandWay way : {vk::ExpandWay::Sse2, vk::ExpandWay::Avx2}) {
        if (!vk::ExpandWayPresent(way)) continue;
        for (size_t start : {0, 3})
            for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 297}) {
                std::vector<uint8_t> want(4 * n + 4, 0xAB), got(4 * n + 4, 0xAB);
                vk::ExpandIndexed(vk::ExpandWay::Portable, indices.data() + start, n, table, want.data());
                vk::ExpandIndexed(way, indices.data() + start, n, table, got.data());
                EXPECT_EQ(got, want) << int(way) << " " << start << " " << n;
            }
    }
    EXPECT_TRUE(vk::ExpandWayPresent(vk::FastestExpandWay()));
}

} // namespace
