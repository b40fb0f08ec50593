#pragma once

// Expression: a one-line expression evaluator for scripts and for fields
// where a user types a formula (the spin box). `parse` turns the text into a
// tree of nodes, resolving names against the input names it is given;
// `execute` evaluates that tree against input values and an optional base
// object, as often as wanted, until the next `parse`.
//
// The pipeline keeps one phase per file: the built-in functions
// (expression_builtins.cpp), the tokenizer (expression_tokenizer.cpp), the
// parser (expression_parser.cpp) and the evaluation with the script
// interface (expression_execute.cpp).

#include "core/reference.h"

class Expression : public Reference {
    ORVCLASS(Expression, Reference);

public:
    enum BuiltinFunc {
        MATH_SIN,
        MATH_COS,
        MATH_TAN,
        MATH_SINH,
        MATH_COSH,
        MATH_TANH,
        MATH_ASIN,
        MATH_ACOS,
        MATH_ATAN,
        MATH_ATAN2,
        MATH_SQRT,
        MATH_FMOD,
        MATH_FPOSMOD,
        MATH_POSMOD,
        MATH_FLOOR,
        MATH_CEIL,
        MATH_ROUND,
        MATH_ABS,
        MATH_SIGN,
        MATH_POW,
        MATH_LOG,
        MATH_EXP,
        MATH_ISNAN,
        MATH_ISINF,
        MATH_EASE,
        MATH_DECIMALS,
        MATH_STEP_DECIMALS,
        MATH_STEPIFY,
        MATH_LERP,
        MATH_LERP_ANGLE,
        MATH_INVERSE_LERP,
        MATH_RANGE_LERP,
        MATH_SMOOTHSTEP,
        MATH_MOVE_TOWARD,
        MATH_DECTIME,
        MATH_RANDOMIZE,
        MATH_RAND,
        MATH_RANDF,
        MATH_RANDOM,
        MATH_SEED,
        MATH_RANDSEED,
        MATH_DEG2RAD,
        MATH_RAD2DEG,
        MATH_LINEAR2DB,
        MATH_DB2LINEAR,
        MATH_POLAR2CARTESIAN,
        MATH_CARTESIAN2POLAR,
        MATH_WRAP,
        MATH_WRAPF,
        LOGIC_MAX,
        LOGIC_MIN,
        LOGIC_CLAMP,
        LOGIC_NEAREST_PO2,
        OBJ_WEAKREF,
        FUNC_FUNCREF,
        TYPE_CONVERT,
        TYPE_OF,
        TYPE_EXISTS,
        TEXT_CHAR,
        TEXT_ORD,
        TEXT_STR,
        TEXT_PRINT,
        TEXT_PRINTERR,
        TEXT_PRINTRAW,
        VAR_TO_STR,
        STR_TO_VAR,
        VAR_TO_BYTES,
        BYTES_TO_VAR,
        COLORN,
        FUNC_MAX
    };

    static const char* func_name[FUNC_MAX];

    // The first function of that exact name, or FUNC_MAX.
    static BuiltinFunc find_function(const String& p_string);
    static String get_func_name(BuiltinFunc p_func);
    static int get_func_argument_count(BuiltinFunc p_func);
    // One call with as many arguments as the function takes (the parser has
    // checked the count). A rejected argument sets the error kind to invalid
    // argument and, for some functions, leaves a message in r_error_str.
    static void exec_func(BuiltinFunc p_func, const Variant** p_inputs, Variant* r_return,
                          Variant::CallError& r_error, String& r_error_str);

    enum TokenType {
        TK_CURLY_BRACKET_OPEN,
        TK_CURLY_BRACKET_CLOSE,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_PARENTHESIS_OPEN,
        TK_PARENTHESIS_CLOSE,
        TK_IDENTIFIER,
        TK_BUILTIN_FUNC,
        TK_SELF,
        TK_CONSTANT,
        TK_BASIC_TYPE,
        TK_COLON,
        TK_COMMA,
        TK_PERIOD,
        TK_OP_IN,
        TK_OP_EQUAL,
        TK_OP_NOT_EQUAL,
        TK_OP_LESS,
        TK_OP_LESS_EQUAL,
        TK_OP_GREATER,
        TK_OP_GREATER_EQUAL,
        TK_OP_AND,
        TK_OP_OR,
        TK_OP_NOT,
        TK_OP_ADD,
        TK_OP_SUB,
        TK_OP_MUL,
        TK_OP_DIV,
        TK_OP_MOD,
        TK_OP_SHIFT_LEFT,
        TK_OP_SHIFT_RIGHT,
        TK_OP_BIT_AND,
        TK_OP_BIT_OR,
        TK_OP_BIT_XOR,
        TK_OP_BIT_INVERT,
        TK_INPUT,
        TK_EOF,
        TK_ERROR,
        TK_MAX
    };

    static const char* token_name[TK_MAX];

    struct Token {
        TokenType type = TK_EOF;
        Variant value;
    };

    // The evaluator recurses once per level of the tree and the parser once
    // per nested sub-expression; the spin box evaluates whatever a user
    // types, so both stop at this depth instead of at the end of the stack.
    static constexpr int MAX_NESTING_DEPTH = 256;

    struct ENode;

private:
    String expression;
    int str_ofs = 0;
    String error_str;
    bool error_set = true;
    ENode* root = nullptr;
    ENode* nodes = nullptr;
    Vector<String> input_names;
    bool execution_error = false;
    // How many _parse_expression calls are running, during a parse.
    int parse_depth = 0;

    // Tokenizer.
    CharType _get_char();
    CharType _peek_char() const;
    Error _get_token(Token& r_token);
    Error _read_string(CharType p_quote, Token& r_token);
    Error _read_input(Token& r_token);
    void _read_number(CharType p_first, Token& r_token);
    void _read_word(CharType p_first, Token& r_token);
    Error _token_error(Token& r_token, const String& p_message);
    void _set_error(const String& p_err);

    // Parser.
    template <class T> T* alloc_node();
    ENode* _parse_expression();
    ENode* _parse_operand();
    ENode* _parse_postfix(ENode* p_node);
    bool _parse_list(TokenType p_close, const char* p_error, Vector<ENode*>& r_items);
    bool _check_depth(ENode* p_node);
    void _free_nodes();

    // Evaluation; true on failure.
    bool _execute(const Array& p_inputs, Object* p_instance, ENode* p_node, Variant& r_ret, String& r_error_str);
    bool _execute_call(const Array& p_inputs, Object* p_instance, ENode* p_node, Variant& r_ret,
                       String& r_error_str);

protected:
    static void _bind_methods();

public:
    Error parse(const String& p_expression, const Vector<String>& p_input_names = Vector<String>());
    Variant execute(Array p_inputs = Array(), Object* p_base = nullptr, bool p_show_error = true);
    bool has_execute_failed() const { return execution_error; }
    String get_error_text() const { return error_str; }

    Expression() = default;
    ~Expression() override;
};
