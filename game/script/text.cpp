#include "game/script/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unicode/uchar.h>

#include "game/vk/text.h"

namespace script {
namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

bool IsSpaceAt(std::string_view text, size_t at, size_t& width) {
    vk::DecodedRune r = vk::DecodeRune(text, at);
    width = r.width;
    return u_isUWhiteSpace(static_cast<UChar32>(r.rune));
}

// Writes the shortest round-trip digits of |x| in scientific form and
// splits them into the digit string and the decimal exponent of the first
// digit.
void ShortestDigits(double x, std::string& digits, int& exponent) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    size_t e = s.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits.push_back(s[i]);
    exponent = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
}

} // namespace

std::string NumberText(double x) {
    if (x == 0) return "0";
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    std::string digits;
    int exp = 0;
    ShortestDigits(x, digits, exp);
    std::string out = x < 0 ? "-" : "";
    const double mag = std::fabs(x);
    if (mag >= 1e21 || mag < 1e-6) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exp < 0 ? "e-" : "e+";
        out += std::to_string(exp < 0 ? -exp : exp);
        return out;
    }
    const int n = static_cast<int>(digits.size());
    if (exp < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exp - 1), '0');
        out += digits;
    } else if (exp + 1 >= n) {
        out += digits;
        out.append(static_cast<size_t>(exp + 1 - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(exp + 1));
        out += '.';
        out.append(digits, static_cast<size_t>(exp + 1));
    }
    return out;
}

double LeadingNumber(std::string_view text) {
    std::string_view s = TrimSpace(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return 0;
    double v = 0;
    auto res = std::from_chars(s.data() + start, s.data() + i, v);
    // from_chars leaves the value unset when the digits overflow the float
    // range; the scripts read such a run as infinity.
    if (res.ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::infinity();
    return negative ? -v : v;
}

std::string_view TrimSpace(std::string_view text) {
    size_t start = 0, width = 0;
    while (start < text.size() && IsSpaceAt(text, start, width)) start += width;
    size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last character (at most 4 bytes).
        size_t back = end - 1;
        while (back > start && end - back < 4 && IsContinuation(static_cast<unsigned char>(text[back])))
            --back;
        if (!IsSpaceAt(text, back, width) || back + width != end) break;
        end = back;
    }
    return text.substr(start, end - start);
}

} // namespace script
