// The three stateless codec entry points: they check the caller's buffers,
// pick the byte order, run the game's own decoders and report a failure as
// a result code and a message in the caller's buffer.
#include <cstring>
#include <exception>
#include <string_view>

#include "game/capi/player_api.h"
#include "game/capi/runtime_init.h"
#include "game/engine/fatal.h"
#include "game/vk/audio.h"
#include "game/vk/frame.h"

namespace {

constexpr int64_t kMaxCodedSize = int64_t(1) << 29;
constexpr int64_t kMaxFrameCapacity = int64_t(1) << 24;
constexpr uint64_t kMaxAudioCapacity = uint64_t(1) << 27;
constexpr uint64_t kMaxStereoCount = uint64_t(1) << 25;

// Copies as much of the text as fits, cut at a byte (possibly inside a
// UTF-8 sequence), and a NUL after it.
void report(char* message, int64_t messageSize, std::string_view text) {
    if (message == nullptr || messageSize <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(messageSize - 1));
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

vk::ByteOrder byteOrder(int big) {
    return big != 0 ? vk::ByteOrder::Big : vk::ByteOrder::Little;
}

// Runs a codec body; an internal fault or exception ends it with `failure`
// and its description as the message.
template <class T, class Body>
T guarded(T failure, char* message, int64_t messageSize, Body body) {
    T result = failure;
    try {
        vk::Error fault = engine::CatchFatal([&] { result = body(); });
        if (fault) {
            report(message, messageSize, fault.message());
            return failure;
        }
    } catch (const std::exception& e) {
        report(message, messageSize, std::string("internal error: ") + e.what());
        return failure;
    } catch (...) {
        report(message, messageSize, "internal error: unexpected fault");
        return failure;
    }
    return result;
}

int64_t decodeFrame(const uint8_t* data, int64_t size, uint8_t* pixels, uint8_t* depth, int64_t capacity, int big,
                    char* message, int64_t messageSize) {
    if (size < 4 || size > kMaxCodedSize || capacity < 1 || capacity > kMaxFrameCapacity || data == nullptr ||
        pixels == nullptr || depth == nullptr) {
        report(message, messageSize, "invalid frame buffers");
        return -2;
    }
    const vk::ByteOrder order = byteOrder(big);
    auto u16 = [&](int at) -> int64_t {
        const uint16_t v = order == vk::ByteOrder::Big ? uint16_t(data[at] << 8 | data[at + 1])
                                                       : uint16_t(data[at] | data[at + 1] << 8);
        return static_cast<int16_t>(v);
    };
    const int64_t first = u16(0), second = u16(2);
    if (first <= 0 || second <= 0 || first * second > capacity) {
        report(message, messageSize, "frame buffer too short");
        return -2;
    }
    // The decoder works over what the buffers hold, as a movie's frames
    // build on the previous one.
    vk::FrameBuffer target;
    target.Pixels.assign(pixels, pixels + capacity);
    target.ZPixels.assign(depth, depth + capacity);
    auto [decoded, err] = vk::DecodeFrame(std::span(data, static_cast<size_t>(size)), target, order);
    std::memcpy(pixels, target.Pixels.data(), static_cast<size_t>(capacity));
    std::memcpy(depth, target.ZPixels.data(), static_cast<size_t>(capacity));
    if (err) {
        report(message, messageSize, err.message());
        return -2;
    }
    return decoded.HasDepth ? decoded.DepthPos : -1;
}

int decodeAudio(const uint8_t* data, int64_t size, float* samples, int64_t capacity, int big, char* message,
                int64_t messageSize) {
    if (size < vk::kAudioHeaderSize || size > kMaxCodedSize || static_cast<uint64_t>(capacity) > kMaxAudioCapacity ||
        data == nullptr || (capacity > 0 && samples == nullptr)) {
        report(message, messageSize, "invalid audio buffers");
        return -1;
    }
    const std::span<const uint8_t> container(data, static_cast<size_t>(size));
    auto [header, herr] = vk::ReadAudioHeader(container, byteOrder(big));
    if (herr) {
        report(message, messageSize, herr.message());
        return -1;
    }
    const int64_t expected = header.Coding == 1 ? header.Size : header.Size / 2;
    if (capacity != expected) {
        report(message, messageSize, "audio buffer size mismatch");
        return -1;
    }
    const std::span<float> out(samples, static_cast<size_t>(capacity));
    if (vk::Error err = vk::DecodeAudio(container, byteOrder(big), out).err) {
        report(message, messageSize, err.message());
        return -1;
    }
    return 0;
}

int stereoPCM(const float* samples, int64_t count, uint8_t* pcm, double volume, double pan) {
    if (static_cast<uint64_t>(count) > kMaxStereoCount || (count > 0 && (samples == nullptr || pcm == nullptr)))
        return -1;
    vk::Audio sound;
    sound.Samples.assign(samples, samples + count);
    const std::span<uint8_t> out(pcm, static_cast<size_t>(count) * 4);
    return sound.WriteStereoPCM(out, volume, pan) ? -1 : 0;
}

} // namespace

extern "C" {

int64_t vemra_decode_frame(const uint8_t* data, int64_t size, uint8_t* pixels, uint8_t* depth, int64_t capacity,
                           int big, char* message, int64_t messageSize) {
    capi::WaitForRuntime();
    return guarded<int64_t>(-2, message, messageSize, [&] {
        return decodeFrame(data, size, pixels, depth, capacity, big, message, messageSize);
    });
}

int vemra_decode_audio(const uint8_t* data, int64_t size, float* samples, int64_t capacity, int big, char* message,
                       int64_t messageSize) {
    capi::WaitForRuntime();
    return guarded<int>(-1, message, messageSize, [&] {
        return decodeAudio(data, size, samples, capacity, big, message, messageSize);
    });
}

int vemra_stereo_pcm(const float* samples, int64_t count, uint8_t* pcm, double volume, double pan) {
    capi::WaitForRuntime();
    return guarded<int>(-1, nullptr, 0, [&] { return stereoPCM(samples, count, pcm, volume, pan); });
}

} // extern "C"
