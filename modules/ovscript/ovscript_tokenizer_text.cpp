#include "modules/ovscript/ovscript_tokenizer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_macros.h"
#include "core/node_path.h"

namespace {

bool text_lexer_is_digit(CharType c) { return c >= '0' && c <= '9'; }
bool text_lexer_is_hex_letter(CharType c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool text_lexer_is_name_start(CharType c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool text_lexer_is_name_char(CharType c) { return text_lexer_is_name_start(c) || text_lexer_is_digit(c); }

// Every reserved word (constants, type names, built-in functions, keywords)
// sorted by its text, so a name is classified by one binary search. No word
// is in two tables, so the order in which the tables would be searched one
// by one decides nothing.
struct TextLexerWord {
    const char* text;
    int length;
    int kind; // 0 constant, 1 built-in type, 2 built-in function, 3 keyword
    int value;
};

int text_lexer_compare(const CharType* p_name, int p_len, const TextLexerWord& p_word) {
    const int n = std::min(p_len, p_word.length);
    for (int i = 0; i < n; i++) {
        const CharType a = p_name[i];
        const CharType b = CharType(static_cast<unsigned char>(p_word.text[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return p_len == p_word.length ? 0 : (p_len < p_word.length ? -1 : 1);
}

const std::vector<TextLexerWord>& text_lexer_words() {
    static const std::vector<TextLexerWord> words = [] {
        std::vector<TextLexerWord> w;
        auto add = [&w](const char* p_text, int p_kind, int p_value) {
            w.push_back({p_text, int(strlen(p_text)), p_kind, p_value});
        };
        add("null", 0, 0);
        add("true", 0, 1);
        add("false", 0, 2);
        for (int i = 0; OVScriptTokenizer::_type_list[i].text; i++) add(OVScriptTokenizer::_type_list[i].text, 1, OVScriptTokenizer::_type_list[i].type);
        for (int i = 0; i < OVScriptFunctions::FUNC_MAX; i++)
            add(OVScriptFunctions::get_func_name(OVScriptFunctions::Function(i)), 2, i);
        for (int i = 0; OVScriptTokenizer::_keyword_list[i].text; i++)
            add(OVScriptTokenizer::_keyword_list[i].text, 3, OVScriptTokenizer::_keyword_list[i].token);
        std::sort(w.begin(), w.end(), [](const TextLexerWord& a, const TextLexerWord& b) { return strcmp(a.text, b.text) < 0; });
        return w;
    }();
    return words;
}

const TextLexerWord* text_lexer_find_word(const CharType* p_name, int p_len) {
    const std::vector<TextLexerWord>& words = text_lexer_words();
    int lo = 0;
    int hi = int(words.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = text_lexer_compare(p_name, p_len, words[mid]);
        if (c == 0) return &words[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

int text_lexer_hex_value(CharType c) {
    if (text_lexer_is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// --- Writing records ------------------------------------------------------

OVScriptTokenizerText::TokenRecord& OVScriptTokenizerText::_next_record() {
    TokenRecord& r = tk_rb[tk_rb_pos];
    r.line = line;
    r.column = column;
    tk_rb_pos = (tk_rb_pos + 1) % TK_RB_SIZE;
    return r;
}

void OVScriptTokenizerText::_make_token(Token p_type) { _next_record().type = p_type; }

void OVScriptTokenizerText::_make_newline(int p_indentation, int p_tabs) {
    TokenRecord& r = _next_record();
    r.type = TK_NEWLINE;
    r.constant = Vector2(p_indentation, p_tabs);
}

void OVScriptTokenizerText::_make_identifier(const StringName& p_identifier) {
    TokenRecord& r = _next_record();
    r.type = TK_IDENTIFIER;
    r.identifier = p_identifier;
}

void OVScriptTokenizerText::_make_built_in_func(OVScriptFunctions::Function p_func) {
    TokenRecord& r = _next_record();
    r.type = TK_BUILT_IN_FUNC;
    r.built_in = p_func;
}

void OVScriptTokenizerText::_make_constant(const Variant& p_constant) {
    TokenRecord& r = _next_record();
    r.type = TK_CONSTANT;
    r.constant = p_constant;
}

void OVScriptTokenizerText::_make_type(Variant::Type p_type) {
    TokenRecord& r = _next_record();
    r.type = TK_BUILT_IN_TYPE;
    r.built_in = p_type;
}

void OVScriptTokenizerText::_make_error(const String& p_error) {
    error_flag = true;
    last_error = p_error;
    TokenRecord& r = _next_record();
    r.type = TK_ERROR;
    r.constant = p_error;
}

// --- Lexing ---------------------------------------------------------------

void OVScriptTokenizerText::set_code(const String& p_code) {
    code = p_code;
    len = p_code.length();
    _code = len > 0 ? code.ptr() : nullptr;
    code_pos = 0;
    line = 1;
    column = 1;
    tk_rb_pos = 0;
    error_flag = false;
    last_error = "";
    for (int i = 0; i < MAX_LOOKAHEAD + 1; i++) _advance();
}

void OVScriptTokenizerText::_advance() {
    if (error_flag) {
        _make_error(last_error);
        return;
    }
    while (true) {
        if (code_pos >= len) {
            _make_token(TK_EOF);
            return;
        }
        const CharType c = _code[code_pos];
        switch (c) {
            case ' ':
            case '\t':
            case '\r':
                column++;
                code_pos++;
                continue;
            case '\n':
                _lex_line_break();
                return;
            case '#':
                if (_lex_comment()) return;
                continue;
            case '\\':
                if (_lex_line_continuation()) return;
                continue;
            case 0:
                _make_token(TK_EOF);
                code_pos++;
                column++;
                return;
            case 0xFFFF:
                _make_token(TK_CURSOR);
                code_pos++;
                column++;
                return;
            case '"':
            case '\'':
                _lex_string(false);
                return;
            case '@':
                if (code_pos + 1 >= len || (_code[code_pos + 1] != '"' && _code[code_pos + 1] != '\'')) {
                    _make_error("Unexpected '@'");
                    return;
                }
                code_pos++;
                column++;
                _lex_string(true);
                return;
            default:
                break;
        }
        if (text_lexer_is_digit(c) || (c == '.' && code_pos + 1 < len && text_lexer_is_digit(_code[code_pos + 1]))) {
            _lex_number();
        } else if (text_lexer_is_name_start(c)) {
            _lex_name();
        } else {
            _lex_operator(c);
        }
        return;
    }
}

void OVScriptTokenizerText::_lex_line_break() {
    line++;
    column = 1;
    code_pos++;
    int indent = 0;
    int tabs = 0;
    bool space_seen = false;
    for (int i = code_pos; i < len && (_code[i] == ' ' || _code[i] == '\t'); i++) {
        if (_code[i] == '\t') {
            if (space_seen) {
                _make_error("Spaces used before tabs on a line");
                return;
            }
            tabs++;
        } else {
            space_seen = true;
        }
        indent++;
    }
    _make_newline(indent, tabs);
}

// True when a token was written; false when lexing goes on after the comment.
bool OVScriptTokenizerText::_lex_comment() {
    while (true) {
        code_pos++;
        if (code_pos >= len) {
            _make_token(TK_EOF);
            return true;
        }
        const CharType c = _code[code_pos];
        if (c == 0) {
            _make_token(TK_EOF);
            return true;
        }
        if (c == '\n') {
            _lex_line_break();
            return true;
        }
    }
}

// True when a token (the end or an error) was written.
bool OVScriptTokenizerText::_lex_line_continuation() {
    column++;
    code_pos++;
    if (code_pos < len && _code[code_pos] == '\r') {
        column++;
        code_pos++;
    }
    if (code_pos >= len || _code[code_pos] != '\n') {
        _make_error("Expected newline after '\\'.");
        return true;
    }
    line++;
    code_pos++;
    column++;
    while (code_pos < len && (_code[code_pos] == ' ' || _code[code_pos] == '\t')) {
        column++;
        code_pos++;
    }
    if (code_pos >= len) {
        _make_token(TK_EOF);
        return true;
    }
    return false;
}

void OVScriptTokenizerText::_lex_number() {
    bool hexa = false;
    bool bin = false;
    bool period = false;
    bool exponent = false;
    bool sign = false;
    String text;
    int i = 0;
    for (; code_pos + i < len; i++) {
        const CharType c = _code[code_pos + i];
        if (c == '.') {
            if (period || exponent) {
                _make_error("Invalid numeric constant at '.'");
                return;
            }
            if (bin) {
                _make_error("Invalid binary constant at '.'");
                return;
            }
            if (hexa) {
                _make_error("Invalid hexadecimal constant at '.'");
                return;
            }
            period = true;
            text += c;
            continue;
        }
        if (c == 'x') {
            if (bin || hexa || text != "0" || i != 1) {
                _make_error("Invalid numeric constant at 'x'");
                return;
            }
            hexa = true;
            text += c;
            continue;
        }
        if (hexa && (text_lexer_is_digit(c) || text_lexer_is_hex_letter(c))) {
            text += c;
            continue;
        }
        if (!hexa && c == 'b') {
            if (bin || text != "0" || i != 1) {
                _make_error("Invalid numeric constant at 'b'");
                return;
            }
            bin = true;
            text += c;
            continue;
        }
        if (!hexa && c == 'e') {
            if (exponent || bin) {
                _make_error("Invalid numeric constant at 'e'");
                return;
            }
            exponent = true;
            text += c;
            continue;
        }
        if (!hexa && text_lexer_is_digit(c)) {
            text += c;
            continue;
        }
        if ((c == '+' || c == '-') && exponent) {
            if (sign) {
                _make_error("Invalid numeric constant at '-'");
                return;
            }
            sign = true;
            text += c;
            continue;
        }
        if (c == '_') continue; // a digit separator: counted, not taken
        break;
    }
    const CharType last = text.length() ? text[text.length() - 1] : 0;
    if (!(text_lexer_is_digit(last) || (hexa && text_lexer_is_hex_letter(last)))) {
        _make_error("Invalid numeric constant: " + text);
        return;
    }
    code_pos += i;
    column += i;
    if (hexa) {
        _make_constant(text.hex_to_int64());
    } else if (bin) {
        _make_constant(text.bin_to_int64());
    } else if (period || exponent) {
        _make_constant(text.to_double());
    } else {
        _make_constant(text.to_int64());
    }
}

void OVScriptTokenizerText::_lex_string(bool p_node_path) {
    const CharType quote = _code[code_pos];
    int i = 1;
    bool multiline = false;
    if (quote == '"' && code_pos + 2 < len && _code[code_pos + 1] == '"' && _code[code_pos + 2] == '"') {
        multiline = true;
        i = 3;
    }
    // The error and token columns count from the opening quote, or from the
    // last line feed inside a multi-line string.
    int col_base = column;
    int pos_base = code_pos;
    String str;
    while (true) {
        const int at = code_pos + i;
        if (at >= len || _code[at] == 0) {
            column = col_base;
            _make_error("Unterminated String");
            return;
        }
        const CharType c = _code[at];
        if (c == quote) {
            if (!multiline) break;
            if (at + 2 < len && _code[at + 1] == '"' && _code[at + 2] == '"') {
                i += 2;
                break;
            }
            str += c;
            i++;
            continue;
        }
        if (c == '\n' && !multiline) {
            _make_error("Unexpected EOL at String.");
            return;
        }
        if (c == 0xFFFF) {
            // The cursor ends the string here; it is lexed as the next token.
            code_pos = at;
            column = col_base + (at - pos_base);
            _make_constant(p_node_path ? Variant(NodePath(str)) : Variant(str));
            return;
        }
        if (c == '\\') {
            const int e = at + 1;
            if (e >= len || _code[e] == 0) {
                column = col_base;
                _make_error("Unterminated String");
                return;
            }
            CharType res = 0;
            switch (_code[e]) {
                case '"':
                case '\'':
                case '\\':
                case '/':
                    res = _code[e];
                    break;
                case 'a': res = 7; break;
                case 'b': res = 8; break;
                case 't': res = 9; break;
                case 'n': res = 10; break;
                case 'v': res = 11; break;
                case 'f': res = 12; break;
                case 'r': res = 13; break;
                case 'u': {
                    for (int k = 1; k <= 4; k++) {
                        if (e + k >= len || _code[e + k] == 0) {
                            column = col_base;
                            _make_error("Unterminated String");
                            return;
                        }
                        const int v = text_lexer_hex_value(_code[e + k]);
                        if (v < 0) {
                            column = col_base;
                            _make_error("Malformed hex constant in string");
                            return;
                        }
                        res = CharType((res << 4) | v);
                    }
                    i += 4;
                    break;
                }
                default:
                    column = col_base;
                    _make_error("Invalid escape sequence");
                    return;
            }
            str += res;
            i += 2;
            continue;
        }
        if (c == '\n') {
            line++;
            col_base = 1;
            pos_base = at + 1;
        }
        str += c;
        i++;
    }
    // The token stands at the (last) closing quote.
    const int close = code_pos + i;
    column = col_base + (close - pos_base);
    _make_constant(p_node_path ? Variant(NodePath(str)) : Variant(str));
    code_pos = close + 1;
    column++;
}

void OVScriptTokenizerText::_lex_name() {
    int n = 0;
    while (code_pos + n < len && text_lexer_is_name_char(_code[code_pos + n])) n++;
    const CharType* name = _code + code_pos;
    const TextLexerWord* word = text_lexer_find_word(name, n);
    if (!word) {
        _make_identifier(StringName(String(name, n)));
    } else {
        switch (word->kind) {
            case 0:
                _make_constant(word->value == 0 ? Variant() : Variant(word->value == 1));
                break;
            case 1:
                _make_type(Variant::Type(word->value));
                break;
            case 2:
                _make_built_in_func(OVScriptFunctions::Function(word->value));
                break;
            default:
                _make_token(Token(word->value));
                break;
        }
    }
    code_pos += n;
    column += n;
}

void OVScriptTokenizerText::_lex_operator(CharType p_char) {
    const CharType next = code_pos + 1 < len ? _code[code_pos + 1] : 0;
    const CharType next2 = code_pos + 2 < len ? _code[code_pos + 2] : 0;
    Token t = TK_ERROR;
    int consumed = 1;
    auto pick = [&](bool p_cond, Token p_token, int p_len) {
        if (t == TK_ERROR && p_cond) {
            t = p_token;
            consumed = p_len;
        }
    };
    switch (p_char) {
        case '(': t = TK_PARENTHESIS_OPEN; break;
        case ')': t = TK_PARENTHESIS_CLOSE; break;
        case '[': t = TK_BRACKET_OPEN; break;
        case ']': t = TK_BRACKET_CLOSE; break;
        case '{': t = TK_CURLY_OPEN; break;
        case '}': t = TK_CURLY_CLOSE; break;
        case ',': t = TK_COMMA; break;
        case ';': t = TK_SEMICOLON; break;
        case ':': t = TK_COLON; break;
        case '?': t = TK_QUESTION_MARK; break;
        case '~': t = TK_BIT_INVERT; break;
        case '$': t = TK_DOLLAR; break;
        case '.': t = TK_PERIOD; break;
        case '!': pick(next == '=', TK_NOT_EQUAL, 2); pick(true, TK_NOT, 1); break;
        case '=': pick(next == '=', TK_EQUAL, 2); pick(true, TK_ASSIGN, 1); break;
        case '<':
            pick(next == '=', TK_LESS_EQUAL, 2);
            pick(next == '<' && next2 == '=', TK_ASSIGN_SHIFT_LEFT, 3);
            pick(next == '<', TK_SHIFT_LEFT, 2);
            pick(true, TK_LESS, 1);
            break;
        case '>':
            pick(next == '=', TK_GREATER_EQUAL, 2);
            pick(next == '>' && next2 == '=', TK_ASSIGN_SHIFT_RIGHT, 3);
            pick(next == '>', TK_SHIFT_RIGHT, 2);
            pick(true, TK_GREATER, 1);
            break;
        case '&': pick(next == '&', TK_AND, 2); pick(next == '=', TK_ASSIGN_BIT_AND, 2); pick(true, TK_BIT_AND, 1); break;
        case '|': pick(next == '|', TK_OR, 2); pick(next == '=', TK_ASSIGN_BIT_OR, 2); pick(true, TK_BIT_OR, 1); break;
        case '^': pick(next == '=', TK_ASSIGN_BIT_XOR, 2); pick(true, TK_BIT_XOR, 1); break;
        case '+': pick(next == '=', TK_ASSIGN_ADD, 2); pick(true, TK_ADD, 1); break;
        case '-':
            pick(next == '=', TK_ASSIGN_SUB, 2);
            pick(next == '>', TK_FORWARD_ARROW, 2);
            pick(true, TK_SUB, 1);
            break;
        case '*': pick(next == '=', TK_ASSIGN_MUL, 2); pick(true, TK_MUL, 1); break;
        case '/': pick(next == '=', TK_ASSIGN_DIV, 2); pick(true, TK_DIV, 1); break;
        case '%': pick(next == '=', TK_ASSIGN_MOD, 2); pick(true, TK_MOD, 1); break;
        default:
            _make_error("Unknown character");
            return;
    }
    _make_token(t);
    code_pos += consumed;
    column += consumed;
}

// --- Reading --------------------------------------------------------------

void OVScriptTokenizerText::advance(int p_amount) {
    ERR_FAIL_COND(p_amount <= 0);
    for (int i = 0; i < p_amount; i++) _advance();
}

OVScriptTokenizer::Token OVScriptTokenizerText::get_token(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, TK_ERROR);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, TK_ERROR);
    return tk_rb[_ring_index(p_offset)].type;
}

int OVScriptTokenizerText::get_token_line(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, -1);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, -1);
    return tk_rb[_ring_index(p_offset)].line;
}

int OVScriptTokenizerText::get_token_column(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, -1);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, -1);
    return tk_rb[_ring_index(p_offset)].column;
}

const Variant& OVScriptTokenizerText::get_token_constant(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, tk_rb[0].constant);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, tk_rb[0].constant);
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_CONSTANT, tk_rb[0].constant);
    return tk_rb[ofs].constant;
}

StringName OVScriptTokenizerText::get_token_identifier(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, StringName());
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, StringName());
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_IDENTIFIER, StringName());
    return tk_rb[ofs].identifier;
}

OVScriptFunctions::Function OVScriptTokenizerText::get_token_built_in_func(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, OVScriptFunctions::FUNC_MAX);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, OVScriptFunctions::FUNC_MAX);
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_BUILT_IN_FUNC, OVScriptFunctions::FUNC_MAX);
    return OVScriptFunctions::Function(tk_rb[ofs].built_in);
}

Variant::Type OVScriptTokenizerText::get_token_type(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, Variant::NIL);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, Variant::NIL);
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_BUILT_IN_TYPE, Variant::NIL);
    return Variant::Type(tk_rb[ofs].built_in);
}

int OVScriptTokenizerText::get_token_line_indent(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, 0);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, 0);
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_NEWLINE, 0);
    return int(Vector2(tk_rb[ofs].constant).x);
}

int OVScriptTokenizerText::get_token_line_tab_indent(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, 0);
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, 0);
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_NEWLINE, 0);
    return int(Vector2(tk_rb[ofs].constant).y);
}

String OVScriptTokenizerText::get_token_error(int p_offset) const {
    ERR_FAIL_COND_V(p_offset <= -MAX_LOOKAHEAD, String());
    ERR_FAIL_COND_V(p_offset >= MAX_LOOKAHEAD, String());
    const int ofs = _ring_index(p_offset);
    ERR_FAIL_COND_V(tk_rb[ofs].type != TK_ERROR, String());
    return tk_rb[ofs].constant;
}
