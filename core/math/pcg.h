#pragma once

#include <cstdint>

// The minimal PCG32 generator: 64-bit state, 32-bit output by the XSH-RR
// output function. All arithmetic is modulo 2^64 on unsigned values.

struct pcg32_random_t {
    uint64_t state;
    uint64_t inc; // always odd
};

inline constexpr uint64_t PCG32_MULTIPLIER = 6364136223846793005ULL;

constexpr uint32_t pcg32_random_r(pcg32_random_t* rng) {
    uint64_t old = rng->state;
    rng->state = old * PCG32_MULTIPLIER + (rng->inc | 1u);
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
}

constexpr void pcg32_srandom_r(pcg32_random_t* rng, uint64_t initstate, uint64_t initseq) {
    rng->state = 0u;
    rng->inc = (initseq << 1u) | 1u;
    pcg32_random_r(rng);
    rng->state += initstate;
    pcg32_random_r(rng);
}
