// The JSON built-ins: validate_json, parse_json and to_json.

#include "core/error_macros.h"
#include "core/io/json.h"
#include "modules/ovscript/ovscript_functions_call.h"

void ovscript_builtins::call_json(Function p_func, const Variant** p_args, int, Variant& r_ret,
                                  Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    if (p_func == F::TO_JSON) {
        r_ret = JSON::print(*p_args[0], "", true);
        return;
    }
    if (!check_type(p_args, 0, Variant::STRING, Variant::STRING, r_ret, r_error)) return;
    const String text = *p_args[0];
    String error_text;
    int error_line = 0;
    const Error err = JSON::parse(text, r_ret, error_text, error_line);
    if (p_func == F::VALIDATE_JSON) {
        r_ret = err == OK ? String() : itos(error_line) + ":" + error_text;
        return;
    }
    if (err != OK) {
        r_ret = Variant();
        _err_print_error("call", __FILE__, __LINE__,
                         vformat("Error parsing JSON at line %s: %s", itos(error_line), error_text));
    }
}
