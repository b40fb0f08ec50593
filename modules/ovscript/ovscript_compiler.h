#pragma once

// The compiler: turns the parse tree of one file into the script objects of
// its classes (class level: base, members, constants, signals, inner
// classes) and one word-code function record per function.

#include "core/hash_map.h"
#include "core/list.h"
#include "core/map.h"
#include "core/set.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_parser.h"

class OVScriptCompiler {
public:
    // What is kept while one function is compiled.
    struct CodeGen {
        OVScript* script = nullptr;
        const OVScriptParser::ClassNode* class_node = nullptr;
        const OVScriptParser::FunctionNode* function_node = nullptr;
        bool track_locals = false;

        List<Map<StringName, int>> saved_locals;
        Map<StringName, int> locals;
        List<OVScriptFunction::StackDebug> local_debug;
        List<Map<StringName, int>> saved_block_locals;
        Map<StringName, int> block_locals;

        HashMap<Variant, int, VariantHasher, VariantComparator> constant_pool;
        Map<StringName, int> name_pool;

        Vector<int> code;
        int line = 0;
        int stack_size = 0;
        int call_size = 0;

        int get_constant_pos(const Variant& p_constant);
        int get_name_map_pos(const StringName& p_identifier);
        void add_stack_identifier(const StringName& p_id, int p_stackpos);
        void push_stack_identifiers();
        void pop_stack_identifiers();
        void reserve_slot(int p_slot) {
            if (p_slot >= stack_size) stack_size = p_slot + 1;
        }
        void reserve_call_args(int p_count) {
            if (p_count > call_size) call_size = p_count;
        }
        void emit(int p_word) { code.push_back(p_word); }
        int size() const { return code.size(); }
        void patch(int p_at, int p_word) { code.writer[p_at] = p_word; }
    };

private:
    const OVScriptParser* parser = nullptr;
    Set<OVScript*> finished_classes;
    Set<OVScript*> classes_in_progress;
    OVScript* main_script = nullptr;
    int error_line = 0;
    int error_column = 0;
    StringName source;
    String error;

    typedef OVScriptParser P;

    bool _is_class_member_property(CodeGen& codegen, const StringName& p_name);
    bool _is_class_member_property(OVScript* owner, const StringName& p_name);
    void _set_error(const String& p_error, const P::Node* p_node);

    bool _create_unary_operator(CodeGen& codegen, const P::OperatorNode* on, Variant::Operator op, int p_stack_level);
    bool _create_binary_operator(CodeGen& codegen, const P::OperatorNode* on, Variant::Operator op, int p_stack_level,
                                 bool p_initializer = false, int p_index_addr = 0);
    OVScriptDataType _ovtype_from_datatype(const P::DataType& p_datatype, OVScript* p_owner = nullptr) const;

    int _parse_assign_right_expression(CodeGen& codegen, const P::OperatorNode* p_expression, int p_stack_level,
                                       int p_index_addr = 0);
    int _parse_assignment(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level);
    int _parse_assign_chain(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level);
    int _parse_identifier(CodeGen& codegen, const P::IdentifierNode* in, int p_stack_level, bool p_initializer);
    int _parse_cast(CodeGen& codegen, const P::CastNode* cn, int p_stack_level);
    bool _parse_operands(CodeGen& codegen, const P::OperatorNode* on, int p_first, int& r_slot, Vector<int>& r_args);
    int _parse_call(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level, bool p_root);
    int _parse_index(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level, int p_index_addr);
    int _parse_logic(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level);
    int _parse_operator(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level, bool p_root,
                        bool p_initializer, int p_index_addr);
    int _parse_expression(CodeGen& codegen, const P::Node* p_expression, int p_stack_level, bool p_root = false,
                          bool p_initializer = false, int p_index_addr = 0);
    Error _parse_block(CodeGen& codegen, const P::BlockNode* p_block, int p_stack_level = 0, int p_break_addr = -1,
                       int p_continue_addr = -1);
    Error _parse_control_flow(CodeGen& codegen, const P::ControlFlowNode* cf, int& r_stack_level, int p_break_addr,
                              int p_continue_addr);
    Error _parse_for(CodeGen& codegen, const P::ControlFlowNode* cf, int p_stack_level);
    Error _parse_match(CodeGen& codegen, const P::ControlFlowNode* cf, int& r_stack_level, int p_break_addr);
    Error _parse_function(OVScript* p_script, const P::ClassNode* p_class, const P::FunctionNode* p_func,
                          bool p_for_ready = false);
    void _fill_function(OVScriptFunction* gdfunc, CodeGen& codegen, OVScript* p_script,
                        const P::FunctionNode* p_func, const Vector<int>& p_defarg_addr);
    Error _parse_class_level(OVScript* p_script, const P::ClassNode* p_class, bool p_keep_state);
    Error _parse_class_blocks(OVScript* p_script, const P::ClassNode* p_class, bool p_keep_state);
    void _make_scripts(OVScript* p_script, const P::ClassNode* p_class, bool p_keep_state);

public:
    Error compile(const OVScriptParser* p_parser, OVScript* p_script, bool p_keep_state = false);

    String get_error() const { return error; }
    int get_error_line() const { return error_line; }
    int get_error_column() const { return error_column; }

    OVScriptCompiler() = default;
};
