// The three codec entry points: their buffer limits, the failures they
// report into the caller's message buffer, and what they decode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/capi/player_api.h"
#include "tests/support/audio_writer.h"
#include "tests/support/byte_writer.h"

namespace {

using orvik::test::ByteWriter;
using BO = orvik::test::ByteOrder;

constexpr uint8_t kLiteralRow = 1 << 2;

// A frame of literal rows; `depth` adds a depth layer of one run per row.
std::string Frame(int16_t height, int16_t width, uint8_t value, bool depth = false, BO order = BO::Little) {
    ByteWriter w(order);
    w.i16(height).i16(width);
    for (int r = 0; r < height; ++r) {
        w.u8(kLiteralRow);
        for (int c = 0; c < width; ++c) w.u8(value);
    }
    if (depth) {
        // Row offsets from the layer's start, then a run of `width` 9s per row.
        for (int r = 0; r < height; ++r) w.u16(static_cast<uint16_t>(2 * height + 3 * r));
        for (int r = 0; r < height; ++r) w.u8(1).u8(static_cast<uint8_t>(width)).u8(9);
    }
    return w.str();
}

struct FrameCall {
    int64_t result;
    std::string message;
    std::vector<uint8_t> pixels, depth;
};

FrameCall DecodeFrame(const std::string& data, int64_t capacity, int big = 0, int64_t size = -1) {
    FrameCall c{0, std::string(64, '#'), std::vector<uint8_t>(static_cast<size_t>(std::max<int64_t>(capacity, 1))),
                std::vector<uint8_t>(static_cast<size_t>(std::max<int64_t>(capacity, 1)))};
    c.result = vemra_decode_frame(reinterpret_cast<const uint8_t*>(data.data()),
                                  size >= 0 ? size : static_cast<int64_t>(data.size()), c.pixels.data(),
                                  c.depth.data(), capacity, big, c.message.data(), 64);
    c.message = c.message.c_str();
    return c;
}

TEST(CodecEntry, FrameLimitsAndResults) {
    const std::string plain = Frame(2, 3, 4);
    struct Case {
        const char* name;
        std::string data;
        int64_t capacity;
        int64_t size;  // -1: the data's
        int64_t result;
        const char* message;
    } cases[] = {
        {"exact capacity, no depth", plain, 6, -1, -1, "################"},
        {"size 3", plain, 6, 3, -2, "invalid frame buffers"},
        {"capacity 2^24 + 1", plain, (int64_t(1) << 24) + 1, -1, -2, "invalid frame buffers"},
        {"capacity 0", plain, 0, -1, -2, "invalid frame buffers"},
        {"one byte short", plain, 5, -1, -2, "frame buffer too short"},
        {"negative side", Frame(-32768, 3, 4).substr(0, 4) + "xxxx", 6, -1, -2, "frame buffer too short"},
        {"zero side", Frame(0, 3, 4), 6, -1, -2, "frame buffer too short"},
        {"bad row", std::string("\x01\x00\x01\x00\xfc", 5), 6, -1, -2, "frame: bad row mode 63 at row 0"},
    };
    for (const Case& c : cases) {
        const FrameCall r = DecodeFrame(c.data, c.capacity, 0, c.size);
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_EQ(r.message.substr(0, std::strlen(c.message)), c.message) << c.name << ": " << r.message;
    }
    const FrameCall ok = DecodeFrame(plain, 6);
    EXPECT_EQ(ok.pixels, std::vector<uint8_t>(6, 4));

    const std::string layered = Frame(2, 3, 5, true, BO::Big);
    const FrameCall d = DecodeFrame(layered, 8, 1);
    EXPECT_EQ(d.result, 4 + 2 * 4) << d.message << ": the depth layer follows two rows of 1 + 3 bytes";
    EXPECT_EQ(std::vector<uint8_t>(d.depth.begin(), d.depth.begin() + 6), std::vector<uint8_t>(6, 9));
    EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + 6), std::vector<uint8_t>(6, 5));
}

TEST(CodecEntry, MessagesAreCutToTheBuffer) {
    const std::string data = "\x01";
    std::vector<uint8_t> px(4), z(4);
    char small[6] = "?????";
    EXPECT_EQ(vemra_decode_frame(reinterpret_cast<const uint8_t*>(data.data()), 1, px.data(), z.data(), 4, 0, small,
                                 sizeof small),
              -2);
    EXPECT_STREQ(small, "inval");
    char one[2] = "?";
    vemra_decode_frame(nullptr, 0, px.data(), z.data(), 4, 0, one, 1);
    EXPECT_EQ(one[0], '\0') << "size 1: only the NUL";
    EXPECT_EQ(one[1], '\0');
    EXPECT_EQ(vemra_decode_frame(nullptr, 0, nullptr, nullptr, 0, 0, nullptr, 100), -2) << "no buffer, no message";
}

TEST(CodecEntry, AudioLimitsAndSamples) {
    const std::string sound = orvik::test::audio_literal8(11025, std::string("\x40\x00\x60", 3));
    const auto* data = reinterpret_cast<const uint8_t*>(sound.data());
    const int64_t size = static_cast<int64_t>(sound.size());
    std::vector<float> samples(3, -5);
    char message[64];
    struct Case {
        int64_t size, capacity;
        bool nullSamples;
        int result;
        const char* message;
    } cases[] = {
        {47, 3, false, -1, "invalid audio buffers"},
        {size, -1, false, -1, "invalid audio buffers"},
        {size, 3, true, -1, "invalid audio buffers"},
        {size, 2, false, -1, "audio buffer size mismatch"},
        {size, 3, false, 0, ""},
    };
    for (const Case& c : cases) {
        message[0] = '\0';
        EXPECT_EQ(vemra_decode_audio(data, c.size, c.nullSamples ? nullptr : samples.data(), c.capacity, 0, message,
                                     sizeof message),
                  c.result)
            << c.message;
        EXPECT_STREQ(message, c.message);
    }
    EXPECT_EQ(samples, (std::vector<float>{0, -0.5f, 0.25f}));
    std::string bad = sound;
    bad[0] = 9;
    EXPECT_EQ(vemra_decode_audio(reinterpret_cast<const uint8_t*>(bad.data()), size, samples.data(), 3, 0, message,
                                 sizeof message),
              -1);
    EXPECT_STREQ(message, "audio container: bad header");
}

TEST(CodecEntry, StereoPCMWithEqualPowerPan) {
    // Expected values from Python: floor(s·32767·cos/sin((pan + 1)·π/4)·volume + 0.5).
    struct Case {
        float sample;
        double volume, pan;
        int16_t left, right;
    } cases[] = {
        {0.5f, 0.8, 0.5, 5016, 12109},
        {-1.0f, 1.0, -1.0, -32767, 0},
        {1.0f, 2.0, 3.0, 0, 32767},  // volume and pan clamped
        {0.25f, 1.0, 0.0, 5792, 5792},
    };
    for (const Case& c : cases) {
        int16_t pcm[2] = {1, 1};
        ASSERT_EQ(vemra_stereo_pcm(&c.sample, 1, reinterpret_cast<uint8_t*>(pcm), c.volume, c.pan), 0);
        EXPECT_EQ(pcm[0], c.left) << c.sample << " " << c.pan;
        EXPECT_EQ(pcm[1], c.right) << c.sample << " " << c.pan;
    }
    EXPECT_EQ(vemra_stereo_pcm(nullptr, 0, nullptr, 1, 0), 0) << "nothing to write";
    EXPECT_EQ(vemra_stereo_pcm(nullptr, -1, nullptr, 1, 0), -1);
    const float one = 0;
    EXPECT_EQ(vemra_stereo_pcm(&one, (int64_t(1) << 25) + 1, nullptr, 1, 0), -1);
}

} // namespace
