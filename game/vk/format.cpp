#include "game/vk/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unicode/uchar.h>

#include "game/vk/error.h"

namespace vk {

namespace {

struct FieldFormat {
    bool left = false;
    bool zero = false;
    int width = -1;
    int prec = -1;
    char verb = 'v';
};

void pad_into(std::string& out, std::string_view body, const FieldFormat& field, bool numeric) {
    size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
    if (body.size() >= width) {
        out.append(body);
        return;
    }
    size_t fill = width - body.size();
    if (field.left) {
        out.append(body);
        out.append(fill, ' ');
    } else if (field.zero && numeric) {
        // Zeros go after the sign.
        if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
            out.push_back(body[0]);
            body.remove_prefix(1);
        }
        out.append(fill, '0');
        out.append(body);
    } else {
        out.append(fill, ' ');
        out.append(body);
    }
}

std::string hex_of(uint64_t v, bool upper) {
    char buf[17];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    std::string s(buf, r.ptr);
    if (upper)
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string hex_of_bytes(std::string_view bytes, bool upper) {
    static const char* lower_digits = "0123456789abcdef";
    static const char* upper_digits = "0123456789ABCDEF";
    const char* d = upper ? upper_digits : lower_digits;
    std::string s;
    s.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence strictly; returns its length, or 0 when the
// bytes at `s` do not start a valid sequence.
size_t decode_utf8(std::string_view s, uint32_t& cp) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    if (n == 0) return 0;
    unsigned char c = p[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t len;
    uint32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool printable(uint32_t cp) {
    if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
    uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(cp));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

std::string format_fixed_or_exp(double v, int prec, char verb) {
    char buf[512];
    char f[16];
    std::snprintf(f, sizeof f, "%%.%d%c", prec < 0 ? 6 : prec, verb);
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string number_text(const FormatArg& a) {
    switch (a.kind()) {
    case FormatArg::Kind::Int:
    case FormatArg::Kind::Bool: return std::to_string(a.int_value());
    case FormatArg::Kind::Uint: return std::to_string(a.uint_value());
    case FormatArg::Kind::Float: return format_number(a.float_value());
    default: return {};
    }
}

std::string default_text(const FormatArg& a) {
    switch (a.kind()) {
    case FormatArg::Kind::Text: return std::string(a.text());
    case FormatArg::Kind::Bool: return a.int_value() ? "true" : "false";
    case FormatArg::Kind::Err: return error_text(*a.error());
    case FormatArg::Kind::None: return "%!v(MISSING)";
    default: return number_text(a);
    }
}

std::string render(const FormatArg& a, const FieldFormat& field, Error* wrapped, bool& numeric) {
    numeric = false;
    using K = FormatArg::Kind;
    if (a.kind() == K::None) return std::string("%!") + field.verb + "(MISSING)";
    switch (field.verb) {
    case 'd':
        if (a.kind() == K::Float) return format_number(a.float_value());
        numeric = a.kind() == K::Int || a.kind() == K::Uint;
        return default_text(a);
    case 'g':
    case 'e':
    case 'f':
        if (a.kind() == K::Float || a.kind() == K::Int || a.kind() == K::Uint) {
            numeric = true;
            double v = a.kind() == K::Float  ? a.float_value()
                       : a.kind() == K::Int ? static_cast<double>(a.int_value())
                                            : static_cast<double>(a.uint_value());
            if (field.verb == 'g' && field.prec < 0) return format_number(v);
            if (std::isnan(v)) return "NaN";
            if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
            return format_fixed_or_exp(v, field.prec, field.verb);
        }
        return default_text(a);
    case 'x':
    case 'X': {
        bool upper = field.verb == 'X';
        if (a.kind() == K::Text) return hex_of_bytes(a.text(), upper);
        numeric = true;
        if (a.kind() == K::Int) {
            int64_t v = a.int_value();
            uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            return (v < 0 ? "-" : "") + hex_of(mag, upper);
        }
        if (a.kind() == K::Uint) return hex_of(a.uint_value(), upper);
        return default_text(a);
    }
    case 'c':
        if (a.kind() == K::Int || a.kind() == K::Uint) {
            std::string s;
            uint64_t cp = a.kind() == K::Int ? static_cast<uint64_t>(a.int_value()) : a.uint_value();
            append_utf8(s, cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) ? static_cast<uint32_t>(cp)
                                                                             : 0xFFFD);
            return s;
        }
        return default_text(a);
    case 'q':
        if (a.kind() == K::Text) return quote(a.text());
        if (a.kind() == K::Err) return quote(error_text(*a.error()));
        return default_text(a);
    case 'w':
        if (a.kind() == K::Err && wrapped && !*wrapped) *wrapped = *a.error();
        return default_text(a);
    case 's': {
        std::string s = default_text(a);
        if (field.prec >= 0 && s.size() > static_cast<size_t>(field.prec)) s.resize(field.prec);
        return s;
    }
    default:
        numeric = a.kind() == K::Int || a.kind() == K::Uint || a.kind() == K::Float;
        return default_text(a);
    }
}

} // namespace

std::string format_number(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // Shortest round-trip digits, then laid out by the decimal exponent.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, r.ptr - buf);
    size_t e = sci.find('e');
    std::string_view mant = sci.substr(0, e);
    int exp = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp);
    bool neg = mant[0] == '-';
    if (neg) mant.remove_prefix(1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits.push_back(c);

    std::string out = neg ? "-" : "";
    if (exp < -4 || exp >= 6) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('e');
        out.push_back(exp < 0 ? '-' : '+');
        int mag = exp < 0 ? -exp : exp;
        if (mag < 10) out.push_back('0');
        out.append(std::to_string(mag));
    } else if (exp < 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-exp - 1), '0');
        out.append(digits);
    } else {
        size_t int_len = static_cast<size_t>(exp) + 1;
        if (digits.size() <= int_len) {
            out.append(digits);
            out.append(int_len - digits.size(), '0');
        } else {
            out.append(digits, 0, int_len);
            out.push_back('.');
            out.append(digits, int_len, std::string::npos);
        }
    }
    return out;
}

std::string quote(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    while (!text.empty()) {
        uint32_t cp = 0;
        size_t n = decode_utf8(text, cp);
        if (n == 0) {
            unsigned char b = static_cast<unsigned char>(text[0]);
            out += "\\x";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
            text.remove_prefix(1);
            continue;
        }
        text.remove_prefix(n);
        switch (cp) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\a': out += "\\a"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\v': out += "\\v"; continue;
        default: break;
        }
        if (printable(cp)) {
            append_utf8(out, cp);
        } else if (cp < 0x80) {
            out += "\\x";
            out.push_back(hex[cp >> 4]);
            out.push_back(hex[cp & 15]);
        } else if (cp < 0x10000) {
            out += "\\u";
            for (int s = 12; s >= 0; s -= 4) out.push_back(hex[(cp >> s) & 15]);
        } else {
            out += "\\U";
            for (int s = 28; s >= 0; s -= 4) out.push_back(hex[(cp >> s) & 15]);
        }
    }
    out.push_back('"');
    return out;
}

std::string format_list(std::string_view fmt, const FormatArg* args, size_t count, Error* wrapped) {
    std::string out;
    out.reserve(fmt.size() + 16 * count);
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (++i >= fmt.size()) {
            out += "%!(NOVERB)";
            break;
        }
        if (fmt[i] == '%') {
            out.push_back('%');
            continue;
        }
        FieldFormat field;
        for (; i < fmt.size(); ++i) {
            if (fmt[i] == '-') field.left = true;
            else if (fmt[i] == '0') field.zero = true;
            else if (fmt[i] == '+' || fmt[i] == ' ' || fmt[i] == '#') continue;
            else break;
        }
        for (; i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9'; ++i)
            field.width = (field.width < 0 ? 0 : field.width) * 10 + (fmt[i] - '0');
        if (i < fmt.size() && fmt[i] == '.') {
            field.prec = 0;
            for (++i; i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9'; ++i) field.prec = field.prec * 10 + (fmt[i] - '0');
        }
        if (i >= fmt.size()) {
            out += "%!(NOVERB)";
            break;
        }
        field.verb = fmt[i];
        const FormatArg none;
        const FormatArg& a = next < count ? args[next] : none;
        ++next;
        bool numeric = false;
        std::string body = render(a, field, wrapped, numeric);
        pad_into(out, body, field, numeric);
    }
    return out;
}

} // namespace vk
