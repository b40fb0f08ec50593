#include "core/math/random_pcg.h"

#include "core/math/math_defs.h"

#include <chrono>
#include <cmath>

namespace {

// Unix time in whole seconds plus the microseconds of the monotonic clock
// since the first call: the clock reading that reseeding mixes in.
uint64_t clock_entropy() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    uint64_t unix_seconds = uint64_t(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    uint64_t ticks_usec = uint64_t(duration_cast<microseconds>(steady_clock::now() - start).count());
    return unix_seconds + ticks_usec;
}

} // namespace

void RandomPCG::randomize() {
    // The current state enters the product, so two generators randomized in
    // the same microsecond still diverge unless their states were equal.
    seed(clock_entropy() * pcg.state + RANDOM_DEFAULT_STREAM);
}

float RandomPCG::randf() {
    uint32_t exponent_bits = rand();
    if (exponent_bits == 0) return 0.0f;
    // Highest bit set: the value is normalised; lowest bit set: the infinite
    // fraction is never an exact tie when rounding to 24 bits.
    uint32_t significand = rand() | 0x80000001u;
    return std::ldexp(float(significand), -32 - __builtin_clz(exponent_bits));
}

double RandomPCG::rand_double() {
    uint32_t exponent_bits = rand();
    if (exponent_bits == 0) return 0.0;
    uint64_t high = rand();
    uint64_t low = rand();
    uint64_t significand = (high << 32) | low | 0x8000000000000001ULL;
    return std::ldexp(double(significand), -64 - __builtin_clz(exponent_bits));
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
    // The first uniform always feeds the cosine, the second the logarithm.
    float u1 = randf();
    double cosine = std::cos(Math_TAU * double(u1)); // exactly 1 for a zero draw
    float u2 = randf();
    double radius = std::sqrt(-2.0 * double(std::log(u2)));
    return float(((radius * cosine) * double(p_deviation)) + double(p_mean));
}

int32_t RandomPCG::random(int32_t p_from, int32_t p_to) {
    uint32_t r = rand();
    int32_t low = p_to < p_from ? p_to : p_from;
    int32_t high = p_to < p_from ? p_from : p_to;
    uint32_t span = uint32_t(high) - uint32_t(low) + 1u;
    // A span over all 2^32 values wraps to 0 and has no usable divisor: every
    // draw is already a uniform 32-bit integer.
    if (span == 0) return int32_t(r);
    return int32_t(r % span + uint32_t(low));
}
