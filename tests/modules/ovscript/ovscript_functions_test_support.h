#pragma once

// Shared by the tests of the built-in functions: one call with its whole
// outcome (result and error record), so a table row states arguments,
// result and error together.

#include <initializer_list>
#include <string>
#include <vector>

#include "modules/ovscript/ovscript_functions.h"
#include "tests/modules/ovscript/ovscript_test_support.h"

namespace orvik::test::ovscript {

struct BuiltinOutcome {
    Variant result;
    Variant::CallError error;
};

// Calls a built-in with the values as arguments; the record starts with
// argument -7 and expected type RID, so a test sees which fields a failure
// writes.
inline BuiltinOutcome call_builtin(OVScriptFunctions::Function p_func, std::initializer_list<Variant> p_args) {
    std::vector<Variant> args(p_args);
    std::vector<const Variant*> ptrs;
    for (const Variant& v : args) ptrs.push_back(&v);
    BuiltinOutcome out;
    out.error.argument = -7;
    out.error.expected = Variant::RID;
    OVScriptFunctions::call(p_func, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), out.result, out.error);
    return out;
}

inline std::string describe_error(const Variant::CallError& p_error) {
    switch (p_error.error) {
        case Variant::CallError::CALL_OK: return "ok";
        case Variant::CallError::CALL_ERROR_INVALID_METHOD: return "invalid method";
        case Variant::CallError::CALL_ERROR_INVALID_ARGUMENT:
            return "invalid argument " + std::to_string(p_error.argument) + " " +
                   to_std(Variant::get_type_name(p_error.expected));
        case Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
            return "too many " + std::to_string(p_error.argument);
        case Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS: return "too few " + std::to_string(p_error.argument);
        case Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL: return "instance is null";
    }
    return "?";
}

// "result => error", with the result as describe_value writes it.
inline std::string describe_outcome(const BuiltinOutcome& p_outcome) {
    return describe_value(p_outcome.result) + " => " + describe_error(p_outcome.error);
}

inline std::string describe_call(OVScriptFunctions::Function p_func, std::initializer_list<Variant> p_args) {
    return describe_outcome(call_builtin(p_func, p_args));
}

} // namespace orvik::test::ovscript
