// Assignments: to a property of the owner's engine class, through a chain of
// keyed and named accesses whose intermediate values are written back, or to
// any other target with an optional typed store.

#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_language.h"

typedef OVScriptFunction F;
typedef OVScriptParser P;

static inline int ovc_assign_addr(int p_mode, int p_index) { return (p_mode << F::ADDR_BITS) | p_index; }
static inline int ovc_assign_stack(int p_level) { return ovc_assign_addr(F::ADDR_TYPE_STACK, p_level); }
static inline bool ovc_assign_test_b(int p_addr) { return ((p_addr >> F::ADDR_BITS) & 5) != 0; }

static bool ovc_is_index(const P::Node* p_node) {
    if (p_node->type != P::Node::TYPE_OPERATOR) return false;
    const P::OperatorNode::Operator op = static_cast<const P::OperatorNode*>(p_node)->op;
    return op == P::OperatorNode::OP_INDEX || op == P::OperatorNode::OP_INDEX_NAMED;
}

int OVScriptCompiler::_parse_assign_right_expression(CodeGen& codegen, const P::OperatorNode* p_expression,
                                                     int p_stack_level, int p_index_addr) {
    typedef P::OperatorNode O;
    Variant::Operator var_op;
    switch (p_expression->op) {
        case O::OP_INIT_ASSIGN:
        case O::OP_ASSIGN:
            return _parse_expression(codegen, p_expression->arguments[1], p_stack_level, false,
                                     p_expression->op == O::OP_INIT_ASSIGN);
        case O::OP_ASSIGN_ADD: var_op = Variant::OP_ADD; break;
        case O::OP_ASSIGN_SUBTRACT: var_op = Variant::OP_SUBTRACT; break;
        case O::OP_ASSIGN_MULTIPLY: var_op = Variant::OP_MULTIPLY; break;
        case O::OP_ASSIGN_DIVIDE: var_op = Variant::OP_DIVIDE; break;
        case O::OP_ASSIGN_MODULE: var_op = Variant::OP_MODULE; break;
        case O::OP_ASSIGN_SHIFT_LEFT: var_op = Variant::OP_SHIFT_LEFT; break;
        case O::OP_ASSIGN_SHIFT_RIGHT: var_op = Variant::OP_SHIFT_RIGHT; break;
        case O::OP_ASSIGN_BIT_AND: var_op = Variant::OP_BIT_AND; break;
        case O::OP_ASSIGN_BIT_OR: var_op = Variant::OP_BIT_OR; break;
        case O::OP_ASSIGN_BIT_XOR: var_op = Variant::OP_BIT_XOR; break;
        default:
            ERR_FAIL_V(-1);
    }
    if (!_create_binary_operator(codegen, p_expression, var_op, p_stack_level, false, p_index_addr)) return -1;
    codegen.emit(ovc_assign_stack(p_stack_level));
    codegen.reserve_slot(p_stack_level);
    return ovc_assign_stack(p_stack_level);
}

int OVScriptCompiler::_parse_assign_chain(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level) {
    // The chain from the target (first) down to the innermost access (last).
    Vector<const P::OperatorNode*> chain;
    chain.push_back(static_cast<const P::OperatorNode*>(on->arguments[0]));
    while (ovc_is_index(chain[chain.size() - 1]->arguments[0]))
        chain.push_back(static_cast<const P::OperatorNode*>(chain[chain.size() - 1]->arguments[0]));
    const P::Node* base = chain[chain.size() - 1]->arguments[0];

    int slevel = p_stack_level;
    StringName assign_property;
    if (base->type == P::Node::TYPE_IDENTIFIER &&
        _is_class_member_property(codegen, static_cast<const P::IdentifierNode*>(base)->name)) {
        assign_property = static_cast<const P::IdentifierNode*>(base)->name;
    }

    int prev_pos = _parse_expression(codegen, base, slevel);
    if (prev_pos < 0) return -1;
    const int retval = prev_pos;
    if (ovc_assign_test_b(prev_pos)) {
        slevel++;
        codegen.reserve_slot(slevel);
    }

    // The store-back groups, written backwards and reversed at the end.
    Vector<int> setchain;
    if (assign_property != StringName()) {
        setchain.push_back(prev_pos);
        setchain.push_back(codegen.get_name_map_pos(assign_property));
        setchain.push_back(F::OPCODE_SET_MEMBER);
    }

    for (int i = chain.size() - 1; i >= 1; i--) {
        const P::OperatorNode* node = chain[i];
        const bool named = node->op == P::OperatorNode::OP_INDEX_NAMED;
        int key_idx;
        if (named) {
            key_idx = codegen.get_name_map_pos(static_cast<const P::IdentifierNode*>(node->arguments[1])->name);
        } else {
            if (ovc_assign_test_b(prev_pos)) {
                slevel++;
                codegen.reserve_slot(slevel);
            }
            key_idx = _parse_expression(codegen, node->arguments[1], slevel);
            if (key_idx < 0) return -1;
        }
        codegen.emit(named ? F::OPCODE_GET_NAMED : F::OPCODE_GET);
        codegen.emit(prev_pos);
        codegen.emit(key_idx);
        slevel++;
        codegen.reserve_slot(slevel);
        const int dst_pos = ovc_assign_stack(slevel);
        codegen.emit(dst_pos);

        setchain.push_back(dst_pos);
        setchain.push_back(key_idx);
        setchain.push_back(prev_pos);
        setchain.push_back(named ? F::OPCODE_SET_NAMED : F::OPCODE_SET);
        prev_pos = dst_pos;
    }
    setchain.invert();

    const P::OperatorNode* target = chain[0];
    const bool named = target->op == P::OperatorNode::OP_INDEX_NAMED;
    int set_index;
    if (named) {
        set_index = codegen.get_name_map_pos(static_cast<const P::IdentifierNode*>(target->arguments[1])->name);
    } else {
        set_index = _parse_expression(codegen, target->arguments[1], slevel + 1);
        if (set_index < 0) return -1;
    }
    if (ovc_assign_test_b(set_index)) {
        slevel++;
        codegen.reserve_slot(slevel);
    }
    const int set_value = _parse_assign_right_expression(codegen, on, slevel + 1, named ? 0 : set_index);
    if (set_value < 0) return -1;

    codegen.emit(named ? F::OPCODE_SET_NAMED : F::OPCODE_SET);
    codegen.emit(prev_pos);
    codegen.emit(set_index);
    codegen.emit(set_value);
    for (int i = 0; i < setchain.size(); i++) codegen.emit(setchain[i]);
    return retval;
}

int OVScriptCompiler::_parse_assignment(CodeGen& codegen, const P::OperatorNode* on, int p_stack_level) {
    ERR_FAIL_COND_V(on->arguments.size() != 2, -1);
    const P::Node* target = on->arguments[0];
    if (ovc_is_index(target)) return _parse_assign_chain(codegen, on, p_stack_level);

    if (target->type == P::Node::TYPE_IDENTIFIER &&
        _is_class_member_property(codegen, static_cast<const P::IdentifierNode*>(target)->name)) {
        const StringName& name = static_cast<const P::IdentifierNode*>(target)->name;
        const int src_address = _parse_assign_right_expression(codegen, on, p_stack_level);
        if (src_address < 0) return -1;
        codegen.emit(F::OPCODE_SET_MEMBER);
        codegen.emit(codegen.get_name_map_pos(name));
        codegen.emit(src_address);
        return ovc_assign_addr(F::ADDR_TYPE_NIL, 0);
    }

    int slevel = p_stack_level;
    const int dst_address_a =
        _parse_expression(codegen, target, slevel, false, on->op == P::OperatorNode::OP_INIT_ASSIGN);
    if (dst_address_a < 0) return -1;
    if (ovc_assign_test_b(dst_address_a)) {
        slevel++;
        codegen.reserve_slot(slevel);
    }
    const int src_address_b = _parse_assign_right_expression(codegen, on, slevel);
    if (src_address_b < 0) return -1;

    const OVScriptDataType assign_type = _ovtype_from_datatype(target->get_datatype());
    if (assign_type.has_type && !on->get_datatype().has_type) {
        switch (assign_type.kind) {
            case OVScriptDataType::BUILTIN:
                codegen.emit(F::OPCODE_ASSIGN_TYPED_BUILTIN);
                codegen.emit(assign_type.builtin_type);
                break;
            case OVScriptDataType::NATIVE: {
                const Map<StringName, int>::Element* e =
                    OVScriptLanguage::get_singleton()->get_global_map().find(assign_type.native_type);
                if (!e) {
                    _set_error("Invalid native class type '" + String(assign_type.native_type) + "'.", target);
                    return -1;
                }
                codegen.emit(F::OPCODE_ASSIGN_TYPED_NATIVE);
                codegen.emit(ovc_assign_addr(F::ADDR_TYPE_GLOBAL, e->get()));
                break;
            }
            case OVScriptDataType::SCRIPT:
            case OVScriptDataType::OVSCRIPT: {
                const Variant script = Variant(static_cast<Object*>(assign_type.script_type));
                codegen.emit(F::OPCODE_ASSIGN_TYPED_SCRIPT);
                codegen.emit(ovc_assign_addr(F::ADDR_TYPE_LOCAL_CONSTANT, codegen.get_constant_pos(script)));
                break;
            }
            default:
                ERR_PRINT("Compiler bug: unresolved assign.");
                codegen.emit(F::OPCODE_ASSIGN);
        }
    } else {
        codegen.emit(F::OPCODE_ASSIGN);
    }
    codegen.emit(dst_address_a);
    codegen.emit(src_address_b);
    return dst_address_a;
}
