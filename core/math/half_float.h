#pragma once

// IEEE 754 half precision (binary16) to and from single precision, done on
// the bit patterns so that every build gives the same bits: widening is
// exact; narrowing truncates the mantissa (no rounding), turns magnitudes
// below 2^-14 into +0 (no subnormal results, the sign dropped) and those of
// 65536 and more into a signed infinity (a NaN keeps a full mantissa).

#include <cstdint>
#include <cstring>

inline float half_to_float(uint16_t p_half) {
    const uint32_t sign = uint32_t(p_half & 0x8000u) << 16;
    uint32_t exponent = (p_half >> 10) & 0x1Fu;
    uint32_t mantissa = p_half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // A subnormal half: shift the mantissa up until its leading bit
            // is the implicit one of a single-precision normal.
            exponent = 113;
            while (!(mantissa & 0x400u)) {
                mantissa <<= 1;
                exponent--;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float out;
    memcpy(&out, &bits, sizeof(out));
    return out;
}

inline uint16_t float_to_half(float p_value) {
    uint32_t bits;
    memcpy(&bits, &p_value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent >= 143) {
        const bool nan = exponent == 255 && mantissa != 0;
        return uint16_t(sign | 0x7C00u | (nan ? 0x3FFu : 0u));
    }
    if (exponent <= 112) return 0;
    return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}
