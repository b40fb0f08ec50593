#pragma once

// Tokens of the language and the two token sources the parser reads through
// one interface: OVScriptTokenizerText lexes source text a few tokens ahead
// of the parser, OVScriptTokenizerBuffer replays a binary "OVSC" stream.

#include "core/string_name.h"
#include "core/ustring.h"
#include "core/variant.h"
#include "core/vector.h"
#include "modules/ovscript/ovscript_functions.h"

class OVScriptTokenizer {
public:
    // The codes are stored in token streams: never renumber them.
    enum Token {
        TK_EMPTY,
        TK_IDENTIFIER,
        TK_CONSTANT,
        TK_SELF,
        TK_BUILT_IN_TYPE,
        TK_BUILT_IN_FUNC,
        TK_IN,
        TK_EQUAL,
        TK_NOT_EQUAL,
        TK_LESS,
        TK_LESS_EQUAL,
        TK_GREATER,
        TK_GREATER_EQUAL,
        TK_AND,
        TK_OR,
        TK_NOT,
        TK_ADD,
        TK_SUB,
        TK_MUL,
        TK_DIV,
        TK_MOD,
        TK_SHIFT_LEFT,
        TK_SHIFT_RIGHT,
        TK_ASSIGN,
        TK_ASSIGN_ADD,
        TK_ASSIGN_SUB,
        TK_ASSIGN_MUL,
        TK_ASSIGN_DIV,
        TK_ASSIGN_MOD,
        TK_ASSIGN_SHIFT_LEFT,
        TK_ASSIGN_SHIFT_RIGHT,
        TK_ASSIGN_BIT_AND,
        TK_ASSIGN_BIT_OR,
        TK_ASSIGN_BIT_XOR,
        TK_BIT_AND,
        TK_BIT_OR,
        TK_BIT_XOR,
        TK_BIT_INVERT,
        TK_IF,
        TK_ELIF,
        TK_ELSE,
        TK_FOR,
        TK_WHILE,
        TK_BREAK,
        TK_CONTINUE,
        TK_PASS,
        TK_RETURN,
        TK_MATCH,
        TK_FUNC,
        TK_CLASS,
        TK_CLASS_NAME,
        TK_EXTENDS,
        TK_IS,
        TK_ONREADY,
        TK_TOOL,
        TK_STATIC,
        TK_EXPORT,
        TK_SETGET,
        TK_CONST,
        TK_VAR,
        TK_AS,
        TK_VOID,
        TK_ENUM,
        TK_PRELOAD,
        TK_ASSERT,
        TK_YIELD,
        TK_SIGNAL,
        TK_BREAKPOINT,
        TK_REMOTE,
        TK_SYNC,
        TK_MASTER,
        TK_SLAVE,
        TK_PUPPET,
        TK_REMOTESYNC,
        TK_MASTERSYNC,
        TK_PUPPETSYNC,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_CURLY_OPEN,
        TK_CURLY_CLOSE,
        TK_PARENTHESIS_OPEN,
        TK_PARENTHESIS_CLOSE,
        TK_COMMA,
        TK_SEMICOLON,
        TK_PERIOD,
        TK_QUESTION_MARK,
        TK_COLON,
        TK_DOLLAR,
        TK_FORWARD_ARROW,
        TK_NEWLINE,
        TK_CONST_PI,
        TK_CONST_TAU,
        TK_WILDCARD,
        TK_CONST_INF,
        TK_CONST_NAN,
        TK_ERROR,
        TK_EOF,
        TK_CURSOR,
        TK_MAX
    };

    // How far the text tokenizer looks ahead of (and keeps behind) the
    // current token.
    static constexpr int MAX_LOOKAHEAD = 4;

    struct KeywordEntry {
        const char* text; // null for the end marker
        Token token;
    };
    struct TypeEntry {
        const char* text; // null for the end marker
        Variant::Type type;
    };

    static const char* token_names[TK_MAX];
    static const KeywordEntry _keyword_list[];
    static const TypeEntry _type_list[];

    static const char* get_token_name(Token p_token);
    bool is_token_literal(int p_offset = 0, bool variable_safe = false) const;
    StringName get_token_literal(int p_offset = 0) const;

    virtual const Variant& get_token_constant(int p_offset = 0) const = 0;
    virtual Token get_token(int p_offset = 0) const = 0;
    virtual StringName get_token_identifier(int p_offset = 0) const = 0;
    virtual OVScriptFunctions::Function get_token_built_in_func(int p_offset = 0) const = 0;
    virtual Variant::Type get_token_type(int p_offset = 0) const = 0;
    virtual int get_token_line(int p_offset = 0) const = 0;
    virtual int get_token_column(int p_offset = 0) const = 0;
    virtual int get_token_line_indent(int p_offset = 0) const = 0;
    virtual int get_token_line_tab_indent(int p_offset = 0) const = 0;
    virtual String get_token_error(int p_offset = 0) const = 0;
    virtual void advance(int p_amount = 1) = 0;

    virtual ~OVScriptTokenizer() {}
};

class OVScriptTokenizerText : public OVScriptTokenizer {
    struct TokenRecord {
        Token type = TK_EMPTY;
        StringName identifier;
        Variant constant;
        int built_in = 0; // a Variant::Type or a built-in function number
        int line = 0;
        int column = 0;
    };

    static constexpr int TK_RB_SIZE = MAX_LOOKAHEAD * 2 + 1;

    String code;
    int len = 0;
    const CharType* _code = nullptr;
    int code_pos = 0;
    int line = 0;
    int column = 0;
    TokenRecord tk_rb[TK_RB_SIZE];
    int tk_rb_pos = 0;
    String last_error;
    bool error_flag = false;

    TokenRecord& _next_record();
    void _make_token(Token p_type);
    void _make_newline(int p_indentation, int p_tabs);
    void _make_identifier(const StringName& p_identifier);
    void _make_built_in_func(OVScriptFunctions::Function p_func);
    void _make_constant(const Variant& p_constant);
    void _make_type(Variant::Type p_type);
    void _make_error(const String& p_error);

    void _advance();
    void _lex_line_break();
    bool _lex_comment();
    bool _lex_line_continuation();
    void _lex_number();
    void _lex_string(bool p_node_path);
    void _lex_name();
    void _lex_operator(CharType p_char);

    int _ring_index(int p_offset) const { return (tk_rb_pos + p_offset + MAX_LOOKAHEAD) % TK_RB_SIZE; }

public:
    void set_code(const String& p_code);

    const Variant& get_token_constant(int p_offset = 0) const override;
    Token get_token(int p_offset = 0) const override;
    StringName get_token_identifier(int p_offset = 0) const override;
    OVScriptFunctions::Function get_token_built_in_func(int p_offset = 0) const override;
    Variant::Type get_token_type(int p_offset = 0) const override;
    int get_token_line(int p_offset = 0) const override;
    int get_token_column(int p_offset = 0) const override;
    int get_token_line_indent(int p_offset = 0) const override;
    int get_token_line_tab_indent(int p_offset = 0) const override;
    String get_token_error(int p_offset = 0) const override;
    void advance(int p_amount = 1) override;
};

class OVScriptTokenizerBuffer : public OVScriptTokenizer {
    // Where a source line begins: the index of its first token and the line
    // entry (bits 0-23 the line, bits 24-31 read as a column).
    struct LineStart {
        uint32_t token;
        uint32_t entry;
    };

    Vector<StringName> identifiers;
    Vector<Variant> constants;
    Vector<LineStart> lines; // sorted by token index, one entry per index
    Vector<uint32_t> tokens;
    Variant nil;
    int token = 0;

    uint32_t _find_line_entry(int p_offset) const;

public:
    // The stream's version; streams of this version and older are read.
    static constexpr int BYTECODE_VERSION = 13;

    Error set_code_buffer(const Vector<uint8_t>& p_buffer);
    // The token stream of a source text, or an empty vector when the text
    // does not lex or holds a constant the value encoding refuses.
    static Vector<uint8_t> parse_code_string(const String& p_code);

    const Variant& get_token_constant(int p_offset = 0) const override;
    Token get_token(int p_offset = 0) const override;
    StringName get_token_identifier(int p_offset = 0) const override;
    OVScriptFunctions::Function get_token_built_in_func(int p_offset = 0) const override;
    Variant::Type get_token_type(int p_offset = 0) const override;
    int get_token_line(int p_offset = 0) const override;
    int get_token_column(int p_offset = 0) const override;
    int get_token_line_indent(int p_offset = 0) const override;
    int get_token_line_tab_indent(int p_offset = 0) const override;
    String get_token_error(int p_offset = 0) const override;
    void advance(int p_amount = 1) override;
};
