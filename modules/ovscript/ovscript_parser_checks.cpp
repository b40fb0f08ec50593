// The passes over a parsed tree: each class, each function body and each
// block in source order. For now they rewrite match statements into their
// conditions; the static type checks hook in here.

#include "modules/ovscript/ovscript_parser.h"

void OVScriptParser::_check_block(BlockNode* p_block) {
    for (int i = 0; i < p_block->statements.size() && !error_set; i++) {
        Node* statement = p_block->statements[i];
        if (statement->type != Node::TYPE_CONTROL_FLOW) continue;
        ControlFlowNode* cf = static_cast<ControlFlowNode*>(statement);
        if (cf->cf_type == ControlFlowNode::CF_MATCH) {
            if (!cf->match) {
                _set_error("Parser bug: match statement without its match.", cf->line);
                return;
            }
            _transform_match_statment(cf->match);
            for (int b = 0; b < cf->match->branches.size() && !error_set; b++)
                _check_block(cf->match->branches[b]->body);
            continue;
        }
        if (cf->body) _check_block(cf->body);
        if (cf->body_else && !error_set) _check_block(cf->body_else);
    }
}

void OVScriptParser::_check_class(ClassNode* p_class) {
    for (int i = 0; i < p_class->subclasses.size() && !error_set; i++) _check_class(p_class->subclasses[i]);
    for (int i = 0; i < p_class->functions.size() && !error_set; i++) {
        current_function = p_class->functions[i];
        _check_block(p_class->functions[i]->body);
    }
    for (int i = 0; i < p_class->static_functions.size() && !error_set; i++) {
        current_function = p_class->static_functions[i];
        _check_block(p_class->static_functions[i]->body);
    }
    current_function = nullptr;
}
