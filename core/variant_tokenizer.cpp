// The lower layer of the text syntax of values: the string stream and the
// tokenizer. Identifier, number and colour text is gathered in a small
// in-place buffer; a string from a UTF-8 stream is gathered as bytes and
// decoded at its closing quote.

#include "core/local_vector.h"
#include "core/os/file_access.h"
#include "core/string_buffer.h"
#include "core/variant_parser.h"

#include <cstring>
#include <typeinfo>

const char* VariantParser::tk_name[TK_MAX] = {"'{'",        "'}'",    "'['",    "']'",   "'('", "')'",
                                              "identifier", "string", "number", "color", "':'", "','",
                                              "'.'",        "'='",    "EOF",    "ERROR"};

CharType VariantParser::StreamString::get_char() {
    const int len = text.length();
    if (position > len) return 0;
    if (position == len) {
        // The first read past the end yields 0 and marks the end, as a file does.
        position++;
        return 0;
    }
    return text[position++];
}

CharType VariantParser::StreamFile::get_char() {
    return CharType(file->get_8());
}

bool VariantParser::StreamFile::is_eof() const {
    return file->eof_reached();
}

namespace {

typedef VariantParser VP;

bool is_hex(CharType c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(CharType c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool is_token_digit(CharType c) {
    return c >= '0' && c <= '9';
}
bool is_ident_start(CharType c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_ident_char(CharType c) {
    return is_ident_start(c) || is_token_digit(c);
}

Error fail(VP::Token& r_token, String& r_err_str, const char* p_msg) {
    r_err_str = p_msg;
    r_token.kind = VP::TK_ERROR;
    return ERR_PARSE_ERROR;
}

// The characters of any stream, through its own reads.
struct StreamChars {
    static constexpr bool IN_PLACE = false;
    VP::Stream* stream;

    explicit StreamChars(VP::Stream* p_stream) : stream(p_stream) {}
    bool utf8() const { return stream->is_utf8(); }
    CharType get() { return stream->get_char(); }
    bool eof() const { return stream->is_eof(); }
    CharType& saved() { return stream->saved_char; }
};

// The characters of a string stream, read in place with the stream's own
// rules (one 0 past the end, which marks the end); the position is given
// back to the stream when the token is read.
struct TextChars {
    static constexpr bool IN_PLACE = true;
    VP::StreamString* stream;
    const CharType* text;
    int len;
    int pos;

    explicit TextChars(VP::StreamString* p_stream)
        : stream(p_stream), text(p_stream->text.ptr()), len(p_stream->text.length()), pos(p_stream->position) {}
    ~TextChars() { stream->position = pos; }
    TextChars(const TextChars&) = delete;
    TextChars& operator=(const TextChars&) = delete;

    bool utf8() const { return false; }
    CharType get() {
        if (pos < len) return text[pos++];
        if (pos == len) pos++;
        return 0;
    }
    bool eof() const { return pos > len; }
    CharType& saved() { return stream->saved_char; }

    // The characters from..to as a String, shared with an earlier one of the
    // same short text.
    String take(int p_from, int p_to) {
        const int n = p_to - p_from;
        const CharType* chars = text + p_from;
        if (n == 0 || n > VP::StreamString::RECENT_MAX_LENGTH) return String(chars, n);
        uint32_t h = uint32_t(n);
        for (int i = 0; i < n; i++) h = h * 31 + uint32_t(chars[i]);
        String& slot = stream->recent[(h ^ (h >> 7)) % VP::StreamString::RECENT_SLOTS];
        if (slot.length() != n || memcmp(slot.ptr(), chars, size_t(n) * sizeof(CharType)) != 0) {
            slot = String(chars, n);
        }
        return slot;
    }

    // The characters from the last one read up to the first that fails
    // p_keep; the reads then stand after the run's last character.
    template <class F> String run(F p_keep) {
        const int from = pos - 1;
        int at = pos;
        while (at < len && p_keep(text[at])) at++;
        pos = at;
        return take(from, at);
    }
};

// The UTF-8 bytes of a code point up to FFFF (the \u escape reaches no further).
void append_utf8(LocalVector<char>& r_bytes, uint32_t p_code) {
    if (p_code < 0x80) {
        r_bytes.push_back(char(p_code));
    } else if (p_code < 0x800) {
        r_bytes.push_back(char(0xC0 | (p_code >> 6)));
        r_bytes.push_back(char(0x80 | (p_code & 0x3F)));
    } else {
        r_bytes.push_back(char(0xE0 | (p_code >> 12)));
        r_bytes.push_back(char(0x80 | ((p_code >> 6) & 0x3F)));
        r_bytes.push_back(char(0x80 | (p_code & 0x3F)));
    }
}

bool is_plain_string_char(CharType c) {
    return c != '"' && c != '\\' && c != '\n' && c != 0;
}

template <class Chars> Error read_string(Chars& in, VP::Token& r_token, int& line, String& r_err_str) {
    if constexpr (Chars::IN_PLACE) {
        // Most strings hold no escape and no line break: taken whole.
        const int start = in.pos;
        int at = start;
        while (at < in.len && is_plain_string_char(in.text[at])) at++;
        if (at < in.len && in.text[at] == '"') {
            r_token.value = in.take(start, at);
            in.pos = at + 1;
            r_token.kind = VP::TK_STRING;
            return OK;
        }
    }
    const bool utf8 = in.utf8();
    StringBuffer<64> text;
    LocalVector<char> bytes;
    auto append = [&](CharType c) {
        if (utf8)
            bytes.push_back(char(uint8_t(uint32_t(c))));
        else
            text.append(c);
    };
    while (true) {
        CharType ch = in.get();
        if (ch == 0) return fail(r_token, r_err_str, "Unterminated String");
        if (ch == '"') break;
        if (ch == '\n') {
            line++;
            append(ch);
            continue;
        }
        if (ch != '\\') {
            append(ch);
            continue;
        }
        CharType e = in.get();
        switch (e) {
        case 0:
            return fail(r_token, r_err_str, "Unterminated String");
        case 'b':
            append(8);
            break;
        case 't':
            append(9);
            break;
        case 'n':
            append(10);
            break;
        case 'f':
            append(12);
            break;
        case 'r':
            append(13);
            break;
        case 'u': {
            uint32_t code = 0;
            for (int i = 0; i < 4; i++) {
                CharType h = in.get();
                if (h == 0) return fail(r_token, r_err_str, "Unterminated String");
                if (!is_hex(h)) return fail(r_token, r_err_str, "Malformed hex constant in string");
                code = (code << 4) | uint32_t(hex_value(h));
            }
            // From a UTF-8 stream the character enters as its own UTF-8 bytes, not as its low byte.
            if (utf8)
                append_utf8(bytes, code);
            else
                text.append(CharType(code));
            break;
        }
        default:
            append(e);
            break;
        }
    }
    if (utf8) {
        String decoded;
        if (bytes.size()) decoded.parse_utf8(bytes.ptr(), int(bytes.size()));
        r_token.value = decoded;
    } else {
        r_token.value = text.as_string();
    }
    r_token.kind = VP::TK_STRING;
    return OK;
}

template <class Chars> Error read_color(Chars& in, VP::Token& r_token) {
    StringBuffer<64> color;
    color.append('#');
    while (true) {
        CharType ch = in.get();
        if (in.eof()) {
            r_token.kind = VP::TK_EOF;
            return OK;
        }
        if (is_hex(ch)) {
            color.append(ch);
            continue;
        }
        in.saved() = ch;
        break;
    }
    r_token.value = Color::html(color.as_string());
    r_token.kind = VP::TK_COLOR;
    return OK;
}

// The number's characters as read, with a terminator for the real parser.
struct NumberText {
    StringBuffer<64> chars;
    bool is_float = false;
};

// Reads a number whose first character is c; gives back the character after it.
template <class Chars> CharType scan_number(Chars& in, CharType c, NumberText& r_num) {
    StringBuffer<64>& num = r_num.chars;
    if (c == '-') {
        num.append('-');
        c = in.get();
    }
    while (is_token_digit(c)) {
        num.append(c);
        c = in.get();
    }
    bool exponent = false;
    if (c == '.') {
        r_num.is_float = true;
        num.append('.');
        c = in.get();
        while (is_token_digit(c)) {
            num.append(c);
            c = in.get();
        }
        exponent = c == 'e';
    } else if (c == 'e') {
        exponent = true;
    }
    if (exponent) {
        r_num.is_float = true;
        num.append('e');
        c = in.get();
        bool sign_or_digit = false;
        while (true) {
            if (is_token_digit(c)) {
                sign_or_digit = true;
            } else if ((c == '+' || c == '-') && !sign_or_digit) {
                sign_or_digit = true;
            } else {
                break;
            }
            num.append(c);
            c = in.get();
        }
    }
    return c;
}

// Powers of ten that doubles hold exactly.
const double exact_tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A real without exponent, of at most 15 significant digits and at most 22
// after the point, is one exactly held integer divided by one exactly held
// power of ten: a single rounding, which gives the correctly rounded value
// that the general reader gives too. False for any other number.
bool short_real(const StringBuffer<64>& p_num, double& r_value) {
    const int n = p_num.length();
    int i = 0;
    const bool negative = n > 0 && p_num[0] == '-';
    if (negative) i++;
    uint64_t mantissa = 0;
    int significant = 0, after_point = 0, digits = 0;
    bool point = false;
    for (; i < n; i++) {
        const CharType c = p_num[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (!is_token_digit(c)) return false; // an exponent
        digits++;
        if (point) after_point++;
        if (significant || c != '0') significant++;
        mantissa = mantissa * 10 + uint64_t(c - '0');
    }
    if (digits == 0 || significant > 15 || after_point > 22) return false;
    const double m = double(mantissa);
    const double value = after_point ? m / exact_tens[after_point] : m;
    r_value = negative ? -value : value;
    return true;
}

// Reads in place a number without exponent whose value is an integer or a
// short real; false (with nothing read) for anything else.
bool read_plain_number(TextChars& in, VP::Token& r_token, CharType c) {
    if (in.pos <= 0 || in.pos > in.len || in.text[in.pos - 1] != c) return false;
    const CharType* t = in.text;
    const int start = in.pos - 1;
    int at = start;
    if (t[at] == '-') at++;
    uint64_t mantissa = 0;
    int significant = 0, after_point = 0, digits = 0;
    bool point = false;
    for (;; at++) {
        const CharType d = at < in.len ? t[at] : 0;
        if (is_token_digit(d)) {
            digits++;
            if (point) after_point++;
            if (significant || d != '0') significant++;
            mantissa = mantissa * 10 + uint64_t(d - '0');
        } else if (d == '.' && !point) {
            point = true;
        } else {
            if (d == 'e') return false;
            break;
        }
    }
    if (point) {
        if (digits == 0 || significant > 15 || after_point > 22) return false;
        const double m = double(mantissa);
        const double value = after_point ? m / exact_tens[after_point] : m;
        r_token.value = t[start] == '-' ? -value : value;
    } else {
        r_token.value = String::to_int(t + start, at - start);
    }
    r_token.kind = VP::TK_NUMBER;
    in.pos = at;
    in.saved() = in.get();
    return true;
}

template <class Chars> Error read_number(Chars& in, VP::Token& r_token, CharType c) {
    if constexpr (Chars::IN_PLACE) {
        if (read_plain_number(in, r_token, c)) return OK;
    }
    NumberText num;
    in.saved() = scan_number(in, c, num);
    r_token.kind = VP::TK_NUMBER;
    double real;
    if (num.is_float && short_real(num.chars, real)) {
        r_token.value = real;
        return OK;
    }
    const int n = num.chars.length();
    // Short numbers are converted from a terminated copy on the stack.
    CharType digits[65];
    if (n <= 64) {
        for (int i = 0; i < n; i++) digits[i] = num.chars[i];
        digits[n] = 0;
        if (num.is_float) {
            r_token.value = n ? String::to_double(digits) : 0.0;
        } else {
            r_token.value = String::to_int(digits, n);
        }
        return OK;
    }
    const String text = num.chars.as_string();
    if (num.is_float) {
        r_token.value = text.to_double();
    } else {
        r_token.value = String::to_int(text.c_str(), text.length());
    }
    return OK;
}

template <class Chars> Error read_identifier(Chars& in, VP::Token& r_token, CharType cchar) {
    r_token.kind = VP::TK_IDENTIFIER;
    if constexpr (Chars::IN_PLACE) {
        // Taken whole when the first character is the one just read.
        if (in.pos > 0 && in.pos <= in.len && in.text[in.pos - 1] == cchar) {
            r_token.value = in.run(is_ident_char);
            in.saved() = in.get();
            return OK;
        }
    }
    StringBuffer<64> id;
    CharType c = cchar;
    while (is_ident_char(c)) {
        id.append(c);
        c = in.get();
    }
    in.saved() = c;
    r_token.value = id.as_string();
    return OK;
}

template <class Chars> Error next_token(Chars& in, VP::Token& r_token, int& line, String& r_err_str) {
    while (true) {
        CharType cchar;
        if (in.saved()) {
            cchar = in.saved();
            in.saved() = 0;
        } else {
            cchar = in.get();
            if (in.eof()) {
                r_token.kind = VP::TK_EOF;
                return OK;
            }
        }
        switch (cchar) {
        case 0:
            r_token.kind = VP::TK_EOF;
            return OK;
        case '\n':
            line++;
            continue;
        case ';':
            while (true) {
                CharType ch = in.get();
                if (in.eof()) {
                    r_token.kind = VP::TK_EOF;
                    return OK;
                }
                if (ch == '\n') break;
            }
            line++;
            continue;
        case '{':
            r_token.kind = VP::TK_BRACE_OPEN;
            return OK;
        case '}':
            r_token.kind = VP::TK_BRACE_CLOSE;
            return OK;
        case '[':
            r_token.kind = VP::TK_BRACKET_OPEN;
            return OK;
        case ']':
            r_token.kind = VP::TK_BRACKET_CLOSE;
            return OK;
        case '(':
            r_token.kind = VP::TK_PAREN_OPEN;
            return OK;
        case ')':
            r_token.kind = VP::TK_PAREN_CLOSE;
            return OK;
        case ':':
            r_token.kind = VP::TK_COLON;
            return OK;
        case ',':
            r_token.kind = VP::TK_COMMA;
            return OK;
        case '.':
            r_token.kind = VP::TK_PERIOD;
            return OK;
        case '=':
            r_token.kind = VP::TK_EQUAL;
            return OK;
        case '"':
            return read_string(in, r_token, line, r_err_str);
        case '#':
            return read_color(in, r_token);
        default:
            break;
        }
        if (cchar <= 32) continue;
        if (cchar == '-' || is_token_digit(cchar)) return read_number(in, r_token, cchar);
        if (is_ident_start(cchar)) return read_identifier(in, r_token, cchar);
        return fail(r_token, r_err_str, "Unexpected character.");
    }
}

} // namespace

Error VariantParser::get_token(Stream* p_stream, Token& r_token, int& line, String& r_err_str) {
    // A string stream is read in place; any other stream through its reads.
    if (typeid(*p_stream) == typeid(StreamString)) {
        TextChars in(static_cast<StreamString*>(p_stream));
        return next_token(in, r_token, line, r_err_str);
    }
    StreamChars in(p_stream);
    return next_token(in, r_token, line, r_err_str);
}
