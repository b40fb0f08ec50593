#pragma once

// The few definitions every engine file relies on: fixed-width integers, the
// character type of String, inlining and branch hints, and the small generic
// helpers (MIN, MAX, CLAMP, SWAP, powers of two, byte swaps).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/error_list.h"

#define _FORCE_INLINE_ inline __attribute__((always_inline))
#define _ALWAYS_INLINE_ inline __attribute__((always_inline))
#define _NO_INLINE_ __attribute__((noinline))

#ifndef likely
#define likely(m_x) __builtin_expect(!!(m_x), 1)
#define unlikely(m_x) __builtin_expect(!!(m_x), 0)
#endif

// Turns source text into a string literal (after macro expansion for _MKSTR).
#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

// One character of String: a signed 32-bit Unicode code point. Bytes of
// 8-bit text above 127 widen to negative characters, which is relied upon
// throughout the text code, so the signedness is part of the contract.
typedef wchar_t CharType;
static_assert(sizeof(CharType) == 4 && std::is_signed_v<CharType>, "CharType must be a signed 32-bit type");

#ifndef ABS
#define ABS(m_v) (((m_v) < 0) ? (-(m_v)) : (m_v))
#endif

#ifndef SGN
#define SGN(m_v) (((m_v) == 0) ? (0.0) : (((m_v) < 0) ? (-1.0) : (+1.0)))
#endif

#ifndef MIN
#define MIN(m_a, m_b) (((m_a) < (m_b)) ? (m_a) : (m_b))
#endif

#ifndef MAX
#define MAX(m_a, m_b) (((m_a) > (m_b)) ? (m_a) : (m_b))
#endif

#ifndef CLAMP
#define CLAMP(m_a, m_min, m_max) (((m_a) < (m_min)) ? (m_min) : (((m_a) > (m_max)) ? m_max : m_a))
#endif

#define ARRAY_SIZE(m_array) (sizeof(m_array) / sizeof((m_array)[0]))

template <class T>
_ALWAYS_INLINE_ void SWAP(T& m_a, T& m_b) {
    T tmp = m_a;
    m_a = m_b;
    m_b = tmp;
}

// The next power of two at or above x, in 32-bit unsigned arithmetic: 0 stays
// 0, an exact power of two stays itself, and anything above 2^31 wraps to 0.
constexpr uint32_t next_power_of_2(uint32_t x) {
    if (x == 0) return 0;
    --x;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return ++x;
}

// The largest power of two at or below x (0 for 0).
constexpr uint32_t previous_power_of_2(uint32_t x) {
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x - (x >> 1);
}

// The power of two nearest to x (the higher one on a tie).
constexpr uint32_t closest_power_of_2(uint32_t x) {
    uint32_t nx = next_power_of_2(x);
    uint32_t px = previous_power_of_2(x);
    return (nx - x) > (x - px) ? px : nx;
}

// The number of bits needed to hold x (0 for 0): the shift of the next power
// of two above x.
constexpr int nearest_shift(uint32_t x) {
    int shift = 0;
    while (x != 0) {
        x >>= 1;
        ++shift;
    }
    return shift;
}

constexpr uint16_t BSWAP16(uint16_t x) { return static_cast<uint16_t>((x >> 8) | (x << 8)); }
constexpr uint32_t BSWAP32(uint32_t x) { return __builtin_bswap32(x); }
constexpr uint64_t BSWAP64(uint64_t x) { return __builtin_bswap64(x); }

// The default order of the sorting and ordered containers: T's own less-than.
template <class T>
struct Comparator {
    _ALWAYS_INLINE_ bool operator()(const T& p_a, const T& p_b) const { return p_a < p_b; }
};
