#pragma once

// Color: four 32-bit float channels (r, g, b, a), nominally 0 to 1 and never
// clamped except in the hexadecimal text form. The default is opaque black.

#include "core/math/math_defs.h"
#include "core/ustring.h"

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) : r(p_r), g(p_g), b(p_b), a(p_a) {}

    float& operator[](int p_idx) { return (&r)[p_idx]; }
    const float& operator[](int p_idx) const { return (&r)[p_idx]; }

    // --- Packed forms -------------------------------------------------------
    uint32_t to_rgba32() const;
    uint32_t to_argb32() const;
    uint32_t to_abgr32() const;
    uint64_t to_rgba64() const;
    uint64_t to_argb64() const;
    uint64_t to_abgr64() const;
    static Color hex(uint32_t p_hex);
    static Color hex64(uint64_t p_hex);
    static Color from_rgbe9995(uint32_t p_rgbe);

    // --- Hue, saturation, value --------------------------------------------
    float get_h() const;
    float get_s() const;
    float get_v() const;
    void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
    Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f) const;

    // --- Arithmetic and comparison ----------------------------------------
    Color operator+(const Color& p_c) const { return Color(r + p_c.r, g + p_c.g, b + p_c.b, a + p_c.a); }
    Color operator-(const Color& p_c) const { return Color(r - p_c.r, g - p_c.g, b - p_c.b, a - p_c.a); }
    Color operator*(const Color& p_c) const { return Color(r * p_c.r, g * p_c.g, b * p_c.b, a * p_c.a); }
    Color operator/(const Color& p_c) const { return Color(r / p_c.r, g / p_c.g, b / p_c.b, a / p_c.a); }
    Color operator*(float p_s) const { return Color(r * p_s, g * p_s, b * p_s, a * p_s); }
    Color operator/(float p_s) const { return Color(r / p_s, g / p_s, b / p_s, a / p_s); }
    void operator+=(const Color& p_c) { *this = *this + p_c; }
    void operator-=(const Color& p_c) { *this = *this - p_c; }
    void operator*=(const Color& p_c) { *this = *this * p_c; }
    void operator/=(const Color& p_c) { *this = *this / p_c; }
    void operator*=(float p_s) { *this = *this * p_s; }
    // Dividing by exactly 0 gives opaque white instead of infinities.
    void operator/=(float p_s);
    // Alpha is inverted too.
    Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }

    bool operator==(const Color& p_c) const { return r == p_c.r && g == p_c.g && b == p_c.b && a == p_c.a; }
    bool operator!=(const Color& p_c) const { return !(*this == p_c); }
    // Lexicographic on (r, g, b, a).
    bool operator<(const Color& p_c) const;
    // Each channel within max(0.00001, 0.00001 * |this channel|).
    bool is_equal_approx(const Color& p_c) const;

    // --- Other operations ---------------------------------------------------
    void invert();
    Color inverted() const;
    void contrast();
    Color contrasted() const;
    float gray() const;
    float get_luminance() const;
    Color linear_interpolate(const Color& p_to, float p_weight) const;
    Color blend(const Color& p_over) const;
    Color lightened(float p_amount) const;
    Color darkened(float p_amount) const;
    Color to_linear() const;
    Color to_srgb() const;

    // --- Text forms -----------------------------------------------------------
    operator String() const;
    // Hexadecimal code without "#": rrggbb, or aarrggbb with alpha.
    String to_html(bool p_alpha = true) const;
    static Color html(const String& p_color);
    static bool html_is_valid(const String& p_color);
    static Color named(const String& p_name);
    // The table of named colours behind `named`, in ascending order of name.
    static int get_named_color_count();
    static String get_named_color_name(int p_idx);
    static Color get_named_color(int p_idx);
};

inline Color operator*(float p_s, const Color& p_c) { return p_c * p_s; }
