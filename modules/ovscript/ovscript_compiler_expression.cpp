// Expressions: each node is compiled for a stack level (the first slot it
// may use for temporaries) and answers the address word of its value.

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_language.h"

typedef OVScriptFunction F;
typedef OVScriptParser P;

static inline int ovc_addr(int p_mode, int p_index) { return (p_mode << F::ADDR_BITS) | p_index; }
static inline int ovc_stack(int p_level) { return ovc_addr(F::ADDR_TYPE_STACK, p_level); }
// Test A: the value lives on the stack or in the global table (both bits of
// mode 5 set); used by the operand loops of literals, calls and yield.
static inline bool ovc_test_a(int p_addr) { return ((p_addr >> F::ADDR_BITS) & 5) == 5; }
// Test B: either bit of mode 5 set; every other operand sequence.
static inline bool ovc_test_b(int p_addr) { return ((p_addr >> F::ADDR_BITS) & 5) != 0; }

// --- CodeGen --------------------------------------------------------------------------

int OVScriptCompiler::CodeGen::get_constant_pos(const Variant& p_constant) {
    if (const int* pos = constant_pool.getptr(p_constant)) return *pos;
    const int pos = constant_pool.size();
    constant_pool.set(p_constant, pos);
    return pos;
}

int OVScriptCompiler::CodeGen::get_name_map_pos(const StringName& p_identifier) {
    if (const Map<StringName, int>::Element* e = name_pool.find(p_identifier)) return e->get();
    const int pos = name_pool.size();
    name_pool.insert(p_identifier, pos);
    return pos;
}

void OVScriptCompiler::CodeGen::add_stack_identifier(const StringName& p_id, int p_stackpos) {
    locals[p_id] = p_stackpos;
    if (!track_locals) return;
    block_locals[p_id] = p_stackpos;
    OVScriptFunction::StackDebug sd;
    sd.added = true;
    sd.line = line;
    sd.identifier = p_id;
    sd.slot = p_stackpos;
    local_debug.push_back(sd);
}

void OVScriptCompiler::CodeGen::push_stack_identifiers() {
    saved_locals.push_back(locals);
    if (!track_locals) return;
    saved_block_locals.push_back(block_locals);
    block_locals.clear();
}

void OVScriptCompiler::CodeGen::pop_stack_identifiers() {
    ERR_FAIL_COND(saved_locals.empty());
    locals = saved_locals.back()->get();
    saved_locals.pop_back();
    if (!track_locals) return;
    for (Map<StringName, int>::Element* e = block_locals.front(); e; e = e->next()) {
        OVScriptFunction::StackDebug sd;
        sd.added = false;
        sd.identifier = e->key();
        sd.line = line;
        sd.slot = e->get();
        local_debug.push_back(sd);
    }
    block_locals = saved_block_locals.back()->get();
    saved_block_locals.pop_back();
}

// --- Helpers --------------------------------------------------------------------------

void OVScriptCompiler::_set_error(const String& p_error, const P::Node* p_node) {
    if (!error.empty()) return;
    error = p_error;
    error_line = p_node ? p_node->line : 0;
    error_column = p_node ? p_node->column : 0;
}

bool OVScriptCompiler::_is_class_member_property(CodeGen& codegen, const StringName& p_name) {
    if (codegen.function_node && codegen.function_node->_static) return false;
    if (codegen.locals.has(p_name)) return false;
    return _is_class_member_property(codegen.script, p_name);
}

bool OVScriptCompiler::_is_class_member_property(OVScript* owner, const StringName& p_name) {
    OVScript* scr = owner;
    OVScriptNativeClass* nc = nullptr;
    while (scr) {
        if (scr->native.is_valid()) nc = scr->native.ptr();
        scr = scr->_base;
    }
    ERR_FAIL_COND_V(!nc, false);
    return ClassDB::has_property(nc->get_name(), p_name);
}

// --- Identifiers ----------------------------------------------------------------------

int OVScriptCompiler::_parse_identifier(CodeGen& codegen, const P::IdentifierNode* in, int p_stack_level,
                                        bool p_initializer) {
    const StringName& identifier = in->name;
    if (!p_initializer) {
        if (const Map<StringName, int>::Element* e = codegen.locals.find(identifier))
            return ovc_addr(F::ADDR_TYPE_STACK_VARIABLE, e->get());
    }
    if (_is_class_member_property(codegen, identifier)) {
        codegen.emit(F::OPCODE_GET_MEMBER);
        codegen.emit(codegen.get_name_map_pos(identifier));
        codegen.emit(ovc_stack(p_stack_level));
        codegen.reserve_slot(p_stack_level);
        return ovc_stack(p_stack_level);
    }
    const bool is_static = codegen.function_node && codegen.function_node->_static;
    if (!is_static) {
        if (const Map<StringName, OVScript::MemberInfo>::Element* e = codegen.script->member_indices.find(identifier))
            return ovc_addr(F::ADDR_TYPE_MEMBER, e->get().index);
    }

    // Constants of this class and its bases, then of each enclosing class;
    // an engine integer constant of the chain's engine class comes after the
    // script constants of each level.
    for (OVScript* owner = codegen.script; owner; owner = owner->_owner) {
        OVScriptNativeClass* nc = nullptr;
        for (OVScript* scr = owner; scr; scr = scr->_base) {
            if (scr->constants.has(identifier))
                return ovc_addr(F::ADDR_TYPE_CLASS_CONSTANT, codegen.get_name_map_pos(identifier));
            if (scr->native.is_valid()) nc = scr->native.ptr();
        }
        if (nc) {
            bool success = false;
            const int constant = ClassDB::get_integer_constant(nc->get_name(), identifier, &success);
            if (success)
                return ovc_addr(F::ADDR_TYPE_LOCAL_CONSTANT, codegen.get_constant_pos(Variant(constant)));
        }
    }

    OVScriptLanguage* language = OVScriptLanguage::get_singleton();
    if (const Map<StringName, int>::Element* e = language->get_global_map().find(identifier))
        return ovc_addr(F::ADDR_TYPE_GLOBAL, e->get());

    if (ScriptServer::is_global_class(identifier)) {
        const P::ClassNode* outermost = codegen.class_node;
        while (outermost->owner) outermost = outermost->owner;
        if (outermost->name == identifier) {
            _set_error("Using own name in class file is not allowed (creates a cyclic reference)", in);
            return -1;
        }
        RES res = ResourceLoader::load(ScriptServer::get_global_class_path(identifier));
        if (res.is_null()) {
            _set_error("Can't load global class " + String(identifier) + ", cyclic reference?", in);
            return -1;
        }
        return ovc_addr(F::ADDR_TYPE_LOCAL_CONSTANT, codegen.get_constant_pos(Variant(res)));
    }

    _set_error("Identifier not found: " + String(identifier), in);
    return -1;
}

// --- Operators ------------------------------------------------------------------------

bool OVScriptCompiler::_create_unary_operator(CodeGen& codegen, const P::OperatorNode* on, Variant::Operator op,
                                              int p_stack_level) {
    ERR_FAIL_COND_V(on->arguments.size() != 1, false);
    const int src_address_a = _parse_expression(codegen, on->arguments[0], p_stack_level);
    if (src_address_a < 0) return false;
    codegen.emit(F::OPCODE_OPERATOR);
    codegen.emit(op);
    codegen.emit(src_address_a);
    codegen.emit(src_address_a);
    return true;
}

bool OVScriptCompiler::_create_binary_operator(CodeGen& codegen, const P::OperatorNode* on, Variant::Operator op,
                                               int p_stack_level, bool p_initializer, int p_index_addr) {
    ERR_FAIL_COND_V(on->arguments.size() != 2, false);
    const int src_address_a = _parse_expression(codegen, on->arguments[0], p_stack_level, false, p_initializer,
                                                p_index_addr);
    if (src_address_a < 0) return false;
    if (ovc_test_b(src_address_a)) p_stack_level++;
    const int src_address_b = _parse_expression(codegen, on->arguments[1], p_stack_level, false, p_initializer);
    if (src_address_b < 0) return false;
    codegen.emit(F::OPCODE_OPERATOR);
    codegen.emit(op);
    codegen.emit(src_address_a);
    codegen.emit(src_address_b);
    return true;
}

int OVScriptCompiler::_parse_cast(CodeGen& codegen, const P::CastNode* cn, int p_stack_level) {
    const int src_addr = _parse_expression(codegen, cn->source_node, p_stack_level);
    if (src_addr < 0) return src_addr;
    if (ovc_test_b(src_addr)) codegen.reserve_slot(p_stack_level + 1);

    const OVScriptDataType cast_type = _ovtype_from_datatype(cn->cast_type);
    switch (cast_type.kind) {
        case OVScriptDataType::BUILTIN:
            codegen.emit(F::OPCODE_CAST_TO_BUILTIN);
            codegen.emit(cast_type.builtin_type);
            break;
        case OVScriptDataType::NATIVE: {
            const Map<StringName, int>::Element* e =
                OVScriptLanguage::get_singleton()->get_global_map().find(cast_type.native_type);
            if (!e) {
                _set_error("Invalid native class type '" + String(cast_type.native_type) + "'.", cn);
                return -1;
            }
            codegen.emit(F::OPCODE_CAST_TO_NATIVE);
            codegen.emit(ovc_addr(F::ADDR_TYPE_GLOBAL, e->get()));
            break;
        }
        case OVScriptDataType::SCRIPT:
        case OVScriptDataType::OVSCRIPT: {
            const Variant script = Variant(static_cast<Object*>(cast_type.script_type));
            codegen.emit(F::OPCODE_CAST_TO_SCRIPT);
            codegen.emit(ovc_addr(F::ADDR_TYPE_LOCAL_CONSTANT, codegen.get_constant_pos(script)));
            break;
        }
        default:
            _set_error("Parser bug: unresolved data type.", cn);
            return -1;
    }
    codegen.emit(src_addr);
    codegen.emit(ovc_stack(p_stack_level));
    codegen.reserve_slot(p_stack_level);
    return ovc_stack(p_stack_level);
}

// Operands from p_first on, compiled one after the other with a running
// slot; their addresses are appended to r_args.
bool OVScriptCompiler::_parse_operands(CodeGen& codegen, const P::OperatorNode* on, int p_first, int& r_slot,
                                       Vector<int>& r_args) {
    for (int i = p_first; i < on->arguments.size(); i++) {
        const int ret = _parse_expression(codegen, on->arguments[i], r_slot);
        if (ret < 0) return false;
        if (ovc_test_a(ret)) {
            r_slot++;
            codegen.reserve_slot(r_slot);
        }
        r_args.push_back(ret);
    }
    return true;
}

int OVScriptCompiler::_parse_call(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level, bool p_root) {
    ERR_FAIL_COND_V(on->arguments.size() < 1, -1);
    Vector<int> arguments;
    int slevel = p_stack_level;
    const P::Node* callee = on->arguments[0];

    if (callee->type == P::Node::TYPE_TYPE) {
        if (!_parse_operands(codegen, on, 1, slevel, arguments))
            return -1;
        codegen.emit(F::OPCODE_CONSTRUCT);
        codegen.emit(static_cast<const P::TypeNode*>(callee)->vtype);
        codegen.emit(arguments.size());
        codegen.reserve_call_args(arguments.size());
        for (int i = 0; i < arguments.size(); i++) codegen.emit(arguments[i]);
    } else if (callee->type == P::Node::TYPE_BUILT_IN_FUNCTION) {
        if (!_parse_operands(codegen, on, 1, slevel, arguments))
            return -1;
        codegen.emit(F::OPCODE_CALL_BUILT_IN);
        codegen.emit(static_cast<const P::BuiltInFunctionNode*>(callee)->function);
        codegen.emit(on->arguments.size() - 1);
        codegen.reserve_call_args(on->arguments.size() - 1);
        for (int i = 0; i < arguments.size(); i++) codegen.emit(arguments[i]);
    } else {
        ERR_FAIL_COND_V(on->arguments.size() < 2, -1);
        if (callee->type == P::Node::TYPE_SELF && codegen.function_node && codegen.function_node->_static) {
            arguments.push_back(ovc_addr(F::ADDR_TYPE_CLASS, 0));
        } else {
            const int ret = _parse_expression(codegen, callee, slevel);
            if (ret < 0) return -1;
            if (ovc_test_a(ret)) {
                slevel++;
                codegen.reserve_slot(slevel);
            }
            arguments.push_back(ret);
        }
        if (on->arguments[1]->type != P::Node::TYPE_IDENTIFIER) {
            _set_error("Attempt to call a non-identifier.", on);
            return -1;
        }
        arguments.push_back(
            codegen.get_name_map_pos(static_cast<const P::IdentifierNode*>(on->arguments[1])->name));
        if (!_parse_operands(codegen, on, 2, slevel, arguments))
            return -1;
        codegen.emit(p_root ? F::OPCODE_CALL : F::OPCODE_CALL_RETURN);
        codegen.emit(on->arguments.size() - 2);
        codegen.reserve_call_args(on->arguments.size() - 2);
        for (int i = 0; i < arguments.size(); i++) codegen.emit(arguments[i]);
    }
    codegen.emit(ovc_stack(p_stack_level));
    codegen.reserve_slot(p_stack_level);
    return ovc_stack(p_stack_level);
}

int OVScriptCompiler::_parse_index(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level,
                                   int p_index_addr) {
    ERR_FAIL_COND_V(on->arguments.size() != 2, -1);
    bool named = on->op == P::OperatorNode::OP_INDEX_NAMED;
    int slevel = p_stack_level;

    const int from = _parse_expression(codegen, on->arguments[0], slevel);
    if (from < 0) return from;

    int index;
    if (p_index_addr != 0) {
        index = p_index_addr;
    } else if (named) {
        const P::IdentifierNode* id = static_cast<const P::IdentifierNode*>(on->arguments[1]);
        if (on->arguments[0]->type == P::Node::TYPE_SELF && codegen.script && codegen.function_node &&
            !codegen.function_node->_static) {
            const Map<StringName, OVScript::MemberInfo>::Element* mi = codegen.script->member_indices.find(id->name);
            if (mi && mi->get().getter == StringName()) return ovc_addr(F::ADDR_TYPE_MEMBER, mi->get().index);
        }
        index = codegen.get_name_map_pos(id->name);
    } else if (on->arguments[1]->type == P::Node::TYPE_CONSTANT &&
               static_cast<const P::ConstantNode*>(on->arguments[1])->value.get_type() == Variant::STRING) {
        // A constant text index is a named access.
        index = codegen.get_name_map_pos(String(static_cast<const P::ConstantNode*>(on->arguments[1])->value));
        named = true;
    } else {
        if (ovc_test_b(from)) {
            slevel++;
            codegen.reserve_slot(slevel);
        }
        index = _parse_expression(codegen, on->arguments[1], slevel);
        if (index < 0) return index;
    }

    codegen.emit(named ? F::OPCODE_GET_NAMED : F::OPCODE_GET);
    codegen.emit(from);
    codegen.emit(index);
    codegen.emit(ovc_stack(p_stack_level));
    codegen.reserve_slot(p_stack_level);
    return ovc_stack(p_stack_level);
}

// and, or and the conditional expression: jumps over code.
int OVScriptCompiler::_parse_logic(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level) {
    const int dst = ovc_stack(p_stack_level);
    if (on->op == P::OperatorNode::OP_TERNARY_IF) {
        ERR_FAIL_COND_V(on->arguments.size() != 3, -1);
        const int cond = _parse_expression(codegen, on->arguments[0], p_stack_level);
        if (cond < 0) return cond;
        codegen.emit(F::OPCODE_JUMP_IF_NOT);
        codegen.emit(cond);
        const int jump_past_true = codegen.size();
        codegen.emit(0);
        const int true_value = _parse_expression(codegen, on->arguments[1], p_stack_level);
        if (true_value < 0) return true_value;
        codegen.reserve_slot(p_stack_level);
        codegen.emit(F::OPCODE_ASSIGN);
        codegen.emit(dst);
        codegen.emit(true_value);
        codegen.emit(F::OPCODE_JUMP);
        const int jump_past_false = codegen.size();
        codegen.emit(0);
        codegen.patch(jump_past_true, codegen.size());
        const int false_value = _parse_expression(codegen, on->arguments[2], p_stack_level);
        if (false_value < 0) return false_value;
        codegen.emit(F::OPCODE_ASSIGN);
        codegen.emit(dst);
        codegen.emit(false_value);
        codegen.patch(jump_past_false, codegen.size());
        return dst;
    }

    ERR_FAIL_COND_V(on->arguments.size() != 2, -1);
    const bool is_and = on->op == P::OperatorNode::OP_AND;
    const int jump_op = is_and ? F::OPCODE_JUMP_IF_NOT : F::OPCODE_JUMP_IF;
    const int res = _parse_expression(codegen, on->arguments[0], p_stack_level);
    if (res < 0) return res;
    codegen.emit(jump_op);
    codegen.emit(res);
    const int jump_pos1 = codegen.size();
    codegen.emit(0);
    const int res2 = _parse_expression(codegen, on->arguments[1], p_stack_level);
    if (res2 < 0) return res2;
    codegen.emit(jump_op);
    codegen.emit(res2);
    const int jump_pos2 = codegen.size();
    codegen.emit(0);
    codegen.reserve_slot(p_stack_level);
    codegen.emit(is_and ? F::OPCODE_ASSIGN_TRUE : F::OPCODE_ASSIGN_FALSE);
    codegen.emit(dst);
    codegen.emit(F::OPCODE_JUMP);
    codegen.emit(codegen.size() + 3);
    codegen.patch(jump_pos1, codegen.size());
    codegen.patch(jump_pos2, codegen.size());
    codegen.emit(is_and ? F::OPCODE_ASSIGN_FALSE : F::OPCODE_ASSIGN_TRUE);
    codegen.emit(dst);
    return dst;
}

int OVScriptCompiler::_parse_operator(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level, bool p_root,
                                      bool p_initializer, int p_index_addr) {
    typedef P::OperatorNode O;
    switch (on->op) {
        case O::OP_CALL:
            return _parse_call(codegen, on, p_stack_level, p_root);
        case O::OP_PARENT_CALL: {
            ERR_FAIL_COND_V(on->arguments.size() < 1, -1);
            Vector<int> arguments;
            int slevel = p_stack_level;
            if (!_parse_operands(codegen, on, 1, slevel, arguments))
                return -1;
            codegen.emit(F::OPCODE_CALL_SELF_BASE);
            codegen.emit(codegen.get_name_map_pos(static_cast<const P::IdentifierNode*>(on->arguments[0])->name));
            codegen.emit(arguments.size());
            codegen.reserve_call_args(arguments.size());
            for (int i = 0; i < arguments.size(); i++) codegen.emit(arguments[i]);
            break;
        }
        case O::OP_YIELD: {
            ERR_FAIL_COND_V(on->arguments.size() && on->arguments.size() != 2, -1);
            Vector<int> arguments;
            int slevel = p_stack_level;
            if (!_parse_operands(codegen, on, 0, slevel, arguments))
                return -1;
            codegen.emit(arguments.empty() ? F::OPCODE_YIELD : F::OPCODE_YIELD_SIGNAL);
            for (int i = 0; i < arguments.size(); i++) codegen.emit(arguments[i]);
            codegen.emit(F::OPCODE_YIELD_RESUME);
            break;
        }
        case O::OP_IS: {
            ERR_FAIL_COND_V(on->arguments.size() != 2, -1);
            int slevel = p_stack_level;
            const int src_address_a = _parse_expression(codegen, on->arguments[0], slevel);
            if (src_address_a < 0) return -1;
            if (ovc_test_b(src_address_a)) slevel++;
            const int src_address_b = _parse_expression(codegen, on->arguments[1], slevel);
            if (src_address_b < 0) return -1;
            codegen.emit(F::OPCODE_EXTENDS_TEST);
            codegen.emit(src_address_a);
            codegen.emit(src_address_b);
            break;
        }
        case O::OP_IS_BUILTIN: {
            ERR_FAIL_COND_V(on->arguments.size() != 2, -1);
            ERR_FAIL_COND_V(on->arguments[1]->type != P::Node::TYPE_TYPE, -1);
            const int src_address_a = _parse_expression(codegen, on->arguments[0], p_stack_level);
            if (src_address_a < 0) return -1;
            codegen.emit(F::OPCODE_IS_BUILTIN);
            codegen.emit(src_address_a);
            codegen.emit(static_cast<const P::TypeNode*>(on->arguments[1])->vtype);
            break;
        }
        case O::OP_INDEX:
        case O::OP_INDEX_NAMED:
            return _parse_index(codegen, on, p_stack_level, p_index_addr);
        case O::OP_AND:
        case O::OP_OR:
        case O::OP_TERNARY_IF:
            return _parse_logic(codegen, on, p_stack_level);
        case O::OP_NEGATE:
        case O::OP_POSITIVE:
        case O::OP_NOT:
        case O::OP_BIT_NEGATE: {
            static const Variant::Operator unary[] = {Variant::OP_NEGATE, Variant::OP_POSITIVE, Variant::OP_NOT,
                                                      Variant::OP_BIT_NEGATE};
            if (!_create_unary_operator(codegen, on, unary[on->op - O::OP_NEGATE], p_stack_level)) return -1;
            break;
        }
        case O::OP_INIT_ASSIGN:
        case O::OP_ASSIGN:
        case O::OP_ASSIGN_ADD:
        case O::OP_ASSIGN_SUBTRACT:
        case O::OP_ASSIGN_MULTIPLY:
        case O::OP_ASSIGN_DIVIDE:
        case O::OP_ASSIGN_MODULE:
        case O::OP_ASSIGN_SHIFT_LEFT:
        case O::OP_ASSIGN_SHIFT_RIGHT:
        case O::OP_ASSIGN_BIT_AND:
        case O::OP_ASSIGN_BIT_OR:
        case O::OP_ASSIGN_BIT_XOR:
            return _parse_assignment(codegen, on, p_stack_level);
        case O::OP_TERNARY_ELSE:
            ERR_FAIL_V_MSG(-1, "Bug in bytecode compiler, unexpected operator #" + itos(on->op) +
                                   " in parse tree while parsing expression.");
        default: {
            const Variant::Operator op = OVScriptParser::_get_variant_operation(on->op);
            if (op == Variant::OP_MAX) {
                ERR_FAIL_V_MSG(-1, "Bug in bytecode compiler, unexpected operator #" + itos(on->op) +
                                       " in parse tree while parsing expression.");
            }
            if (!_create_binary_operator(codegen, on, op, p_stack_level)) return -1;
            break;
        }
    }
    codegen.emit(ovc_stack(p_stack_level));
    codegen.reserve_slot(p_stack_level);
    return ovc_stack(p_stack_level);
}

int OVScriptCompiler::_parse_expression(CodeGen& codegen, const P::Node* p_expression, int p_stack_level,
                                        bool p_root, bool p_initializer, int p_index_addr) {
    switch (p_expression->type) {
        case P::Node::TYPE_IDENTIFIER:
            return _parse_identifier(codegen, static_cast<const P::IdentifierNode*>(p_expression), p_stack_level,
                                     p_initializer);
        case P::Node::TYPE_CONSTANT: {
            const P::ConstantNode* cn = static_cast<const P::ConstantNode*>(p_expression);
            return ovc_addr(F::ADDR_TYPE_LOCAL_CONSTANT, codegen.get_constant_pos(cn->value));
        }
        case P::Node::TYPE_SELF:
            if (codegen.function_node && codegen.function_node->_static) {
                _set_error("'self' not present in static function!", p_expression);
                return -1;
            }
            return ovc_addr(F::ADDR_TYPE_SELF, 0);
        case P::Node::TYPE_ARRAY: {
            const P::ArrayNode* an = static_cast<const P::ArrayNode*>(p_expression);
            Vector<int> values;
            int slevel = p_stack_level;
            for (int i = 0; i < an->elements.size(); i++) {
                const int ret = _parse_expression(codegen, an->elements[i], slevel);
                if (ret < 0) return ret;
                if (ovc_test_a(ret)) {
                    slevel++;
                    codegen.reserve_slot(slevel);
                }
                values.push_back(ret);
            }
            codegen.emit(F::OPCODE_CONSTRUCT_ARRAY);
            codegen.emit(values.size());
            for (int i = 0; i < values.size(); i++) codegen.emit(values[i]);
            break;
        }
        case P::Node::TYPE_DICTIONARY: {
            const P::DictionaryNode* dn = static_cast<const P::DictionaryNode*>(p_expression);
            Vector<int> values;
            int slevel = p_stack_level;
            for (int i = 0; i < dn->elements.size(); i++) {
                for (const P::Node* part : {dn->elements[i].key, dn->elements[i].value}) {
                    const int ret = _parse_expression(codegen, part, slevel);
                    if (ret < 0) return ret;
                    if (ovc_test_a(ret)) {
                        slevel++;
                        codegen.reserve_slot(slevel);
                    }
                    values.push_back(ret);
                }
            }
            codegen.emit(F::OPCODE_CONSTRUCT_DICTIONARY);
            codegen.emit(dn->elements.size());
            for (int i = 0; i < values.size(); i++) codegen.emit(values[i]);
            break;
        }
        case P::Node::TYPE_CAST:
            return _parse_cast(codegen, static_cast<const P::CastNode*>(p_expression), p_stack_level);
        case P::Node::TYPE_OPERATOR:
            return _parse_operator(codegen, static_cast<const P::OperatorNode*>(p_expression), p_stack_level, p_root,
                                   p_initializer, p_index_addr);
        default:
            ERR_FAIL_V_MSG(-1, "Bug in bytecode compiler, unexpected node in parse tree while parsing expression.");
    }
    codegen.emit(ovc_stack(p_stack_level));
    codegen.reserve_slot(p_stack_level);
    return ovc_stack(p_stack_level);
}
