// The lower layer of the text syntax of values: the string stream and the
// tokenizer. Identifier, number and colour text is gathered in a small
// in-place buffer; a string from a UTF-8 stream is gathered as bytes and
// decoded at its closing quote.

#include "core/local_vector.h"
#include "core/os/file_access.h"
#include "core/string_buffer.h"
#include "core/variant_parser.h"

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

Error fail(VP::Token& r_token, String& r_err_str, const char* p_msg) {
    r_err_str = p_msg;
    r_token.kind = VP::TK_ERROR;
    return ERR_PARSE_ERROR;
}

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

Error read_string(VP::Stream* p_stream, VP::Token& r_token, int& line, String& r_err_str) {
    const bool utf8 = p_stream->is_utf8();
    StringBuffer<64> text;
    LocalVector<char> bytes;
    auto append = [&](CharType c) {
        if (utf8)
            bytes.push_back(char(uint8_t(uint32_t(c))));
        else
            text.append(c);
    };
    while (true) {
        CharType ch = p_stream->get_char();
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
        CharType e = p_stream->get_char();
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
                CharType h = p_stream->get_char();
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

Error read_color(VP::Stream* p_stream, VP::Token& r_token) {
    StringBuffer<64> color;
    color.append('#');
    while (true) {
        CharType ch = p_stream->get_char();
        if (p_stream->is_eof()) {
            r_token.kind = VP::TK_EOF;
            return OK;
        }
        if (is_hex(ch)) {
            color.append(ch);
            continue;
        }
        p_stream->saved_char = ch;
        break;
    }
    r_token.value = Color::html(color.as_string());
    r_token.kind = VP::TK_COLOR;
    return OK;
}

Error read_number(VP::Stream* p_stream, VP::Token& r_token, CharType c) {
    StringBuffer<64> num;
    bool is_float = false;
    if (c == '-') {
        num.append('-');
        c = p_stream->get_char();
    }
    while (is_token_digit(c)) {
        num.append(c);
        c = p_stream->get_char();
    }
    bool exponent = false;
    if (c == '.') {
        is_float = true;
        num.append('.');
        c = p_stream->get_char();
        while (is_token_digit(c)) {
            num.append(c);
            c = p_stream->get_char();
        }
        exponent = c == 'e';
    } else if (c == 'e') {
        exponent = true;
    }
    if (exponent) {
        is_float = true;
        num.append('e');
        c = p_stream->get_char();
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
            c = p_stream->get_char();
        }
    }
    p_stream->saved_char = c;
    const String text = num.as_string();
    r_token.kind = VP::TK_NUMBER;
    if (is_float) {
        r_token.value = text.to_double();
    } else {
        r_token.value = String::to_int(text.c_str(), text.length());
    }
    return OK;
}

} // namespace

Error VariantParser::get_token(Stream* p_stream, Token& r_token, int& line, String& r_err_str) {
    while (true) {
        CharType cchar;
        if (p_stream->saved_char) {
            cchar = p_stream->saved_char;
            p_stream->saved_char = 0;
        } else {
            cchar = p_stream->get_char();
            if (p_stream->is_eof()) {
                r_token.kind = TK_EOF;
                return OK;
            }
        }
        switch (cchar) {
        case 0:
            r_token.kind = TK_EOF;
            return OK;
        case '\n':
            line++;
            continue;
        case ';':
            while (true) {
                CharType ch = p_stream->get_char();
                if (p_stream->is_eof()) {
                    r_token.kind = TK_EOF;
                    return OK;
                }
                if (ch == '\n') break;
            }
            line++;
            continue;
        case '{':
            r_token.kind = TK_BRACE_OPEN;
            return OK;
        case '}':
            r_token.kind = TK_BRACE_CLOSE;
            return OK;
        case '[':
            r_token.kind = TK_BRACKET_OPEN;
            return OK;
        case ']':
            r_token.kind = TK_BRACKET_CLOSE;
            return OK;
        case '(':
            r_token.kind = TK_PAREN_OPEN;
            return OK;
        case ')':
            r_token.kind = TK_PAREN_CLOSE;
            return OK;
        case ':':
            r_token.kind = TK_COLON;
            return OK;
        case ',':
            r_token.kind = TK_COMMA;
            return OK;
        case '.':
            r_token.kind = TK_PERIOD;
            return OK;
        case '=':
            r_token.kind = TK_EQUAL;
            return OK;
        case '"':
            return read_string(p_stream, r_token, line, r_err_str);
        case '#':
            return read_color(p_stream, r_token);
        default:
            break;
        }
        if (cchar <= 32) continue;
        if (cchar == '-' || is_token_digit(cchar)) return read_number(p_stream, r_token, cchar);
        if (is_ident_start(cchar)) {
            StringBuffer<64> id;
            CharType c = cchar;
            while (is_ident_start(c) || is_token_digit(c)) {
                id.append(c);
                c = p_stream->get_char();
            }
            p_stream->saved_char = c;
            r_token.kind = TK_IDENTIFIER;
            r_token.value = id.as_string();
            return OK;
        }
        return fail(r_token, r_err_str, "Unexpected character.");
    }
}
