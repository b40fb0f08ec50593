// Numbers to text. Reals go through the C library's printf conversions (in
// the "C" numeric locale the process keeps, so the point is always "."),
// through a 256-byte buffer: a longer conversion is cut there.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/translation.h"
#include "core/ustring.h"

static constexpr int NUMBER_BUFFER_SIZE = 256;

// The longest decimal tail String::num writes.
static constexpr int MAX_DECIMALS = 16;

static String widen(const char* p_buf) { return String(p_buf); }

// Writes p_num with exactly p_decimals decimals, rounded to nearest with ties
// to even on the exact binary value, as the C library's "%.Nlf" does, when
// the scaled value fits 64 bits; gives false otherwise (the caller then asks
// the C library). The double is m * 2^e, so num * 10^N = m * 5^N * 2^(e+N)
// is computed exactly in 128-bit arithmetic.
static bool format_fixed(double p_num, int p_decimals, char* r_buf) {
    int exp2;
    double frac = std::frexp(std::fabs(p_num), &exp2); // |num| = frac * 2^exp2, frac in [0.5, 1)
    if (!std::isfinite(p_num)) return false;
    const uint64_t mantissa = uint64_t(std::ldexp(frac, 53)); // exact: 53 significant bits
    const int e = exp2 - 53;                                   // |num| = mantissa * 2^e

    static const uint64_t powers_of_5[MAX_DECIMALS + 1] = {
        1ull,           5ull,           25ull,           125ull,           625ull,          3125ull,
        15625ull,       78125ull,       390625ull,       1953125ull,       9765625ull,      48828125ull,
        244140625ull,   1220703125ull,  6103515625ull,   30517578125ull,   152587890625ull};
    static const uint64_t powers_of_10[MAX_DECIMALS + 1] = {
        1ull,           10ull,           100ull,           1000ull,           10000ull,
        100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
        10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
        1000000000000000ull, 10000000000000000ull};

    unsigned __int128 scaled = (unsigned __int128)mantissa * powers_of_5[p_decimals];
    int shift = e + p_decimals;
    uint64_t q;
    if (shift >= 0) {
        if (shift >= 64 || (scaled >> (64 - shift)) != 0) return false;
        scaled <<= shift;
        if (scaled >> 64) return false;
        q = uint64_t(scaled);
    } else {
        const int s = -shift;
        if (s >= 127) {
            q = 0; // far below one unit of the last decimal, and below half of it
        } else {
            unsigned __int128 quotient = scaled >> s;
            unsigned __int128 rest = scaled - (quotient << s);
            unsigned __int128 half = (unsigned __int128)1 << (s - 1);
            if (rest > half || (rest == half && (quotient & 1))) quotient++;
            if (quotient >> 64) return false;
            q = uint64_t(quotient);
        }
    }

    const uint64_t unit = powers_of_10[p_decimals];
    uint64_t int_part = q / unit;
    uint64_t frac_part = q % unit;

    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + int_part % 10);
        int_part /= 10;
    } while (int_part);

    char* out = r_buf;
    if (std::signbit(p_num)) *out++ = '-';
    while (n) *out++ = digits[--n];
    if (p_decimals > 0) {
        *out++ = '.';
        for (int i = p_decimals - 1; i >= 0; i--) {
            out[i] = char('0' + frac_part % 10);
            frac_part /= 10;
        }
        out += p_decimals;
    }
    *out = 0;
    return true;
}

String String::num(double p_num, int p_decimals) {
    if (std::isnan(p_num)) return "nan";
    if (p_decimals > MAX_DECIMALS) p_decimals = MAX_DECIMALS;

    char buf[NUMBER_BUFFER_SIZE];
    // A negative count asks for the C library's default of six decimals.
    const int decimals = p_decimals < 0 ? 6 : p_decimals;
    if (!format_fixed(p_num, decimals, buf)) {
        snprintf(buf, sizeof(buf), "%.*lf", decimals, p_num);
        buf[NUMBER_BUFFER_SIZE - 1] = 0;
    }

    // Decimals are a maximum: trailing zeros go, and the point after them.
    if (strchr(buf, '.')) {
        size_t z = strlen(buf);
        while (z > 1) {
            if (buf[z - 1] == '0') {
                buf[--z] = 0;
            } else if (buf[z - 1] == '.') {
                buf[--z] = 0;
                break;
            } else {
                break;
            }
        }
    }
    return widen(buf);
}

String String::num_scientific(double p_num) {
    if (std::isnan(p_num)) return "nan";
    char buf[NUMBER_BUFFER_SIZE];
    snprintf(buf, sizeof(buf), "%lg", p_num);
    buf[NUMBER_BUFFER_SIZE - 1] = 0;
    return widen(buf);
}

String String::num_real(double p_num) {
    String s;
    String sd;
    bool neg = p_num < 0;
    p_num = std::fabs(p_num);
    // Beyond 32 bits (and for NaN) the integer part is written by num instead.
    if (!(p_num < 2147483648.0)) return neg ? "-" + num(p_num) : num(p_num);
    int64_t intn = int64_t(p_num);

    if (double(intn) != p_num) {
        double dec = p_num - double(intn);
        int digit = 0;
        // Up to this many decimals, enough for a float's precision.
        constexpr int MAX_DIGITS = 6;
        int64_t dec_int = 0;
        int64_t dec_max = 0;
        while (true) {
            dec *= 10.0;
            dec_int = dec_int * 10 + int64_t(dec) % 10;
            dec_max = dec_max * 10 + 9;
            digit++;
            if ((dec - std::floor(dec)) < 1e-6) break;
            if (digit == MAX_DIGITS) break;
        }
        dec *= 10;
        int last = int(int64_t(dec) % 10);
        if (last > 5) {
            if (dec_int == dec_max) {
                dec_int = 0;
                intn++;
            } else {
                dec_int++;
            }
        }
        String decimal;
        for (int i = 0; i < digit; i++) {
            char num = char('0' + dec_int % 10);
            decimal = String::chr(num) + decimal;
            dec_int /= 10;
        }
        sd = '.' + decimal;
    } else {
        sd = ".0";
    }

    if (intn == 0) {
        s = "0";
    } else {
        s = itos(intn);
    }
    s += sd;
    if (neg) s = "-" + s;
    return s;
}

// Writes the magnitude in base p_base from the right after one counting pass.
static String format_integer(uint64_t p_magnitude, bool p_negative, int p_base, bool p_capitalize_hex) {
    int chars = 0;
    uint64_t n = p_magnitude;
    if (p_base == 10) {
        do {
            n /= 10;
            chars++;
        } while (n);
    } else {
        do {
            n /= uint64_t(p_base);
            chars++;
        } while (n);
    }
    if (p_negative) chars++;

    String s;
    if (s.resize(chars + 1) != OK) return String();
    CharType* c = s.ptrw();
    c[chars] = 0;
    n = p_magnitude;
    if (p_base == 10) {
        // A constant divisor lets the compiler replace the division.
        do {
            c[--chars] = CharType('0' + n % 10);
            n /= 10;
        } while (n);
    } else {
        const CharType letter = p_capitalize_hex ? 'A' : 'a';
        do {
            int mod = int(n % uint64_t(p_base));
            c[--chars] = mod >= 10 ? CharType(letter + (mod - 10)) : CharType('0' + mod);
            n /= uint64_t(p_base);
        } while (n);
    }
    if (p_negative) c[0] = '-';
    return s;
}

String String::num_int64(int64_t p_num, int base, bool capitalize_hex) {
    // Base 0 would divide by zero and base 1 never end.
    ERR_FAIL_COND_V_MSG(base < 2 || base > 36, String(), "The base of a number must be from 2 to 36.");
    const bool negative = p_num < 0;
    // The magnitude in unsigned arithmetic, so the most negative value prints correctly.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(p_num) : uint64_t(p_num);
    return format_integer(magnitude, negative, base, capitalize_hex);
}

String String::num_uint64(uint64_t p_num, int base, bool capitalize_hex) {
    ERR_FAIL_COND_V_MSG(base < 2 || base > 36, String(), "The base of a number must be from 2 to 36.");
    return format_integer(p_num, false, base, capitalize_hex);
}

String itos(int64_t p_val) { return String::num_int64(p_val); }
String uitos(uint64_t p_val) { return String::num_uint64(p_val); }
String rtos(double p_val) { return String::num(p_val); }
String rtoss(double p_val) { return String::num_scientific(p_val); }

String String::pad_decimals(int p_digits) const {
    String s = *this;
    int c = s.find(".");
    if (c == -1) {
        if (p_digits <= 0) return s;
        s += ".";
        c = s.length() - 1;
    } else if (p_digits <= 0) {
        return s.substr(0, c);
    }

    const int have = s.length() - (c + 1);
    if (have > p_digits) return s.substr(0, c + p_digits + 1);
    if (have == p_digits) return s;
    // Grown once, so a huge count fails in one step instead of looping.
    const int old_len = s.length();
    const int64_t new_len = int64_t(old_len) + (p_digits - have);
    if (new_len >= 0x1FFFFFFF || s.resize(int(new_len) + 1) != OK) {
        ERR_FAIL_V_MSG(*this, "Too many decimals.");
    }
    CharType* dst = s.ptrw();
    for (int64_t i = old_len; i < new_len; i++) dst[i] = '0';
    dst[new_len] = 0;
    return s;
}

String String::pad_zeros(int p_digits) const {
    int end = find(".");
    if (end == -1) end = length();
    if (end == 0) return *this;

    const CharType* src = c_str();
    int begin = 0;
    while (begin < end && (src[begin] < '0' || src[begin] > '9')) begin++;
    if (begin >= end) return *this;

    const int64_t zeros = int64_t(p_digits) - (end - begin);
    if (zeros <= 0) return *this;
    const int64_t new_len = int64_t(length()) + zeros;
    String s;
    if (new_len >= 0x1FFFFFFF || s.resize(int(new_len) + 1) != OK) {
        ERR_FAIL_V_MSG(*this, "Too many digits.");
    }
    CharType* dst = s.ptrw();
    memcpy(dst, src, size_t(begin) * sizeof(CharType));
    for (int64_t i = 0; i < zeros; i++) dst[begin + i] = '0';
    memcpy(dst + begin + zeros, src + begin, size_t(length() - begin + 1) * sizeof(CharType));
    return s;
}

static int humanize_digits(int p_num) {
    if (p_num < 100) return 2;
    if (p_num < 1024) return 1;
    return 0;
}

String String::humanize_size(uint64_t p_size) {
    static const char* const prefixes[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    uint64_t div = 1;
    int prefix_idx = 0;
    while (prefix_idx < 6 && p_size > (div * 1024)) {
        div *= 1024;
        prefix_idx++;
    }
    const int digits = prefix_idx > 0 ? humanize_digits(int(p_size / div)) : 0;
    const double divisor = prefix_idx > 0 ? double(div) : 1.0;
    // Unit names follow the user's language once a translation server exists.
    return String::num(double(p_size) / divisor).pad_decimals(digits) + " " + RTR(prefixes[prefix_idx]);
}
