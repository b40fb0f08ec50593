#include "modules/ovscript/ovscript_functions.h"

#include "core/error_macros.h"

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
