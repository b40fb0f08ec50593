#include "game/vk/audio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "tests/support/audio_writer.h"

namespace {

using orvik::test::ByteWriter;
using BO = orvik::test::ByteOrder;

std::string container(int16_t coding, int32_t rate, uint32_t size, std::string_view data, BO order = BO::Little,
                      int32_t offset = 48) {
    return orvik::test::audio_container(coding, rate, size, data, order, offset);
}

std::string raw(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

std::span<const uint8_t> span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

float s8(int v) { return static_cast<float>(((v + 64) & 0xFF) - 128) / 128.0f; }

TEST(VkAudio, HeaderChecks) {
    struct Case {
        const char* name;
        std::string c;
        const char* want;
    };
    std::string bad_magic = container(1, 11025, 0, "");
    bad_magic[0] = 1;
    const Case cases[] = {
        {"short", container(1, 11025, 0, "").substr(0, 47), "audio container: bad header"},
        {"magic", bad_magic, "audio container: bad header"},
        {"rate 0", container(1, 0, 0, ""), "audio container: invalid dimensions"},
        {"size too big", container(1, 8000, 0x8000001, ""), "audio container: invalid dimensions"},
        {"size negative", container(1, 8000, 0xFFFFFFFF, ""), "audio container: invalid dimensions"},
        {"offset 47", container(1, 8000, 0, "", BO::Little, 47), "audio container: invalid dimensions"},
        {"offset past end", container(1, 8000, 0, "ab", BO::Little, 51), "audio container: invalid dimensions"},
    };
    for (const auto& c : cases) {
        auto [h, err] = vk::ReadAudioHeader(span(c.c));
        EXPECT_EQ(err.message(), c.want) << c.name;
    }
    const std::string be = container(1, 22050, 10, "", BO::Big);
    auto [h, err] = vk::ReadAudioHeader(span(be), vk::ByteOrder::Big);
    ASSERT_FALSE(err);
    EXPECT_EQ(h.SampleRate, 22050);
    EXPECT_EQ(h.Size, 10);
    EXPECT_EQ(h.DataOffset, 48);
    EXPECT_EQ(h.Coding, 1);
}

TEST(VkAudio, EightBitCoding) {
    // First byte 10; literal 20; repeat ×3 of 20; delta pair byte 0x1F (+1, -1).
    const std::string c = container(1, 11025, 7, raw({10, 20, 0xC2, 0x80, 0x1F}));
    auto [a, err] = vk::DecodeAudio(span(c));
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(a.SampleRate, 11025);
    EXPECT_EQ(a.Samples, (std::vector<float>{s8(10), s8(20), s8(20), s8(20), s8(20), s8(21), s8(20)}));

    // A pair that ends one sample beyond N stores only its first sample.
    const std::string over = container(1, 8000, 3, raw({10, 20, 0x80, 0x12}));
    auto [b, err2] = vk::DecodeAudio(span(over));
    ASSERT_FALSE(err2) << err2.message();
    EXPECT_EQ(b.Samples, (std::vector<float>{s8(10), s8(20), s8(21)}));

    // S = 0 reads nothing, even with no data at all.
    const std::string none = container(1, 8000, 0, "");
    auto [n, err3] = vk::DecodeAudio(span(none));
    EXPECT_FALSE(err3);
    EXPECT_TRUE(n.Samples.empty());
    EXPECT_EQ(s8(0), -0.5f);
    EXPECT_EQ(s8(0x40), 0.0f);
}

TEST(VkAudio, SixteenBitCoding) {
    // 0x81: set d = 1 × 512; 0x02: d += 64; 0x7F: d += -32; 0xC0: d = -64 × 512.
    for (int16_t coding : {2, 0, 3}) {
        const std::string c = container(coding, 44100, 8, raw({0x81, 0x02, 0x7F, 0xC0}));
        auto [a, err] = vk::DecodeAudio(span(c));
        ASSERT_FALSE(err) << err.message();
        EXPECT_EQ(a.Samples, (std::vector<float>{512 / 32768.0f, 576 / 32768.0f, 544 / 32768.0f, -1.0f}));
    }
    // The running value wraps as a signed 16-bit number.
    std::string wrap_data = raw({0xBF}); // d = 63 × 512 = 32256
    wrap_data += std::string(20, '\x3F');  // += 63 × 32 each
    const std::string w = container(2, 8000, 2 * 21, wrap_data);
    auto [a, err] = vk::DecodeAudio(span(w));
    ASSERT_FALSE(err);
    EXPECT_EQ(a.Samples[1], static_cast<int16_t>(32256 + 2016) / 32768.0f);
    EXPECT_LT(a.Samples[1], 0);

    EXPECT_EQ(vk::DecodeAudio(span(container(2, 8000, 3, "abc"))).err.message(),
              "audio container: odd 16-bit PCM size");
}

TEST(VkAudio, TruncatedDataAndHugeClaims) {
    struct Case {
        const char* name;
        std::string c;
    };
    // Each runs out of data at the container's end, 50 bytes long.
    const Case cases[] = {
        {"8-bit, a little short", container(1, 8000, 4, raw({1, 2}))},
        {"8-bit, claims the most", container(1, 8000, 0x8000000, raw({1, 2}))},
        {"16-bit, a little short", container(2, 8000, 6, raw({1, 2}))},
        {"16-bit, claims the most", container(2, 8000, 0x8000000, raw({1, 2}))},
        {"8-bit, pair cut short", container(1, 8000, 20, raw({1, 0x85}))},
    };
    for (const auto& c : cases) {
        auto [a, err] = vk::DecodeAudio(span(c.c));
        EXPECT_EQ(err.message(), "truncated VelkoFactory data at 50: need 1 bytes, have 50") << c.name;
        EXPECT_TRUE(a.Samples.empty()) << c.name;
    }
    // The most 8-bit data can code: a first byte and repeats of 64.
    const std::string full = container(1, 8000, 1 + 64 * 2, raw({1, 0xFF, 0xFF}));
    auto [a, err] = vk::DecodeAudio(span(full));
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(a.Samples.size(), 129u);
}

TEST(VkAudio, DecodesIntoTheCallersArray) {
    const std::string c = container(2, 16000, 4, raw({0x81, 0x01}));
    std::vector<float> out(2, 9.0f);
    auto [rate, err] = vk::DecodeAudio(span(c), vk::ByteOrder::Little, out);
    ASSERT_FALSE(err);
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(out, (std::vector<float>{512 / 32768.0f, 544 / 32768.0f}));
    std::vector<float> wrong(3);
    EXPECT_EQ(vk::DecodeAudio(span(c), vk::ByteOrder::Little, wrong).err.message(), "audio output size mismatch");
}

TEST(VkAudio, Resample) {
    auto [one, err] = vk::Resample({0.5f}, 44100, 11025);
    ASSERT_FALSE(err);
    EXPECT_EQ(one, std::vector<float>{0.5f}); // floor(0.25 + 0.5) is 0, raised to 1

    // Doubling: halfway points interpolate, the last repeats past the end.
    auto [up, err2] = vk::Resample({0.0f, 1.0f, -1.0f}, 11025, 22050);
    ASSERT_FALSE(err2);
    EXPECT_EQ(up, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f, -1.0f, -1.0f}));

    // Thirds are computed in double precision, then stored as floats.
    auto [third, err3] = vk::Resample({0.0f, 1.0f}, 1, 3);
    ASSERT_FALSE(err3);
    const double r = 3.0;
    EXPECT_EQ(third[1], static_cast<float>((1 - 1 / r) * 0.0 + (1 / r) * 1.0));

    std::vector<float> same = {1, 2, 3};
    const float* data = same.data();
    auto [kept, err4] = vk::Resample(std::move(same), 8000, 8000);
    EXPECT_EQ(kept.data(), data);

    EXPECT_EQ(vk::Resample({1}, 0, 8000).err.message(), "invalid sample rate");
    EXPECT_EQ(vk::Resample({1}, 8000, -1).err.message(), "invalid sample rate");
    EXPECT_EQ(vk::Resample(std::vector<float>(2), 1, (int64_t(1) << 24) + 1).err.message(),
              "resampled audio too large");
    EXPECT_FALSE(vk::Resample(std::vector<float>(2), 1, int64_t(1) << 24).err);
}

TEST(VkAudio, StereoPCM) {
    auto pairs = [](const vk::Audio& a, double vol, double pan) {
        std::vector<uint8_t> out(a.Samples.size() * 4);
        EXPECT_FALSE(a.WriteStereoPCM(out, vol, pan));
        std::vector<int16_t> v;
        for (size_t i = 0; i < out.size(); i += 2) v.push_back(static_cast<int16_t>(out[i] | out[i + 1] << 8));
        return v;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const vk::Audio a{8000, {1.0f, -1.0f, 2.0f, nan, 0.5f}};
    EXPECT_EQ(pairs(a, 1, 0), (std::vector<int16_t>{23170, 23170, -23170, -23170, 23170, 23170, 0, 0, 11585,
                                                      11585}));
    EXPECT_EQ(pairs(a, 1, -1), (std::vector<int16_t>{32767, 0, -32767, 0, 32767, 0, 0, 0, 16384, 0}));
    EXPECT_EQ(pairs(a, 5, 7), (std::vector<int16_t>{0, 32767, 0, -32767, 0, 32767, 0, 0, 0, 16384}));
    EXPECT_EQ(pairs(a, -1, 0), std::vector<int16_t>(10, 0));
    EXPECT_EQ(pairs(a, nan, nan), std::vector<int16_t>(10, 0));

    std::vector<uint8_t> wrong(19);
    EXPECT_EQ(a.WriteStereoPCM(wrong, 1, 0).message(), "stereo output size mismatch");
}

} // namespace
