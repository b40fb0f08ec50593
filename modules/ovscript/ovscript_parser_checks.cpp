// The passes over a parsed tree: each class, each function body and each
// block in source order. They rewrite match statements into their
// conditions and resolve the type annotations that name script classes.

#include "modules/ovscript/ovscript_parser.h"

// Every annotation inside an expression: casts, and the declared type that
// a local's own store carries.
void OVScriptParser::_resolve_expression_annotations(Node* p_node) {
    if (!p_node || error_set) return;
    switch (p_node->type) {
        case Node::TYPE_OPERATOR: {
            OperatorNode* op = static_cast<OperatorNode*>(p_node);
            for (int i = 0; i < op->arguments.size() && !error_set; i++) _resolve_expression_annotations(op->arguments[i]);
            break;
        }
        case Node::TYPE_IDENTIFIER: {
            IdentifierNode* id = static_cast<IdentifierNode*>(p_node);
            if (!id->datatype.has_type) id->datatype = _declared_identifier_type(id);
            if (id->datatype.has_type) id->datatype = _resolve_type(id->datatype, id->line);
            break;
        }
        case Node::TYPE_CAST: {
            CastNode* cn = static_cast<CastNode*>(p_node);
            cn->cast_type = _resolve_type(cn->cast_type, cn->line);
            _resolve_expression_annotations(cn->source_node);
            break;
        }
        case Node::TYPE_ARRAY: {
            ArrayNode* an = static_cast<ArrayNode*>(p_node);
            for (int i = 0; i < an->elements.size() && !error_set; i++) _resolve_expression_annotations(an->elements[i]);
            break;
        }
        case Node::TYPE_DICTIONARY: {
            DictionaryNode* dn = static_cast<DictionaryNode*>(p_node);
            for (int i = 0; i < dn->elements.size() && !error_set; i++) {
                _resolve_expression_annotations(dn->elements[i].key);
                _resolve_expression_annotations(dn->elements[i].value);
            }
            break;
        }
        default:
            break;
    }
}

// The declared type of what a bare name stands for: a local, a parameter of
// the current function, or a member variable of the current class or of a
// class of this file it extends. Untyped for anything else.
OVScriptParser::DataType OVScriptParser::_declared_identifier_type(const IdentifierNode* p_id) const {
    if (p_id->declared_block) {
        const Map<StringName, LocalVarNode*>::Element* e = p_id->declared_block->variables.find(p_id->name);
        return e ? e->get()->datatype : DataType();
    }
    if (current_function) {
        for (int i = 0; i < current_function->arguments.size(); i++) {
            if (current_function->arguments[i] == p_id->name)
                return i < current_function->argument_types.size() ? current_function->argument_types[i] : DataType();
        }
        if (current_function->_static) return DataType();
    }
    for (const ClassNode* c = current_class; c;) {
        for (int i = 0; i < c->variables.size(); i++) {
            if (c->variables[i].identifier == p_id->name) return c->variables[i].data_type;
        }
        c = c->base_type.kind == DataType::CLASS ? c->base_type.class_type : nullptr;
    }
    return DataType();
}

void OVScriptParser::_check_block(BlockNode* p_block) {
    for (int i = 0; i < p_block->statements.size() && !error_set; i++) {
        Node* statement = p_block->statements[i];
        if (statement->type == Node::TYPE_LOCAL_VAR) {
            LocalVarNode* lv = static_cast<LocalVarNode*>(statement);
            lv->datatype = _resolve_type(lv->datatype, lv->line);
            continue;
        }
        if (statement->type != Node::TYPE_CONTROL_FLOW) {
            _resolve_expression_annotations(statement);
            continue;
        }
        ControlFlowNode* cf = static_cast<ControlFlowNode*>(statement);
        for (int a = 0; a < cf->arguments.size() && !error_set; a++) _resolve_expression_annotations(cf->arguments[a]);
        if (cf->cf_type == ControlFlowNode::CF_MATCH) {
            if (!cf->match) {
                _set_error("Parser bug: match statement without its match.", cf->line);
                return;
            }
            _resolve_expression_annotations(cf->match->val_to_match);
            _transform_match_statment(cf->match);
            for (int b = 0; b < cf->match->branches.size() && !error_set; b++)
                _check_block(cf->match->branches[b]->body);
            continue;
        }
        if (cf->body) _check_block(cf->body);
        if (cf->body_else && !error_set) _check_block(cf->body_else);
    }
}

void OVScriptParser::_check_function(FunctionNode* p_function) {
    current_function = p_function;
    for (int a = 0; a < p_function->argument_types.size() && !error_set; a++)
        p_function->argument_types.writer[a] = _resolve_type(p_function->argument_types[a], p_function->line);
    if (!error_set) p_function->return_type = _resolve_type(p_function->return_type, p_function->line);
    for (int d = 0; d < p_function->default_values.size() && !error_set; d++)
        _resolve_expression_annotations(p_function->default_values[d]);
    if (!error_set && p_function->body) _check_block(p_function->body);
}

void OVScriptParser::_check_class(ClassNode* p_class) {
    ClassNode* previous_class = current_class;
    current_class = p_class;
    for (int i = 0; i < p_class->variables.size() && !error_set; i++) {
        ClassNode::Member& member = p_class->variables.writer[i];
        member.data_type = _resolve_type(member.data_type, member.line);
    }
    if (p_class->initializer && !error_set) _check_block(p_class->initializer);
    if (p_class->ready && !error_set) _check_block(p_class->ready);
    for (int i = 0; i < p_class->functions.size() && !error_set; i++) _check_function(p_class->functions[i]);
    for (int i = 0; i < p_class->static_functions.size() && !error_set; i++)
        _check_function(p_class->static_functions[i]);
    current_function = nullptr;
    for (int i = 0; i < p_class->subclasses.size() && !error_set; i++) _check_class(p_class->subclasses[i]);
    current_class = previous_class;
}
