#include "game/vk/palette_expand.h"

#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VK_EXPAND_X86 1
#endif

namespace vk {
namespace {

void ExpandPortable(const uint8_t* in, size_t n, const uint32_t* table, uint8_t* out) {
    for (size_t i = 0; i < n; ++i) std::memcpy(out + 4 * i, &table[in[i]], 4);
}

#if defined(VK_EXPAND_X86)
// Eight indices come from one 8-byte load and are taken apart with shifts,
// which leaves the load ports to the table words; the words are gathered
// into vector registers and stored 16 or 32 bytes at a time.
inline uint32_t WordAt(const uint32_t* table, uint64_t ix, int k) { return table[(ix >> (8 * k)) & 0xFF]; }

void ExpandSse2(const uint8_t* in, size_t n, const uint32_t* table, uint8_t* out) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t ix;
        std::memcpy(&ix, in + i, 8);
        const __m128i lo = _mm_set_epi32(static_cast<int>(WordAt(table, ix, 3)), static_cast<int>(WordAt(table, ix, 2)),
                                         static_cast<int>(WordAt(table, ix, 1)), static_cast<int>(WordAt(table, ix, 0)));
        const __m128i hi = _mm_set_epi32(static_cast<int>(WordAt(table, ix, 7)), static_cast<int>(WordAt(table, ix, 6)),
                                         static_cast<int>(WordAt(table, ix, 5)), static_cast<int>(WordAt(table, ix, 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), hi);
    }
    ExpandPortable(in + i, n - i, table, out + 4 * i);
}

__attribute__((target("avx2"))) void ExpandAvx2(const uint8_t* in, size_t n, const uint32_t* table, uint8_t* out) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t x, y;
        std::memcpy(&x, in + i, 4);
        std::memcpy(&y, in + i + 4, 4);
        const __m256i px = _mm256_set_epi32(
            static_cast<int>(table[y >> 24]), static_cast<int>(table[(y >> 16) & 0xFF]),
            static_cast<int>(table[(y >> 8) & 0xFF]), static_cast<int>(table[y & 0xFF]),
            static_cast<int>(table[x >> 24]), static_cast<int>(table[(x >> 16) & 0xFF]),
            static_cast<int>(table[(x >> 8) & 0xFF]), static_cast<int>(table[x & 0xFF]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), px);
    }
    ExpandPortable(in + i, n - i, table, out + 4 * i);
}
#endif

} // namespace

bool ExpandWayPresent(ExpandWay way) {
    switch (way) {
    case ExpandWay::Portable:
        return true;
#if defined(VK_EXPAND_X86)
    case ExpandWay::Sse2:
        return true; // part of every x86-64 processor
    case ExpandWay::Avx2:
        return __builtin_cpu_supports("avx2");
#endif
    default:
        return false;
    }
}

ExpandWay FastestExpandWay() {
    static const ExpandWay fastest = [] {
        for (ExpandWay way : {ExpandWay::Avx2, ExpandWay::Sse2})
            if (ExpandWayPresent(way)) return way;
        return ExpandWay::Portable;
    }();
    return fastest;
}

void ExpandIndexed(ExpandWay way, const uint8_t* indices, size_t n, const uint32_t* table, uint8_t* out) {
    switch (way) {
#if defined(VK_EXPAND_X86)
    case ExpandWay::Sse2:
        return ExpandSse2(indices, n, table, out);
    case ExpandWay::Avx2:
        return ExpandAvx2(indices, n, table, out);
#endif
    default:
        return ExpandPortable(indices, n, table, out);
    }
}

} // namespace vk
