#pragma once

#include "core/math/math_defs.h"
#include "core/math/random_pcg.h"

#include <cmath>
#include <cstdint>

// Scalar helpers of the engine. Geometry is float; the functions that take
// doubles say so in their signature.
class Math {
public:
    Math() = delete;

    static inline float sin(float x) { return ::sinf(x); }
    static inline double sin(double x) { return ::sin(x); }
    static inline float cos(float x) { return ::cosf(x); }
    static inline double cos(double x) { return ::cos(x); }
    static inline float tan(float x) { return ::tanf(x); }
    static inline double tan(double x) { return ::tan(x); }
    static inline float asin(float x) { return ::asinf(x); }
    static inline double asin(double x) { return ::asin(x); }
    static inline float acos(float x) { return ::acosf(x); }
    static inline double acos(double x) { return ::acos(x); }
    static inline float atan(float x) { return ::atanf(x); }
    static inline double atan(double x) { return ::atan(x); }
    static inline float atan2(float y, float x) { return ::atan2f(y, x); }
    static inline double atan2(double y, double x) { return ::atan2(y, x); }
    static inline float sqrt(float x) { return ::sqrtf(x); }
    static inline double sqrt(double x) { return ::sqrt(x); }
    static inline float fmod(float x, float y) { return ::fmodf(x, y); }
    static inline double fmod(double x, double y) { return ::fmod(x, y); }
    static inline float floor(float x) { return ::floorf(x); }
    static inline double floor(double x) { return ::floor(x); }
    static inline float ceil(float x) { return ::ceilf(x); }
    static inline double ceil(double x) { return ::ceil(x); }
    // Halves round away from zero.
    static inline float round(float x) { return ::roundf(x); }
    static inline double round(double x) { return ::round(x); }
    static inline float abs(float x) { return ::fabsf(x); }
    static inline double abs(double x) { return ::fabs(x); }
    static inline float log(float x) { return ::logf(x); }
    static inline double log(double x) { return ::log(x); }
    static inline double pow(double x, double y) { return ::pow(x, y); }
    // One combined evaluation of a sine-cosine pair.
    static inline void sincos(float x, float* r_sin, float* r_cos) { ::sincosf(x, r_sin, r_cos); }

    static inline bool is_nan(double x) { return std::isnan(x); }
    static inline bool is_inf(double x) { return std::isinf(x); }

    // Equal when exactly equal (so equal infinities match) or closer than
    // APPROX_TOLERANCE times the magnitude of a, with APPROX_TOLERANCE as the
    // floor. The tolerance follows the first operand only: not symmetric.
    static inline bool is_equal_approx(real_t a, real_t b) {
        if (a == b) return true;
        real_t tolerance = APPROX_TOLERANCE * abs(a);
        if (tolerance < APPROX_TOLERANCE) tolerance = APPROX_TOLERANCE;
        return abs(a - b) < tolerance;
    }
    static inline bool is_equal_approx(real_t a, real_t b, real_t tolerance) {
        if (a == b) return true;
        return abs(a - b) < tolerance;
    }
    static inline bool is_zero_approx(real_t x) { return abs(x) < APPROX_TOLERANCE; }

    // Remainder with the sign of the divisor; never a negative zero.
    static inline real_t fposmod(real_t x, real_t m) {
        real_t r = fmod(x, m);
        if ((r < 0 && m > 0) || (r > 0 && m < 0)) r += m;
        r += 0.0f;
        return r;
    }

    // Integer remainder with the sign of the divisor; a zero divisor is
    // reported and gives 0.
    static int64_t posmod(int64_t p_x, int64_t p_y);

    static inline real_t lerp(real_t from, real_t to, real_t weight) { return from + (to - from) * weight; }

    static int step_decimals(double p_step);
    static int range_step_decimals(double p_step);
    static double ease(double p_x, double p_curve);
    static double stepify(double p_value, double p_step);
    static double dectime(double p_value, double p_amount, double p_step);
    static uint32_t larger_prime(uint32_t p_val);

    // The engine-wide generator: one process-wide state, reached only through
    // these functions, which take a lock so that scripts on several threads
    // cannot tear its state. A single thread sees the same seeded sequence.
    static void seed(uint64_t p_seed);
    static void randomize();
    static uint32_t rand_from_seed(uint64_t* p_seed);
    static uint32_t rand();
    static double random(double p_from, double p_to);
    static float random(float p_from, float p_to);

private:
    static RandomPCG default_rand;
};
