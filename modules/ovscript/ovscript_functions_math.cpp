// The numeric built-ins: library functions, rounding and signs, the
// approximate tests, interpolation and easing, unit conversions, wrapping and
// limits. Arguments convert as the function declares (a String reads as a
// number, other types as 0) unless a check below refuses them.

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/color.h"
#include "core/variant_payload.h"
#include "modules/ovscript/ovscript_functions_call.h"

namespace {

constexpr double OVMATH_PI = 3.141592653589793;
constexpr double OVMATH_TAU = 6.283185307179586;
// 20 / ln(10) and its inverse: decibels per neper and back.
constexpr double OVMATH_DB_PER_NEPER = 8.685889638065037;
constexpr double OVMATH_NEPER_PER_DB = 0.11512925464970228;
constexpr double OVMATH_TOLERANCE = 0.00001;
// The 32-bit tests compare against the float nearest to 0.00001.
constexpr float OVMATH_TOLERANCE_F = 0.00001f;

// Set once decimals has printed its deprecation warning; scripts on several
// threads may race to print it, and only one of them does.
std::atomic<bool> ovmath_warning_shown{false};

// Numbers are read and results written in place where the types allow: the
// built-ins are called once per script expression.
inline double ovmath_f(const Variant** p_args, int p_index) {
    const Variant& v = *p_args[p_index];
    if (v.get_type() == Variant::REAL) return VariantPayload::real_value(v);
    if (v.get_type() == Variant::INT) return double(VariantPayload::int_value(v));
    return double(v);
}
inline void ovmath_put(Variant& r_ret, double p_value) {
    if (r_ret.get_type() == Variant::REAL) {
        VariantPayload::get<double>(r_ret) = p_value;
    } else {
        r_ret = p_value;
    }
}
inline void ovmath_put(Variant& r_ret, int64_t p_value) {
    if (r_ret.get_type() == Variant::INT) {
        VariantPayload::get<int64_t>(r_ret) = p_value;
    } else {
        r_ret = p_value;
    }
}
inline float ovmath_single(const Variant** p_args, int p_index) { return float(*p_args[p_index]); }
inline int64_t ovmath_i(const Variant** p_args, int p_index) { return int64_t(*p_args[p_index]); }

inline bool ovmath_is_number(const Variant& p_value) {
    return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::REAL;
}

// Within the tolerance of p_target, the tolerance growing with |p_value|.
inline bool ovmath_close(double p_value, double p_target) {
    return p_value == p_target ||
           std::fabs(p_value - p_target) < MAX(OVMATH_TOLERANCE, std::fabs(p_value) * OVMATH_TOLERANCE);
}

bool ovmath_is_equal_approx(float p_a, float p_b) {
    if (p_a == p_b) return true;
    float tolerance = std::fabs(p_a) * OVMATH_TOLERANCE_F;
    if (tolerance < OVMATH_TOLERANCE_F) tolerance = OVMATH_TOLERANCE_F;
    return std::fabs(p_a - p_b) < tolerance;
}

double ovmath_fposmod(double p_a, double p_b) {
    double value = std::fmod(p_a, p_b);
    if ((value < 0 && p_b > 0) || (value > 0 && p_b < 0)) value += p_b;
    return value + 0.0; // a negative zero becomes positive
}

void ovmath_abs(const Variant& p_x, Variant& r_ret) {
    if (p_x.get_type() == Variant::INT) {
        const int64_t x = VariantPayload::int_value(p_x);
        // The smallest int negates to itself: computed unsigned, without trapping.
        ovmath_put(r_ret, x < 0 ? int64_t(0 - uint64_t(x)) : x);
        return;
    }
    const Variant* arg = &p_x;
    ovmath_put(r_ret, std::fabs(ovmath_f(&arg, 0)));
}

Variant ovmath_sign(const Variant& p_x) {
    if (p_x.get_type() == Variant::INT) {
        const int64_t x = int64_t(p_x);
        return int64_t(x < 0 ? -1 : (x > 0 ? 1 : 0));
    }
    const double x = double(p_x);
    return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
}

void ovmath_warn_decimals_once() {
    if (ovmath_warning_shown.exchange(true)) return;
    _err_print_error("call", __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.",
                     "OVScript method 'decimals' is deprecated and has been renamed to 'step_decimals', "
                     "please update your code accordingly.",
                     ERR_HANDLER_WARNING);
}

int64_t ovmath_nearest_po2(int64_t p_x) {
    uint32_t x = uint32_t(uint64_t(p_x));
    if (x == 0) return 0;
    x--;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    x++; // values above 2^31 wrap to 0
    return int64_t(x);
}

// Vector2, Vector3 and Color of one type interpolate per component in
// 32-bit floats; anything else as two floats.
Variant ovmath_lerp(const Variant& p_from, const Variant& p_to, double p_weight) {
    const Variant::Type type = p_from.get_type();
    if (type == p_to.get_type()) {
        const float w = float(p_weight);
        switch (type) {
            case Variant::VECTOR2: {
                const Vector2 a = p_from, b = p_to;
                return Vector2((b.x - a.x) * w + a.x, (b.y - a.y) * w + a.y);
            }
            case Variant::VECTOR3: {
                const Vector3 a = p_from, b = p_to;
                return Vector3((b.x - a.x) * w + a.x, (b.y - a.y) * w + a.y, (b.z - a.z) * w + a.z);
            }
            case Variant::COLOR: {
                const Color a = p_from, b = p_to;
                return Color((b.r - a.r) * w + a.r, (b.g - a.g) * w + a.g, (b.b - a.b) * w + a.b,
                             (b.a - a.a) * w + a.a);
            }
            default: break;
        }
    }
    const double from = double(p_from), to = double(p_to);
    return (to - from) * p_weight + from;
}

double ovmath_lerp_angle(double p_from, double p_to, double p_weight) {
    const double difference = std::fmod(p_to - p_from, OVMATH_TAU);
    const double distance = std::fmod(2.0 * difference, OVMATH_TAU) - difference;
    return p_from + distance * p_weight;
}

double ovmath_smoothstep(double p_from, double p_to, double p_x) {
    if (ovmath_close(p_from, p_to)) return p_from;
    const double s = (p_x - p_from) / (p_to - p_from);
    if (s < 0) return 0.0;
    if (s > 1) return 1.0;
    return s * s * (3.0 - 2.0 * s);
}

double ovmath_move_toward(double p_from, double p_to, double p_delta) {
    const double difference = p_to - p_from;
    if (p_delta >= std::fabs(difference)) return p_to;
    return difference < 0 ? p_from - p_delta : p_from + p_delta;
}

// Computed on 128 bits, so no difference of two 64-bit values overflows and
// the smallest value over -1 cannot trap; the result always fits again.
int64_t ovmath_wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
    __extension__ typedef __int128 ovmath_wide;
    const ovmath_wide range = ovmath_wide(p_max) - p_min;
    if (range == 0) return p_min;
    const ovmath_wide offset = ((ovmath_wide(p_value) - p_min) % range + range) % range;
    return int64_t(ovmath_wide(p_min) + offset);
}

double ovmath_wrapf(double p_value, double p_min, double p_max) {
    const double range = p_max - p_min;
    double value;
    if (std::fabs(range) < OVMATH_TOLERANCE) {
        value = p_min;
    } else {
        value = p_value - range * std::floor((p_value - p_min) / range);
    }
    if (ovmath_close(value, p_max)) return p_min;
    return value;
}

bool ovmath_all_int(const Variant** p_args, int p_count) {
    for (int i = 0; i < p_count; i++)
        if (p_args[i]->get_type() != Variant::INT) return false;
    return true;
}

void ovmath_max(const Variant** p_args, Variant& r_ret) {
    if (ovmath_all_int(p_args, 2)) return ovmath_put(r_ret, MAX(ovmath_i(p_args, 0), ovmath_i(p_args, 1)));
    const double a = ovmath_f(p_args, 0), b = ovmath_f(p_args, 1);
    ovmath_put(r_ret, a > b ? a : b);
}

void ovmath_min(const Variant** p_args, Variant& r_ret) {
    if (ovmath_all_int(p_args, 2)) return ovmath_put(r_ret, MIN(ovmath_i(p_args, 0), ovmath_i(p_args, 1)));
    const double a = ovmath_f(p_args, 0), b = ovmath_f(p_args, 1);
    ovmath_put(r_ret, a < b ? a : b);
}

void ovmath_clamp(const Variant** p_args, Variant& r_ret) {
    if (ovmath_all_int(p_args, 3)) {
        const int64_t value = ovmath_i(p_args, 0), low = ovmath_i(p_args, 1), high = ovmath_i(p_args, 2);
        ovmath_put(r_ret, value < low ? low : (value <= high ? value : high));
        return;
    }
    const double value = ovmath_f(p_args, 0), low = ovmath_f(p_args, 1), high = ovmath_f(p_args, 2);
    ovmath_put(r_ret, low > value ? low : (high < value ? high : value));
}

// abs and sign take ints and floats only.
bool ovmath_check_number(const Variant** p_args, Variant& r_ret, Variant::CallError& r_error) {
    if (ovmath_is_number(*p_args[0])) return true;
    ovscript_builtins::fail_argument(r_error, 0, Variant::REAL);
    r_ret = Variant();
    return false;
}

} // namespace

void ovscript_builtins::call_math(Function p_func, const Variant** p_args, int, Variant& r_ret,
                                  Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    const Variant** a = p_args;
    switch (p_func) {
        case F::MATH_SIN: ovmath_put(r_ret, std::sin(ovmath_f(a, 0))); return;
        case F::MATH_COS: ovmath_put(r_ret, std::cos(ovmath_f(a, 0))); return;
        case F::MATH_TAN: ovmath_put(r_ret, std::tan(ovmath_f(a, 0))); return;
        case F::MATH_SINH: ovmath_put(r_ret, std::sinh(ovmath_f(a, 0))); return;
        case F::MATH_COSH: ovmath_put(r_ret, std::cosh(ovmath_f(a, 0))); return;
        case F::MATH_TANH: ovmath_put(r_ret, std::tanh(ovmath_f(a, 0))); return;
        case F::MATH_ASIN: ovmath_put(r_ret, std::asin(ovmath_f(a, 0))); return;
        case F::MATH_ACOS: ovmath_put(r_ret, std::acos(ovmath_f(a, 0))); return;
        case F::MATH_ATAN: ovmath_put(r_ret, std::atan(ovmath_f(a, 0))); return;
        case F::MATH_ATAN2: ovmath_put(r_ret, std::atan2(ovmath_f(a, 0), ovmath_f(a, 1))); return;
        case F::MATH_SQRT: ovmath_put(r_ret, std::sqrt(ovmath_f(a, 0))); return;
        case F::MATH_FMOD: ovmath_put(r_ret, std::fmod(ovmath_f(a, 0), ovmath_f(a, 1))); return;
        case F::MATH_FPOSMOD: r_ret = ovmath_fposmod(ovmath_f(a, 0), ovmath_f(a, 1)); return;
        case F::MATH_POSMOD: r_ret = Math::posmod(ovmath_i(a, 0), ovmath_i(a, 1)); return;
        case F::MATH_FLOOR: ovmath_put(r_ret, std::floor(ovmath_f(a, 0))); return;
        case F::MATH_CEIL: ovmath_put(r_ret, std::ceil(ovmath_f(a, 0))); return;
        case F::MATH_ROUND: ovmath_put(r_ret, std::round(ovmath_f(a, 0))); return;
        case F::MATH_ABS:
            if (ovmath_check_number(a, r_ret, r_error)) ovmath_abs(*a[0], r_ret);
            return;
        case F::MATH_SIGN:
            if (ovmath_check_number(a, r_ret, r_error)) r_ret = ovmath_sign(*a[0]);
            return;
        case F::MATH_POW: ovmath_put(r_ret, std::pow(ovmath_f(a, 0), ovmath_f(a, 1))); return;
        case F::MATH_LOG: ovmath_put(r_ret, std::log(ovmath_f(a, 0))); return;
        case F::MATH_EXP: ovmath_put(r_ret, std::exp(ovmath_f(a, 0))); return;
        case F::MATH_ISNAN: r_ret = std::isnan(ovmath_f(a, 0)); return;
        case F::MATH_ISINF: r_ret = std::isinf(ovmath_f(a, 0)); return;
        case F::MATH_ISEQUALAPPROX:
            r_ret = ovmath_is_equal_approx(ovmath_single(a, 0), ovmath_single(a, 1));
            return;
        case F::MATH_ISZEROAPPROX: r_ret = std::fabs(ovmath_single(a, 0)) < OVMATH_TOLERANCE_F; return;
        case F::MATH_EASE: r_ret = Math::ease(ovmath_f(a, 0), ovmath_f(a, 1)); return;
        case F::MATH_DECIMALS:
        case F::MATH_STEP_DECIMALS: {
            // The result is set before the warning, which an error handler may watch.
            r_ret = Math::step_decimals(ovmath_f(a, 0));
            if (p_func == F::MATH_DECIMALS) ovmath_warn_decimals_once();
            return;
        }
        case F::MATH_STEPIFY: r_ret = Math::stepify(ovmath_f(a, 0), ovmath_f(a, 1)); return;
        case F::MATH_LERP: r_ret = ovmath_lerp(*a[0], *a[1], ovmath_f(a, 2)); return;
        case F::MATH_LERP_ANGLE: r_ret = ovmath_lerp_angle(ovmath_f(a, 0), ovmath_f(a, 1), ovmath_f(a, 2)); return;
        case F::MATH_INVERSE_LERP: {
            const double from = ovmath_f(a, 0), to = ovmath_f(a, 1), value = ovmath_f(a, 2);
            r_ret = (value - from) / (to - from);
            return;
        }
        case F::MATH_RANGE_LERP: {
            const double value = ovmath_f(a, 0), istart = ovmath_f(a, 1), istop = ovmath_f(a, 2);
            const double ostart = ovmath_f(a, 3), ostop = ovmath_f(a, 4);
            r_ret = (value - istart) / (istop - istart) * (ostop - ostart) + ostart;
            return;
        }
        case F::MATH_SMOOTHSTEP: r_ret = ovmath_smoothstep(ovmath_f(a, 0), ovmath_f(a, 1), ovmath_f(a, 2)); return;
        case F::MATH_MOVE_TOWARD: r_ret = ovmath_move_toward(ovmath_f(a, 0), ovmath_f(a, 1), ovmath_f(a, 2)); return;
        case F::MATH_DECTIME: r_ret = Math::dectime(ovmath_f(a, 0), ovmath_f(a, 1), ovmath_f(a, 2)); return;
        case F::MATH_DEG2RAD: r_ret = ovmath_f(a, 0) * OVMATH_PI / 180.0; return;
        case F::MATH_RAD2DEG: r_ret = ovmath_f(a, 0) * 180.0 / OVMATH_PI; return;
        case F::MATH_LINEAR2DB: r_ret = std::log(ovmath_f(a, 0)) * OVMATH_DB_PER_NEPER; return;
        case F::MATH_DB2LINEAR: ovmath_put(r_ret, std::exp(ovmath_f(a, 0) * OVMATH_NEPER_PER_DB)); return;
        case F::MATH_POLAR2CARTESIAN: {
            const double r = ovmath_f(a, 0), th = ovmath_f(a, 1);
            r_ret = Vector2(float(r * std::cos(th)), float(r * std::sin(th)));
            return;
        }
        case F::MATH_CARTESIAN2POLAR: {
            const double x = ovmath_f(a, 0), y = ovmath_f(a, 1);
            r_ret = Vector2(float(std::sqrt(x * x + y * y)), float(std::atan2(y, x)));
            return;
        }
        case F::MATH_WRAP: r_ret = ovmath_wrapi(ovmath_i(a, 0), ovmath_i(a, 1), ovmath_i(a, 2)); return;
        case F::MATH_WRAPF: r_ret = ovmath_wrapf(ovmath_f(a, 0), ovmath_f(a, 1), ovmath_f(a, 2)); return;
        case F::LOGIC_MAX: ovmath_max(a, r_ret); return;
        case F::LOGIC_MIN: ovmath_min(a, r_ret); return;
        case F::LOGIC_CLAMP: ovmath_clamp(a, r_ret); return;
        case F::LOGIC_NEAREST_PO2: r_ret = ovmath_nearest_po2(ovmath_i(a, 0)); return;
        default: return; // every other number has a family of its own
    }
}
