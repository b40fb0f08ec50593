// Tags ("[name key=value ...]", or raw text between brackets in the simple
// mode) and key-value lines ("key = value"), the two kinds of line of files
// written in the text syntax of values.

#include "core/local_vector.h"
#include "core/variant_parser.h"

namespace {

typedef VariantParser VP;

// Simple mode: the raw text up to the first closing bracket, stripped.
Error read_simple_tag(VP::Stream* p_stream, String& r_err_str, VP::Tag& r_tag) {
    r_tag.name = "";
    r_tag.fields.clear();
    const bool utf8 = p_stream->is_utf8();
    LocalVector<char> bytes;
    String text;
    while (true) {
        CharType c = p_stream->get_char();
        if (p_stream->is_eof()) {
            r_err_str = "Unexpected EOF while parsing simple tag";
            return ERR_PARSE_ERROR;
        }
        if (c == ']') break;
        if (utf8)
            bytes.push_back(char(uint8_t(uint32_t(c))));
        else
            text += c;
    }
    if (utf8 && bytes.size()) text.parse_utf8(bytes.ptr(), int(bytes.size()));
    r_tag.name = text.strip_edges();
    return OK;
}

} // namespace

Error VariantParser::_parse_tag(Token& token, Stream* p_stream, int& line, String& r_err_str, Tag& r_tag,
                                ResourceParser* p_res_parser, bool p_simple_tag) {
    r_tag.fields.clear();
    if (token.kind != TK_BRACKET_OPEN) {
        r_err_str = "Expected '['";
        return ERR_PARSE_ERROR;
    }
    if (p_simple_tag) return read_simple_tag(p_stream, r_err_str, r_tag);

    get_token(p_stream, token, line, r_err_str);
    if (token.kind != TK_IDENTIFIER) {
        r_err_str = "Expected identifier (tag name)";
        return ERR_PARSE_ERROR;
    }
    r_tag.name = token.value;
    bool parsing_tag = true;
    while (true) {
        if (p_stream->is_eof()) {
            r_err_str = "Unexpected End of File while parsing tag: " + r_tag.name;
            return ERR_FILE_CORRUPT;
        }
        get_token(p_stream, token, line, r_err_str);
        if (token.kind == TK_BRACKET_CLOSE) return OK;
        if (parsing_tag && (token.kind == TK_PERIOD || token.kind == TK_COLON)) {
            r_tag.name += token.kind == TK_PERIOD ? "." : ":";
            get_token(p_stream, token, line, r_err_str);
            if (token.kind != TK_IDENTIFIER) {
                r_err_str = "Expected Identifier";
                return ERR_PARSE_ERROR;
            }
            r_tag.name += String(token.value);
            continue;
        }
        parsing_tag = false;
        if (token.kind != TK_IDENTIFIER) {
            r_err_str = "Expected Identifier";
            return ERR_PARSE_ERROR;
        }
        const String id = token.value;
        get_token(p_stream, token, line, r_err_str);
        // A key without its equal sign fails without a message of its own.
        if (token.kind != TK_EQUAL) return ERR_PARSE_ERROR;
        get_token(p_stream, token, line, r_err_str);
        Variant value;
        Error err = parse_value(token, value, p_stream, line, r_err_str, p_res_parser);
        if (err) return err;
        r_tag.fields[id] = value;
    }
}

Error VariantParser::parse_tag(Stream* p_stream, int& line, String& r_err_str, Tag& r_tag,
                               ResourceParser* p_res_parser, bool p_simple_tag) {
    Token token;
    get_token(p_stream, token, line, r_err_str);
    if (token.kind == TK_EOF) return ERR_FILE_EOF;
    if (token.kind != TK_BRACKET_OPEN) {
        r_err_str = "Expected '['";
        return ERR_PARSE_ERROR;
    }
    return _parse_tag(token, p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag);
}

Error VariantParser::parse_tag_assign_eof(Stream* p_stream, int& line, String& r_err_str, Tag& r_tag,
                                          String& r_assign, Variant& r_value, ResourceParser* p_res_parser,
                                          bool p_simple_tag) {
    r_assign = "";
    String what;
    while (true) {
        CharType c;
        if (p_stream->saved_char) {
            c = p_stream->saved_char;
            p_stream->saved_char = 0;
        } else {
            c = p_stream->get_char();
        }
        if (p_stream->is_eof()) return ERR_FILE_EOF;

        if (c == ';') {
            while (true) {
                CharType ch = p_stream->get_char();
                if (p_stream->is_eof()) return ERR_FILE_EOF;
                if (ch == '\n') break;
            }
            line++;
            continue;
        }
        if (c == '[' && what.length() == 0) {
            p_stream->saved_char = '[';
            Token token;
            get_token(p_stream, token, line, r_err_str);
            return _parse_tag(token, p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag);
        }
        if (c > 32) {
            if (c == '"') {
                p_stream->saved_char = '"';
                Token tk;
                Error err = get_token(p_stream, tk, line, r_err_str);
                if (err) return err;
                what = tk.value;
            } else if (c != '=') {
                what += c;
            } else {
                r_assign = what;
                Token token;
                get_token(p_stream, token, line, r_err_str);
                return parse_value(token, r_value, p_stream, line, r_err_str, p_res_parser);
            }
        } else if (c == '\n') {
            line++;
        }
    }
}
