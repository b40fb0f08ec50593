#pragma once

#include "core/math/pcg.h"

#include <cstdint>

inline constexpr uint64_t RANDOM_DEFAULT_SEED = 12047754176567800795ULL;
inline constexpr uint64_t RANDOM_DEFAULT_STREAM = 1442695040888963407ULL;

// The engine's pseudo-random generator: a PCG32 state plus the seed last
// given and the stream every reseeding reuses. Every draw goes through
// rand(), which leaves the pre-draw state in the seed field.
class RandomPCG {
    pcg32_random_t pcg;
    uint64_t current_seed;
    uint64_t current_inc;

public:
    // constexpr so that the engine-wide generator is constant-initialised and
    // usable from any other static initialiser.
    constexpr RandomPCG(uint64_t p_seed = RANDOM_DEFAULT_SEED, uint64_t p_inc = RANDOM_DEFAULT_STREAM)
        : pcg{0, 0}, current_seed(p_seed), current_inc(p_inc) {
        pcg32_srandom_r(&pcg, p_seed, p_inc);
    }

    void seed(uint64_t p_seed) {
        current_seed = p_seed;
        pcg32_srandom_r(&pcg, current_seed, current_inc);
    }
    uint64_t get_seed() const { return current_seed; }

    void set_state(uint64_t p_state) { pcg.state = p_state; }
    uint64_t get_state() const { return pcg.state; }

    void randomize();

    uint32_t rand() {
        current_seed = pcg.state;
        return pcg32_random_r(&pcg);
    }

    // Uniform in [0, 1]: the draws are read as the bits of an infinite
    // binary fraction, so small values keep their full precision.
    float randf();
    double rand_double();
    // Normally distributed (Box-Muller, cosine branch).
    float randfn(float p_mean, float p_deviation);

    double random(double p_from, double p_to) { return p_from + (p_to - p_from) * rand_double(); }
    float random(float p_from, float p_to) { return p_from + (p_to - p_from) * randf(); }
    // Uniform integer between the bounds, both inclusive, in either order.
    int32_t random(int32_t p_from, int32_t p_to);
};
