#include "game/vk/frame.h"

#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"

namespace {

using orvik::test::ByteWriter;
using BO = orvik::test::ByteOrder;

// Row mode bytes (the mode sits in the upper six bits).
constexpr uint8_t mode(int r) { return static_cast<uint8_t>(r << 2); }
// A run byte for lengths 1..31.
constexpr uint8_t run(int length, int op) { return static_cast<uint8_t>(length << 3 | op); }

ByteWriter frame(int height, int width, BO order = BO::Little) {
    ByteWriter w(order);
    w.i16(static_cast<int16_t>(height)).i16(static_cast<int16_t>(width));
    return w;
}

std::string raw_bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

vk::Result<vk::DecodedFrame> decode(const ByteWriter& w, vk::FrameBuffer& fb,
                                    vk::ByteOrder order = vk::ByteOrder::Little) {
    const std::string& s = w.str();
    return vk::DecodeFrame({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, fb, order);
}

std::vector<uint8_t> pixels(const vk::FrameBuffer& fb) {
    return {fb.Pixels.begin(), fb.Pixels.begin() + fb.Width * fb.Height};
}

TEST(VkFrame, RowModesAndRunOperations) {
    ByteWriter w = frame(4, 5);
    w.u8(mode(1)).bytes("\x01\x02\x03\x04\x05");                          // literal row
    w.u8(mode(5)).u8(run(2, 3)).u8(run(1, 6)).u8(9).u8(run(2, 4));         // copy above, fill, repeat
    w.u8(mode(2)).u8(run(1, 5)).u8(7).u8(run(4, 7)).u16(1);                // literal, copy at distance 1
    w.u8(mode(13));                                                        // row from 2 rows up
    vk::FrameBuffer fb;
    auto [info, err] = decode(w, fb);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(info.Width, 5);
    EXPECT_EQ(info.Height, 4);
    EXPECT_FALSE(info.HasDepth);
    const std::vector<uint8_t> want = {1, 2, 3, 4, 5, 1, 2, 9, 9, 9, 7, 7, 7, 7, 7, 1, 2, 9, 9, 9};
    EXPECT_EQ(pixels(fb), want);
}

TEST(VkFrame, BitCodedRuns) {
    // Row 0, left predictor: literal 100, then codes "1" (same), "011" (+1),
    // "0010" (-2), "00000000 00000101" (+5): 24 bits in three bytes.
    // Row 1, predictor one row up: five "1" codes in one byte.
    ByteWriter w = frame(2, 5);
    w.u8(mode(0)).u8(run(5, 0)).u8(100).bytes(raw_bytes({0xb2, 0x00, 0x05}));
    w.u8(mode(5)).u8(run(5, 1)).u8(0xF8);
    vk::FrameBuffer fb;
    auto [info, err] = decode(w, fb);
    ASSERT_FALSE(err) << err.message();
    EXPECT_FALSE(info.HasDepth); // every byte was consumed by the two rows
    EXPECT_EQ(info.DepthPos, -1);
    const std::vector<uint8_t> want = {100, 100, 101, 99, 104, 100, 100, 101, 99, 104};
    EXPECT_EQ(pixels(fb), want);
}

TEST(VkFrame, BitReaderPositionAfterRun) {
    // A length-1 left-predictor run codes no pixel but still takes a byte;
    // the fill that follows must be read from the byte after it.
    ByteWriter w = frame(1, 3);
    w.u8(mode(0)).u8(run(1, 0)).u8(42).u8(0xFF).u8(run(2, 6)).u8(8);
    vk::FrameBuffer fb;
    auto [info, err] = decode(w, fb);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(pixels(fb), (std::vector<uint8_t>{42, 8, 8}));
    EXPECT_FALSE(info.HasDepth);

    // Codes that wrap modulo 256.
    ByteWriter wrap = frame(1, 3);
    // "00000000 00000001" (+1, the 16-bit form), then "000010" (-4).
    wrap.u8(mode(0)).u8(run(3, 0)).u8(255).bytes(raw_bytes({0x00, 0x01, 0x08}));
    vk::FrameBuffer fb2;
    auto [info2, err2] = decode(wrap, fb2);
    ASSERT_FALSE(err2) << err2.message();
    EXPECT_EQ(pixels(fb2), (std::vector<uint8_t>{255, 0, 252}));
}

TEST(VkFrame, LongRunsAndOverlappingCopies) {
    ByteWriter w = frame(1, 287);
    w.u8(mode(0)).u8(6).u8(255).u8(3); // run length 0 + 255 = 287, fill 3
    vk::FrameBuffer fb;
    auto [info, err] = decode(w, fb);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(pixels(fb), std::vector<uint8_t>(287, 3));

    // Distance 3 over 10 pixels repeats the three pixels before; distance 0
    // leaves the pixels as they were.
    ByteWriter rep = frame(1, 14);
    rep.u8(mode(0)).u8(run(3, 5)).bytes("\x01\x02\x03").u8(run(10, 7)).u16(3).u8(run(1, 7)).u16(0);
    vk::FrameBuffer fb2;
    fb2.Pixels.assign(14, 50);
    ASSERT_FALSE(decode(rep, fb2).err);
    EXPECT_EQ(pixels(fb2), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 50}));
}

TEST(VkFrame, DecodesOverThePreviousFrame) {
    vk::FrameBuffer fb;
    ByteWriter big = frame(4, 4);
    for (int y = 0; y < 4; ++y) big.u8(mode(1)).bytes(std::string(4, static_cast<char>(10 + y)));
    ASSERT_FALSE(decode(big, fb).err);

    // A 2x2 frame: row 0 copies "4 rows down" (old bytes 8..9 of the bigger
    // frame's buffer), row 1 is left as it was.
    ByteWriter small = frame(2, 2);
    small.u8(mode(18)).u8(mode(10));
    auto [info, err] = decode(small, fb);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(fb.Pixels.size(), 16u); // never shrinks
    EXPECT_EQ(pixels(fb), (std::vector<uint8_t>{12, 12, 10, 10}));

    // Growing keeps the old pixels that fit and zero-fills the rest.
    ByteWriter grow = frame(3, 8);
    for (int y = 0; y < 3; ++y) grow.u8(mode(10));
    ASSERT_FALSE(decode(grow, fb).err);
    ASSERT_EQ(fb.Pixels.size(), 24u);
    EXPECT_EQ(fb.Pixels[15], 13);
    EXPECT_EQ(fb.Pixels[16], 0);
}

TEST(VkFrame, DepthLayer) {
    ByteWriter w = frame(2, 3);
    w.u8(mode(1)).bytes("abc").u8(mode(1)).bytes("def");
    const size_t at = w.size();
    // Row offsets from the layer's start; runs flow on without realigning.
    w.u16(4).u16(9);
    w.u8(2).u8(2).u8(7).u8(2).u8(8); // row 0: 2×7, 2×8 (spills into row 1)
    w.u8(1).u8(2).u8(9);             // row 1: 2×9
    vk::FrameBuffer fb;
    auto [info, err] = decode(w, fb);
    ASSERT_FALSE(err) << err.message();
    EXPECT_TRUE(info.HasDepth);
    EXPECT_EQ(info.DepthPos, static_cast<int64_t>(at));
    EXPECT_EQ(fb.ZPixels, (std::vector<uint8_t>{7, 7, 8, 8, 9, 9}));

    // A frame without a layer leaves the depth values alone.
    ByteWriter plain = frame(2, 3);
    plain.u8(mode(10)).u8(mode(10));
    auto [info2, err2] = decode(plain, fb);
    ASSERT_FALSE(err2);
    EXPECT_EQ(info2.DepthPos, -1);
    EXPECT_EQ(fb.ZPixels, (std::vector<uint8_t>{7, 7, 8, 8, 9, 9}));
}

TEST(VkFrame, BigEndianNumbers) {
    ByteWriter w = frame(1, 4, BO::Big);
    w.u8(mode(0)).u8(run(2, 5)).bytes("\x05\x06").u8(run(2, 7)).u16(2);
    vk::FrameBuffer fb;
    auto [info, err] = decode(w, fb, vk::ByteOrder::Big);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(pixels(fb), (std::vector<uint8_t>{5, 6, 5, 6}));
}

TEST(VkFrame, BadFramesFailWithTheirTexts) {
    struct Case {
        const char* name;
        ByteWriter w;
        const char* want;
    };
    auto with = [](ByteWriter w, std::initializer_list<uint8_t> rest) { return w.bytes(raw_bytes(rest)); };
    std::vector<Case> cases = {
        {"height 0", frame(0, 4), "invalid frame dimensions 4x0"},
        {"width 4097", frame(2, 4097), "invalid frame dimensions 4097x2"},
        {"negative", frame(0x8000 - 65536, 3), "invalid frame dimensions 3x-32768"},
        {"empty", ByteWriter(), "invalid frame dimensions 0x0"},
        {"bad row mode", with(frame(2, 2), {0x28, 0x4c}), "frame: bad row mode 19 at row 1"},
        {"overrun", with(frame(1, 2), {0x00, 0x1e, 0x01}), "frame: run overruns row 0"},
        {"missing previous", with(frame(1, 2), {0x00, 0x14}), "frame: missing previous pixel"},
        {"copy from above row 0", with(frame(2, 3), {0x2c}), "frame: invalid back-reference 12 at 0"},
        {"copy from below the buffer", with(frame(2, 3), {0x04, 0x61, 0x62, 0x63, 0x48}),
         "frame: invalid back-reference -12 at 3"},
        {"far distance", with(frame(1, 3), {0x00, 0x1f, 0x09, 0x00}),
         "frame: invalid back-reference 9 at 0"},
        {"bit predictor above", with(frame(1, 2), {0x14, 0x11, 0xff}),
         "frame: invalid bit predictor at 0"},
        {"bit stream past end", with(frame(1, 3), {0x00, 0x18, 0x01}), "frame: truncated bit stream"},
        {"literal row cut", with(frame(1, 4), {0x04, 0x01, 0x02}),
         "truncated VelkoFactory data at 5: need 4 bytes, have 7"},
        {"rows missing", with(frame(2, 1), {0x04, 0x01}), "truncated VelkoFactory data at 6: need 1 bytes, have 6"},
        {"depth exceeds", with(frame(1, 2), {0x04, 0x78, 0x79, 0x02, 0x00, 0x01, 0x03, 0x01}),
         "frame: depth layer exceeds image"},
        {"depth table cut", with(frame(2, 1), {0x04, 0x78, 0x04, 0x79, 0x02}),
         "truncated VelkoFactory data at 8: need 2 bytes, have 9"},
    };
    for (auto& c : cases) {
        vk::FrameBuffer fb;
        auto [info, err] = decode(c.w, fb);
        ASSERT_TRUE(err) << c.name;
        EXPECT_EQ(err.message(), c.want) << c.name;
        EXPECT_EQ(info.Width, 0) << c.name;
        EXPECT_EQ(info.DepthPos, 0) << c.name;
    }
}

} // namespace
