#include "modules/ovscript/ovscript_builtin_call.h"

#include <atomic>

static std::atomic<OVScriptBuiltinCall> ovscript_builtin_call_fn{nullptr};

void ovscript_set_builtin_call(OVScriptBuiltinCall p_call) { ovscript_builtin_call_fn.store(p_call); }

OVScriptBuiltinCall ovscript_get_builtin_call() { return ovscript_builtin_call_fn.load(); }

void ovscript_call_builtin(OVScriptFunctions::Function p_func, const Variant** p_args, int p_arg_count,
                           Variant& r_ret, Variant::CallError& r_error) {
    const OVScriptBuiltinCall call = ovscript_builtin_call_fn.load(std::memory_order_relaxed);
    if (!call) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return;
    }
    call(p_func, p_args, p_arg_count, r_ret, r_error);
}
