// Numbers to text. Reals go through the C library's printf conversions (in
// the "C" numeric locale the process keeps, so the point is always "."),
// through a 256-byte buffer: a longer conversion is cut there.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ustring.h"

static constexpr int NUMBER_BUFFER_SIZE = 256;

// The longest decimal tail String::num writes.
static constexpr int MAX_DECIMALS = 16;

static String widen(const char* p_buf) { return String(p_buf); }

String String::num(double p_num, int p_decimals) {
    if (std::isnan(p_num)) return "nan";
    if (p_decimals > MAX_DECIMALS) p_decimals = MAX_DECIMALS;

    char buf[NUMBER_BUFFER_SIZE];
    if (p_decimals < 0) {
        snprintf(buf, sizeof(buf), "%lf", p_num);
    } else {
        snprintf(buf, sizeof(buf), "%.*lf", p_decimals, p_num);
    }
    buf[NUMBER_BUFFER_SIZE - 1] = 0;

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
    return String::num(double(p_size) / divisor).pad_decimals(digits) + " " + prefixes[prefix_idx];
}
