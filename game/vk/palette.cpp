#include "game/vk/palette.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vk {

PaletteTable PaletteRGBA(std::span<const uint8_t> raw, int64_t count, ByteOrder order) {
    PaletteTable t{};
    if (count < 0) count = 0;
    if (count > kPaletteEntries) count = kPaletteEntries;
    // The high byte of a 16-bit component is its first byte in a big-endian
    // file and its second in a little-endian one.
    const size_t high = order == ByteOrder::Big ? 0 : 1;
    for (int64_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const size_t at = static_cast<size_t>(i) * kRawPaletteEntrySize + 2 + 2 * c + high;
            if (at < raw.size()) t[4 * i + c] = raw[at];
        }
        t[4 * i + 3] = 255;
    }
    t[3] = 255;
    if (order != ByteOrder::Big) {
        t[0] = t[1] = t[2] = 0;
        std::memset(&t[4 * 255], 255, 4);
    }
    return t;
}

Error IndexedRGBA(std::span<const uint8_t> indices, std::span<const uint8_t> table, std::span<uint8_t> rgba) {
    if (table.size() < 4 * kPaletteEntries || rgba.size() / 4 < indices.size())
        return Error::New("invalid palette or RGBA buffer size");
    // Every pixel is one 32-bit entry of an opaque copy of the table.
    uint32_t opaque[kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i) {
        uint8_t px[4] = {table[4 * i], table[4 * i + 1], table[4 * i + 2], 255};
        std::memcpy(&opaque[i], px, 4);
    }
    uint8_t* out = rgba.data();
    const uint8_t* in = indices.data();
    const size_t n = indices.size();
    size_t i = 0;
#if defined(__SSE2__)
    // Eight pixels per step into two 16-byte stores. Half the indices come
    // from one 4-byte load and half from byte loads, balancing the shifts
    // against the load ports.
    for (; i + 8 <= n; i += 8) {
        uint32_t ix;
        std::memcpy(&ix, in + i, 4);
        __m128i p[8];
        for (int k = 0; k < 4; ++k) p[k] = _mm_cvtsi32_si128(static_cast<int>(opaque[(ix >> (8 * k)) & 0xFF]));
        for (int k = 4; k < 8; ++k) p[k] = _mm_cvtsi32_si128(static_cast<int>(opaque[in[i + k]]));
        const __m128i lo = _mm_unpacklo_epi64(_mm_unpacklo_epi32(p[0], p[1]), _mm_unpacklo_epi32(p[2], p[3]));
        const __m128i hi = _mm_unpacklo_epi64(_mm_unpacklo_epi32(p[4], p[5]), _mm_unpacklo_epi32(p[6], p[7]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), hi);
    }
#endif
    for (; i < n; ++i) std::memcpy(out + 4 * i, &opaque[in[i]], 4);
    return {};
}

} // namespace vk
