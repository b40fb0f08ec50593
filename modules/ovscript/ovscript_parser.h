#pragma once

// The parser of the language: turns tokens (from text or from an "OVSC"
// stream) into a tree of nodes owned by the parser, folding constant
// expressions on the way, and keeps the first error with its position.

#include "core/io/multiplayer_api.h"
#include "core/list.h"
#include "core/local_vector.h"
#include "core/map.h"
#include "core/property_info.h"
#include "core/reference.h"
#include "core/script_language.h"
#include "core/set.h"
#include "core/string_name.h"
#include "core/ustring.h"
#include "core/variant.h"
#include "core/vector.h"
#include "modules/ovscript/ovscript_data_type.h"
#include "modules/ovscript/ovscript_functions.h"
#include "modules/ovscript/ovscript_tokenizer.h"

class OVScriptParser {
public:
    struct ClassNode;

    // The static type of a value or declaration.
    struct DataType {
        enum Kind {
            BUILTIN,
            NATIVE,
            SCRIPT,
            OVSCRIPT,
            CLASS,
            UNRESOLVED,
        };
        Kind kind = UNRESOLVED;
        bool has_type = false;
        bool is_constant = false;
        bool is_meta_type = false;
        bool infer_type = false;
        bool may_yield = false;
        Variant::Type builtin_type = Variant::NIL;
        StringName native_type;
        Ref<Script> script_type;
        ClassNode* class_type = nullptr;

        // No move operations of its own: a move copies, so the source keeps
        // its script reference.
        // The type as messages name it: "var" when untyped.
        String to_string() const;

        DataType() = default;
        DataType(const DataType&) = default;
        DataType& operator=(const DataType&) = default;
    };

    struct Node {
        enum Type {
            TYPE_CLASS,
            TYPE_FUNCTION,
            TYPE_BUILT_IN_FUNCTION,
            TYPE_BLOCK,
            TYPE_IDENTIFIER,
            TYPE_TYPE,
            TYPE_CONSTANT,
            TYPE_ARRAY,
            TYPE_DICTIONARY,
            TYPE_SELF,
            TYPE_OPERATOR,
            TYPE_CONTROL_FLOW,
            TYPE_LOCAL_VAR,
            TYPE_CAST,
            TYPE_ASSERT,
            TYPE_BREAKPOINT,
            TYPE_NEWLINE,
            // Match nodes are reached only through fields of their own class,
            // never dispatched on: they carry a code outside the table.
            TYPE_UNTYPED = -1,
        };

        Node* next = nullptr;
        int line = 0;
        int column = 0;
        Type type = TYPE_UNTYPED;

        virtual DataType get_datatype() const { return DataType(); }
        virtual void set_datatype(const DataType&) {}
        virtual ~Node() {}
    };

    struct FunctionNode;
    struct BlockNode;
    struct ConstantNode;
    struct LocalVarNode;
    struct OperatorNode;
    struct MatchNode;
    struct PatternNode;
    struct PatternBranchNode;

    struct ClassNode : public Node {
        struct Member {
            PropertyInfo _export;
            StringName identifier;
            DataType data_type;
            StringName setter;
            StringName getter;
            int line = 0;
            Node* expression = nullptr;
            OperatorNode* initial_assignment = nullptr;
            MultiplayerAPI::RPCMode rpc_mode = MultiplayerAPI::RPC_MODE_DISABLED;
            int usages = 0;
        };
        struct Constant {
            Node* expression = nullptr;
            DataType type;
        };
        struct Signal {
            StringName name;
            Vector<StringName> arguments;
            int line = 0;
        };

        bool tool = false;
        StringName name;
        bool extends_used = false;
        bool classname_used = false;
        StringName extends_file;
        Vector<StringName> extends_class;
        DataType base_type;
        String icon_path;
        Vector<ClassNode*> subclasses;
        // The inner classes by name (names are unique within a class), so a
        // file of many classes checks each new name without a walk.
        Map<StringName, ClassNode*> subclass_names;
        Vector<Member> variables;
        Map<StringName, Constant> constant_expressions;
        Vector<FunctionNode*> functions;
        Vector<FunctionNode*> static_functions;
        Vector<Signal> _signals;
        BlockNode* initializer = nullptr;
        BlockNode* ready = nullptr;
        ClassNode* owner = nullptr;
        int end_line = -1;

        ClassNode() { type = TYPE_CLASS; }
    };

    struct FunctionNode : public Node {
        bool _static = false;
        MultiplayerAPI::RPCMode rpc_mode = MultiplayerAPI::RPC_MODE_DISABLED;
        bool has_yield = false;
        StringName name;
        DataType return_type;
        Vector<StringName> arguments;
        Vector<DataType> argument_types;
        Vector<Node*> default_values;
        BlockNode* body = nullptr;

        DataType get_datatype() const override { return return_type; }
        void set_datatype(const DataType& p_datatype) override { return_type = p_datatype; }
        FunctionNode() { type = TYPE_FUNCTION; }
    };

    struct BlockNode : public Node {
        ClassNode* parent_class = nullptr;
        BlockNode* parent_block = nullptr;
        Vector<Node*> statements;
        Map<StringName, LocalVarNode*> variables;
        bool has_return = false;
        bool can_break = false;
        bool can_continue = false;
        Node* if_condition = nullptr;
        List<BlockNode*> nested_blocks;
        int end_line = -1;

        BlockNode() { type = TYPE_BLOCK; }
    };

    struct TypeNode : public Node {
        Variant::Type vtype = Variant::NIL;
        TypeNode() { type = TYPE_TYPE; }
    };

    struct BuiltInFunctionNode : public Node {
        OVScriptFunctions::Function function = OVScriptFunctions::FUNC_MAX;
        BuiltInFunctionNode() { type = TYPE_BUILT_IN_FUNCTION; }
    };

    struct IdentifierNode : public Node {
        StringName name;
        BlockNode* declared_block = nullptr;
        DataType datatype;

        DataType get_datatype() const override { return datatype; }
        void set_datatype(const DataType& p_datatype) override { datatype = p_datatype; }
        IdentifierNode() { type = TYPE_IDENTIFIER; }
    };

    struct LocalVarNode : public Node {
        StringName name;
        Node* assign = nullptr;
        OperatorNode* assign_op = nullptr;
        int assignments = 0;
        int usages = 0;
        DataType datatype;

        DataType get_datatype() const override { return datatype; }
        void set_datatype(const DataType& p_datatype) override { datatype = p_datatype; }
        LocalVarNode() { type = TYPE_LOCAL_VAR; }
    };

    struct ConstantNode : public Node {
        Variant value;
        DataType datatype;

        DataType get_datatype() const override { return datatype; }
        void set_datatype(const DataType& p_datatype) override { datatype = p_datatype; }
        ConstantNode() { type = TYPE_CONSTANT; }
    };

    struct ArrayNode : public Node {
        Vector<Node*> elements;
        DataType datatype;

        DataType get_datatype() const override { return datatype; }
        void set_datatype(const DataType& p_datatype) override { datatype = p_datatype; }
        ArrayNode() {
            type = TYPE_ARRAY;
            datatype.has_type = true;
            datatype.kind = DataType::BUILTIN;
            datatype.builtin_type = Variant::ARRAY;
        }
    };

    struct DictionaryNode : public Node {
        struct Pair {
            Node* key = nullptr;
            Node* value = nullptr;
        };
        Vector<Pair> elements;
        DataType datatype;

        DataType get_datatype() const override { return datatype; }
        void set_datatype(const DataType& p_datatype) override { datatype = p_datatype; }
        DictionaryNode() {
            type = TYPE_DICTIONARY;
            datatype.has_type = true;
            datatype.kind = DataType::BUILTIN;
            datatype.builtin_type = Variant::DICTIONARY;
        }
    };

    struct SelfNode : public Node {
        SelfNode() { type = TYPE_SELF; }
    };

    struct OperatorNode : public Node {
        enum Operator {
            OP_CALL,
            OP_PARENT_CALL,
            OP_YIELD,
            OP_IS,
            OP_IS_BUILTIN,
            OP_INDEX,
            OP_INDEX_NAMED,
            OP_NEGATE,
            OP_POSITIVE,
            OP_NOT,
            OP_BIT_NEGATE,
            OP_IN,
            OP_EQUAL,
            OP_NOT_EQUAL,
            OP_LESS,
            OP_LESS_EQUAL,
            OP_GREATER,
            OP_GREATER_EQUAL,
            OP_AND,
            OP_OR,
            OP_ADD,
            OP_SUBTRACT,
            OP_MULTIPLY,
            OP_DIVIDE,
            OP_MODULE,
            OP_SHIFT_LEFT,
            OP_SHIFT_RIGHT,
            OP_INIT_ASSIGN,
            OP_ASSIGN,
            OP_ASSIGN_ADD,
            OP_ASSIGN_SUBTRACT,
            OP_ASSIGN_MULTIPLY,
            OP_ASSIGN_DIVIDE,
            OP_ASSIGN_MODULE,
            OP_ASSIGN_SHIFT_LEFT,
            OP_ASSIGN_SHIFT_RIGHT,
            OP_ASSIGN_BIT_AND,
            OP_ASSIGN_BIT_OR,
            OP_ASSIGN_BIT_XOR,
            OP_BIT_AND,
            OP_BIT_OR,
            OP_BIT_XOR,
            OP_TERNARY_IF,
            OP_TERNARY_ELSE,
        };

        Operator op = OP_CALL;
        Vector<Node*> arguments;
        DataType datatype;

        DataType get_datatype() const override { return datatype; }
        void set_datatype(const DataType& p_datatype) override { datatype = p_datatype; }
        OperatorNode() { type = TYPE_OPERATOR; }
    };

    struct PatternNode : public Node {
        enum PatternType {
            PT_CONSTANT,
            PT_BIND,
            PT_DICTIONARY,
            PT_ARRAY,
            PT_IGNORE_REST,
            PT_WILDCARD,
        };
        PatternType pt_type = PT_CONSTANT;
        Node* constant = nullptr;
        StringName bind;
        Map<ConstantNode*, PatternNode*> dictionary;
        Vector<PatternNode*> array;
    };

    struct PatternBranchNode : public Node {
        Vector<PatternNode*> patterns;
        BlockNode* body = nullptr;
    };

    struct MatchNode : public Node {
        struct CompiledPatternBranch {
            Node* compiled_pattern = nullptr;
            BlockNode* body = nullptr;
        };
        Node* val_to_match = nullptr;
        Vector<PatternBranchNode*> branches;
        Vector<CompiledPatternBranch> compiled_pattern_branches;
    };

    struct ControlFlowNode : public Node {
        enum CFType {
            CF_IF,
            CF_FOR,
            CF_WHILE,
            CF_BREAK,
            CF_CONTINUE,
            CF_RETURN,
            CF_MATCH,
        };
        CFType cf_type = CF_IF;
        Vector<Node*> arguments;
        BlockNode* body = nullptr;
        BlockNode* body_else = nullptr;
        MatchNode* match = nullptr;

        ControlFlowNode() { type = TYPE_CONTROL_FLOW; }
    };

    struct CastNode : public Node {
        Node* source_node = nullptr;
        DataType cast_type;
        DataType return_type;

        DataType get_datatype() const override { return return_type; }
        void set_datatype(const DataType& p_datatype) override { return_type = p_datatype; }
        CastNode() { type = TYPE_CAST; }
    };

    struct AssertNode : public Node {
        Node* condition = nullptr;
        Node* message = nullptr;
        AssertNode() { type = TYPE_ASSERT; }
    };

    struct NewLineNode : public Node {
        NewLineNode() { type = TYPE_NEWLINE; }
    };

    struct BreakpointNode : public Node {
        BreakpointNode() { type = TYPE_BREAKPOINT; }
    };

    struct Expression {
        bool is_op = false;
        union {
            OperatorNode::Operator op;
            Node* node;
        };
        Expression() : node(nullptr) {}
    };

    enum CompletionType {
        COMPLETION_NONE,
        COMPLETION_BUILT_IN_TYPE_CONSTANT,
        COMPLETION_GET_NODE,
        COMPLETION_FUNCTION,
        COMPLETION_IDENTIFIER,
        COMPLETION_EXTENDS,
        COMPLETION_PARENT_FUNCTION,
        COMPLETION_METHOD,
        COMPLETION_CALL_ARGUMENTS,
        COMPLETION_PRELOAD,
        COMPLETION_INDEX,
        COMPLETION_VIRTUAL_FUNC,
        COMPLETION_YIELD,
        COMPLETION_ASSIGN,
        COMPLETION_TYPE_HINT,
        COMPLETION_TYPE_HINT_INDEX,
    };

    struct IndentLevel {
        int indent = 0;
        int tab_indent = 0;
        IndentLevel() = default;
        IndentLevel(int p_indent, int p_tab_indent) : indent(p_indent), tab_indent(p_tab_indent) {}
        bool is_mixed(const IndentLevel& p_other) const {
            return (indent == p_other.indent && tab_indent != p_other.tab_indent) ||
                   (indent > p_other.indent && tab_indent < p_other.tab_indent) ||
                   (indent < p_other.indent && tab_indent > p_other.tab_indent);
        }
    };

    // Nesting of brackets, literals, subscripts and blocks beyond this is
    // refused: each level recurses, and no real script comes near it.
    static constexpr int MAX_NESTING = 256;
    // An expression tree deeper than this (a long chain of operators or
    // postfix steps) is refused before any pass walks it recursively.
    static constexpr int MAX_EXPRESSION_DEPTH = 1024;

private:
    OVScriptTokenizer* tokenizer = nullptr;
    Node* head = nullptr;
    Node* list = nullptr;

    bool validating = false;
    bool for_completion = false;
    int parenthesis = 0;
    bool error_set = false;
    String error;
    int error_line = 0;
    int error_column = 0;
    bool check_types = true;
    bool dependencies_only = false;
    List<String> dependencies;
    int pending_newline = -1;
    List<IndentLevel> indent_level;
    String base_path;
    String self_path;

    ClassNode* current_class = nullptr;
    FunctionNode* current_function = nullptr;
    BlockNode* current_block = nullptr;

    CompletionType completion_type = COMPLETION_NONE;
    StringName completion_cursor;
    Variant::Type completion_built_in_constant = Variant::NIL;
    Node* completion_node = nullptr;
    ClassNode* completion_class = nullptr;
    FunctionNode* completion_function = nullptr;
    BlockNode* completion_block = nullptr;
    int completion_line = 0;
    int completion_argument_index = 0;
    bool completion_found = false;
    bool completion_ident_is_call = false;

    // Names found as global classes or autoloads in this parse, with their
    // types: each script is loaded (and each settings walk made) once.
    Map<StringName, DataType> global_name_types;

    PropertyInfo current_export;
    MultiplayerAPI::RPCMode rpc_mode = MultiplayerAPI::RPC_MODE_DISABLED;

    // Set only by the function-body entry points: the text is one function's
    // body rather than a class.
    bool body_only = false;
    // Current depth of recursive parsing (expressions and blocks).
    int nesting = 0;
    // The flat list of each nesting level and the walk of the depth check,
    // kept between uses so that parsing an expression allocates no list.
    LocalVectori<Expression> expression_lists[MAX_NESTING + 1];
    struct DepthEntry {
        Node* node;
        int depth;
    };
    LocalVectori<DepthEntry> depth_stack;

    // The only way nodes come into being: linked into the node list (newest
    // first), at the current token's position.
    template <class T>
    T* alloc_node() {
        T* node = memnew(T);
        node->next = list;
        list = node;
        if (!head) head = node;
        node->line = tokenizer->get_token_line();
        node->column = tokenizer->get_token_column();
        return node;
    }

    void _set_error(const String& p_error, int p_line = -1, int p_column = -1);
    bool _recover_from_completion();
    void _record_completion(CompletionType p_type);
    bool _enter_nesting();

    // Expressions.
    bool _get_completable_identifier(CompletionType p_type, StringName& r_identifier);
    void _make_completable_call(int p_arg);
    bool _parse_arguments(Node* p_parent, Vector<Node*>& p_args, bool p_static, bool p_can_codecomplete = false,
                          bool p_parsing_constant = false);
    Node* _parse_expression(Node* p_parent, bool p_static, bool p_allow_assign = false,
                            bool p_parsing_constant = false);
    Node* _parse_expression_body(Node* p_parent, bool p_static, bool p_allow_assign, bool p_parsing_constant);
    Node* _parse_operand(Node* p_parent, bool p_static, bool p_allow_assign, bool p_parsing_constant,
                         LocalVectori<Expression>& r_expression, bool& r_continue);
    Node* _parse_dollar_path();
    Node* _parse_yield(Node* p_parent, bool p_static);
    Node* _parse_preload(Node* p_parent, bool p_static);
    Node* _parse_builtin_type_member(bool p_static, bool p_parsing_constant);
    Node* _parse_call_operand(bool p_static, bool p_parsing_constant);
    Node* _parse_name_operand(bool p_parsing_constant);
    Node* _parse_array_literal(Node* p_parent, bool p_static, bool p_allow_assign, bool p_parsing_constant);
    Node* _parse_dictionary_literal(Node* p_parent, bool p_static, bool p_allow_assign, bool p_parsing_constant);
    Node* _parse_postfix(Node* p_operand, bool p_static, bool p_allow_assign, bool p_parsing_constant);
    Node* _reduce_flat_expression(LocalVectori<Expression>& p_expression, int p_line);
    Node* _parse_and_reduce_expression(Node* p_parent, bool p_static, bool p_reduce_const = false,
                                       bool p_allow_assign = false);
    bool _check_expression_depth(Node* p_node);

    // Folding.
    Node* _reduce_expression(Node* p_node, bool p_to_const = false);
    ConstantNode* _make_constant(const Variant& p_value);
    void _set_reduce_error(const String& p_error, Node* p_node);

    // Types: the part of annotations that parsing bodies needs.
    bool _parse_type(DataType& r_type, bool p_can_be_void = false);
    DataType _type_from_variant(const Variant& p_value) const;
    Node* _get_default_value_for_type(const DataType& p_type, int p_line = -1);
    bool _is_type_compatible(const DataType& p_container, const DataType& p_expression,
                             bool p_allow_implicit_conversion = false) const;
    DataType _get_operation_type(Variant::Operator p_op, const DataType& p_a, const DataType& p_b,
                                 bool& r_valid) const;

    // Statements and blocks.
    void _parse_block(BlockNode* p_block, bool p_static);
    bool _parse_newline();
    bool _enter_indent_block(BlockNode* p_block = nullptr);
    bool _end_statement();
    void _set_end_statement_error(const String& p_name);
    bool _parse_statement(BlockNode* p_block, bool p_static);
    bool _parse_if(BlockNode* p_block, bool p_static);
    bool _parse_while(BlockNode* p_block, bool p_static);
    bool _parse_for(BlockNode* p_block, bool p_static);
    bool _parse_loop_jump(BlockNode* p_block);
    bool _parse_return(BlockNode* p_block, bool p_static);
    bool _parse_local_var(BlockNode* p_block, bool p_static);
    bool _parse_assert(BlockNode* p_block, bool p_static);
    bool _parse_expression_statement(BlockNode* p_block, bool p_static);
    BlockNode* _new_block(BlockNode* p_parent, bool p_loop);
    Node* _rewrite_range_call(Node* p_container, DataType& r_var_type);

    // Match statements.
    bool _parse_match(BlockNode* p_block, bool p_static);
    void _parse_pattern_block(BlockNode* p_block, Vector<PatternBranchNode*>& r_branches, bool p_static);
    PatternNode* _parse_pattern(bool p_static);
    PatternNode* _parse_dictionary_pattern(PatternNode* p_pattern, bool p_static);
    PatternNode* _parse_array_pattern(PatternNode* p_pattern, bool p_static);
    PatternNode* _parse_bind_pattern(PatternNode* p_pattern);
    PatternNode* _parse_constant_pattern(PatternNode* p_pattern, bool p_static);
    bool _at_ignore_rest() const;
    PatternNode* _new_ignore_rest();
    bool _close_after_ignore_rest(OVScriptTokenizer::Token p_close, const char* p_error);
    OperatorNode* _match_op(OperatorNode::Operator p_op, Node* p_a, Node* p_b = nullptr, Node* p_c = nullptr);
    IdentifierNode* _match_identifier(const char* p_name);
    Node* _match_typeof_test(Node* p_value, const char* p_type_constant);
    bool _match_container_type(PatternNode* p_pattern, Node* p_value, Variant::Type p_type, Node*& r_test);
    Node* _match_and(Node* p_a, Node* p_b);
    void _generate_pattern(PatternNode* p_pattern, Node* p_value, Node*& r_result, Map<StringName, Node*>& r_bindings);
    bool _bind_pattern_variables(PatternBranchNode* p_branch, const Map<StringName, Node*>& p_bindings);
    void _transform_match_statment(MatchNode* p_match);

    // Inheritance.
    void _determine_inheritance(ClassNode* p_class, bool p_recursive = true);
    bool _determine_base(ClassNode* p_class);
    bool _inherit_from_path(ClassNode* p_class);
    bool _inherit_from_file(ClassNode* p_class, bool& r_found);
    bool _inherit_through_script(ClassNode* p_class, Ref<Script> p_script, int p_from, const String& p_first);
    void _set_base_script(ClassNode* p_class, const Ref<Script>& p_script);
    String _autoload_path(const StringName& p_name) const;

    // Signature lookup helpers.
    bool _signature_from_method_info(const MethodInfo& p_info, DataType& r_return_type, List<DataType>& r_arg_types,
                                     int& r_default_arg_count) const;
    bool _signature_from_native(const StringName& p_class, const StringName& p_function, DataType& r_return_type,
                                List<DataType>& r_arg_types, int& r_default_arg_count, bool& r_vararg) const;

    bool _member_from_native(const StringName& p_class, const StringName& p_member, bool p_properties,
                             DataType& r_member_type, bool* r_is_const) const;

    // An annotation naming a script class, resolved; others unchanged.
    DataType _resolve_type(const DataType& p_source, int p_line);
    DataType _type_from_ovtype(const OVScriptDataType& p_type) const;

    // Expression types: each node is typed once and keeps its type.
    DataType _reduce_node_type(Node* p_node);
    DataType _reduce_identifier_node_type(IdentifierNode* p_id);
    DataType _reduce_operator_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_yield_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_is_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_index_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_named_index_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_unary_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_binary_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_ternary_type(OperatorNode* p_op, bool& r_failed);
    DataType _reduce_cast_type(CastNode* p_cast, bool& r_failed);
    DataType _reduce_identifier_type(const DataType* p_base_type, const StringName& p_identifier, int p_line,
                                     bool p_is_indexing);
    DataType _reduce_global_identifier_type(const StringName& p_identifier, int p_line, bool& r_found);
    DataType _reduce_function_call_type(const OperatorNode* p_call);
    DataType _reduce_constructor_type(const OperatorNode* p_call);
    DataType _reduce_method_call_type(const OperatorNode* p_call);
    DataType _call_bug(const String& p_message, int p_line);

    // The checking pass over the parsed tree.
    void _check_class_level_types(ClassNode* p_class);
    void _check_class_constants(ClassNode* p_class);
    void _check_class_member(ClassNode* p_class, ClassNode::Member& r_member);
    void _check_member_accessors(ClassNode* p_class, const ClassNode::Member& p_member);
    void _check_class_signals(ClassNode* p_class);
    void _check_function_types(FunctionNode* p_function);
    void _check_class_blocks_types(ClassNode* p_class, bool p_skip_static = false);
    void _check_block_types(BlockNode* p_block);
    void _check_local_var_types(LocalVarNode* p_var);
    void _check_return_types(ControlFlowNode* p_return);
    void _check_assignment_types(OperatorNode* p_assign, const Node* p_last_var_assign);
    bool _member_exists_in_parent(const ClassNode* p_class, const StringName& p_name) const;
    Node* _make_conversion(Node* p_value, const DataType& p_type, int p_line);

    // Class level.
    void _parse_class(ClassNode* p_class);
    void _parse_class_name(ClassNode* p_class);
    void _parse_inner_class(ClassNode* p_class);
    bool _check_inner_class_name(ClassNode* p_class, const StringName& p_name);
    void _parse_signal(ClassNode* p_class);
    bool _check_constant_name(ClassNode* p_class, const StringName& p_name, bool p_is_const);
    void _parse_class_constant(ClassNode* p_class);
    void _parse_enum(ClassNode* p_class);
    void _parse_extends(ClassNode* p_class);

    // Members.
    void _parse_member_declaration(ClassNode* p_class);
    void _parse_rpc_keyword();
    void _parse_function(ClassNode* p_class);
    bool _parse_function_arguments(ClassNode* p_class, bool p_static, FunctionNode* p_function);
    bool _parse_parent_constructor_call(ClassNode* p_class, FunctionNode* p_function);
    bool _check_member_name(ClassNode* p_class, const StringName& p_name);
    OperatorNode* _make_init_assign(const ClassNode::Member& p_member, Node* p_value);
    void _parse_setget(ClassNode::Member& r_member);
    void _parse_member_variable(ClassNode* p_class);

    // Exports.
    void _parse_export(ClassNode* p_class);
    bool _parse_export_clause(ClassNode* p_class);
    bool _parse_export_builtin(ClassNode* p_class, Variant::Type p_type);
    bool _parse_export_string_list(bool p_flags);
    bool _parse_export_flags();
    bool _parse_export_layers();
    bool _parse_export_number(String& r_text);
    bool _parse_export_numeric();
    bool _parse_export_global(ClassNode* p_class);
    bool _parse_export_path(ClassNode* p_class);
    bool _parse_export_constant(ClassNode* p_class);
    void _export_skip();
    bool _export_error(const String& p_message);
    bool _export_is_identifier(const char* p_name) const;
    bool _export_from_type(ClassNode::Member& r_member);
    bool _export_from_value(ClassNode::Member& r_member, Node* p_value);
    bool _reduce_export_var_type(const Variant& p_value, int p_line);
    void _parse_body_as_function(ClassNode* p_class);

    Error _parse(const String& p_base_path);
    // Runs _parse over a tokenizer made for this call, then frees it.
    Error _parse_with(OVScriptTokenizer* p_tokenizer, const String& p_base_path);

public:
    static Variant::Operator _get_variant_operation(const OperatorNode::Operator& p_op);

    Error parse(const String& p_code, const String& p_base_path = "", bool p_just_validate = false,
                const String& p_self_path = "", bool p_for_completion = false, Set<int>* r_safe_lines = nullptr,
                bool p_dependencies_only = false);
    Error parse_bytecode(const Vector<uint8_t>& p_bytecode, const String& p_base_path = "",
                         const String& p_self_path = "");

    // Parse a text (or token stream) as the body of one function of an
    // otherwise empty class: the root's only function, without a name. The
    // way to parse statements on their own (tests, tools, benchmarks).
    Error parse_function_body(const String& p_code, const String& p_base_path = "", const String& p_self_path = "",
                              bool p_for_completion = false);
    Error parse_function_body_bytecode(const Vector<uint8_t>& p_bytecode, const String& p_base_path = "",
                                       const String& p_self_path = "");

    // Queries of the type checks, read-only over the tree: the signature of
    // a function callable on a value of r_base_type (which is moved up the
    // classes of the file as they are searched), and the type that an
    // engine property description stands for.
    bool _get_function_signature(DataType& r_base_type, const StringName& p_function, DataType& r_return_type,
                                 List<DataType>& r_arg_types, int& r_default_arg_count, bool& r_static,
                                 bool& r_vararg) const;
    DataType _type_from_property(const PropertyInfo& p_property, bool p_nil_is_variant = true) const;
    // The type of a member of a value of p_base_type; *r_is_const is set for
    // constants and left alone otherwise. Counts uses of member variables.
    bool _get_member_type(const DataType& p_base_type, const StringName& p_member, DataType& r_member_type,
                          bool* r_is_const = nullptr) const;

    bool is_tool_script() const;
    const Node* get_parse_tree() const;
    bool has_error() const { return error_set; }
    String get_error() const { return error; }
    int get_error_line() const { return error_line; }
    int get_error_column() const { return error_column; }
    const List<String>& get_dependencies() const { return dependencies; }
    // The last node allocated: the start of the node list, newest first.
    const Node* get_node_list() const { return list; }

    CompletionType get_completion_type() const { return completion_type; }
    StringName get_completion_cursor() const { return completion_cursor; }
    int get_completion_line() const { return completion_line; }
    Variant::Type get_completion_built_in_constant() const { return completion_built_in_constant; }
    Node* get_completion_node() const { return completion_node; }
    BlockNode* get_completion_block() const { return completion_block; }
    ClassNode* get_completion_class() const { return completion_class; }
    FunctionNode* get_completion_function() const { return completion_function; }
    int get_completion_argument_index() const { return completion_argument_index; }
    bool get_completion_identifier_is_function() const { return completion_ident_is_call; }

    void clear();
    OVScriptParser();
    ~OVScriptParser();
};
