#include "core/math/math_funcs.h"

#include "core/error_macros.h"

#include <mutex>

constinit RandomPCG Math::default_rand(RANDOM_DEFAULT_SEED, RANDOM_DEFAULT_STREAM);

namespace {
// Guards every use of the engine-wide generator; constant-initialised so that
// static initialisers of other files may already draw numbers.
constinit std::mutex math_default_rand_mutex;
} // namespace

void Math::seed(uint64_t p_seed) {
    std::lock_guard guard(math_default_rand_mutex);
    default_rand.seed(p_seed);
}

void Math::randomize() {
    std::lock_guard guard(math_default_rand_mutex);
    default_rand.randomize();
}

uint32_t Math::rand_from_seed(uint64_t* p_seed) {
    RandomPCG rng(*p_seed, RANDOM_DEFAULT_STREAM);
    uint32_t r = rng.rand();
    *p_seed = rng.get_seed();
    return r;
}

uint32_t Math::rand() {
    std::lock_guard guard(math_default_rand_mutex);
    return default_rand.rand();
}

double Math::random(double p_from, double p_to) {
    std::lock_guard guard(math_default_rand_mutex);
    return default_rand.random(p_from, p_to);
}

float Math::random(float p_from, float p_to) {
    std::lock_guard guard(math_default_rand_mutex);
    return default_rand.random(p_from, p_to);
}

int64_t Math::posmod(int64_t p_x, int64_t p_y) {
    ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
    // The smallest value divided by -1 would trap; its remainder is 0.
    if (p_y == -1) return 0;
    int64_t value = p_x % p_y;
    if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) value += p_y;
    return value;
}

int Math::step_decimals(double p_step) {
    // Each threshold is 9.999 times a power of ten, so 0.1 written as
    // 0.09999999... still counts as one decimal.
    static const double thresholds[] = {
        0.9999,      0.09999,      0.009999,      0.0009999,      0.00009999,
        0.000009999, 0.0000009999, 0.00000009999, 0.000000009999, 0.0000000009999,
    };
    double magnitude = abs(p_step);
    // 2^31 and beyond (and not-a-number) have no fractional part to show.
    if (!(magnitude < 2147483648.0)) return 0;
    double fraction = magnitude - double(int32_t(magnitude));
    for (int i = 0; i < int(sizeof(thresholds) / sizeof(thresholds[0])); i++) {
        if (fraction >= thresholds[i]) return i;
    }
    return 0;
}

int Math::range_step_decimals(double p_step) {
    if (p_step < 1e-13) return 16; // zero and negative steps included
    return step_decimals(p_step);
}

double Math::ease(double p_x, double p_curve) {
    if (p_x < 0)
        p_x = 0;
    else if (p_x > 1.0)
        p_x = 1.0;
    if (p_curve > 0) {
        if (p_curve < 1.0) return 1.0 - pow(1.0 - p_x, 1.0 / p_curve);
        return pow(p_x, p_curve);
    }
    if (p_curve < 0) {
        double power = -p_curve;
        if (p_x < 0.5) return pow(p_x * 2.0, power) * 0.5;
        return (1.0 - pow(1.0 - (p_x - 0.5) * 2.0, power)) * 0.5 + 0.5;
    }
    return 0; // zero or not-a-number curve
}

double Math::stepify(double p_value, double p_step) {
    if (p_step != 0) p_value = floor(p_value / p_step + 0.5) * p_step;
    return p_value;
}

double Math::dectime(double p_value, double p_amount, double p_step) {
    WARN_DEPRECATED_MSG("The `dectime()` function has been deprecated and will be removed in Orvik 4.0. Use "
                        "`move_toward()` instead.");
    double sign = p_value < 0 ? -1.0 : 1.0;
    double magnitude = abs(p_value) - p_amount * p_step;
    if (magnitude < 0) magnitude = 0;
    return magnitude * sign;
}

uint32_t Math::larger_prime(uint32_t p_val) {
    // Roughly doubling primes for hash-table sizes; 0 ends the table.
    static const uint32_t primes[] = {
        5,         13,        23,        47,        97,         193,      389,      769,
        1543,      3079,      6151,      12289,     24593,      49157,    98317,    196613,
        393241,    786433,    1572869,   3145739,   6291469,    12582917, 25165843, 50331653,
        100663319, 201326611, 402653189, 805306457, 1610612741, 0,
    };
    int idx = 0;
    while (true) {
        ERR_FAIL_COND_V(primes[idx] == 0, 0);
        if (primes[idx] > p_val) return primes[idx];
        idx++;
    }
}
