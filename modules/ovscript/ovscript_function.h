#pragma once

// One compiled function: its word code, the tables the code refers to, the
// frame dimensions and the declared types; the interpreter that runs it
// (call); and the state object that a suspended call (yield) lives on in.

#include "core/list.h"
#include "core/pair.h"
#include "core/reference.h"
#include "core/self_list.h"
#include "core/string_name.h"
#include "core/variant.h"
#include "core/vector.h"
#include "modules/ovscript/ovscript_data_type.h"

class OVScript;
class OVScriptInstance;
class OVScriptFunctionState;

class OVScriptFunction {
public:
    enum Opcode {
        OPCODE_OPERATOR,
        OPCODE_EXTENDS_TEST,
        OPCODE_IS_BUILTIN,
        OPCODE_SET,
        OPCODE_GET,
        OPCODE_SET_NAMED,
        OPCODE_GET_NAMED,
        OPCODE_SET_MEMBER,
        OPCODE_GET_MEMBER,
        OPCODE_ASSIGN,
        OPCODE_ASSIGN_TRUE,
        OPCODE_ASSIGN_FALSE,
        OPCODE_ASSIGN_TYPED_BUILTIN,
        OPCODE_ASSIGN_TYPED_NATIVE,
        OPCODE_ASSIGN_TYPED_SCRIPT,
        OPCODE_CAST_TO_BUILTIN,
        OPCODE_CAST_TO_NATIVE,
        OPCODE_CAST_TO_SCRIPT,
        OPCODE_CONSTRUCT,
        OPCODE_CONSTRUCT_ARRAY,
        OPCODE_CONSTRUCT_DICTIONARY,
        OPCODE_CALL,
        OPCODE_CALL_RETURN,
        OPCODE_CALL_BUILT_IN,
        OPCODE_STOP,
        OPCODE_CALL_SELF_BASE,
        OPCODE_YIELD,
        OPCODE_YIELD_SIGNAL,
        OPCODE_YIELD_RESUME,
        OPCODE_JUMP,
        OPCODE_JUMP_IF,
        OPCODE_JUMP_IF_NOT,
        OPCODE_JUMP_TO_DEF_ARGUMENT,
        OPCODE_RETURN,
        OPCODE_ITERATE_BEGIN,
        OPCODE_ITERATE,
        OPCODE_NOP2,
        OPCODE_NOP,
        OPCODE_LINE,
        OPCODE_END,
        OPCODE_MAX,
    };

    enum Address {
        ADDR_BITS = 24,
        ADDR_MASK = (1 << ADDR_BITS) - 1,
        ADDR_TYPE_MASK = ~ADDR_MASK,
        ADDR_TYPE_SELF = 0,
        ADDR_TYPE_CLASS = 1,
        ADDR_TYPE_MEMBER = 2,
        ADDR_TYPE_CLASS_CONSTANT = 3,
        ADDR_TYPE_LOCAL_CONSTANT = 4,
        ADDR_TYPE_STACK = 5,
        ADDR_TYPE_STACK_VARIABLE = 6,
        ADDR_TYPE_GLOBAL = 7,
        ADDR_TYPE_NIL = 9,
    };

    // Script calls nested deeper than this on one thread end with a script
    // error: every call keeps its frame on the native stack, and this depth
    // stays well within the smallest thread stack the engine makes.
    static constexpr int MAX_CALL_DEPTH = 1024;

    struct StackDebug {
        int line = 0;
        int slot = 0;
        bool added = false;
        StringName identifier;
    };

    // The saved frame of a suspended call.
    struct CallState {
        OVScript* script = nullptr;
        OVScriptInstance* instance = nullptr;
        Vector<uint8_t> stack;
        int stack_size = 0;
        Variant self;
        uint32_t frame_size = 0;
        int ip = 0;
        int line = 0;
        int defarg = 0;
        Variant result;
    };

private:
    friend class OVScriptCompiler;

    StringName source;
    mutable Variant nil_value;
    const Variant* constants_ptr = nullptr;
    int constant_count = 0;
    const StringName* global_names_ptr = nullptr;
    int global_name_count = 0;
    const int* default_argument_ptr = nullptr;
    int default_argument_count = 0;
    const int* code_ptr = nullptr;
    int code_size = 0;
    int argument_count = 0;
    int stack_size = 0;
    int call_size = 0;
    int initial_line = 0;
    bool is_static_func = false;
    int rpc_mode = 0;
    OVScript* script = nullptr;
    StringName name;
    Vector<Variant> constants;
    Vector<StringName> global_names;
    Vector<int> default_arguments;
    Vector<int> code;
    Vector<OVScriptDataType> argument_types;
    OVScriptDataType return_type;
    List<StackDebug> stack_debug;

    // The value an address word designates in this frame, or null (reported)
    // for a word the compiler never writes.
    struct Frame;
    Variant* _get_variant(int p_address, Frame& p_frame) const;
    // The suspension of a call: the state copied from the frame, linked into
    // the pending lists and (for a signal) connected.
    Variant _yield(Frame& p_frame, int p_ip, bool p_signal, Variant* p_object, Variant* p_signal_name) const;
    bool _call_base(Frame& p_frame, const StringName& p_name, const Variant** p_args, int p_argcount,
                    Variant* r_dst) const;
    void _run(Frame& p_frame, Variant& r_ret) const;
    // A call whose returned value (or state) goes straight into r_ret, which
    // is left alone when the call is not entered (no code, entry failures).
    void _call(OVScriptInstance* p_instance, const Variant** p_args, int p_argcount, Variant::CallError& r_err,
               CallState* p_state, Variant& r_ret) const;

public:
    const StringName& get_name() const { return name; }
    const StringName& get_source() const { return source; }
    OVScript* get_script() const { return script; }
    bool is_static() const { return is_static_func; }
    int get_rpc_mode() const { return rpc_mode; }
    int get_argument_count() const { return argument_count; }
    int get_default_argument_count() const { return default_argument_count; }
    int get_max_stack_size() const { return stack_size; }
    int get_call_size() const { return call_size; }
    int get_initial_line() const { return initial_line; }
    const int* get_code() const { return code_ptr; }
    int get_code_size() const { return code_size; }
    Variant get_constant(int p_idx) const;
    StringName get_global_name(int p_idx) const;
    int get_default_argument_addr(int p_idx) const;
    OVScriptDataType get_return_type() const { return return_type; }
    OVScriptDataType get_argument_type(int p_idx) const;
    const List<StackDebug>& get_stack_debug() const { return stack_debug; }
    // The locals in their slots at p_line, as the debugger shows them.
    void debug_get_stack_member_state(int p_line, List<Pair<StringName, int>>* r_stackvars) const;

    // Runs a new call (p_state null) or resumes a suspended one.
    Variant call(OVScriptInstance* p_instance, const Variant** p_args, int p_argcount, Variant::CallError& r_err,
                 CallState* p_state = nullptr) const;

    OVScriptFunction();
    ~OVScriptFunction();
};

class OVScriptFunctionState : public Reference {
    ORVCLASS(OVScriptFunctionState, Reference);

    friend class OVScriptFunction;
    friend class OVScript;
    friend class OVScriptInstance;

    const OVScriptFunction* function = nullptr;
    OVScriptFunction::CallState state;
    Ref<OVScriptFunctionState> origin_state;
    SelfList<OVScriptFunctionState> script_link;
    SelfList<OVScriptFunctionState> instance_link;

    Variant _signal_callback(const Variant** p_args, int p_argcount, Variant::CallError& r_error);

protected:
    static void _bind_methods();

public:
    bool is_valid(bool p_extended_check = false) const;
    Variant resume(const Variant& p_arg = Variant());
    // Destroys the saved values; the state can then never resume.
    void _clear_stack();

    OVScriptFunctionState();
    ~OVScriptFunctionState();
};
