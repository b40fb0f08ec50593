#pragma once

// RandomNumberGenerator: a counted object that owns its own generator, so a
// script can keep an independent sequence and reproduce it from a seed or a
// saved state. Every new object starts the same default sequence.

#include "core/math/random_pcg.h"
#include "core/reference.h"

class RandomNumberGenerator : public Reference {
    ORVCLASS(RandomNumberGenerator, Reference);

    RandomPCG randbase;

protected:
    static void _bind_methods();

public:
    RandomNumberGenerator() = default;

    void set_seed(uint64_t p_seed) { randbase.seed(p_seed); }
    // After a draw: the state that preceded the last draw.
    uint64_t get_seed() { return randbase.get_seed(); }
    void set_state(uint64_t p_state) { randbase.set_state(p_state); }
    uint64_t get_state() const { return randbase.get_state(); }

    void randomize() { randbase.randomize(); }
    uint32_t randi() { return randbase.rand(); }
    float randf() { return randbase.randf(); }
    float randf_range(float p_from, float p_to) { return randbase.random(p_from, p_to); }
    float randfn(float p_mean = 0.0f, float p_deviation = 1.0f) {
        return randbase.randfn(p_mean, p_deviation);
    }
    // Both bounds inclusive, in either order.
    int randi_range(int p_from, int p_to) { return randbase.random(p_from, p_to); }
};
