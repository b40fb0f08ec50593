#include "core/color.h"

#include <cmath>

#include "core/error_macros.h"
#include "core/map.h"

namespace {

// A scaled channel as a 32-bit integer, truncated after rounding half away
// from zero. Values beyond the 32-bit range have no low bits worth keeping:
// they give 0 rather than an undefined conversion.
int64_t scaled_channel(float p_channel, float p_scale) {
    float v = roundf(p_channel * p_scale);
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return int64_t(int32_t(v));
}

uint32_t byte_of(float p_channel) { return uint32_t(scaled_channel(p_channel, 255.0f)) & 0xFF; }

uint64_t word_of(float p_channel) { return uint64_t(scaled_channel(p_channel, 65535.0f)) & 0xFFFF; }

int hex_digit_value(CharType p_c) {
    if (p_c >= '0' && p_c <= '9') return p_c - '0';
    if (p_c >= 'a' && p_c <= 'f') return p_c - 'a' + 10;
    if (p_c >= 'A' && p_c <= 'F') return p_c - 'A' + 10;
    return -1;
}

// The pair of hexadecimal digits at p_ofs as 0..255, or -1.
int parse_col(const String& p_str, int p_ofs) {
    int hi = hex_digit_value(p_str[p_ofs]);
    int lo = hex_digit_value(p_str[p_ofs + 1]);
    if (hi < 0 || lo < 0) return -1;
    return hi * 16 + lo;
}

String to_hex(float p_channel) {
    int v = int(CLAMP(scaled_channel(p_channel, 255.0f), 0, 255));
    static const char digits[] = "0123456789abcdef";
    String ret;
    ret += CharType(digits[v >> 4]);
    ret += CharType(digits[v & 0xF]);
    return ret;
}

float from_byte(int p_byte) { return float(p_byte / 255.0); }

struct NamedColorRow {
    const char* name;
    int r, g, b, a;
};

// The one table of named colours, in ascending order of name.
constexpr NamedColorRow NAMED_COLOR_ROWS[] = {
#define NAMED_COLOR(m_name, m_r, m_g, m_b, m_a) {m_name, m_r, m_g, m_b, m_a},
#include "core/color_names.inc"
#undef NAMED_COLOR
};
constexpr int NAMED_COLOR_COUNT = int(sizeof(NAMED_COLOR_ROWS) / sizeof(NAMED_COLOR_ROWS[0]));

Color named_row_color(const NamedColorRow& p_row) {
    return Color(from_byte(p_row.r), from_byte(p_row.g), from_byte(p_row.b), from_byte(p_row.a));
}

Map<String, Color> build_named_colors() {
    Map<String, Color> table;
    for (const NamedColorRow& row : NAMED_COLOR_ROWS) table.insert(row.name, named_row_color(row));
    return table;
}

const Map<String, Color>& named_colors() {
    // Built once on first use; the language makes concurrent first calls wait for it.
    static const Map<String, Color> table = build_named_colors();
    return table;
}

} // namespace

uint32_t Color::to_rgba32() const { return byte_of(r) << 24 | byte_of(g) << 16 | byte_of(b) << 8 | byte_of(a); }
uint32_t Color::to_argb32() const { return byte_of(a) << 24 | byte_of(r) << 16 | byte_of(g) << 8 | byte_of(b); }
uint32_t Color::to_abgr32() const { return byte_of(a) << 24 | byte_of(b) << 16 | byte_of(g) << 8 | byte_of(r); }
uint64_t Color::to_rgba64() const { return word_of(r) << 48 | word_of(g) << 32 | word_of(b) << 16 | word_of(a); }
uint64_t Color::to_argb64() const { return word_of(a) << 48 | word_of(r) << 32 | word_of(g) << 16 | word_of(b); }
uint64_t Color::to_abgr64() const { return word_of(a) << 48 | word_of(b) << 32 | word_of(g) << 16 | word_of(r); }

Color Color::hex(uint32_t p_hex) {
    return Color(float(((p_hex >> 24) & 0xFF) / 255.0), float(((p_hex >> 16) & 0xFF) / 255.0),
                 float(((p_hex >> 8) & 0xFF) / 255.0), float((p_hex & 0xFF) / 255.0));
}

Color Color::hex64(uint64_t p_hex) {
    return Color(float(((p_hex >> 48) & 0xFFFF) / 65535.0), float(((p_hex >> 32) & 0xFFFF) / 65535.0),
                 float(((p_hex >> 16) & 0xFFFF) / 65535.0), float((p_hex & 0xFFFF) / 65535.0));
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
    float rd = float(p_rgbe & 0x1FF);
    float gd = float((p_rgbe >> 9) & 0x1FF);
    float bd = float((p_rgbe >> 18) & 0x1FF);
    int exponent = int(p_rgbe >> 27);
    float m = float(pow(2.0, exponent - 15.0 - 9.0));
    return Color(rd * m, gd * m, bd * m, 1.0f);
}

float Color::get_h() const {
    float min = MIN(r, g);
    min = MIN(min, b);
    float max = MAX(r, g);
    max = MAX(max, b);
    float delta = max - min;
    if (delta == 0.0f) return 0.0f;
    float h;
    if (r == max) {
        h = (g - b) / delta;
    } else if (g == max) {
        h = 2.0f + (b - r) / delta;
    } else {
        h = 4.0f + (r - g) / delta;
    }
    h /= 6.0f;
    if (h < 0.0f) h += 1.0f;
    return h;
}

float Color::get_s() const {
    float min = MIN(r, g);
    min = MIN(min, b);
    float max = MAX(r, g);
    max = MAX(max, b);
    return (max != 0.0f) ? (max - min) / max : 0.0f;
}

float Color::get_v() const {
    float max = MAX(r, g);
    return MAX(max, b);
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
    a = p_alpha;
    if (p_s == 0.0f) {
        r = g = b = p_v;
        return;
    }
    // fmodf keeps the sign, so a negative hue lands in the last row below.
    float h6 = fmodf(p_h * 6.0f, 6.0f);
    float fi = floorf(h6);
    float f = h6 - fi;
    float p = p_v * (1.0f - p_s);
    float q = p_v * (1.0f - p_s * f);
    float t = p_v * (1.0f - p_s * (1.0f - f));
    switch (int(fi)) {
        case 0: r = p_v; g = t; b = p; break;
        case 1: r = q; g = p_v; b = p; break;
        case 2: r = p; g = p_v; b = t; break;
        case 3: r = p; g = q; b = p_v; break;
        case 4: r = t; g = p; b = p_v; break;
        default: r = p_v; g = p; b = q; break;
    }
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) const {
    Color c;
    c.set_hsv(p_h, p_s, p_v, p_alpha);
    return c;
}

void Color::operator/=(float p_s) {
    if (p_s == 0.0f) {
        r = g = b = a = 1.0f;
        return;
    }
    *this = *this / p_s;
}

bool Color::operator<(const Color& p_c) const {
    if (r != p_c.r) return r < p_c.r;
    if (g != p_c.g) return g < p_c.g;
    if (b != p_c.b) return b < p_c.b;
    return a < p_c.a;
}

bool Color::is_equal_approx(const Color& p_c) const {
    for (int i = 0; i < 4; i++) {
        float x = (*this)[i];
        float y = p_c[i];
        if (x == y) continue;
        float tolerance = MAX(0.00001f, 0.00001f * fabsf(x));
        if (!(fabsf(x - y) < tolerance)) return false;
    }
    return true;
}

void Color::invert() {
    r = 1.0f - r;
    g = 1.0f - g;
    b = 1.0f - b;
}

Color Color::inverted() const {
    Color c = *this;
    c.invert();
    return c;
}

void Color::contrast() {
    r = float(fmod(r + 0.5, 1.0));
    g = float(fmod(g + 0.5, 1.0));
    b = float(fmod(b + 0.5, 1.0));
}

Color Color::contrasted() const {
    Color c = *this;
    c.contrast();
    return c;
}

float Color::gray() const {
    WARN_DEPRECATED_MSG("'Color.gray()' is deprecated and will be removed in a future version. Use 'Color.v' for a "
                        "better grayscale approximation.");
    return (r + g + b) / 3.0f;
}

float Color::get_luminance() const { return float(0.2126 * r + 0.7152 * g + 0.0722 * b); }

Color Color::linear_interpolate(const Color& p_to, float p_weight) const {
    return Color(r + (p_to.r - r) * p_weight, g + (p_to.g - g) * p_weight, b + (p_to.b - b) * p_weight,
                 a + (p_to.a - a) * p_weight);
}

Color Color::blend(const Color& p_over) const {
    Color res;
    float sa = 1.0f - p_over.a;
    res.a = a * sa + p_over.a;
    if (res.a == 0.0f) return Color(0, 0, 0, 0);
    res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
    res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
    res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
    return res;
}

Color Color::lightened(float p_amount) const {
    return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a);
}

Color Color::darkened(float p_amount) const {
    return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a);
}

namespace {

float srgb_to_linear(float p_c) {
    return p_c < 0.04045f ? float(p_c * (1.0 / 12.92)) : float(pow((p_c + 0.055) * (1.0 / 1.055), 2.4));
}

float linear_to_srgb(float p_c) {
    return p_c < 0.0031308f ? 12.92f * p_c : (1.0f + 0.055f) * powf(p_c, 1.0f / 2.4f) - 0.055f;
}

} // namespace

Color Color::to_linear() const { return Color(srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a); }

Color Color::to_srgb() const { return Color(linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a); }

Color::operator String() const { return rtos(r) + ", " + rtos(g) + ", " + rtos(b) + ", " + rtos(a); }

String Color::to_html(bool p_alpha) const {
    String txt;
    if (p_alpha) txt += to_hex(a);
    txt += to_hex(r);
    txt += to_hex(g);
    txt += to_hex(b);
    return txt;
}

Color Color::html(const String& p_color) {
    String color = p_color;
    if (color.length() == 0) return Color();
    if (color[0] == '#') color = color.substr(1);
    if (color.length() == 3 || color.length() == 4) {
        String exp;
        for (int i = 0; i < color.length(); i++) {
            exp += color[i];
            exp += color[i];
        }
        color = exp;
    }
    const String invalid = "Invalid color code: " + p_color + ".";
    int ofs;
    int alpha;
    if (color.length() == 8) {
        alpha = parse_col(color, 0);
        ofs = 2;
    } else if (color.length() == 6) {
        alpha = 255;
        ofs = 0;
    } else {
        ERR_FAIL_V_MSG(Color(), invalid);
    }
    ERR_FAIL_COND_V_MSG(alpha < 0, Color(), invalid);
    int red = parse_col(color, ofs + 0);
    ERR_FAIL_COND_V_MSG(red < 0, Color(), invalid);
    int green = parse_col(color, ofs + 2);
    ERR_FAIL_COND_V_MSG(green < 0, Color(), invalid);
    int blue = parse_col(color, ofs + 4);
    ERR_FAIL_COND_V_MSG(blue < 0, Color(), invalid);
    return Color(from_byte(red), from_byte(green), from_byte(blue), from_byte(alpha));
}

bool Color::html_is_valid(const String& p_color) {
    String color = p_color;
    if (color.length() == 0) return false;
    if (color[0] == '#') color = color.substr(1);
    int ofs;
    if (color.length() == 8) {
        if (parse_col(color, 0) < 0) return false;
        ofs = 2;
    } else if (color.length() == 6) {
        ofs = 0;
    } else {
        return false;
    }
    for (int i = 0; i < 3; i++) {
        if (parse_col(color, ofs + i * 2) < 0) return false;
    }
    return true;
}

Color Color::named(const String& p_name) {
    String name = p_name;
    name = name.replace(" ", "");
    name = name.replace("-", "");
    name = name.replace("_", "");
    name = name.replace("'", "");
    name = name.replace(".", "");
    name = name.to_lower();

    const Map<String, Color>& table = named_colors();
    const Map<String, Color>::Element* e = table.find(name);
    ERR_FAIL_COND_V_MSG(!e, Color(), "Invalid color name: " + p_name + ".");
    return e->value();
}

int Color::get_named_color_count() { return NAMED_COLOR_COUNT; }

String Color::get_named_color_name(int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, NAMED_COLOR_COUNT, String());
    return NAMED_COLOR_ROWS[p_idx].name;
}

Color Color::get_named_color(int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, NAMED_COLOR_COUNT, Color());
    return named_row_color(NAMED_COLOR_ROWS[p_idx]);
}
