#include "game/vk/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "game/vk/reader.h"

namespace vk {

namespace {

constexpr int64_t kCoding8Bit = 1;
// The most samples one byte of 8-bit coded data can yield: a repeat code
// gives up to 64 (a delta-pair byte gives 2).
constexpr int64_t kMaxSamplesPerByte = 64;

float sample8(uint8_t v) { return static_cast<float>(int((v + 64) & 0xFF) - 128) / 128.0f; }
int signed4(int nibble) { return nibble >= 8 ? nibble - 16 : nibble; }

struct Plan {
    AudioHeader head;
    int64_t count = 0; // decoded samples N
};

Result<Plan> plan(std::span<const uint8_t> container, ByteOrder order) {
    auto [h, err] = ReadAudioHeader(container, order);
    if (err) return {{}, err};
    Plan p{h, h.Size};
    if (h.Coding != kCoding8Bit) {
        if (h.Size % 2) return {{}, Error::New("audio container: odd 16-bit PCM size")};
        p.count = h.Size / 2;
    }
    return {p, {}};
}

// A header may claim far more samples than its bytes can code. Such data is
// bound to run out, with the truncation error at the container's end (every
// read is a single byte), so that error is given before allocating anything.
Error checkYield(const Plan& p, int64_t length) {
    const int64_t left = length - p.head.DataOffset;
    const int64_t most = p.head.Coding == kCoding8Bit ? 1 + kMaxSamplesPerByte * left : left;
    if (p.count > 0 && p.count > most) return TruncatedError(length, 1, length);
    return {};
}

void decode8(Reader& r, int64_t n, float* out) {
    if (n == 0) return;
    uint8_t d = r.U8();
    out[0] = sample8(d);
    // Each step consumes at least one byte, so the container's size bounds the loop.
    for (int64_t i = 1; i < n && !r.Err;) {
        const uint8_t e = r.U8();
        if (r.Err) break;
        if (e < 0x80) {
            d = e;
            out[i++] = sample8(d);
        } else if (e >= 0xC0) {
            const int64_t k = std::min<int64_t>((e & 0x3F) + 1, n - i);
            const float v = sample8(d);
            for (int64_t j = 0; j < k; ++j) out[i + j] = v;
            i += (e & 0x3F) + 1;
        } else {
            const int pairs = (e & 0x3F) + 1;
            for (int j = 0; j < pairs; ++j) {
                const uint8_t b = r.U8();
                d = static_cast<uint8_t>(d + signed4(b >> 4));
                if (i < n) out[i] = sample8(d);
                d = static_cast<uint8_t>(d + signed4(b & 0xF));
                if (i + 1 < n) out[i + 1] = sample8(d);
                i += 2;
            }
        }
    }
}

void decode16(Reader& r, int64_t n, float* out) {
    int16_t d = 0;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t e = r.U8();
        if (r.Err) break;
        const int v = (e & 0x40) ? int(e & 0x7F) - 128 : int(e & 0x7F);
        d = (e & 0x80) ? static_cast<int16_t>(v * 512) : static_cast<int16_t>(uint16_t(d) + uint16_t(v * 32));
        out[i] = static_cast<float>(d) / 32768.0f;
    }
}

Error decodeInto(std::span<const uint8_t> container, ByteOrder order, const Plan& p, float* out) {
    Reader r(Bytes::Borrow(container), order);
    r.Seek(p.head.DataOffset);
    if (p.head.Coding == kCoding8Bit) decode8(r, p.count, out);
    else decode16(r, p.count, out);
    return r.Err;
}

// floor for values well inside the int range, without a library call.
int64_t floorSmall(double v) {
    const auto t = static_cast<int64_t>(v);
    return t - (static_cast<double>(t) > v);
}

} // namespace

Result<AudioHeader> ReadAudioHeader(std::span<const uint8_t> container, ByteOrder order) {
    const auto length = static_cast<int64_t>(container.size());
    if (length < kAudioHeaderSize || LoadU32(container.data(), order) != kAudioMagic)
        return {{}, Error::New("audio container: bad header")};
    AudioHeader h;
    h.Coding = static_cast<int16_t>(LoadU16(container.data() + 26, order));
    h.SampleRate = static_cast<int32_t>(LoadU32(container.data() + 28, order));
    h.Size = static_cast<int32_t>(LoadU32(container.data() + 36, order));
    h.DataOffset = static_cast<int32_t>(LoadU32(container.data() + 44, order));
    if (h.SampleRate <= 0 || h.Size < 0 || h.Size > kMaxAudioDecodedSize || h.DataOffset < kAudioHeaderSize ||
        h.DataOffset > length)
        return {{}, Error::New("audio container: invalid dimensions")};
    return {h, {}};
}

Result<Audio> DecodeAudio(std::span<const uint8_t> container, ByteOrder order) {
    auto [p, err] = plan(container, order);
    if (err) return {{}, err};
    if (Error e = checkYield(p, static_cast<int64_t>(container.size()))) return {{}, e};
    Audio a{p.head.SampleRate, std::vector<float>(static_cast<size_t>(p.count))};
    if (Error e = decodeInto(container, order, p, a.Samples.data())) return {{}, e};
    return {std::move(a), {}};
}

Result<int64_t> DecodeAudio(std::span<const uint8_t> container, ByteOrder order, std::span<float> out) {
    auto [p, err] = plan(container, order);
    if (err) return {{}, err};
    if (static_cast<int64_t>(out.size()) != p.count) return {{}, Error::New("audio output size mismatch")};
    if (Error e = checkYield(p, static_cast<int64_t>(container.size()))) return {{}, e};
    if (Error e = decodeInto(container, order, p, out.data())) return {{}, e};
    return {p.head.SampleRate, {}};
}

Result<std::vector<float>> Resample(std::vector<float> in, int64_t from, int64_t to) {
    if (from <= 0 || to <= 0) return {{}, Error::New("invalid sample rate")};
    if (from == to || in.empty()) return {std::move(in), {}};
    const double r = static_cast<double>(to) / static_cast<double>(from);
    const auto count = static_cast<int64_t>(in.size());
    const double want = std::floor(static_cast<double>(count) * r + 0.5);
    if (want > static_cast<double>(kMaxResampled)) return {{}, Error::New("resampled audio too large")};
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(want));
    std::vector<float> out(static_cast<size_t>(n));
    const float* src = in.data();
    const int64_t last = count - 1;
    for (int64_t i = 0; i < n; ++i) {
        const double p = static_cast<double>(i) / r;
        const auto k = static_cast<int64_t>(p);
        const double t = p - static_cast<double>(k);
        const int64_t i0 = std::min(k, last);
        const int64_t i1 = std::min(i0 + 1, last);
        out[i] = static_cast<float>((1 - t) * double(src[i0]) + t * double(src[i1]));
    }
    return {std::move(out), {}};
}

Error Audio::WriteStereoPCM(std::span<uint8_t> out, double volume, double pan) const {
    if (out.size() / 4 != Samples.size() || out.size() % 4) return Error::New("stereo output size mismatch");
    // A NaN volume or pan would poison every sample: it counts as silence or centre.
    volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
    pan = std::isnan(pan) ? 0 : std::clamp(pan, -1.0, 1.0);
    const double theta = (pan + 1) * std::numbers::pi / 4;
    const double left = std::cos(theta) * volume;
    const double right = std::sin(theta) * volume;
    uint8_t* o = out.data();
    for (float x : Samples) {
        int64_t l = 0, r = 0;
        if (!std::isnan(x)) {
            const double scaled = static_cast<double>(std::clamp(x, -1.0f, 1.0f)) * 32767;
            l = floorSmall(scaled * left + 0.5);
            r = floorSmall(scaled * right + 0.5);
        }
        const auto lu = static_cast<uint16_t>(l), ru = static_cast<uint16_t>(r);
        o[0] = static_cast<uint8_t>(lu), o[1] = static_cast<uint8_t>(lu >> 8);
        o[2] = static_cast<uint8_t>(ru), o[3] = static_cast<uint8_t>(ru >> 8);
        o += 4;
    }
    return {};
}

} // namespace vk
