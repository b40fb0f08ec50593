#pragma once

// JSON text to values and back. Every number reads as a float; objects
// become dictionaries keyed by strings in the order the keys first appear.
// Values with no JSON form print as quoted strings of their text form.
// Parsing reports the first error with its text and its 0-based line.

#include "core/error_list.h"
#include "core/ustring.h"
#include "core/variant.h"

class JSON {
public:
    enum TokenType {
        TK_CURLY_BRACKET_OPEN,
        TK_CURLY_BRACKET_CLOSE,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_IDENTIFIER,
        TK_STRING,
        TK_NUMBER,
        TK_COLON,
        TK_COMMA,
        TK_EOF,
        TK_MAX
    };

    struct Token {
        TokenType type = TK_EOF;
        Variant value;
    };

    static const char* tk_name[TK_MAX];

    // Objects and arrays nested deeper than this are refused (parsing) or
    // printed as a placeholder string (printing): deeper text would only
    // exhaust the stack.
    static constexpr int MAX_DEPTH = Variant::MAX_RECURSION_DEPTH;

    static Error parse(const String& p_json, Variant& r_ret, String& r_err_str, int& r_err_line);
    static String print(const Variant& p_var, const String& p_indent = "", bool p_sort_keys = false);

private:
    static Error _get_token(const CharType* p_str, int& index, int p_len, Token& r_token, int& line,
                            String& r_err_str);
    static Error _parse_value(Variant& value, Token& token, const CharType* p_str, int& index, int p_len,
                              int& line, String& r_err_str, int p_depth);
    static Error _parse_array(Array& array, const CharType* p_str, int& index, int p_len, int& line,
                              String& r_err_str, int p_depth);
    static Error _parse_object(Dictionary& object, const CharType* p_str, int& index, int p_len, int& line,
                               String& r_err_str, int p_depth);
};
