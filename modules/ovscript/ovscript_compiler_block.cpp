// Statements and blocks: jump shapes of if, while, for and match, the slots
// of named locals and the scopes around blocks.

#include "modules/ovscript/ovscript_compiler.h"

typedef OVScriptFunction F;
typedef OVScriptParser P;

static inline int ovc_block_stack(int p_level) { return (F::ADDR_TYPE_STACK << F::ADDR_BITS) | p_level; }

Error OVScriptCompiler::_parse_for(CodeGen& codegen, const P::ControlFlowNode* cf, int p_stack_level) {
    ERR_FAIL_COND_V(cf->arguments.size() != 2 || cf->arguments[0]->type != P::Node::TYPE_IDENTIFIER, ERR_BUG);
    const int slevel = p_stack_level;
    const int iter_stack_pos = slevel;
    const int iterator_pos = ovc_block_stack(slevel + 1);
    const int counter_pos = ovc_block_stack(slevel + 2);
    codegen.reserve_slot(slevel + 3);

    codegen.push_stack_identifiers();
    codegen.add_stack_identifier(static_cast<const P::IdentifierNode*>(cf->arguments[0])->name, iter_stack_pos);

    const int ret = _parse_expression(codegen, cf->arguments[1], slevel + 3);
    if (ret < 0) return ERR_COMPILATION_FAILED;

    codegen.emit(F::OPCODE_ASSIGN);
    codegen.emit(counter_pos);
    codegen.emit(ret);

    const int p = codegen.size();
    codegen.emit(F::OPCODE_ITERATE_BEGIN);
    codegen.emit(iterator_pos);
    codegen.emit(counter_pos);
    codegen.emit(p + 7);
    codegen.emit(ovc_block_stack(iter_stack_pos));
    codegen.emit(F::OPCODE_JUMP);
    codegen.emit(p + 14);
    const int break_addr = codegen.size();
    codegen.emit(F::OPCODE_JUMP);
    codegen.emit(0);
    const int continue_addr = codegen.size();
    codegen.emit(F::OPCODE_ITERATE);
    codegen.emit(iterator_pos);
    codegen.emit(counter_pos);
    codegen.emit(break_addr);
    codegen.emit(ovc_block_stack(iter_stack_pos));

    const Error err = _parse_block(codegen, cf->body, slevel + 3, break_addr, continue_addr);
    if (err) return err;
    codegen.emit(F::OPCODE_JUMP);
    codegen.emit(continue_addr);
    codegen.patch(break_addr + 1, codegen.size());
    codegen.pop_stack_identifiers();
    return OK;
}

Error OVScriptCompiler::_parse_match(CodeGen& codegen, const P::ControlFlowNode* cf, int& r_stack_level,
                                     int p_break_addr) {
    ERR_FAIL_COND_V(!cf->match, ERR_BUG);
    const P::MatchNode* match = cf->match;

    P::IdentifierNode id;
    id.name = "#match_value";
    P::OperatorNode op;
    op.op = P::OperatorNode::OP_ASSIGN;
    op.arguments.push_back(&id);
    op.arguments.push_back(match->val_to_match);
    op.line = cf->line;
    op.column = cf->column;

    codegen.add_stack_identifier(id.name, r_stack_level);
    codegen.reserve_slot(r_stack_level + 1);
    r_stack_level++;
    if (_parse_expression(codegen, &op, r_stack_level, false) < 0) return ERR_PARSE_ERROR;

    codegen.emit(F::OPCODE_JUMP);
    codegen.emit(codegen.size() + 3);
    const int break_addr = codegen.size();
    codegen.emit(F::OPCODE_JUMP);
    codegen.emit(0);

    for (int j = 0; j < match->compiled_pattern_branches.size(); j++) {
        const P::MatchNode::CompiledPatternBranch& branch = match->compiled_pattern_branches[j];
        const int ret = _parse_expression(codegen, branch.compiled_pattern, r_stack_level, false);
        if (ret < 0) return ERR_PARSE_ERROR;
        codegen.emit(F::OPCODE_JUMP_IF);
        codegen.emit(ret);
        codegen.emit(codegen.size() + 3);
        const int continue_addr = codegen.size();
        codegen.emit(F::OPCODE_JUMP);
        codegen.emit(0);

        if (_parse_block(codegen, branch.body, r_stack_level, p_break_addr, continue_addr) != OK)
            return ERR_PARSE_ERROR;
        codegen.emit(F::OPCODE_JUMP);
        codegen.emit(break_addr);
        codegen.patch(continue_addr + 1, codegen.size());
    }
    codegen.patch(break_addr + 1, codegen.size());
    return OK;
}

Error OVScriptCompiler::_parse_control_flow(CodeGen& codegen, const P::ControlFlowNode* cf, int& r_stack_level,
                                            int p_break_addr, int p_continue_addr) {
    typedef P::ControlFlowNode C;
    const int slevel = r_stack_level;
    switch (cf->cf_type) {
        case C::CF_IF: {
            const int ret = _parse_expression(codegen, cf->arguments[0], slevel, false);
            if (ret < 0) return ERR_PARSE_ERROR;
            codegen.emit(F::OPCODE_JUMP_IF_NOT);
            codegen.emit(ret);
            const int else_addr = codegen.size();
            codegen.emit(0);
            Error err = _parse_block(codegen, cf->body, slevel, p_break_addr, p_continue_addr);
            if (err) return err;
            if (cf->body_else) {
                codegen.emit(F::OPCODE_JUMP);
                const int end_addr = codegen.size();
                codegen.emit(0);
                codegen.patch(else_addr, codegen.size());
                codegen.emit(F::OPCODE_LINE);
                codegen.emit(cf->body_else->line);
                codegen.line = cf->body_else->line;
                err = _parse_block(codegen, cf->body_else, slevel, p_break_addr, p_continue_addr);
                if (err) return err;
                codegen.patch(end_addr, codegen.size());
            } else {
                codegen.patch(else_addr, codegen.size());
            }
            return OK;
        }
        case C::CF_FOR:
            return _parse_for(codegen, cf, slevel);
        case C::CF_WHILE: {
            codegen.emit(F::OPCODE_JUMP);
            codegen.emit(codegen.size() + 3);
            const int break_addr = codegen.size();
            codegen.emit(F::OPCODE_JUMP);
            codegen.emit(0);
            const int continue_addr = codegen.size();
            const int ret = _parse_expression(codegen, cf->arguments[0], slevel, false);
            if (ret < 0) return ERR_PARSE_ERROR;
            codegen.emit(F::OPCODE_JUMP_IF_NOT);
            codegen.emit(ret);
            codegen.emit(break_addr);
            const Error err = _parse_block(codegen, cf->body, slevel, break_addr, continue_addr);
            if (err) return err;
            codegen.emit(F::OPCODE_JUMP);
            codegen.emit(continue_addr);
            codegen.patch(break_addr + 1, codegen.size());
            return OK;
        }
        case C::CF_BREAK:
            if (p_break_addr < 0) {
                _set_error("'break'' not within loop", cf);
                return ERR_COMPILATION_FAILED;
            }
            codegen.emit(F::OPCODE_JUMP);
            codegen.emit(p_break_addr);
            return OK;
        case C::CF_CONTINUE:
            if (p_continue_addr < 0) {
                _set_error("'continue' not within loop", cf);
                return ERR_COMPILATION_FAILED;
            }
            codegen.emit(F::OPCODE_JUMP);
            codegen.emit(p_continue_addr);
            return OK;
        case C::CF_RETURN: {
            int ret;
            if (cf->arguments.size()) {
                ret = _parse_expression(codegen, cf->arguments[0], slevel, false);
                if (ret < 0) return ERR_PARSE_ERROR;
            } else {
                ret = (F::ADDR_TYPE_NIL << F::ADDR_BITS);
            }
            codegen.emit(F::OPCODE_RETURN);
            codegen.emit(ret);
            return OK;
        }
        case C::CF_MATCH:
            return _parse_match(codegen, cf, r_stack_level, p_break_addr);
    }
    return OK;
}

Error OVScriptCompiler::_parse_block(CodeGen& codegen, const P::BlockNode* p_block, int p_stack_level,
                                     int p_break_addr, int p_continue_addr) {
    codegen.push_stack_identifiers();
    codegen.line = p_block->line;
    int slevel = p_stack_level;

    for (int i = 0; i < p_block->statements.size(); i++) {
        const P::Node* s = p_block->statements[i];
        switch (s->type) {
            case P::Node::TYPE_CONTROL_FLOW: {
                const Error err = _parse_control_flow(codegen, static_cast<const P::ControlFlowNode*>(s), slevel,
                                                      p_break_addr, p_continue_addr);
                if (err) return err;
                break;
            }
            case P::Node::TYPE_LOCAL_VAR: {
                const P::LocalVarNode* lv = static_cast<const P::LocalVarNode*>(s);
                codegen.add_stack_identifier(lv->name, slevel);
                slevel++;
                codegen.reserve_slot(slevel);
                break;
            }
            case P::Node::TYPE_ASSERT:
            case P::Node::TYPE_BREAKPOINT:
            case P::Node::TYPE_NEWLINE:
                break;
            default:
                if (_parse_expression(codegen, s, slevel, true) < 0) return ERR_PARSE_ERROR;
        }
    }
    codegen.pop_stack_identifiers();
    return OK;
}
