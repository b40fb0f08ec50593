#include "modules/ovscript/ovscript_functions.h"

#include "core/error_macros.h"
#include "modules/ovscript/ovscript_functions_call.h"

#include <atomic>

namespace {

const char* const ovscript_function_names[OVScriptFunctions::FUNC_MAX] = {
    "sin", "cos", "tan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "sqrt", "fmod", "fposmod",
    "posmod", "floor", "ceil", "round", "abs", "sign", "pow", "log", "exp", "is_nan", "is_inf",
    "is_equal_approx", "is_zero_approx", "ease", "decimals", "step_decimals", "stepify", "lerp", "lerp_angle",
    "inverse_lerp", "range_lerp", "smoothstep", "move_toward", "dectime", "randomize", "randi", "randf",
    "rand_range", "seed", "rand_seed", "deg2rad", "rad2deg", "linear2db", "db2linear", "polar2cartesian",
    "cartesian2polar", "wrapi", "wrapf", "max", "min", "clamp", "nearest_po2", "weakref", "funcref", "convert",
    "typeof", "type_exists", "char", "ord", "str", "print", "printt", "prints", "printerr", "printraw",
    "print_debug", "push_error", "push_warning", "var2str", "str2var", "var2bytes", "bytes2var", "range", "load",
    "inst2dict", "dict2inst", "validate_json", "parse_json", "to_json", "hash", "Color8", "ColorN", "print_stack",
    "get_stack", "instance_from_id", "len", "is_instance_valid", "deep_equal",
};

} // namespace

const char* OVScriptFunctions::get_func_name(Function p_func) {
    if (unsigned(p_func) >= unsigned(FUNC_MAX)) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, int64_t(p_func), FUNC_MAX, "p_func", "FUNC_MAX");
        return "";
    }
    return ovscript_function_names[p_func];
}

bool OVScriptFunctions::is_deterministic(Function p_func) {
    const unsigned f = unsigned(p_func);
    if (f <= MATH_ISINF) return true;
    if (f >= MATH_EASE && f <= MATH_LERP) return true;
    if (f >= MATH_INVERSE_LERP && f <= MATH_DECTIME) return true;
    if (f >= MATH_DEG2RAD && f <= LOGIC_NEAREST_PO2) return true;
    if (f >= TYPE_CONVERT && f <= TEXT_STR) return true;
    return f == COLOR8 || f == LEN;
}

namespace {

std::atomic<OVScriptFunctionsHost*> ovscript_functions_host{nullptr};

void ovscript_dispatch(OVScriptFunctions::Function p_func, const Variant** p_args, int p_arg_count,
                       Variant& r_ret, Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    switch (p_func) {
        case F::MATH_RANDOMIZE:
        case F::MATH_RAND:
        case F::MATH_RANDF:
        case F::MATH_RANDOM:
        case F::MATH_SEED:
        case F::MATH_RANDSEED: ovscript_builtins::call_random(p_func, p_args, p_arg_count, r_ret, r_error); return;
        case F::GEN_RANGE: ovscript_builtins::call_range(p_args, p_arg_count, r_ret, r_error); return;
        case F::OBJ_WEAKREF:
        case F::FUNC_FUNCREF:
        case F::TYPE_CONVERT:
        case F::TYPE_OF:
        case F::TYPE_EXISTS:
        case F::HASH:
        case F::INSTANCE_FROM_ID:
        case F::LEN:
        case F::IS_INSTANCE_VALID:
        case F::DEEP_EQUAL: ovscript_builtins::call_object(p_func, p_args, p_arg_count, r_ret, r_error); return;
        case F::TEXT_CHAR:
        case F::TEXT_ORD:
        case F::TEXT_STR:
        case F::COLOR8:
        case F::COLORN: ovscript_builtins::call_text(p_func, p_args, p_arg_count, r_ret, r_error); return;
        case F::TEXT_PRINT:
        case F::TEXT_PRINT_TABBED:
        case F::TEXT_PRINT_SPACED:
        case F::TEXT_PRINTERR:
        case F::TEXT_PRINTRAW:
        case F::TEXT_PRINT_DEBUG:
        case F::PUSH_ERROR:
        case F::PUSH_WARNING:
        case F::PRINT_STACK:
        case F::GET_STACK: ovscript_builtins::call_output(p_func, p_args, p_arg_count, r_ret, r_error); return;
        case F::VAR_TO_STR:
        case F::STR_TO_VAR:
        case F::VAR_TO_BYTES:
        case F::BYTES_TO_VAR:
        case F::RESOURCE_LOAD: ovscript_builtins::call_serialize(p_func, p_args, p_arg_count, r_ret, r_error); return;
        case F::VALIDATE_JSON:
        case F::PARSE_JSON:
        case F::TO_JSON: ovscript_builtins::call_json(p_func, p_args, p_arg_count, r_ret, r_error); return;
        case F::INST2DICT:
        case F::DICT2INST: ovscript_builtins::call_instance(p_func, p_args, p_arg_count, r_ret, r_error); return;
        default: ovscript_builtins::call_math(p_func, p_args, p_arg_count, r_ret, r_error); return;
    }
}

} // namespace

void OVScriptFunctions::call(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                             Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_OK;
    if (unsigned(p_func) > unsigned(FUNC_MAX)) return;
    if (p_func == FUNC_MAX) {
        ERR_FAIL();
    }
    // Neither the parser nor the interpreter refuses a short call of a fixed
    // signature, so it is refused here, before any missing argument is read.
    const int required = ovscript_builtins::required_arguments(p_func);
    if (p_arg_count < required) {
        ovscript_builtins::fail_count(r_error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, required);
        r_ret = Variant();
        return;
    }
    ovscript_dispatch(p_func, p_args, p_arg_count, r_ret, r_error);
}

void OVScriptFunctions::set_host(OVScriptFunctionsHost* p_host) {
    ovscript_functions_host.store(p_host, std::memory_order_release);
}

OVScriptFunctionsHost* OVScriptFunctions::get_host() {
    return ovscript_functions_host.load(std::memory_order_acquire);
}
