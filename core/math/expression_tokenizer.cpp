#include "core/math/expression.h"

#include <cmath>
#include <limits>

const char* Expression::token_name[TK_MAX] = {
    "CURLY BRACKET OPEN", "CURLY BRACKET CLOSE", "BRACKET OPEN",  "BRACKET CLOSE",   "PARENTHESIS OPEN",
    "PARENTHESIS CLOSE",  "IDENTIFIER",          "BUILTIN FUNC",  "SELF",            "CONSTANT",
    "BASIC TYPE",         "COLON",               "COMMA",         "PERIOD",          "OP IN",
    "OP EQUAL",           "OP NOT EQUAL",        "OP LESS",       "OP LESS EQUAL",   "OP GREATER",
    "OP GREATER EQUAL",   "OP AND",              "OP OR",         "OP NOT",          "OP ADD",
    "OP SUB",             "OP MUL",              "OP DIV",        "OP MOD",          "OP SHIFT LEFT",
    "OP SHIFT RIGHT",     "OP BIT AND",          "OP BIT OR",     "OP BIT XOR",      "OP BIT INVERT",
    "OP INPUT",           "EOF",                 "ERROR",
};

namespace expression_tokenizer {

bool is_digit(CharType c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(CharType c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_letter(CharType c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int hex_value(CharType c) {
    if (is_digit(c)) return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a') + 10;
    return int(c - 'A') + 10;
}

// The characters that are a token of their own.
bool single_char_token(CharType c, Expression::TokenType& r_type) {
    switch (c) {
        case '{': r_type = Expression::TK_CURLY_BRACKET_OPEN; return true;
        case '}': r_type = Expression::TK_CURLY_BRACKET_CLOSE; return true;
        case '[': r_type = Expression::TK_BRACKET_OPEN; return true;
        case ']': r_type = Expression::TK_BRACKET_CLOSE; return true;
        case '(': r_type = Expression::TK_PARENTHESIS_OPEN; return true;
        case ')': r_type = Expression::TK_PARENTHESIS_CLOSE; return true;
        case ',': r_type = Expression::TK_COMMA; return true;
        case ':': r_type = Expression::TK_COLON; return true;
        case '%': r_type = Expression::TK_OP_MOD; return true;
        case '*': r_type = Expression::TK_OP_MUL; return true;
        case '+': r_type = Expression::TK_OP_ADD; return true;
        case '-': r_type = Expression::TK_OP_SUB; return true;
        case '/': r_type = Expression::TK_OP_DIV; return true;
        case '^': r_type = Expression::TK_OP_BIT_XOR; return true;
        case '~': r_type = Expression::TK_OP_BIT_INVERT; return true;
        default: return false;
    }
}

// The words with a meaning of their own, before type and function names.
bool keyword(const String& p_word, Expression::Token& r_token) {
    r_token.type = Expression::TK_CONSTANT;
    if (p_word == "in") {
        r_token.type = Expression::TK_OP_IN;
    } else if (p_word == "null") {
        r_token.value = Variant();
    } else if (p_word == "true") {
        r_token.value = true;
    } else if (p_word == "false") {
        r_token.value = false;
    } else if (p_word == "PI") {
        r_token.value = 3.141592653589793;
    } else if (p_word == "TAU") {
        r_token.value = 6.283185307179586;
    } else if (p_word == "INF") {
        r_token.value = std::numeric_limits<double>::infinity();
    } else if (p_word == "NAN") {
        r_token.value = std::numeric_limits<double>::quiet_NaN();
    } else if (p_word == "not") {
        r_token.type = Expression::TK_OP_NOT;
    } else if (p_word == "or") {
        r_token.type = Expression::TK_OP_OR;
    } else if (p_word == "and") {
        r_token.type = Expression::TK_OP_AND;
    } else if (p_word == "self") {
        r_token.type = Expression::TK_SELF;
    } else {
        return false;
    }
    return true;
}

// The names of the value types, made once: every word of every parse is
// compared with them.
const String* type_names() {
    static const struct Names {
        String names[Variant::VARIANT_MAX];
        Names() {
            for (int i = 0; i < Variant::VARIANT_MAX; i++) names[i] = Variant::get_type_name(Variant::Type(i));
        }
    } table;
    return table.names;
}

} // namespace expression_tokenizer

CharType Expression::_get_char() {
    if (str_ofs < expression.length()) return expression[str_ofs++];
    return 0;
}

CharType Expression::_peek_char() const {
    if (str_ofs < expression.length()) return expression[str_ofs];
    return 0;
}

void Expression::_set_error(const String& p_err) {
    if (error_set) return; // the first error of a parse is the one kept
    error_str = p_err;
    error_set = true;
}

Error Expression::_token_error(Token& r_token, const String& p_message) {
    _set_error(p_message);
    r_token.type = TK_ERROR;
    return ERR_PARSE_ERROR;
}

Error Expression::_get_token(Token& r_token) {
    using namespace expression_tokenizer;
    while (true) {
        CharType c = _get_char();
        TokenType single;
        if (c == 0) {
            r_token.type = TK_EOF;
            return OK;
        }
        if (single_char_token(c, single)) {
            r_token.type = single;
            return OK;
        }
        CharType next = _peek_char();
        switch (c) {
            case '!':
            case '&':
            case '|': {
                static const TokenType doubled[3] = {TK_OP_NOT_EQUAL, TK_OP_AND, TK_OP_OR};
                static const TokenType alone[3] = {TK_OP_NOT, TK_OP_BIT_AND, TK_OP_BIT_OR};
                int which = c == '!' ? 0 : (c == '&' ? 1 : 2);
                CharType pair = c == '!' ? CharType('=') : c;
                if (next == pair) {
                    str_ofs++;
                    r_token.type = doubled[which];
                } else {
                    r_token.type = alone[which];
                }
                return OK;
            }
            case '<':
            case '>': {
                bool less = c == '<';
                if (next == '=') {
                    str_ofs++;
                    r_token.type = less ? TK_OP_LESS_EQUAL : TK_OP_GREATER_EQUAL;
                } else if (next == c) {
                    str_ofs++;
                    r_token.type = less ? TK_OP_SHIFT_LEFT : TK_OP_SHIFT_RIGHT;
                } else {
                    r_token.type = less ? TK_OP_LESS : TK_OP_GREATER;
                }
                return OK;
            }
            case '=':
                // The next character is consumed whatever it is.
                if (_get_char() != '=') return _token_error(r_token, "Expected '='");
                r_token.type = TK_OP_EQUAL;
                return OK;
            case '"':
            case '\'': return _read_string(c, r_token);
            case '$': return _read_input(r_token);
            default: break;
        }
        // Blanks and every control character; codes are compared signed,
        // so negative ones are skipped too.
        if (int32_t(c) <= 32) continue;
        if (is_digit(c) || (c == '.' && is_digit(next))) {
            _read_number(c, r_token);
            return OK;
        }
        if (c == '.') {
            r_token.type = TK_PERIOD;
            return OK;
        }
        if (is_letter(c)) {
            _read_word(c, r_token);
            return OK;
        }
        return _token_error(r_token, "Unexpected character.");
    }
}

Error Expression::_read_string(CharType p_quote, Token& r_token) {
    using namespace expression_tokenizer;
    String text;
    while (true) {
        CharType c = _get_char();
        if (c == 0) return _token_error(r_token, "Unterminated String");
        if (c == p_quote) break;
        if (c == '\\') {
            CharType escaped = _get_char();
            switch (escaped) {
                case 0: return _token_error(r_token, "Unterminated String");
                case 'b': c = 8; break;
                case 't': c = 9; break;
                case 'n': c = 10; break;
                case 'f': c = 12; break;
                case 'r': c = 13; break;
                case 'u': {
                    // Exactly four digits make one character of at most 0xFFFF.
                    int code = 0;
                    for (int i = 0; i < 4; i++) {
                        CharType digit = _get_char();
                        if (digit == 0) return _token_error(r_token, "Unterminated String");
                        if (!is_hex_digit(digit)) return _token_error(r_token, "Malformed hex constant in string");
                        code = (code << 4) | hex_value(digit);
                    }
                    c = CharType(code);
                } break;
                default: c = escaped; break;
            }
        }
        text += c;
    }
    r_token.type = TK_CONSTANT;
    r_token.value = text;
    return OK;
}

Error Expression::_read_input(Token& r_token) {
    using namespace expression_tokenizer;
    r_token.type = TK_INPUT;
    if (!is_digit(_peek_char())) return _token_error(r_token, "Expected number after '$'");
    // A 32-bit accumulation that wraps: the index is checked only when used.
    uint32_t index = 0;
    while (is_digit(_peek_char())) {
        index = index * 10u + uint32_t(_get_char() - '0');
    }
    r_token.value = int(int32_t(index));
    return OK;
}

void Expression::_read_number(CharType p_first, Token& r_token) {
    using namespace expression_tokenizer;
    enum ReadState { READING_INT, READING_BIN, READING_HEX, READING_DEC, READING_EXP };
    ReadState state = READING_INT;
    String numeral;
    bool is_float = false;
    bool exp_sign = false;
    bool exp_digits = false;
    bool prefix_open = false; // the b or x of a binary or hexadecimal numeral was taken
    CharType c = p_first;
    while (true) {
        bool take = false;
        switch (state) {
            case READING_INT:
                if (is_digit(c)) {
                    take = true;
                    if (numeral.empty() && c == '0') {
                        CharType after = _peek_char();
                        if (after == 'b') state = READING_BIN;
                        if (after == 'x') state = READING_HEX;
                    }
                } else if (c == '.') {
                    take = true;
                    is_float = true;
                    state = READING_DEC;
                } else if (c == 'e') {
                    take = true;
                    is_float = true;
                    state = READING_EXP;
                }
                break;
            case READING_BIN:
                if (!prefix_open && c == 'b') {
                    take = prefix_open = true;
                } else if (prefix_open && (c == '0' || c == '1')) {
                    take = true;
                }
                break;
            case READING_HEX:
                if (!prefix_open && c == 'x') {
                    take = prefix_open = true;
                } else if (prefix_open && is_hex_digit(c)) {
                    take = true;
                }
                break;
            case READING_DEC:
                if (is_digit(c)) {
                    take = true;
                } else if (c == 'e') {
                    take = true;
                    state = READING_EXP;
                }
                break;
            case READING_EXP:
                if (is_digit(c)) {
                    take = exp_digits = true;
                } else if ((c == '+' || c == '-') && !exp_sign && !exp_digits) {
                    take = exp_sign = true;
                }
                break;
        }
        if (!take) break;
        numeral += c;
        c = _peek_char();
        if (c == 0) break; // the end of the text ends the numeral in place
        str_ofs++;
    }
    // The character that ended the numeral is read again as the next token.
    if (c != 0) str_ofs--;
    r_token.type = TK_CONSTANT;
    if (is_float) {
        r_token.value = numeral.to_double();
    } else if (state == READING_BIN) {
        r_token.value = numeral.bin_to_int64(true);
    } else if (state == READING_HEX) {
        r_token.value = numeral.hex_to_int64(true);
    } else {
        r_token.value = numeral.to_int64();
    }
}

void Expression::_read_word(CharType p_first, Token& r_token) {
    using namespace expression_tokenizer;
    String word;
    word += p_first;
    while (is_letter(_peek_char()) || is_digit(_peek_char())) word += _get_char();

    if (keyword(word, r_token)) return;
    const String* types = type_names();
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        if (word == types[i]) {
            r_token.type = TK_BASIC_TYPE;
            r_token.value = i;
            return;
        }
    }
    BuiltinFunc func = find_function(word);
    if (func != FUNC_MAX) {
        r_token.type = TK_BUILTIN_FUNC;
        r_token.value = int(func);
        return;
    }
    r_token.type = TK_IDENTIFIER;
    r_token.value = word;
}
