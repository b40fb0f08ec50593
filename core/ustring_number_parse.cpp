// Text to numbers: the lenient parsers, the checks that tell whether a text
// is a number, and splitting a text into a list of numbers. Values are
// gathered in unsigned arithmetic so that the most negative value of each
// width, whose magnitude does not fit the signed type, parses exactly.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/ustring.h"

// Lower-cases an ASCII letter; the hexadecimal prefix check quotes it in its report.
#define LOWERCASE(m_c) (((m_c) >= 'A' && (m_c) <= 'Z') ? ((m_c) + ('a' - 'A')) : (m_c))

static _FORCE_INLINE_ bool is_decimal_digit(CharType c) { return c >= '0' && c <= '9'; }
static _FORCE_INLINE_ bool is_hex_digit(CharType c) {
    return is_decimal_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The signed value of a magnitude and sign that are known to fit.
template <class S, class U>
static _FORCE_INLINE_ S apply_sign(U p_magnitude, int p_sign) {
    return static_cast<S>(p_sign < 0 ? U(0) - p_magnitude : p_magnitude);
}

// Whether adding p_digit to p_value (times 10) leaves the signed range of
// maximum p_max: the minimum, one beyond the maximum, is still allowed.
template <class U>
static _FORCE_INLINE_ bool decimal_overflows(U p_value, CharType p_digit, int p_sign, U p_max) {
    const U m = p_max / 10;
    return p_value > m || (p_value == m && ((p_sign == 1 && p_digit > '7') || (p_sign == -1 && p_digit > '8')));
}

static String too_large_or_small(int p_sign) { return p_sign == 1 ? "too large." : "too small."; }

// --- Decimal integers ---------------------------------------------------------

int String::to_int() const {
    if (length() == 0) return 0;
    const int dot = find(".");
    const int to = dot >= 0 ? dot : length();
    const CharType* s = c_str();
    uint32_t integer = 0;
    int sign = 1;
    for (int i = 0; i < to; i++) {
        CharType c = s[i];
        if (is_decimal_digit(c)) {
            bool overflow = decimal_overflows<uint32_t>(integer, c, sign, INT32_MAX);
            ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? INT32_MAX : INT32_MIN,
                                "Cannot represent " + *this + " as a 32-bit signed integer, since the value is " +
                                    too_large_or_small(sign));
            integer = integer * 10 + uint32_t(c - '0');
        } else if (integer == 0 && c == '-') {
            sign = -sign;
        }
    }
    return apply_sign<int32_t>(integer, sign);
}

int64_t String::to_int64() const {
    if (length() == 0) return 0;
    const int dot = find(".");
    const int to = dot >= 0 ? dot : length();
    const CharType* s = c_str();
    uint64_t integer = 0;
    int sign = 1;
    for (int i = 0; i < to; i++) {
        CharType c = s[i];
        if (is_decimal_digit(c)) {
            bool overflow = decimal_overflows<uint64_t>(integer, c, sign, INT64_MAX);
            ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? INT64_MAX : INT64_MIN,
                                "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " +
                                    too_large_or_small(sign));
            integer = integer * 10 + uint64_t(c - '0');
        } else if (integer == 0 && c == '-') {
            sign = -sign;
        }
    }
    return apply_sign<int64_t>(integer, sign);
}

int String::to_int(const char* p_str, int p_len) {
    if (p_len == 0 || !p_str) return 0;
    if (p_len < 0) {
        p_len = 0;
        while (p_str[p_len] != 0 && p_str[p_len] != '.') p_len++;
    }
    uint32_t integer = 0;
    int sign = 1;
    for (int i = 0; i < p_len; i++) {
        CharType c = static_cast<signed char>(p_str[i]);
        if (is_decimal_digit(c)) {
            bool overflow = decimal_overflows<uint32_t>(integer, c, sign, INT32_MAX);
            if (unlikely(overflow)) {
                String text;
                for (int k = 0; k < p_len && p_str[k]; k++) text += CharType(static_cast<signed char>(p_str[k]));
                ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? INT32_MAX : INT32_MIN,
                                    "Cannot represent " + text + " as a 32-bit signed integer, since the value is " +
                                        too_large_or_small(sign));
            }
            integer = integer * 10 + uint32_t(c - '0');
        } else if (c == '-' && integer == 0) {
            sign = -sign;
        } else if (c != ' ') {
            break;
        }
    }
    return apply_sign<int32_t>(integer, sign);
}

int64_t String::to_int(const CharType* p_str, int p_len) {
    if (p_len == 0 || !p_str || !p_str[0]) return 0;
    uint64_t integer = 0;
    int sign = 1;
    bool reading_sign = true;
    // A negative length never stops the scan early: the terminator does.
    for (int i = 0; (p_len < 0 || i < p_len) && p_str[i]; i++) {
        CharType c = p_str[i];
        if (reading_sign) {
            if (c == '-' || c == '+') {
                sign = c == '-' ? -1 : 1;
                reading_sign = false;
                continue;
            }
            if (!is_decimal_digit(c)) continue;
            reading_sign = false;
        }
        if (!is_decimal_digit(c)) break;
        if (decimal_overflows<uint64_t>(integer, c, sign, INT64_MAX)) {
            ERR_FAIL_V_MSG(sign == 1 ? INT64_MAX : INT64_MIN,
                           "Cannot represent " + String(p_str, p_len) +
                               " as a 64-bit signed integer, since the value is " + too_large_or_small(sign));
        }
        integer = integer * 10 + uint64_t(c - '0');
    }
    return apply_sign<int64_t>(integer, sign);
}

// --- Hexadecimal and binary ------------------------------------------------------

// The reports of the hexadecimal and binary parsers, which share one body
// but name the public function that failed; the texts are those its own
// checks would build.
static const char* const RADIX_LENGTH_CHECK = "Condition \"" _STR(p_with_prefix ? len < 3 : len == 0) "\" is true. Returned: 0";
static const char* const HEX_PREFIX_CHECK = "Condition \"" _MKSTR(s[0] != '0' || LOWERCASE(s[1]) != 'x') "\" is true. Returned: 0";
static const char* const BIN_PREFIX_CHECK = "Condition \"" _MKSTR(s[0] != '0' || LOWERCASE(s[1]) != 'b') "\" is true. Returned: 0";
static const char* const RADIX_CHARACTER_FAILURE = "Method failed. Returning: 0";
static const char* const OVERFLOW_32_CHECK = "Condition \"overflow\" is true. Returned: " _MKSTR(sign == 1 ? INT32_MAX : INT32_MIN);
static const char* const OVERFLOW_64_CHECK = "Condition \"overflow\" is true. Returned: " _MKSTR(sign == 1 ? INT64_MAX : INT64_MIN);

// Reads the digits after an optional sign and prefix in base 16 or 2. The
// magnitude may reach one beyond the maximum only for a negative value, and
// only with nothing after it, which is exactly the minimum of the width.
template <class S>
static S parse_radix(const String& p_text, bool p_with_prefix, int p_shift, const char* p_function) {
    using U = std::make_unsigned_t<S>;
    constexpr U max_value = U(~U(0)) >> 1;
    const U m = max_value >> p_shift;
    const bool hex = p_shift == 4;
    const char* name = hex ? "hexadecimal" : "binary";
    const int len = p_text.length();

    if (p_with_prefix ? len < 3 : len == 0) {
        _err_print_error(p_function, __FILE__, __LINE__, RADIX_LENGTH_CHECK,
                         String("Invalid ") + name + " notation length in string " + (p_with_prefix ? "with" : "without") +
                             " prefix \"" + p_text + "\".");
        return 0;
    }

    const CharType* s = p_text.c_str();
    int sign = s[0] == '-' ? -1 : 1;
    if (sign < 0) s++;

    if (p_with_prefix) {
        if (s[0] != '0' || LOWERCASE(s[1]) != (hex ? 'x' : 'b')) {
            _err_print_error(p_function, __FILE__, __LINE__, hex ? HEX_PREFIX_CHECK : BIN_PREFIX_CHECK,
                             String("Invalid ") + name + " notation prefix in string \"" + p_text + "\".");
            return 0;
        }
        s += 2;
    }

    U value = 0;
    for (; *s; s++) {
        CharType c = LOWERCASE(*s);
        if (!(hex ? is_hex_digit(c) : (c == '0' || c == '1'))) {
            _err_print_error(p_function, __FILE__, __LINE__, RADIX_CHARACTER_FAILURE,
                             String("Invalid ") + name + " notation character \"" + String::chr(*s) +
                                 "\" in string \"" + p_text + "\".");
            return 0;
        }
        U digit = U(is_decimal_digit(c) ? c - '0' : c - 'a' + 10);
        bool overflow = value > m && (sign == 1 || value != m + 1 || digit != 0);
        if (overflow) {
            const bool narrow = sizeof(S) == 4;
            _err_print_error(p_function, __FILE__, __LINE__, narrow ? OVERFLOW_32_CHECK : OVERFLOW_64_CHECK,
                             "Cannot represent " + p_text + (narrow ? " as a 32-bit" : " as a 64-bit") +
                                 " signed integer, since the value is " + too_large_or_small(sign));
            return sign == 1 ? std::numeric_limits<S>::max() : std::numeric_limits<S>::min();
        }
        value = U(value << p_shift) + digit;
    }
    return apply_sign<S>(value, sign);
}

int String::hex_to_int(bool p_with_prefix) const {
    return parse_radix<int32_t>(*this, p_with_prefix, 4, "hex_to_int");
}

int64_t String::hex_to_int64(bool p_with_prefix) const {
    return parse_radix<int64_t>(*this, p_with_prefix, 4, "hex_to_int64");
}

int64_t String::bin_to_int64(bool p_with_prefix) const {
    return parse_radix<int64_t>(*this, p_with_prefix, 1, "bin_to_int64");
}

// --- Decimal floating point ---------------------------------------------------------

namespace {

// A double's exact decimal expansion has at most 767 significant digits, so
// this many digits and one sticky digit for whatever follows decide the
// rounding exactly, however long the written mantissa is.
constexpr int MAX_SIGNIFICANT_DIGITS = 800;
// Beyond 10^511 every double is infinite and below 10^-511 zero.
constexpr int64_t MAX_EXPONENT = 511;
// A written exponent saturates well above any useful value instead of overflowing.
constexpr int64_t EXPONENT_SATURATION = int64_t(1) << 40;
// Decimal exponents past this give infinity or zero for any kept mantissa.
constexpr int64_t EXPONENT_CLAMP = 100000;

// The significant digits of a mantissa (leading zeros dropped), the decimal
// exponent that scales them to the value, and the layout counts of the
// written mantissa.
struct DecimalDigits {
    char digits[MAX_SIGNIFICANT_DIGITS + 2];
    int count = 0;
    bool sticky = false; // a non-zero digit was dropped past the kept ones
    int64_t exponent = 0;
    int64_t written = 0; // digits written, leading zeros included

    void add(char p_digit, bool p_after_point) {
        written++;
        if (count == 0 && p_digit == '0') {
            if (p_after_point) exponent--;
            return;
        }
        if (count < MAX_SIGNIFICANT_DIGITS) {
            digits[count++] = p_digit;
            if (p_after_point) exponent--;
            return;
        }
        if (p_digit != '0') sticky = true;
        if (!p_after_point) exponent++;
    }
};

const double exact_powers_of_10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to digits x 10^exponent, ties to even.
double round_decimal(DecimalDigits& p_dec, int64_t p_exponent) {
    if (p_dec.count == 0) return 0.0;
    // Up to 15 digits and 10^22 are exact doubles, so one operation rounds once.
    if (p_dec.count <= 15 && !p_dec.sticky && p_exponent >= -22 && p_exponent <= 22) {
        int64_t mantissa = 0;
        for (int i = 0; i < p_dec.count; i++) mantissa = mantissa * 10 + (p_dec.digits[i] - '0');
        const double m = double(mantissa);
        return p_exponent < 0 ? m / exact_powers_of_10[-p_exponent] : m * exact_powers_of_10[p_exponent];
    }
    int count = p_dec.count;
    if (p_dec.sticky) {
        p_dec.digits[count++] = '1';
        p_exponent--;
    }
    if (p_exponent > EXPONENT_CLAMP) p_exponent = EXPONENT_CLAMP;
    if (p_exponent < -EXPONENT_CLAMP) p_exponent = -EXPONENT_CLAMP;
    // Digits and an exponent with no radix point: the C library reads them the
    // same under every locale, correctly rounded.
    char text[MAX_SIGNIFICANT_DIGITS + 32];
    memcpy(text, p_dec.digits, size_t(count));
    snprintf(text + count, sizeof(text) - size_t(count), "e%lld", (long long)p_exponent);
    return strtod(text, nullptr);
}

} // namespace

// Reads an optionally signed decimal number with an optional point and
// exponent, after any spaces, tabs and line feeds, correctly rounded to the
// nearest double. Stores where the number ends (the start when there is no
// digit; an "e" without digits is not part of the number).
template <class C>
double built_in_strtod(const C* p_string, const C** r_end) {
    const C* p = p_string;
    while (*p == ' ' || *p == '\t' || *p == '\n') p++;

    bool negative = false;
    if (*p == '-') {
        negative = true;
        p++;
    } else if (*p == '+') {
        p++;
    }

    DecimalDigits dec;
    bool after_point = false;
    for (;; p++) {
        const C c = *p;
        if (is_decimal_digit(CharType(c))) {
            dec.add(char(c), after_point);
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    if (dec.written == 0) {
        if (r_end) *r_end = p_string;
        return negative ? -0.0 : 0.0;
    }

    int64_t exp = 0;
    if (*p == 'E' || *p == 'e') {
        const C* q = p + 1;
        bool exp_negative = false;
        if (*q == '-') {
            exp_negative = true;
            q++;
        } else if (*q == '+') {
            q++;
        }
        if (is_decimal_digit(CharType(*q))) {
            for (; is_decimal_digit(CharType(*q)); q++) {
                if (exp < EXPONENT_SATURATION) exp = exp * 10 + (*q - '0');
            }
            if (exp_negative) exp = -exp;
            p = q;
        }
    }

    // A number whose leading digit lies far beyond the range of doubles is
    // warned about; it reads as infinity or zero.
    const int64_t leading = dec.exponent + exp + dec.count - 1;
    if (dec.count > 0 && (leading > MAX_EXPONENT || leading < -MAX_EXPONENT)) WARN_PRINT("Exponent too high");

    const double value = round_decimal(dec, dec.exponent + exp);
    if (r_end) *r_end = p;
    return negative ? -value : value;
}

double built_in_strtod(const CharType* p_string, const CharType** r_end) {
    return built_in_strtod<CharType>(p_string, r_end);
}
double built_in_strtod(const char* p_string, const char** r_end) { return built_in_strtod<char>(p_string, r_end); }

double String::to_double(const char* p_str) { return built_in_strtod(p_str); }
double String::to_double(const CharType* p_str, const CharType** r_end) { return built_in_strtod(p_str, r_end); }

double String::to_double() const {
    if (empty()) return 0;
    return built_in_strtod(c_str());
}

float String::to_float() const {
    if (empty()) return 0;
    return float(built_in_strtod(c_str()));
}

// --- Checks ----------------------------------------------------------------------------

bool String::is_numeric() const {
    if (length() == 0) return false;
    const CharType* s = c_str();
    int i = s[0] == '-' ? 1 : 0;
    for (; s[i]; i++) {
        if (!is_decimal_digit(s[i])) return false;
    }
    return true;
}

bool String::is_valid_integer() const {
    const int len = length();
    if (len == 0) return false;
    const CharType* s = c_str();
    int from = 0;
    if (len != 1 && (s[0] == '+' || s[0] == '-')) from++;
    for (int i = from; i < len; i++) {
        if (!is_decimal_digit(s[i])) return false;
    }
    return true;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
    const int len = length();
    if (len == 0) return false;
    const CharType* s = c_str();
    int from = 0;
    if (len != 1 && (s[0] == '+' || s[0] == '-')) from++;
    if (p_with_prefix) {
        if (len < 3) return false;
        if (s[from] != '0' || s[from + 1] != 'x') return false;
        from += 2;
    }
    for (int i = from; i < len; i++) {
        if (!is_hex_digit(s[i])) return false;
    }
    return true;
}

bool String::is_valid_float() const {
    const int len = length();
    if (len == 0) return false;
    const CharType* s = c_str();
    int from = 0;
    if (s[0] == '+' || s[0] == '-') from++;

    bool exponent_found = false;
    bool period_found = false;
    bool sign_found = false;
    bool exponent_values_found = false;
    bool numbers_found = false;
    for (int i = from; i < len; i++) {
        CharType c = s[i];
        if (is_decimal_digit(c)) {
            if (exponent_found) {
                exponent_values_found = true;
            } else {
                numbers_found = true;
            }
        } else if (numbers_found && !exponent_found && c == 'e') {
            exponent_found = true;
        } else if (!period_found && !exponent_found && c == '.') {
            period_found = true;
        } else if ((c == '-' || c == '+') && exponent_found && !exponent_values_found && !sign_found) {
            sign_found = true;
        } else {
            return false;
        }
    }
    return numbers_found;
}

// --- Splitting into numbers ---------------------------------------------------------------

// An empty key matches everywhere without advancing and would never let a
// split end, so only the non-empty keys take part.
static Vector<String> non_empty_keys(const Vector<String>& p_keys) {
    Vector<String> keys;
    for (int i = 0; i < p_keys.size(); i++) {
        if (!p_keys[i].empty()) keys.push_back(p_keys[i]);
    }
    return keys;
}

// Walks the pieces between separators and hands each to p_add (text from the
// piece's start, its length). FIND gives the next separator and its length.
template <class FIND, class ADD>
static void split_numbers(const String& p_text, bool p_allow_empty, FIND p_find, ADD p_add) {
    const int len = p_text.length();
    int from = 0;
    while (true) {
        int spl_len = 1;
        int end = p_find(from, spl_len);
        if (end < 0) {
            end = len;
            spl_len = 1;
        }
        if (p_allow_empty || end > from) p_add(&p_text.c_str()[from], end - from);
        if (end == len) break;
        from = end + spl_len;
    }
}

Vector<int> String::split_ints(const String& p_splitter, bool p_allow_empty) const {
    Vector<int> ret;
    split_numbers(
        *this, p_allow_empty,
        [&](int p_from, int& r_len) {
            r_len = p_splitter.length();
            return find(p_splitter, p_from);
        },
        [&](const CharType* p_piece, int p_len) { ret.push_back(int(uint32_t(uint64_t(to_int(p_piece, p_len))))); });
    return ret;
}

Vector<int> String::split_ints_mk(const Vector<String>& p_splitters, bool p_allow_empty) const {
    Vector<int> ret;
    const Vector<String> keys = non_empty_keys(p_splitters);
    split_numbers(
        *this, p_allow_empty,
        [&](int p_from, int& r_len) {
            int idx = 0;
            int end = findmk(keys, p_from, &idx);
            if (end >= 0) r_len = keys[idx].length();
            return end;
        },
        [&](const CharType* p_piece, int p_len) { ret.push_back(int(uint32_t(uint64_t(to_int(p_piece, p_len))))); });
    return ret;
}

// The float forms read from the piece's start until the number ends, which
// may run past the piece (an empty piece before "-5" reads -5).
Vector<float> String::split_floats(const String& p_splitter, bool p_allow_empty) const {
    Vector<float> ret;
    split_numbers(
        *this, p_allow_empty,
        [&](int p_from, int& r_len) {
            r_len = p_splitter.length();
            return find(p_splitter, p_from);
        },
        [&](const CharType* p_piece, int) { ret.push_back(float(built_in_strtod(p_piece))); });
    return ret;
}

Vector<float> String::split_floats_mk(const Vector<String>& p_splitters, bool p_allow_empty) const {
    Vector<float> ret;
    const Vector<String> keys = non_empty_keys(p_splitters);
    split_numbers(
        *this, p_allow_empty,
        [&](int p_from, int& r_len) {
            int idx = 0;
            int end = findmk(keys, p_from, &idx);
            if (end >= 0) r_len = keys[idx].length();
            return end;
        },
        [&](const CharType* p_piece, int) { ret.push_back(float(built_in_strtod(p_piece))); });
    return ret;
}
