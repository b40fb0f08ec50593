#pragma once

// Reading values back from the engine's text syntax of values: character
// streams with one character of pushback, the tokenizer, the value grammar,
// tags ("[name key=value ...]") and key-value lines. VariantParser holds
// only static operations; all state is the stream, the caller's line
// counter and the caller's error text.

#include "core/error_list.h"
#include "core/map.h"
#include "core/resource.h"
#include "core/variant.h"

class FileAccess;

class VariantParser {
public:
    struct Stream {
        // One character handed back by the tokenizer; 0 when none is held.
        CharType saved_char = 0;

        virtual CharType get_char() = 0;
        virtual bool is_utf8() const = 0;
        virtual bool is_eof() const = 0;
        virtual ~Stream() {}
    };

    // Reads a String already decoded into characters.
    struct StreamString : public Stream {
        String text;
        int position = 0;
        // Short strings and identifiers read before, which the same text read
        // again shares instead of copying: the keys of a file's records repeat,
        // and so do many of their values.
        static constexpr int RECENT_SLOTS = 64;
        static constexpr int RECENT_MAX_LENGTH = 24;
        String recent[RECENT_SLOTS];

        StreamString() = default;
        explicit StreamString(const String& p_text) : text(p_text) {}

        CharType get_char() override;
        bool is_utf8() const override { return false; }
        bool is_eof() const override { return position > text.length(); }
    };

    // Reads an open file byte by byte: the bytes are UTF-8 still to be
    // decoded. The file is not owned; its owner closes it.
    struct StreamFile : public Stream {
        FileAccess* file = nullptr;

        StreamFile() = default;
        explicit StreamFile(FileAccess* p_file) : file(p_file) {}

        CharType get_char() override;
        bool is_utf8() const override { return true; }
        bool is_eof() const override;
    };

    // A caller that writes its own resource table resolves the Resource,
    // ExtResource and SubResource forms; each callback reads everything up
    // to and including the form's closing parenthesis.
    typedef Error (*ResourceParseCallback)(void* p_user_data, Stream* p_stream, Ref<Resource>& r_res, int& line,
                                           String& r_err_str);

    struct ResourceParser {
        void* user_data = nullptr;
        ResourceParseCallback parse_resource = nullptr;
        ResourceParseCallback parse_ext_resource = nullptr;
        ResourceParseCallback parse_sub_resource = nullptr;
    };

    enum TokenKind {
        TK_BRACE_OPEN,
        TK_BRACE_CLOSE,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_PAREN_OPEN,
        TK_PAREN_CLOSE,
        TK_IDENTIFIER,
        TK_STRING,
        TK_NUMBER,
        TK_COLOR,
        TK_COLON,
        TK_COMMA,
        TK_PERIOD,
        TK_EQUAL,
        TK_EOF,
        TK_ERROR,
        TK_MAX
    };

    struct Token {
        TokenKind kind = TK_EOF;
        Variant value;
    };

    struct Tag {
        String name;
        Map<String, Variant> fields;
    };

    // Text nested deeper than this is refused: every level is one nested call.
    static constexpr int MAX_NESTING_DEPTH = 1024;

    static const char* tk_name[TK_MAX];

    static Error get_token(Stream* p_stream, Token& r_token, int& line, String& r_err_str);
    static Error parse_value(Token& token, Variant& value, Stream* p_stream, int& line, String& r_err_str,
                             ResourceParser* p_res_parser = nullptr);
    static Error parse(Stream* p_stream, Variant& r_ret, String& r_err_str, int& r_err_line,
                       ResourceParser* p_res_parser = nullptr);

    static Error parse_tag(Stream* p_stream, int& line, String& r_err_str, Tag& r_tag,
                           ResourceParser* p_res_parser = nullptr, bool p_simple_tag = false);
    static Error parse_tag_assign_eof(Stream* p_stream, int& line, String& r_err_str, Tag& r_tag,
                                      String& r_assign, Variant& r_value,
                                      ResourceParser* p_res_parser = nullptr, bool p_simple_tag = false);

private:
    friend struct VariantValueReader;
    static Error _parse_tag(Token& token, Stream* p_stream, int& line, String& r_err_str, Tag& r_tag,
                            ResourceParser* p_res_parser, bool p_simple_tag);
};
