// Reading JSON text. The reader is lenient where the engine always was (a
// trailing comma, any escaped character standing for itself) and strict
// where text from outside could hurt: nesting is capped, and every loop
// advances or fails.

#include <cstring>
#include <string>

#include "core/io/json.h"

const char* JSON::tk_name[TK_MAX] = {
    "'{'", "'}'", "'['", "']'", "identifier", "string", "number", "':'", "','", "EOF",
};

namespace {

inline bool json_is_letter(CharType c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline int json_hex_value(CharType c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// Four hex digits after "\u" at p_str[index]; index moves past them.
Error json_read_hex4(const CharType* p_str, int& index, uint32_t& r_code, String& r_err_str) {
    r_code = 0;
    for (int j = 0; j < 4; j++) {
        CharType c = p_str[index];
        if (c == 0) {
            r_err_str = "Unterminated String";
            return ERR_PARSE_ERROR;
        }
        int v = json_hex_value(c);
        if (v < 0) {
            r_err_str = "Malformed hex constant in string";
            return ERR_PARSE_ERROR;
        }
        r_code = (r_code << 4) | uint32_t(v);
        index++;
    }
    return OK;
}

// The string body after the opening quote; index ends past the closing quote.
Error json_read_string(const CharType* p_str, int& index, int& line, String& r_value, String& r_err_str) {
    std::wstring text;
    while (true) {
        CharType c = p_str[index];
        if (c == 0) {
            r_err_str = "Unterminated String";
            return ERR_PARSE_ERROR;
        }
        index++;
        if (c == '"') break;
        if (c == '\n') line++;
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        CharType next = p_str[index];
        if (next == 0) {
            r_err_str = "Unterminated String";
            return ERR_PARSE_ERROR;
        }
        index++;
        switch (next) {
        case 'b':
            text.push_back(8);
            break;
        case 'f':
            text.push_back(12);
            break;
        case 'n':
            text.push_back(10);
            break;
        case 'r':
            text.push_back(13);
            break;
        case 't':
            text.push_back(9);
            break;
        case 'u': {
            uint32_t code;
            Error err = json_read_hex4(p_str, index, code, r_err_str);
            if (err != OK) return err;
            // Standard producers write characters beyond the 16-bit range
            // as a high and a low surrogate escape: join a valid pair into
            // one character. A lone surrogate stays as it is.
            if (code >= 0xD800 && code <= 0xDBFF && p_str[index] == '\\' && p_str[index + 1] == 'u') {
                int after = index + 2;
                uint32_t low;
                String ignored;
                if (json_read_hex4(p_str, after, low, ignored) == OK && low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    index = after;
                }
            }
            text.push_back(CharType(code));
        } break;
        default:
            text.push_back(next);
            break; // any other escaped character stands for itself
        }
    }
    // Built by length: an escaped zero character stays in the string.
    String value;
    if (!text.empty()) {
        value.resize(int(text.size()) + 1);
        CharType* w = value.ptrw();
        memcpy(w, text.data(), text.size() * sizeof(CharType));
        w[text.size()] = 0;
    }
    r_value = value;
    return OK;
}

} // namespace

Error JSON::_get_token(const CharType* p_str, int& index, int p_len, Token& r_token, int& line,
                       String& r_err_str) {
    if (p_len <= 0) return ERR_PARSE_ERROR;
    while (true) {
        CharType c = p_str[index];
        switch (c) {
        case '\n':
            line++;
            index++;
            continue;
        case 0:
            r_token.type = TK_EOF;
            return OK;
        case '{':
            r_token.type = TK_CURLY_BRACKET_OPEN;
            index++;
            return OK;
        case '}':
            r_token.type = TK_CURLY_BRACKET_CLOSE;
            index++;
            return OK;
        case '[':
            r_token.type = TK_BRACKET_OPEN;
            index++;
            return OK;
        case ']':
            r_token.type = TK_BRACKET_CLOSE;
            index++;
            return OK;
        case ':':
            r_token.type = TK_COLON;
            index++;
            return OK;
        case ',':
            r_token.type = TK_COMMA;
            index++;
            return OK;
        case '"': {
            index++;
            String value;
            Error err = json_read_string(p_str, index, line, value, r_err_str);
            if (err != OK) return err;
            r_token.type = TK_STRING;
            r_token.value = value;
            return OK;
        }
        default:
            break;
        }
        if (c <= 32) {
            index++;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const CharType* end = nullptr;
            double number = String::to_double(p_str + index, &end);
            index = int(end - p_str);
            r_token.type = TK_NUMBER;
            r_token.value = number;
            return OK;
        }
        if (json_is_letter(c)) {
            int start = index;
            while (json_is_letter(p_str[index])) index++;
            r_token.type = TK_IDENTIFIER;
            r_token.value = String(p_str + start, index - start);
            return OK;
        }
        r_err_str = "Unexpected character.";
        return ERR_PARSE_ERROR;
    }
}

Error JSON::_parse_value(Variant& value, Token& token, const CharType* p_str, int& index, int p_len,
                         int& line, String& r_err_str, int p_depth) {
    if (token.type == TK_CURLY_BRACKET_OPEN || token.type == TK_BRACKET_OPEN) {
        if (p_depth >= MAX_DEPTH) {
            r_err_str = "Nesting deeper than " + itos(MAX_DEPTH) + " levels.";
            return ERR_PARSE_ERROR;
        }
        if (token.type == TK_CURLY_BRACKET_OPEN) {
            Dictionary d;
            Error err = _parse_object(d, p_str, index, p_len, line, r_err_str, p_depth + 1);
            if (err != OK) return err;
            value = d;
        } else {
            Array a;
            Error err = _parse_array(a, p_str, index, p_len, line, r_err_str, p_depth + 1);
            if (err != OK) return err;
            value = a;
        }
        return OK;
    }
    switch (token.type) {
    case TK_IDENTIFIER: {
        String id = token.value;
        if (id == "true")
            value = true;
        else if (id == "false")
            value = false;
        else if (id == "null")
            value = Variant();
        else {
            r_err_str = "Expected 'true','false' or 'null', got '" + id + "'.";
            return ERR_PARSE_ERROR;
        }
        return OK;
    }
    case TK_STRING:
    case TK_NUMBER:
        value = token.value;
        return OK;
    default:
        r_err_str = "Expected value, got " + String(tk_name[token.type]) + ".";
        return ERR_PARSE_ERROR;
    }
}

Error JSON::_parse_array(Array& array, const CharType* p_str, int& index, int p_len, int& line,
                         String& r_err_str, int p_depth) {
    Token token;
    bool need_comma = false;
    while (index < p_len) {
        Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) return err;
        if (token.type == TK_BRACKET_CLOSE) return OK;
        if (need_comma) {
            if (token.type != TK_COMMA) {
                r_err_str = "Expected ','";
                return ERR_PARSE_ERROR;
            }
            need_comma = false;
            continue;
        }
        Variant v;
        err = _parse_value(v, token, p_str, index, p_len, line, r_err_str, p_depth);
        if (err != OK) return err;
        array.push_back(v);
        need_comma = true;
    }
    r_err_str = "Expected ']'";
    return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary& object, const CharType* p_str, int& index, int p_len, int& line,
                          String& r_err_str, int p_depth) {
    Token token;
    bool need_comma = false;
    while (index < p_len) {
        Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) return err;
        if (token.type == TK_CURLY_BRACKET_CLOSE) return OK;
        if (need_comma) {
            if (token.type != TK_COMMA) {
                r_err_str = "Expected '}' or ','";
                return ERR_PARSE_ERROR;
            }
            need_comma = false;
            continue;
        }
        if (token.type != TK_STRING) {
            r_err_str = "Expected key";
            return ERR_PARSE_ERROR;
        }
        String key = token.value;
        err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) return err;
        if (token.type != TK_COLON) {
            r_err_str = "Expected ':'";
            return ERR_PARSE_ERROR;
        }
        if (index >= p_len) {
            r_err_str = "Expected '}'";
            return ERR_PARSE_ERROR;
        }
        err = _get_token(p_str, index, p_len, token, line, r_err_str);
        if (err != OK) return err;
        Variant v;
        err = _parse_value(v, token, p_str, index, p_len, line, r_err_str, p_depth);
        if (err != OK) return err;
        object[key] = v;
        need_comma = true;
    }
    r_err_str = "Expected '}'";
    return ERR_PARSE_ERROR;
}

Error JSON::parse(const String& p_json, Variant& r_ret, String& r_err_str, int& r_err_line) {
    const CharType* str = p_json.ptr();
    int index = 0;
    int len = p_json.length();
    r_err_line = 0;
    if (len <= 0) return ERR_PARSE_ERROR; // nothing to point at: no error text

    Token token;
    Error err = _get_token(str, index, len, token, r_err_line, r_err_str);
    if (err != OK) return err;
    Variant value;
    err = _parse_value(value, token, str, index, len, r_err_line, r_err_str, 0);
    if (err != OK) return err;

    if (index < len) {
        // Only blank space may follow the value.
        String ignored;
        err = _get_token(str, index, len, token, r_err_line, ignored);
        if (err != OK || token.type != TK_EOF) {
            r_err_str = "Expected 'EOF'";
            r_ret = Variant();
            return ERR_PARSE_ERROR;
        }
    }
    r_ret = value;
    return OK;
}
