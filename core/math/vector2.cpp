#include "core/math/vector2.h"

#include "core/error_macros.h"
#include "core/ustring.h"

real_t Vector2::angle() const {
    return Math::atan2(y, x);
}

real_t Vector2::length() const {
    return Math::sqrt(x * x + y * y);
}

real_t Vector2::length_squared() const {
    return x * x + y * y;
}

void Vector2::normalize() {
    real_t l = x * x + y * y;
    if (l != 0) {
        l = Math::sqrt(l);
        x /= l;
        y /= l;
    }
}

Vector2 Vector2::normalized() const {
    Vector2 v = *this;
    v.normalize();
    return v;
}

bool Vector2::is_normalized() const {
    return Math::is_equal_approx(length_squared(), 1.0f, UNIT_TOLERANCE);
}

real_t Vector2::distance_to(const Vector2& p_b) const {
    return Math::sqrt((x - p_b.x) * (x - p_b.x) + (y - p_b.y) * (y - p_b.y));
}

real_t Vector2::distance_squared_to(const Vector2& p_b) const {
    return (x - p_b.x) * (x - p_b.x) + (y - p_b.y) * (y - p_b.y);
}

real_t Vector2::angle_to(const Vector2& p_b) const {
    return Math::atan2(cross(p_b), dot(p_b));
}

real_t Vector2::angle_to_point(const Vector2& p_b) const {
    return Math::atan2(y - p_b.y, x - p_b.x);
}

real_t Vector2::dot(const Vector2& p_b) const {
    return x * p_b.x + y * p_b.y;
}

real_t Vector2::cross(const Vector2& p_b) const {
    return x * p_b.y - y * p_b.x;
}

Vector2 Vector2::sign() const {
    // Zero (either sign) counts as positive.
    return Vector2(x < 0 ? -1.0f : 1.0f, y < 0 ? -1.0f : 1.0f);
}

Vector2 Vector2::floor() const {
    return Vector2(Math::floor(x), Math::floor(y));
}

Vector2 Vector2::ceil() const {
    return Vector2(Math::ceil(x), Math::ceil(y));
}

Vector2 Vector2::round() const {
    return Vector2(Math::round(x), Math::round(y));
}

Vector2 Vector2::rotated(real_t p_by) const {
    // Through the angle and the length, not a rotation matrix.
    real_t a = angle() + p_by;
    real_t l = length();
    return Vector2(Math::cos(a) * l, Math::sin(a) * l);
}

Vector2 Vector2::posmod(real_t p_mod) const {
    return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod));
}

Vector2 Vector2::posmodv(const Vector2& p_modv) const {
    return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y));
}

Vector2 Vector2::project(const Vector2& p_to) const {
    return p_to * (dot(p_to) / p_to.length_squared());
}

Vector2 Vector2::snapped(const Vector2& p_step) const {
    return Vector2(real_t(Math::stepify(x, p_step.x)), real_t(Math::stepify(y, p_step.y)));
}

Vector2 Vector2::limit_length(real_t p_len) const {
    real_t l = length();
    Vector2 v = *this;
    if (l > 0 && p_len < l) {
        v /= l;
        v *= p_len;
    }
    return v;
}

Vector2 Vector2::clamped(real_t p_len) const {
    WARN_DEPRECATED_MSG("'Vector2.clamped()' is deprecated because it has been renamed to 'limit_length'.");
    return limit_length(p_len);
}

Vector2 Vector2::cubic_interpolate(const Vector2& p_b, const Vector2& p_pre_a, const Vector2& p_post_b,
                                   real_t p_weight) const {
    const Vector2 p0 = p_pre_a, p1 = *this, p2 = p_b, p3 = p_post_b;
    real_t t = p_weight;
    real_t t2 = t * t;
    real_t t3 = t2 * t;
    return 0.5f * ((p1 * 2.0f) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

Vector2 Vector2::move_toward(const Vector2& p_to, real_t p_delta) const {
    Vector2 d = p_to - *this;
    real_t l = d.length();
    if (l <= p_delta || l < APPROX_TOLERANCE) return p_to;
    return *this + d / l * p_delta;
}

Vector2 Vector2::slide(const Vector2& p_normal) const {
    return *this - p_normal * dot(p_normal);
}

Vector2 Vector2::bounce(const Vector2& p_normal) const {
    return -reflect(p_normal);
}

Vector2 Vector2::reflect(const Vector2& p_normal) const {
    return 2.0f * p_normal * dot(p_normal) - *this;
}

bool Vector2::is_equal_approx(const Vector2& p_v) const {
    return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y);
}

namespace {

// Wrap-around arithmetic of 32-bit integers: computed unsigned, where
// overflow is defined, and read back as two's complement.
int32_t wrap_add(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t wrap_sub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t wrap_mul(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) * uint32_t(b));
}
bool division_defined(int32_t a, int32_t b) {
    return b != 0 && !(a == INT32_MIN && b == -1);
}
int32_t safe_div(int32_t a, int32_t b) {
    return division_defined(a, b) ? a / b : 0;
}
int32_t safe_mod(int32_t a, int32_t b) {
    return division_defined(a, b) ? a % b : 0;
}

} // namespace

Vector2i Vector2i::operator+(const Vector2i& p_v) const {
    return Vector2i(wrap_add(x, p_v.x), wrap_add(y, p_v.y));
}

Vector2i Vector2i::operator-(const Vector2i& p_v) const {
    return Vector2i(wrap_sub(x, p_v.x), wrap_sub(y, p_v.y));
}

Vector2i Vector2i::operator*(const Vector2i& p_v) const {
    return Vector2i(wrap_mul(x, p_v.x), wrap_mul(y, p_v.y));
}

Vector2i Vector2i::operator*(int32_t p_s) const {
    return Vector2i(wrap_mul(x, p_s), wrap_mul(y, p_s));
}

Vector2i Vector2i::operator/(const Vector2i& p_v) const {
    return Vector2i(safe_div(x, p_v.x), safe_div(y, p_v.y));
}

Vector2i Vector2i::operator/(int32_t p_s) const {
    return Vector2i(safe_div(x, p_s), safe_div(y, p_s));
}

Vector2i Vector2i::operator%(const Vector2i& p_v) const {
    return Vector2i(safe_mod(x, p_v.x), safe_mod(y, p_v.y));
}

Vector2i Vector2i::operator%(int32_t p_s) const {
    return Vector2i(safe_mod(x, p_s), safe_mod(y, p_s));
}

Vector2i Vector2i::operator-() const {
    return Vector2i(wrap_sub(0, x), wrap_sub(0, y));
}

Vector2::operator String() const {
    return rtos(x) + ", " + rtos(y);
}

Vector2i::operator String() const {
    return itos(x) + ", " + itos(y);
}
