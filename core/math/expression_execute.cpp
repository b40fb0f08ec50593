#include "core/class_db.h"
#include "core/local_vector.h"
#include "core/math/expression.h"
#include "core/math/expression_nodes.h"
#include "core/translation.h"

namespace expression_execute {

// Arguments of a call, evaluated in order: up to INLINE_ARGUMENTS live on the
// stack, so a call allocates nothing but the values it produces.
class ArgumentValues {
public:
    static constexpr int INLINE_ARGUMENTS = 6;

    explicit ArgumentValues(int p_count) : count(p_count) {
        if (count > INLINE_ARGUMENTS) {
            spilled_values.resize(uint32_t(count));
            spilled_pointers.resize(uint32_t(count));
            values = spilled_values.ptr();
            pointers = spilled_pointers.ptr();
        }
        for (int i = 0; i < count; i++) pointers[i] = &values[i];
    }
    ArgumentValues(const ArgumentValues&) = delete;
    ArgumentValues& operator=(const ArgumentValues&) = delete;

    Variant& operator[](int p_index) { return values[p_index]; }
    const Variant** ptrs() { return pointers; }
    int size() const { return count; }

private:
    int count;
    Variant inline_values[INLINE_ARGUMENTS];
    const Variant* inline_pointers[INLINE_ARGUMENTS] = {};
    Variant* values = inline_values;
    const Variant** pointers = inline_pointers;
    LocalVector<Variant> spilled_values;
    LocalVector<const Variant*> spilled_pointers;
};

} // namespace expression_execute

Variant Expression::execute(Array p_inputs, Object* p_base, bool p_show_error) {
    ERR_FAIL_COND_V_MSG(error_set, Variant(), "There was previously a parse error: " + error_str + ".");

    execution_error = false;
    Variant output;
    String error_text;
    if (_execute(p_inputs, p_base, root, output, error_text)) {
        execution_error = true;
        error_str = error_text;
        ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_str);
    }
    return output;
}

bool Expression::_execute(const Array& p_inputs, Object* p_instance, ENode* p_node, Variant& r_ret,
                          String& r_error_str) {
    using namespace expression_nodes;
    switch (p_node->type) {
        case ENode::TYPE_INPUT: {
            const InputNode* in = static_cast<const InputNode*>(p_node);
            if (in->index < 0 || in->index >= p_inputs.size()) {
                r_error_str = vformat(RTR("Invalid input %d (not passed) in expression"), in->index);
                return true;
            }
            r_ret = p_inputs[in->index];
        } break;
        case ENode::TYPE_CONSTANT: r_ret = static_cast<const ConstantNode*>(p_node)->value; break;
        case ENode::TYPE_SELF:
            if (!p_instance) {
                r_error_str = RTR("self can't be used because instance is null (not passed)");
                return true;
            }
            r_ret = p_instance;
            break;
        case ENode::TYPE_OPERATOR: {
            const OperatorNode* op = static_cast<const OperatorNode*>(p_node);
            Variant a;
            if (_execute(p_inputs, p_instance, op->nodes[0], a, r_error_str)) return true;
            Variant b;
            if (op->nodes[1] && _execute(p_inputs, p_instance, op->nodes[1], b, r_error_str)) return true;
            bool valid = true;
            Variant::evaluate(op->op, a, b, r_ret, valid);
            if (!valid) {
                r_error_str = vformat(RTR("Invalid operands to operator %s, %s and %s."),
                                      Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()),
                                      Variant::get_type_name(b.get_type()));
                return true;
            }
        } break;
        case ENode::TYPE_INDEX: {
            const IndexNode* index = static_cast<const IndexNode*>(p_node);
            Variant base;
            if (_execute(p_inputs, p_instance, index->base, base, r_error_str)) return true;
            Variant idx;
            if (_execute(p_inputs, p_instance, index->index, idx, r_error_str)) return true;
            bool valid = false;
            r_ret = base.get(idx, &valid);
            if (!valid) {
                r_error_str = vformat(RTR("Invalid index of type %s for base type %s"),
                                      Variant::get_type_name(idx.get_type()),
                                      Variant::get_type_name(base.get_type()));
                return true;
            }
        } break;
        case ENode::TYPE_NAMED_INDEX: {
            const NamedIndexNode* index = static_cast<const NamedIndexNode*>(p_node);
            Variant base;
            if (_execute(p_inputs, p_instance, index->base, base, r_error_str)) return true;
            bool valid = false;
            r_ret = base.get_named(index->name, &valid);
            if (!valid) {
                r_error_str = vformat(RTR("Invalid named index '%s' for base type %s"), String(index->name),
                                      Variant::get_type_name(base.get_type()));
                return true;
            }
        } break;
        case ENode::TYPE_ARRAY: {
            const ArrayNode* array = static_cast<const ArrayNode*>(p_node);
            Array arr;
            arr.resize(array->array.size());
            for (int i = 0; i < array->array.size(); i++) {
                Variant value;
                if (_execute(p_inputs, p_instance, array->array[i], value, r_error_str)) return true;
                arr[i] = value;
            }
            r_ret = arr;
        } break;
        case ENode::TYPE_DICTIONARY: {
            const DictionaryNode* dictionary = static_cast<const DictionaryNode*>(p_node);
            Dictionary d;
            for (int i = 0; i + 1 < dictionary->dict.size(); i += 2) {
                Variant key;
                if (_execute(p_inputs, p_instance, dictionary->dict[i], key, r_error_str)) return true;
                Variant value;
                if (_execute(p_inputs, p_instance, dictionary->dict[i + 1], value, r_error_str)) return true;
                d[key] = value;
            }
            r_ret = d;
        } break;
        default: return _execute_call(p_inputs, p_instance, p_node, r_ret, r_error_str);
    }
    return false;
}

// The three kinds of call, kept apart so that their argument buffers do not
// weigh on the stack frame of every level of the recursion.
bool Expression::_execute_call(const Array& p_inputs, Object* p_instance, ENode* p_node, Variant& r_ret,
                               String& r_error_str) {
    using namespace expression_nodes;
    const Vector<ENode*>* arguments = nullptr;
    Variant base;
    switch (p_node->type) {
        case ENode::TYPE_CONSTRUCTOR: arguments = &static_cast<const ConstructorNode*>(p_node)->arguments; break;
        case ENode::TYPE_BUILTIN_FUNC: arguments = &static_cast<const BuiltinFuncNode*>(p_node)->arguments; break;
        case ENode::TYPE_CALL: {
            const CallNode* call = static_cast<const CallNode*>(p_node);
            if (_execute(p_inputs, p_instance, call->base, base, r_error_str)) return true;
            arguments = &call->arguments;
        } break;
        default: return false;
    }
    expression_execute::ArgumentValues args(arguments->size());
    for (int i = 0; i < args.size(); i++) {
        if (_execute(p_inputs, p_instance, (*arguments)[i], args[i], r_error_str)) return true;
    }
    Variant::CallError ce;
    switch (p_node->type) {
        case ENode::TYPE_CONSTRUCTOR: {
            Variant::Type type = static_cast<const ConstructorNode*>(p_node)->data_type;
            r_ret = Variant::construct(type, args.ptrs(), args.size(), ce);
            if (ce.error != Variant::CallError::CALL_OK) {
                r_error_str = vformat(RTR("Invalid arguments to construct '%s'"), Variant::get_type_name(type));
                return true;
            }
        } break;
        case ENode::TYPE_BUILTIN_FUNC: {
            const BuiltinFuncNode* bifunc = static_cast<const BuiltinFuncNode*>(p_node);
            exec_func(bifunc->func, args.ptrs(), &r_ret, ce, r_error_str);
            if (ce.error != Variant::CallError::CALL_OK) {
                r_error_str = "Builtin Call Failed. " + r_error_str;
                return true;
            }
        } break;
        default: {
            const CallNode* call = static_cast<const CallNode*>(p_node);
            r_ret = base.call(call->method, args.ptrs(), args.size(), ce);
            if (ce.error != Variant::CallError::CALL_OK) {
                r_error_str = vformat(RTR("On call to '%s':"), String(call->method));
                return true;
            }
        } break;
    }
    return false;
}

void Expression::_bind_methods() {
    ClassDB::bind_method("parse", &Expression::parse, Vector<String>());
    ClassDB::bind_method("execute", &Expression::execute, Array(), Variant(), true);
    ClassDB::bind_method("has_execute_failed", &Expression::has_execute_failed);
    ClassDB::bind_method("get_error_text", &Expression::get_error_text);
}
