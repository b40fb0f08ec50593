#pragma once

// The engine's hash functions and the default hasher and comparator of its
// hash tables. All arithmetic is unsigned and wraps.

#include <cstdint>
#include <cstring>

static constexpr uint32_t DJB2_START = 5381;

// p * 33 + v
static inline uint32_t djb2_step(uint32_t p_value, uint32_t p_prev = DJB2_START) {
    return ((p_prev << 5) + p_prev) + p_value;
}

// Each byte read as unsigned 0..255; an empty buffer gives p_prev.
static inline uint32_t djb2_bytes(const uint8_t* p_buff, int p_len, uint32_t p_prev = DJB2_START) {
    uint32_t hash = p_prev;
    for (int i = 0; i < p_len; i++) hash = ((hash << 5) + hash) + p_buff[i];
    return hash;
}

// Folds a 64-bit value into 32 well-mixed bits.
static inline uint32_t mix_uint64(uint64_t p_int) {
    uint64_t v = p_int;
    v = (~v) + (v << 18); // (v << 18) - v - 1
    v = v ^ (v >> 31);
    v = v * 21;
    v = v ^ (v >> 11);
    v = v + (v << 6);
    v = v ^ (v >> 22);
    return uint32_t(v);
}

// +0.0 and -0.0 hash alike, and so does every NaN, so that values that
// compare equal as keys also hash equal.
static inline uint32_t djb2_step_real(double p_in, uint32_t p_prev = DJB2_START) {
    uint64_t bits;
    if (p_in == 0.0) {
        bits = 0;
    } else if (p_in != p_in) {
        bits = 0x7FF8000000000000ULL;
    } else {
        std::memcpy(&bits, &p_in, sizeof(bits));
    }
    return ((p_prev << 5) + p_prev) + mix_uint64(bits);
}

struct HashMapHasherDefault {
    // Engine text and name types (String, StringName, NodePath) carry their
    // own hash: the djb2 of the characters, the interned record's cached
    // hash and the path's cached hash.
    template <typename T>
    static uint32_t hash(const T& p_value) {
        return p_value.hash();
    }

    static uint32_t hash(uint64_t p_int) { return mix_uint64(p_int); }
    static uint32_t hash(int64_t p_int) { return mix_uint64(uint64_t(p_int)); }
    static uint32_t hash(uint32_t p_int) { return p_int; }
    static uint32_t hash(int32_t p_int) { return uint32_t(p_int); }
    static uint32_t hash(uint16_t p_int) { return p_int; }
    static uint32_t hash(int16_t p_int) { return uint32_t(p_int); }
    static uint32_t hash(uint8_t p_int) { return p_int; }
    static uint32_t hash(int8_t p_int) { return uint32_t(p_int); }
    static uint32_t hash(char p_int) { return uint32_t(p_int); }
    static uint32_t hash(double p_value) { return djb2_step_real(p_value); }
    static uint32_t hash(float p_value) { return djb2_step_real(double(p_value)); }
};

template <typename T>
struct HashMapComparatorDefault {
    static bool compare(const T& p_lhs, const T& p_rhs) { return p_lhs == p_rhs; }
};

// NaN keys must find themselves again.
template <>
struct HashMapComparatorDefault<float> {
    static bool compare(float p_lhs, float p_rhs) { return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs); }
};

template <>
struct HashMapComparatorDefault<double> {
    static bool compare(double p_lhs, double p_rhs) { return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs); }
};
