#include "game/script/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unicode/uchar.h>

namespace script {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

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

char32_t DecodeUTF8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F; // surrogate halves are not characters
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    if (s.size() - i <= need) {
        ++i;
        return kReplacement;
    }
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) {
        ++i;
        return kReplacement;
    }
    c = (c << 6) | (b1 & 0x3F);
    for (size_t k = 2; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!IsContinuation(b)) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += need + 1;
    return c;
}

void AppendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string LowerText(std::string_view text) {
    size_t i = 0;
    // Names are nearly always ASCII: copy and fold in place until the first
    // byte that needs the full decoder.
    std::string out;
    out.reserve(text.size());
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        char ch = text[i++];
        out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    }
    while (i < text.size()) {
        size_t start = i;
        char32_t c = DecodeUTF8(text, i);
        if (c == kReplacement && i - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80) {
            out += text[start]; // not a character: keep the byte
            continue;
        }
        AppendUTF8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return out;
}

std::string_view TrimSpace(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t i = start;
        char32_t c = DecodeUTF8(text, i);
        if (!u_isUWhiteSpace(static_cast<UChar32>(c)) || (c == kReplacement && i - start == 1)) break;
        start = i;
    }
    size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last character.
        size_t back = end - 1;
        const size_t limit = end >= 4 ? end - 4 : 0;
        while (back > limit && back > start && IsContinuation(static_cast<unsigned char>(text[back]))) --back;
        size_t i = back;
        char32_t c = DecodeUTF8(text, i);
        if (i != end || !u_isUWhiteSpace(static_cast<UChar32>(c))) break;
        end = back;
    }
    return text.substr(start, end - start);
}

} // namespace script
