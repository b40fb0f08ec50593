#include <cmath>

#include "core/error_macros.h"
#include "core/ustring.h"
#include "core/variant.h"

namespace {

// Widths and precisions stop growing here: the digits of a format come from
// scripts, and a longer run would overflow the arithmetic. No real field is
// a million characters wide.
constexpr int FIELD_LIMIT = 1000000;

int append_digit(int p_value, int p_digit) { return MIN(p_value * 10 + p_digit, FIELD_LIMIT); }

struct Directive {
    int width = 0;
    int precision = 6;
    bool after_point = false;
    bool zero_pad = false;
    bool left_justified = false;
    bool show_sign = false;
};

bool is_number_argument(const Variant& p_value) { return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::REAL; }

String pad_spaces(const String& p_str, const Directive& p_d) {
    return p_d.left_justified ? p_str.rpad(p_d.width) : p_str.lpad(p_d.width);
}

// Pads a number's digits and puts its sign where printf would.
String number_field(const String& p_digits, bool p_negative, bool p_zero_pad_allowed, const Directive& p_d) {
    const int number_len = p_digits.length();
    const bool need_sign = p_negative || p_d.show_sign;
    const int pad_count = need_sign ? p_d.width - 1 : p_d.width;
    const bool zeros = p_d.zero_pad && !p_d.left_justified && p_zero_pad_allowed;
    const String pad_char = zeros ? "0" : " ";
    String str = p_d.left_justified ? p_digits.rpad(pad_count, pad_char) : p_digits.lpad(pad_count, pad_char);
    if (need_sign) {
        const String sign = p_negative ? "-" : "+";
        if (p_d.left_justified || zeros) {
            str = str.insert(0, sign);
        } else {
            str = str.insert(str.length() - number_len, sign);
        }
    }
    return str;
}

} // namespace

String String::sprintf(const Array& p_values, bool* r_error) const {
    String formatted;
    const CharType* self = c_str();
    bool in_format = false;
    int value_index = 0;
    Directive d;
    *r_error = true;

    for (; *self; self++) {
        const CharType c = *self;
        if (!in_format) {
            if (c == '%') {
                in_format = true;
                d = Directive();
            } else {
                formatted += c;
            }
            continue;
        }
        switch (c) {
            case '%':
                formatted += c;
                in_format = false;
                break;
            case 'd':
            case 'o':
            case 'x':
            case 'X': {
                if (value_index >= p_values.size()) return "not enough arguments for format string";
                if (!is_number_argument(p_values[value_index])) return "a number is required";
                const int64_t value = p_values[value_index];
                const int base = c == 'd' ? 10 : (c == 'o' ? 8 : 16);
                // The magnitude is taken unsigned: the most negative value has no positive twin.
                const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
                const String digits = String::num_uint64(magnitude, base, c == 'X');
                formatted += number_field(digits, value < 0, true, d);
                value_index++;
                in_format = false;
            } break;
            case 'f': {
                if (value_index >= p_values.size()) return "not enough arguments for format string";
                if (!is_number_argument(p_values[value_index])) return "a number is required";
                const double value = p_values[value_index];
                const bool negative = value < 0;
                const bool finite = std::isfinite(value);
                String str = String::num(fabs(value), d.precision);
                if (finite) str = str.pad_decimals(d.precision);
                formatted += number_field(str, negative, finite, d);
                value_index++;
                in_format = false;
            } break;
            case 's': {
                if (value_index >= p_values.size()) return "not enough arguments for format string";
                formatted += pad_spaces(p_values[value_index].operator String(), d);
                value_index++;
                in_format = false;
            } break;
            case 'c': {
                if (value_index >= p_values.size()) return "not enough arguments for format string";
                const Variant& value = p_values[value_index];
                String str;
                if (is_number_argument(value)) {
                    const int code = value;
                    if (code < 0) return "unsigned byte integer is lower than maximum";
                    if (code > 255) return "unsigned byte integer is greater than maximum";
                    if (code != 0) str = String::chr(CharType(code));
                } else if (value.get_type() == Variant::STRING && value.operator String().length() == 1) {
                    str = value.operator String();
                } else {
                    return "%c requires number or single-character string";
                }
                formatted += pad_spaces(str, d);
                value_index++;
                in_format = false;
            } break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': {
                const int n = c - '0';
                if (d.after_point) {
                    d.precision = append_digit(d.precision, n);
                } else if (c == '0' && d.width == 0) {
                    if (d.left_justified) {
                        WARN_PRINT("'0' flag ignored with '-' flag in string format");
                    } else {
                        d.zero_pad = true;
                    }
                } else {
                    d.width = append_digit(d.width, n);
                }
            } break;
            case '.':
                if (d.after_point) return "too many decimal points in format";
                d.after_point = true;
                d.precision = 0;
                break;
            case '-': d.left_justified = true; break;
            case '+': d.show_sign = true; break;
            case '*': {
                if (value_index >= p_values.size()) return "not enough arguments for format string";
                if (!is_number_argument(p_values[value_index])) return "* wants number";
                const int size = CLAMP(int(p_values[value_index]), -FIELD_LIMIT, FIELD_LIMIT);
                if (d.after_point) {
                    d.precision = size;
                } else {
                    d.width = size;
                }
                value_index++;
            } break;
            default: return "unsupported format character";
        }
    }

    if (in_format) return "incomplete format";
    if (value_index != p_values.size()) return "not all arguments converted during string formatting";
    *r_error = false;
    return formatted;
}
