#pragma once

// The interpreter's road to the built-in functions. The catalogue's call is
// installed by the module's registration; until then (and in programs that
// never register the module) a built-in call fails as an invalid method.

#include "core/variant.h"
#include "modules/ovscript/ovscript_functions.h"

typedef void (*OVScriptBuiltinCall)(OVScriptFunctions::Function p_func, const Variant** p_args, int p_arg_count,
                                    Variant& r_ret, Variant::CallError& r_error);

void ovscript_set_builtin_call(OVScriptBuiltinCall p_call);
OVScriptBuiltinCall ovscript_get_builtin_call();
void ovscript_call_builtin(OVScriptFunctions::Function p_func, const Variant** p_args, int p_arg_count,
                           Variant& r_ret, Variant::CallError& r_error);
