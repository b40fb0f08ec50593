// The interpreter: runs one call of a compiled function, new or resumed,
// over a frame on the native stack, with one handler per opcode.

#include <alloca.h>

#include "core/class_db.h"
#include "core/object_core_names.h"
#include "core/script_debugger.h"
#include "core/variant_payload.h"
#include "modules/ovscript/ovscript_builtin_call.h"
#include "modules/ovscript/ovscript_language.h"

// The frame of one running call.
struct OVScriptFunction::Frame {
    Variant* stack = nullptr;
    const Variant** call_args = nullptr;
    uint32_t frame_size = 0;
    OVScriptInstance* instance = nullptr;
    OVScript* script = nullptr;
    // Self and class values are made on first use: most calls need neither.
    Variant self;
    bool self_made = false;
    Variant class_value;
    bool class_made = false;
    int ip = 0;
    int line = 0;
    int defarg = 0;
    OVScriptFunction::CallState* state = nullptr;
};

// Nesting of script calls on this thread.
static thread_local int ovscript_call_depth = 0;

// Numbers and truth values into a slot: in place when the slot already
// holds one of that type, else through an assignment kept out of line.
// A slot whose value holds nothing to release (nil, a truth value or a
// number) is written by making the new value over it.
static inline bool ovscript_vm_plain_type(Variant::Type p_type) {
    return p_type == Variant::NIL || p_type == Variant::BOOL || p_type == Variant::INT || p_type == Variant::REAL;
}

static inline bool ovscript_vm_plain(const Variant& p_value) { return ovscript_vm_plain_type(p_value.get_type()); }

template <class T> static void __attribute__((noinline)) ovscript_vm_assign(Variant& r_dst, T p_value) {
    if (ovscript_vm_plain(r_dst)) {
        memnew_placement(&r_dst, Variant(p_value));
    } else {
        r_dst = p_value;
    }
}
static void ovscript_vm_assign_int(Variant& r_dst, int64_t p_value) { ovscript_vm_assign<int64_t>(r_dst, p_value); }
static void ovscript_vm_assign_real(Variant& r_dst, double p_value) { ovscript_vm_assign<double>(r_dst, p_value); }
static void ovscript_vm_assign_bool(Variant& r_dst, bool p_value) { ovscript_vm_assign<bool>(r_dst, p_value); }

static inline __attribute__((always_inline)) void ovscript_vm_set_int(Variant& r_dst, int64_t p_value) {
    if (likely(r_dst.get_type() == Variant::INT)) {
        VariantPayload::get<int64_t>(r_dst) = p_value;
    } else {
        ovscript_vm_assign_int(r_dst, p_value);
    }
}

static inline __attribute__((always_inline)) void ovscript_vm_set_real(Variant& r_dst, double p_value) {
    if (likely(r_dst.get_type() == Variant::REAL)) {
        VariantPayload::get<double>(r_dst) = p_value;
    } else {
        ovscript_vm_assign_real(r_dst, p_value);
    }
}

static inline __attribute__((always_inline)) void ovscript_vm_set_bool(Variant& r_dst, bool p_value) {
    if (likely(r_dst.get_type() == Variant::BOOL)) {
        VariantPayload::get<bool>(r_dst) = p_value;
    } else {
        ovscript_vm_assign_bool(r_dst, p_value);
    }
}

// A condition's truth, with a truth value read in place.
static inline __attribute__((always_inline)) bool ovscript_vm_truth(const Variant& p_value) {
    if (likely(p_value.get_type() == Variant::BOOL)) return VariantPayload::get<bool>(p_value);
    return p_value.booleanize();
}

// A copy into a slot: numbers and truth values are stored in place, or made
// over a slot that holds nothing to release.
static inline __attribute__((always_inline)) void ovscript_vm_copy(Variant& r_dst, const Variant& p_src) {
    switch (p_src.get_type()) {
        case Variant::INT: ovscript_vm_set_int(r_dst, VariantPayload::int_value(p_src)); return;
        case Variant::REAL: ovscript_vm_set_real(r_dst, VariantPayload::real_value(p_src)); return;
        case Variant::BOOL: ovscript_vm_set_bool(r_dst, VariantPayload::get<bool>(p_src)); return;
        default: r_dst = p_src; return;
    }
}

// The value operations on two numbers for the common operators, with their
// results: integers wrap, an int beside a real is taken as a double. False
// for what the short way does not cover (the caller then evaluates).
static inline __attribute__((always_inline)) bool ovscript_vm_number_op(Variant::Operator p_op, const Variant& p_a, const Variant& p_b,
                                         Variant& r_dst) {
    const Variant::Type ta = p_a.get_type();
    const Variant::Type tb = p_b.get_type();
    if (ta == Variant::INT && tb == Variant::INT) {
        const int64_t ia = VariantPayload::int_value(p_a);
        const int64_t ib = VariantPayload::int_value(p_b);
        switch (p_op) {
            case Variant::OP_ADD: ovscript_vm_set_int(r_dst, int64_t(uint64_t(ia) + uint64_t(ib))); return true;
            case Variant::OP_SUBTRACT: ovscript_vm_set_int(r_dst, int64_t(uint64_t(ia) - uint64_t(ib))); return true;
            case Variant::OP_MULTIPLY: ovscript_vm_set_int(r_dst, int64_t(uint64_t(ia) * uint64_t(ib))); return true;
            case Variant::OP_DIVIDE:
                if (ib == 0) return false;
                ovscript_vm_set_int(r_dst, ib == -1 ? int64_t(0 - uint64_t(ia)) : ia / ib);
                return true;
            case Variant::OP_MODULE:
                if (ib == 0) return false;
                ovscript_vm_set_int(r_dst, ib == -1 ? 0 : ia % ib);
                return true;
            case Variant::OP_EQUAL: ovscript_vm_set_bool(r_dst, ia == ib); return true;
            case Variant::OP_NOT_EQUAL: ovscript_vm_set_bool(r_dst, ia != ib); return true;
            case Variant::OP_LESS: ovscript_vm_set_bool(r_dst, ia < ib); return true;
            case Variant::OP_LESS_EQUAL: ovscript_vm_set_bool(r_dst, ia <= ib); return true;
            case Variant::OP_GREATER: ovscript_vm_set_bool(r_dst, ia > ib); return true;
            case Variant::OP_GREATER_EQUAL: ovscript_vm_set_bool(r_dst, ia >= ib); return true;
            default: return false;
        }
    }
    double ra, rb;
    if (ta == Variant::REAL) {
        ra = VariantPayload::real_value(p_a);
    } else if (ta == Variant::INT) {
        ra = double(VariantPayload::int_value(p_a));
    } else {
        return false;
    }
    if (tb == Variant::REAL) {
        rb = VariantPayload::real_value(p_b);
    } else if (tb == Variant::INT) {
        rb = double(VariantPayload::int_value(p_b));
    } else {
        return false;
    }
    switch (p_op) {
        case Variant::OP_ADD: ovscript_vm_set_real(r_dst, ra + rb); return true;
        case Variant::OP_SUBTRACT: ovscript_vm_set_real(r_dst, ra - rb); return true;
        case Variant::OP_MULTIPLY: ovscript_vm_set_real(r_dst, ra * rb); return true;
        case Variant::OP_DIVIDE: ovscript_vm_set_real(r_dst, ra / rb); return true;
        case Variant::OP_EQUAL: ovscript_vm_set_bool(r_dst, ra == rb); return true;
        case Variant::OP_NOT_EQUAL: ovscript_vm_set_bool(r_dst, !(ra == rb)); return true;
        case Variant::OP_LESS: ovscript_vm_set_bool(r_dst, ra < rb); return true;
        case Variant::OP_LESS_EQUAL: ovscript_vm_set_bool(r_dst, ra <= rb); return true;
        case Variant::OP_GREATER: ovscript_vm_set_bool(r_dst, ra > rb); return true;
        case Variant::OP_GREATER_EQUAL: ovscript_vm_set_bool(r_dst, ra >= rb); return true;
        default: return false;
    }
}

static Object* ovscript_vm_live_object(const Variant* p_value) {
    if (p_value->get_type() != Variant::OBJECT || p_value->is_invalid_object()) return nullptr;
    return p_value->operator Object*();
}

Variant* OVScriptFunction::_get_variant(int p_address, Frame& p_frame) const {
    const uint32_t word = uint32_t(p_address);
    const int address = p_address & ADDR_MASK;
    const uint32_t mode = word >> ADDR_BITS;
    if (word > 0x9ffffffu || mode == 8) {
        ERR_FAIL_V_MSG(nullptr, "Bad code! (unknown addressing mode).");
    }
    switch (mode) {
        case ADDR_TYPE_SELF:
            if (!p_frame.self_made) {
                if (p_frame.instance) p_frame.self = Variant(p_frame.instance->owner);
                p_frame.self_made = true;
            }
            return &p_frame.self;
        case ADDR_TYPE_CLASS:
            if (!p_frame.class_made) {
                p_frame.class_value = Variant(static_cast<Object*>(p_frame.script));
                p_frame.class_made = true;
            }
            return &p_frame.class_value;
        case ADDR_TYPE_MEMBER: {
            // An instance made before a reload that kept its state may have
            // fewer member slots than the new code addresses.
            Variant* member = p_frame.instance ? p_frame.instance->member_at(address) : nullptr;
            ERR_FAIL_COND_V_MSG(!member, nullptr, "Member slot " + itos(address) + " is not in this instance.");
            return member;
        }
        case ADDR_TYPE_CLASS_CONSTANT: {
            ERR_FAIL_INDEX_V(address, global_name_count, nullptr);
            const StringName& sn = global_names_ptr[address];
            for (OVScript* s = p_frame.script; s; s = s->_base) {
                for (OVScript* o = s; o; o = o->_owner) {
                    if (Map<StringName, Variant>::Element* e = o->constants.find(sn)) return &e->get();
                }
            }
            ERR_FAIL_V_MSG(nullptr, "OVScriptCompiler bug.");
        }
        case ADDR_TYPE_LOCAL_CONSTANT:
            return const_cast<Variant*>(&constants_ptr[address]);
        case ADDR_TYPE_STACK:
        case ADDR_TYPE_STACK_VARIABLE:
            return &p_frame.stack[address];
        case ADDR_TYPE_GLOBAL: {
            OVScriptLanguage* language = OVScriptLanguage::get_singleton();
            ERR_FAIL_INDEX_V(address, language->get_global_array_size(), nullptr);
            return &language->get_global_array()[address];
        }
        case ADDR_TYPE_NIL:
            return &nil_value;
    }
    ERR_FAIL_V_MSG(nullptr, "Bad code! (unknown addressing mode).");
}

bool OVScriptFunction::_call_base(Frame& p_frame, const StringName& p_name, const Variant** p_args, int p_argcount,
                                  Variant* r_dst) const {
    Variant::CallError err;
    const OVScript* gds = script;
    while (gds->base.is_valid()) {
        gds = gds->base.ptr();
        if (const Map<StringName, OVScriptFunction*>::Element* e = gds->member_functions.find(p_name)) {
            *r_dst = e->get()->call(p_frame.instance, p_args, p_argcount, err);
            return err.error == Variant::CallError::CALL_OK;
        }
    }
    const bool is_init = p_name == OVScriptLanguage::get_singleton()->strings._init;
    if (gds->native.is_valid()) {
        if (is_init) return true;
        MethodBind* mb = ClassDB::get_method(gds->native->get_name(), p_name);
        if (!mb || !p_frame.instance) return false;
        *r_dst = mb->call(p_frame.instance->owner, p_args, p_argcount, err);
        return err.error == Variant::CallError::CALL_OK;
    }
    return is_init;
}

Variant OVScriptFunction::_yield(Frame& p_frame, int p_ip, bool p_signal, Variant* p_object,
                                 Variant* p_signal_name) const {
    Ref<OVScriptFunctionState> gdfs = memnew(OVScriptFunctionState);
    gdfs->function = this;
    gdfs->state.stack.resize(int(p_frame.frame_size));
    Variant* saved = reinterpret_cast<Variant*>(gdfs->state.stack.ptrw());
    for (int i = 0; i < stack_size; i++) memnew_placement(&saved[i], Variant(p_frame.stack[i]));
    gdfs->state.stack_size = stack_size;
    if (!p_frame.self_made && p_frame.instance) p_frame.self = Variant(p_frame.instance->owner);
    p_frame.self_made = true;
    gdfs->state.self = p_frame.self;
    gdfs->state.frame_size = p_frame.frame_size;
    gdfs->state.script = script;
    gdfs->state.ip = p_ip + (p_signal ? 3 : 1);
    gdfs->state.line = p_frame.line;
    gdfs->state.instance = p_frame.instance;
    gdfs->state.defarg = p_frame.defarg;
    {
        MutexGuard guard(OVScriptLanguage::get_singleton()->lock);
        script->pending_func_states.add(&gdfs->script_link);
        if (p_frame.instance) p_frame.instance->pending_func_states.add(&gdfs->instance_link);
    }
    const Variant state_value = Variant(gdfs.ptr());
    if (p_signal) {
        // A freed, null or non-object value has nothing to connect to: the
        // state comes back unconnected and no signal will resume it.
        Object* obj = ovscript_vm_live_object(p_object);
        if (obj) {
            Vector<Variant> binds;
            binds.push_back(state_value);
            obj->connect(StringName(String(*p_signal_name)), gdfs.ptr(), "_signal_callback", binds,
                         Object::CONNECT_ONESHOT);
        }
    }
    return state_value;
}

Variant OVScriptFunction::call(OVScriptInstance* p_instance, const Variant** p_args, int p_argcount,
                               Variant::CallError& r_err, CallState* p_state) const {
    Variant ret;
    _call(p_instance, p_args, p_argcount, r_err, p_state, ret);
    return ret;
}

// A copy made in a slot's raw memory.
static inline __attribute__((always_inline)) void ovscript_vm_make_copy(Variant* r_slot, const Variant& p_src) {
    switch (p_src.get_type()) {
        case Variant::INT: memnew_placement(r_slot, Variant(VariantPayload::int_value(p_src))); return;
        case Variant::REAL: memnew_placement(r_slot, Variant(VariantPayload::real_value(p_src))); return;
        default: memnew_placement(r_slot, Variant(p_src)); return;
    }
}

static inline void ovscript_vm_clear(Variant& r_value) {
    if (r_value.get_type() != Variant::NIL) r_value.clear();
}

void OVScriptFunction::_call(OVScriptInstance* p_instance, const Variant** p_args, int p_argcount,
                             Variant::CallError& r_err, CallState* p_state, Variant& r_ret) const {
    if (!code_ptr) {
        ovscript_vm_clear(r_ret);
        return;
    }
    r_err.error = Variant::CallError::CALL_OK;

    if (unlikely(ovscript_call_depth >= MAX_CALL_DEPTH)) {
        // Runaway recursion: this call and every one below it end with nil.
        ovscript_vm_clear(r_ret);
        ERR_FAIL_MSG("Stack overflow (stack size: " + itos(MAX_CALL_DEPTH) +
                     "). Check for infinite recursion in your script.");
    }

    Frame frame;
    frame.state = p_state;
    if (p_state) {
        frame.stack = reinterpret_cast<Variant*>(p_state->stack.ptrw());
        frame.frame_size = p_state->frame_size;
        frame.call_args = call_size ? reinterpret_cast<const Variant**>(
                                          reinterpret_cast<uint8_t*>(frame.stack) + sizeof(Variant) * stack_size)
                                    : nullptr;
        frame.line = p_state->line;
        frame.ip = p_state->ip;
        frame.defarg = p_state->defarg;
        frame.instance = p_state->instance;
        frame.script = p_state->script;
        frame.self = p_state->self;
        frame.self_made = true;
        ovscript_call_depth++;
        _run(frame, r_ret);
        ovscript_call_depth--;
        return;
    }

    if (p_argcount > argument_count) {
        r_err.error = Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
        r_err.argument = argument_count;
        return;
    }
    if (p_argcount < argument_count - default_argument_count) {
        r_err.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_err.argument = argument_count - default_argument_count;
        return;
    }
    frame.defarg = argument_count - p_argcount;
    frame.frame_size = uint32_t(sizeof(Variant) * stack_size + sizeof(Variant*) * call_size);
    uint8_t* block = frame.frame_size ? static_cast<uint8_t*>(alloca(frame.frame_size)) : nullptr;
    frame.stack = reinterpret_cast<Variant*>(block);
    frame.call_args = call_size ? reinterpret_cast<const Variant**>(block + sizeof(Variant) * stack_size) : nullptr;

    // Untyped arguments are made in their slots at once; every other slot
    // starts nil.
    const OVScriptDataType* types = argument_types.ptr();
    const int given = MIN(p_argcount, stack_size);
    for (int i = 0; i < given; i++) {
        if (types[i].has_type) {
            memnew_placement(&frame.stack[i], Variant);
        } else {
            ovscript_vm_make_copy(&frame.stack[i], *p_args[i]);
        }
    }
    for (int i = given; i < stack_size; i++) memnew_placement(&frame.stack[i], Variant);
    for (int i = 0; i < given; i++) {
        const OVScriptDataType& type = types[i];
        if (!type.has_type) continue;
        if (!type.is_type(*p_args[i], true)) {
            if (type.is_type(Variant(), true)) continue; // an object type: starts as nil
            r_err.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
            r_err.argument = i;
            r_err.expected = type.kind == OVScriptDataType::BUILTIN ? type.builtin_type : Variant::OBJECT;
            for (int j = 0; j < stack_size; j++) frame.stack[j].~Variant();
            return;
        }
        if (type.kind == OVScriptDataType::BUILTIN) {
            if (p_args[i]->get_type() == type.builtin_type) {
                ovscript_vm_copy(frame.stack[i], *p_args[i]);
            } else {
                Variant::CallError construct_err;
                frame.stack[i] = Variant::construct(type.builtin_type, &p_args[i], 1, construct_err);
            }
        } else {
            frame.stack[i] = *p_args[i];
        }
    }

    if (p_instance) {
        frame.instance = p_instance;
        frame.script = p_instance->script.ptr();
    } else {
        frame.script = script;
    }
    frame.line = initial_line;

    ovscript_call_depth++;
    _run(frame, r_ret);
    ovscript_call_depth--;
    for (int i = 0; i < stack_size; i++) {
        if (!ovscript_vm_plain(frame.stack[i])) frame.stack[i].~Variant();
    }
}

// Frame slots, literals and members are decoded in place; every other mode
// (and every bad word, and a member beyond an older instance's slots) goes
// through _get_variant.
#define OVS_OPERAND(m_v, m_ofs)                                                        \
    Variant* m_v;                                                                      \
    {                                                                                  \
        const int word_ = code_ptr[ip + (m_ofs)];                                      \
        const uint32_t mode_ = uint32_t(word_) >> ADDR_BITS;                           \
        if (likely(mode_ == ADDR_TYPE_STACK || mode_ == ADDR_TYPE_STACK_VARIABLE)) {   \
            m_v = &stack[word_ & ADDR_MASK];                                           \
        } else if (mode_ == ADDR_TYPE_LOCAL_CONSTANT) {                                \
            m_v = const_cast<Variant*>(&constants_ptr[word_ & ADDR_MASK]);             \
        } else if (mode_ == ADDR_TYPE_MEMBER && frame.instance &&                      \
                   (m_v = frame.instance->member_at(word_ & ADDR_MASK)) != nullptr) {  \
        } else {                                                                       \
            m_v = _get_variant(word_, frame);                                          \
            if (unlikely(!m_v)) goto exit_failure;                                     \
        }                                                                              \
    }

// A plain jump to the one computed jump: leaving a handler's scope by a
// plain jump runs the destructors of its locals, which a computed jump
// would skip.
#define OVS_DISPATCH() goto next_instruction
// The computed jump straight from a handler, for handlers whose live locals
// at that point need no destruction: each has its own jump, which the
// processor predicts by the handler it leaves.
#define OVS_NEXT() goto* dispatch[code_ptr[ip]]

void OVScriptFunction::_run(Frame& frame, Variant& r_ret) const {
    static const void* dispatch[OPCODE_MAX] = {
        &&op_operator, &&op_extends_test, &&op_is_builtin, &&op_set, &&op_get, &&op_set_named, &&op_get_named,
        &&op_set_member, &&op_get_member, &&op_assign, &&op_assign_true, &&op_assign_false,
        &&op_assign_typed_builtin, &&op_assign_typed_native, &&op_assign_typed_script, &&op_cast_to_builtin,
        &&op_cast_to_native, &&op_cast_to_script, &&op_construct, &&op_construct_array, &&op_construct_dictionary,
        &&op_call, &&op_call_return, &&op_call_built_in, &&op_end, &&op_call_self_base, &&op_yield,
        &&op_yield_signal, &&op_yield_resume, &&op_jump, &&op_jump_if, &&op_jump_if_not, &&op_jump_to_def_argument,
        &&op_return, &&op_iterate_begin, &&op_iterate, &&op_nop2, &&op_nop, &&op_line, &&op_end,
    };
    // The code and literals are read through locals: the compiler cannot
    // tell that calls made by handlers leave the record's fields alone.
    const int* const code_ptr = this->code_ptr;
    const Variant* const constants_ptr = this->constants_ptr;
    int ip = frame.ip;
    bool returned = false;
    Variant* const stack = frame.stack;
    const Variant** const argptrs = frame.call_args;

    // While a debugger exists, the call is a level of the debugger's stack.
    OVScriptLanguage* const language = OVScriptLanguage::get_singleton();
    bool level_recorded = false;
    if (unlikely(language->debug_records_levels())) {
        OVScriptLanguage::StackLevel level;
        level.stack = stack;
        level.function = this;
        level.instance = frame.instance;
        level.ip = &ip;
        level.line = &frame.line;
        level_recorded = language->debug_enter_level(level);
    }

next_instruction:
    goto* dispatch[code_ptr[ip]];

op_operator: {
    const Variant::Operator op = Variant::Operator(code_ptr[ip + 1]);
    OVS_OPERAND(a, 2);
    OVS_OPERAND(b, 3);
    OVS_OPERAND(dst, 4);
    // Numbers take a short way for the common operators, with the same
    // results as the value operations.
    if (ovscript_vm_number_op(op, *a, *b, *dst)) {
        // The instruction that most often follows takes its result at
        // once: an assignment of it, a conditional jump on it, or its
        // return. The result slot is written all the same.
        ip += 5;
        const int next = code_ptr[ip];
        const int result_word = code_ptr[ip - 1];
        if (next == OPCODE_ASSIGN && code_ptr[ip + 2] == result_word) {
            OVS_OPERAND(target, 1);
            ovscript_vm_copy(*target, *dst);
            ip += 3;
        } else if (next == OPCODE_JUMP_IF_NOT && code_ptr[ip + 1] == result_word) {
            ip = !ovscript_vm_truth(*dst) ? code_ptr[ip + 2] : ip + 3;
        } else if (next == OPCODE_JUMP_IF && code_ptr[ip + 1] == result_word) {
            ip = ovscript_vm_truth(*dst) ? code_ptr[ip + 2] : ip + 3;
        } else if (next == OPCODE_RETURN && code_ptr[ip + 1] == result_word) {
            ovscript_vm_copy(r_ret, *dst);
            returned = true;
            goto exit_normal;
        }
        OVS_NEXT();
    }
    if (op == Variant::OP_ADD && a->get_type() == Variant::STRING && b->get_type() == Variant::STRING && a != b &&
        code_ptr[ip + 5] == OPCODE_ASSIGN && code_ptr[ip + 6] == code_ptr[ip + 2] &&
        code_ptr[ip + 7] == code_ptr[ip + 4] && (uint32_t(code_ptr[ip + 4]) >> ADDR_BITS) == ADDR_TYPE_STACK) {
        // s += t on a text: the sum is assigned straight back to the text it
        // was read from, through a temporary nothing else reads. Appending in
        // place gives the same text without building a new one; texts are
        // values, so no other holder of the old text sees a change.
        VariantPayload::get<String>(*a) += VariantPayload::get<String>(*b);
        ip += 8;
        OVS_NEXT();
    }
    {
        bool valid;
        Variant::evaluate(op, *a, *b, *dst, valid);
    }
    ip += 5;
    OVS_NEXT();
}
op_extends_test: {
    OVS_OPERAND(a, 1);
    OVS_OPERAND(b, 2);
    OVS_OPERAND(dst, 3);
    bool extends_ok = false;
    Object* obj = ovscript_vm_live_object(a);
    Object* class_obj = ovscript_vm_live_object(b);
    if (obj && class_obj) {
        if (OVScript* scr = Object::cast_to<OVScript>(class_obj)) {
            ScriptInstance* si = obj->get_script_instance();
            if (si && si->get_language() == OVScriptLanguage::get_singleton()) {
                for (OVScript* cmp = static_cast<OVScriptInstance*>(si)->script.ptr(); cmp; cmp = cmp->_base) {
                    if (cmp == scr) {
                        extends_ok = true;
                        break;
                    }
                }
            }
        } else if (OVScriptNativeClass* nc = Object::cast_to<OVScriptNativeClass>(class_obj)) {
            extends_ok = ClassDB::is_parent_class(obj->get_class_name(), nc->get_name());
        }
    }
    *dst = extends_ok;
    ip += 4;
    OVS_DISPATCH();
}
op_is_builtin: {
    OVS_OPERAND(value, 1);
    const Variant::Type var_type = Variant::Type(code_ptr[ip + 2]);
    OVS_OPERAND(dst, 3);
    *dst = value->get_type() == var_type;
    ip += 4;
    OVS_NEXT();
}
op_set: {
    OVS_OPERAND(dst, 1);
    OVS_OPERAND(index, 2);
    OVS_OPERAND(value, 3);
    if (dst->get_type() == Variant::DICTIONARY) {
        // The element of the key, made when new, takes the value, as the
        // value's write would.
        VariantPayload::get<Dictionary>(*dst)[*index] = *value;
        ip += 4;
        OVS_NEXT();
    }
    bool valid;
    dst->set(*index, *value, &valid);
    ip += 4;
    OVS_NEXT();
}
op_get: {
    OVS_OPERAND(src, 1);
    OVS_OPERAND(index, 2);
    OVS_OPERAND(dst, 3);
    if (src->get_type() == Variant::DICTIONARY && dst != src) {
        // A dictionary's element is copied out where it lies, as the value's
        // read would (a missing key gives nil).
        const Variant* found = VariantPayload::get<Dictionary>(*src).getptr(*index);
        if (found) {
            ovscript_vm_copy(*dst, *found);
        } else {
            *dst = Variant();
        }
        ip += 4;
        OVS_NEXT();
    }
    bool valid;
    // Read into a temporary: the destination may be the source itself.
    Variant ret = src->get(*index, &valid);
    *dst = ret;
    ip += 4;
    OVS_DISPATCH();
}
op_set_named: {
    OVS_OPERAND(dst, 1);
    OVS_OPERAND(value, 3);
    bool valid;
    dst->set_named(global_names_ptr[code_ptr[ip + 2]], *value, &valid);
    ip += 4;
    OVS_NEXT();
}
op_get_named: {
    OVS_OPERAND(src, 1);
    OVS_OPERAND(dst, 3);
    bool valid;
    Variant ret = src->get_named(global_names_ptr[code_ptr[ip + 2]], &valid);
    *dst = ret;
    ip += 4;
    OVS_DISPATCH();
}
op_set_member: {
    OVS_OPERAND(value, 2);
    if (unlikely(!frame.instance)) goto exit_failure;
    bool valid;
    ClassDB::set_property(frame.instance->owner, global_names_ptr[code_ptr[ip + 1]], *value, &valid);
    ip += 3;
    OVS_NEXT();
}
op_get_member: {
    OVS_OPERAND(dst, 2);
    if (unlikely(!frame.instance)) goto exit_failure;
    ClassDB::get_property(frame.instance->owner, global_names_ptr[code_ptr[ip + 1]], *dst);
    ip += 3;
    OVS_NEXT();
}
op_assign: {
    OVS_OPERAND(dst, 1);
    OVS_OPERAND(src, 2);
    ovscript_vm_copy(*dst, *src);
    ip += 3;
    OVS_NEXT();
}
op_assign_true: {
    OVS_OPERAND(dst, 1);
    *dst = true;
    ip += 2;
    OVS_NEXT();
}
op_assign_false: {
    OVS_OPERAND(dst, 1);
    *dst = false;
    ip += 2;
    OVS_NEXT();
}
op_assign_typed_builtin: {
    const Variant::Type var_type = Variant::Type(code_ptr[ip + 1]);
    OVS_OPERAND(dst, 2);
    OVS_OPERAND(src, 3);
    if (src->get_type() == var_type) {
        *dst = *src;
    } else {
        Variant::CallError err;
        const Variant* arg = src;
        Variant converted = Variant::construct(var_type, &arg, 1, err);
        *dst = converted;
    }
    ip += 4;
    OVS_DISPATCH();
}
op_assign_typed_native:
op_assign_typed_script: {
    OVS_OPERAND(dst, 2);
    OVS_OPERAND(src, 3);
    *dst = *src;
    ip += 4;
    OVS_DISPATCH();
}
op_cast_to_builtin: {
    const Variant::Type to_type = Variant::Type(code_ptr[ip + 1]);
    OVS_OPERAND(src, 2);
    OVS_OPERAND(dst, 3);
    Variant::CallError err;
    const Variant* arg = src;
    Variant converted = Variant::construct(to_type, &arg, 1, err);
    *dst = converted;
    ip += 4;
    OVS_DISPATCH();
}
op_cast_to_native: {
    OVS_OPERAND(to_type, 1);
    OVS_OPERAND(src, 2);
    OVS_OPERAND(dst, 3);
    OVScriptNativeClass* nc = Object::cast_to<OVScriptNativeClass>(ovscript_vm_live_object(to_type));
    Object* src_obj = ovscript_vm_live_object(src);
    if (!src_obj || (nc && ClassDB::is_parent_class(src_obj->get_class_name(), nc->get_name()))) {
        *dst = *src;
    } else {
        *dst = Variant();
    }
    ip += 4;
    OVS_DISPATCH();
}
op_cast_to_script: {
    OVS_OPERAND(to_type, 1);
    OVS_OPERAND(src, 2);
    OVS_OPERAND(dst, 3);
    Script* base_type = Object::cast_to<Script>(ovscript_vm_live_object(to_type));
    Variant result;
    Object* src_obj = ovscript_vm_live_object(src);
    if (src_obj && src_obj->get_script_instance()) {
        for (Ref<Script> scr = src_obj->get_script_instance()->get_script(); scr.is_valid();
             scr = scr->get_base_script()) {
            if (scr.ptr() == base_type) {
                result = *src;
                break;
            }
        }
    }
    *dst = result;
    ip += 4;
    OVS_DISPATCH();
}
op_construct: {
    const Variant::Type t = Variant::Type(code_ptr[ip + 1]);
    const int argc = code_ptr[ip + 2];
    for (int i = 0; i < argc; i++) {
        OVS_OPERAND(v, 3 + i);
        argptrs[i] = v;
    }
    OVS_OPERAND(dst, 3 + argc);
    Variant::CallError err;
    Variant made = Variant::construct(t, argptrs, argc, err);
    *dst = made;
    ip += 4 + argc;
    OVS_DISPATCH();
}
op_construct_array: {
    const int argc = code_ptr[ip + 1];
    Array array;
    array.resize(argc);
    for (int i = 0; i < argc; i++) {
        OVS_OPERAND(v, 2 + i);
        array[i] = *v;
    }
    OVS_OPERAND(dst, 2 + argc);
    *dst = array;
    ip += 3 + argc;
    OVS_DISPATCH();
}
op_construct_dictionary: {
    const int argc = code_ptr[ip + 1];
    Dictionary dict;
    for (int i = 0; i < argc; i++) {
        OVS_OPERAND(k, 2 + i * 2);
        OVS_OPERAND(v, 2 + i * 2 + 1);
        dict[*k] = *v;
    }
    OVS_OPERAND(dst, 2 + argc * 2);
    *dst = dict;
    ip += 3 + argc * 2;
    OVS_DISPATCH();
}
op_call:
op_call_return: {
    const bool call_ret = code_ptr[ip] == OPCODE_CALL_RETURN;
    const int argc = code_ptr[ip + 1];
    const StringName& methodname = global_names_ptr[code_ptr[ip + 3]];
    for (int i = 0; i < argc; i++) {
        OVS_OPERAND(v, 4 + i);
        argptrs[i] = v;
    }
    Variant::CallError err;
    Variant* ret = nullptr;
    if (call_ret) {
        OVS_OPERAND(dst, 4 + argc);
        ret = dst;
    }
    if ((uint32_t(code_ptr[ip + 2]) >> ADDR_BITS) == ADDR_TYPE_SELF && frame.instance) {
        // A call on self goes straight to the script's function when the
        // chain has one, else to the owner, as the value's call would,
        // without making the self value.
        const OVScriptFunction* target = nullptr;
        for (const OVScript* sptr = object_names::is_free(methodname) ? nullptr : frame.instance->script.ptr();
             sptr && !target; sptr = sptr->_base) {
            if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(methodname))
                target = e->get();
        }
        if (target) {
            // The returned value goes straight into the destination; the
            // arguments, which may share its slot, are in the callee's frame
            // by then.
            if (ret) {
                target->_call(frame.instance, argptrs, argc, err, nullptr, *ret);
            } else {
                Variant discarded;
                target->_call(frame.instance, argptrs, argc, err, nullptr, discarded);
            }
        } else {
            Variant result = frame.instance->owner->call(methodname, argptrs, argc, err);
            if (ret && err.error == Variant::CallError::CALL_OK) ovscript_vm_copy(*ret, result);
        }
    } else {
        OVS_OPERAND(base, 2);
        // A method of a script of this language on another object runs as
        // the object's call would run it: its script chain answers first.
        Object* obj = base->get_type() == Variant::OBJECT ? ovscript_vm_live_object(base) : nullptr;
        ScriptInstance* si = obj ? obj->get_script_instance() : nullptr;
        const OVScriptFunction* target = nullptr;
        if (si && si->get_language() == language && !object_names::is_free(methodname)) {
            for (const OVScript* sptr = static_cast<OVScriptInstance*>(si)->script.ptr(); sptr && !target;
                 sptr = sptr->_base) {
                if (const Map<StringName, OVScriptFunction*>::Element* e = sptr->member_functions.find(methodname))
                    target = e->get();
            }
        }
        if (!target) {
            base->call_ptr(methodname, argptrs, argc, ret, err);
        } else if (ret && ret != base) {
            target->_call(static_cast<OVScriptInstance*>(si), argptrs, argc, err, nullptr, *ret);
        } else {
            // The destination holds the object itself: it is written only
            // once the call is over, as the value's call would.
            Variant result;
            target->_call(static_cast<OVScriptInstance*>(si), argptrs, argc, err, nullptr, result);
            if (ret && err.error == Variant::CallError::CALL_OK) ovscript_vm_copy(*ret, result);
        }
    }
    ip += 5 + argc;
    OVS_NEXT();
}
op_call_built_in: {
    const OVScriptFunctions::Function func = OVScriptFunctions::Function(code_ptr[ip + 1]);
    const int argc = code_ptr[ip + 2];
    for (int i = 0; i < argc; i++) {
        OVS_OPERAND(v, 3 + i);
        argptrs[i] = v;
    }
    OVS_OPERAND(dst, 3 + argc);
    Variant::CallError err;
    Variant ret;
    ovscript_call_builtin(func, argptrs, argc, ret, err);
    *dst = ret;
    ip += 4 + argc;
    OVS_DISPATCH();
}
op_call_self_base: {
    const StringName& methodname = global_names_ptr[code_ptr[ip + 1]];
    const int argc = code_ptr[ip + 2];
    for (int i = 0; i < argc; i++) {
        OVS_OPERAND(v, 3 + i);
        argptrs[i] = v;
    }
    OVS_OPERAND(dst, 3 + argc);
    if (!_call_base(frame, methodname, argptrs, argc, dst)) goto exit_failure;
    ip += 4 + argc;
    OVS_DISPATCH();
}
op_yield:
op_yield_signal: {
    const bool is_signal = code_ptr[ip] == OPCODE_YIELD_SIGNAL;
    Variant* object = nullptr;
    Variant* signal = nullptr;
    if (is_signal) {
        object = _get_variant(code_ptr[ip + 1], frame);
        signal = _get_variant(code_ptr[ip + 2], frame);
        if (!object || !signal) goto exit_failure;
    }
    r_ret = _yield(frame, ip, is_signal, object, signal);
    returned = true;
    goto exit_normal;
}
op_yield_resume: {
    if (unlikely(!frame.state)) goto exit_failure;
    OVS_OPERAND(result, 1);
    *result = frame.state->result;
    ip += 2;
    OVS_DISPATCH();
}
op_jump: {
    ip = code_ptr[ip + 1];
    OVS_NEXT();
}
op_jump_if: {
    OVS_OPERAND(test, 1);
    ip = ovscript_vm_truth(*test) ? code_ptr[ip + 2] : ip + 3;
    OVS_NEXT();
}
op_jump_if_not: {
    OVS_OPERAND(test, 1);
    ip = !ovscript_vm_truth(*test) ? code_ptr[ip + 2] : ip + 3;
    OVS_NEXT();
}
op_jump_to_def_argument: {
    ip = default_argument_ptr[frame.defarg];
    OVS_NEXT();
}
op_return: {
    OVS_OPERAND(r, 1);
    ovscript_vm_copy(r_ret, *r);
    returned = true;
    goto exit_normal;
}
op_iterate_begin:
op_iterate: {
    const bool begin = code_ptr[ip] == OPCODE_ITERATE_BEGIN;
    OVS_OPERAND(counter, 1);
    OVS_OPERAND(container, 2);
    if (container->get_type() == Variant::INT && (begin || counter->get_type() == Variant::INT)) {
        // Counting up to an int (a range() loop): the value's iteration
        // without its calls; the position stops short of wrapping.
        const int64_t count = VariantPayload::int_value(*container);
        int64_t k = 0;
        bool more;
        if (begin) {
            ovscript_vm_set_int(*counter, 0);
            more = count > 0;
        } else {
            more = !__builtin_add_overflow(VariantPayload::int_value(*counter), int64_t(1), &k) && k < count;
            if (more) ovscript_vm_set_int(*counter, k);
        }
        if (!more) {
            ip = code_ptr[ip + 3];
        } else {
            OVS_OPERAND(iterator, 4);
            ovscript_vm_set_int(*iterator, k);
            ip += 5;
        }
        OVS_NEXT();
    }
    bool valid;
    const bool more = begin ? container->iter_init(*counter, valid) : container->iter_next(*counter, valid);
    if (!more) {
        ip = code_ptr[ip + 3];
    } else {
        OVS_OPERAND(iterator, 4);
        Variant item = container->iter_get(*counter, valid);
        *iterator = item;
        ip += 5;
    }
    OVS_DISPATCH();
}
op_nop2:
    ip += 3;
    OVS_NEXT();
op_nop:
    ip += 1;
    OVS_NEXT();
op_line: {
    frame.line = code_ptr[ip + 1];
    ip += 2;
    if (ScriptDebugger* debugger = ScriptDebugger::get_singleton()) {
        if (debugger->line_stops(frame.line, source)) language->debug_break("Breakpoint", true);
        debugger->line_poll();
    }
    OVS_NEXT();
}
op_end:
    goto exit_normal;

exit_failure:
exit_normal:
    if (level_recorded) language->debug_leave_level();
    // A resumed call's slots live on in its state and are cleared here; a
    // new call's slots are destroyed by its caller right after.
    if (frame.state) {
        for (int i = 0; i < stack_size; i++) {
            if (frame.stack[i].get_type() != Variant::NIL) frame.stack[i].clear();
        }
    }
    if (!returned) ovscript_vm_clear(r_ret);
}
