// The codec entry points over bytes from outside: the first byte picks the
// entry point and the byte order, the rest is the frame, the audio
// container or the float samples.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/capi/player_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int big = data[0] & 1;
    const uint8_t* body = data + 1;
    const int64_t n = static_cast<int64_t>(size - 1);
    char message[96];
    switch ((data[0] >> 1) % 3) {
    case 0: {
        // Room for frames up to 128 × 128.
        std::vector<uint8_t> pixels(128 * 128), depth(128 * 128);
        (void)vemra_decode_frame(body, n, pixels.data(), depth.data(), static_cast<int64_t>(pixels.size()), big,
                                 message, sizeof message);
        break;
    }
    case 1: {
        // The capacity the header asks for, when it is small enough to give.
        int64_t capacity = 0;
        if (n >= 48) {
            uint32_t count = 0;
            std::memcpy(&count, body + 36, 4);
            if (big) count = __builtin_bswap32(count);
            capacity = count <= (1u << 20) ? (body[26 + big] == 1 ? count : count / 2) : 0;
        }
        std::vector<float> samples(static_cast<size_t>(capacity) + 1);
        (void)vemra_decode_audio(body, n, samples.data(), capacity, big, message, sizeof message);
        break;
    }
    default: {
        std::vector<float> samples(static_cast<size_t>(n) / 4);
        if (!samples.empty()) std::memcpy(samples.data(), body, samples.size() * 4);
        std::vector<uint8_t> pcm(samples.size() * 4);
        const double volume = n > 0 ? body[0] / 200.0 : 1, pan = n > 1 ? (body[1] - 128) / 100.0 : 0;
        (void)vemra_stereo_pcm(samples.data(), static_cast<int64_t>(samples.size()), pcm.data(), volume, pan);
    }
    }
    return 0;
}
