#pragma once

// Shared by the files of the built-in functions: one entry per family, which
// OVScriptFunctions::call dispatches to, and the helpers that fill the error
// record. Every family entry takes the call's arguments unchanged; the count
// the signature demands has been checked before it is entered.

#include "modules/ovscript/ovscript_functions.h"

namespace ovscript_builtins {

using Function = OVScriptFunctions::Function;

// The least argument count of the function's signature (0 for vararg ones).
int required_arguments(Function p_func);

// Numbers 0 to 36 and 43 to 54 except the random ones.
void call_math(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
               Variant::CallError& r_error);
// randomize, randi, randf, rand_range, seed, rand_seed.
void call_random(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                 Variant::CallError& r_error);
void call_range(const Variant** p_args, int p_arg_count, Variant& r_ret, Variant::CallError& r_error);
// weakref, funcref, instance_from_id, is_instance_valid, convert, typeof,
// type_exists, hash, deep_equal, len.
void call_object(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                 Variant::CallError& r_error);
// char, ord, str, Color8, ColorN.
void call_text(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
               Variant::CallError& r_error);
// The print family, push_error, push_warning, print_stack, get_stack.
void call_output(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                 Variant::CallError& r_error);
// var2str, str2var, var2bytes, bytes2var, load.
void call_serialize(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                    Variant::CallError& r_error);
// validate_json, parse_json, to_json.
void call_json(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
               Variant::CallError& r_error);
// inst2dict, dict2inst.
void call_instance(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                   Variant::CallError& r_error);

// The text of every argument (as str() converts it), p_separator between them.
String join_text(const Variant** p_args, int p_arg_count, const String& p_separator);

inline void fail_argument(Variant::CallError& r_error, int p_argument, Variant::Type p_expected) {
    r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
    r_error.argument = p_argument;
    r_error.expected = p_expected;
}

// Invalid argument without touching the expected type (the caller's value stays).
inline void fail_argument_position(Variant::CallError& r_error, int p_argument) {
    r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
    r_error.argument = p_argument;
}

inline void fail_count(Variant::CallError& r_error, Variant::CallError::Error p_kind, int p_argument) {
    r_error.error = p_kind;
    r_error.argument = p_argument;
}

// Checks count bounds as the table of checks lists them, in order: too few
// first, then too many. Writes the record and a Nil result on failure.
inline bool check_count(int p_arg_count, int p_min, int p_max, Variant& r_ret, Variant::CallError& r_error) {
    if (p_arg_count < p_min) {
        fail_count(r_error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, p_min);
        r_ret = Variant();
        return false;
    }
    if (p_arg_count > p_max) {
        fail_count(r_error, Variant::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, p_max);
        r_ret = Variant();
        return false;
    }
    return true;
}

// Fails with invalid argument unless the argument has the type; Nil result.
inline bool check_type(const Variant** p_args, int p_index, Variant::Type p_type, Variant::Type p_expected,
                       Variant& r_ret, Variant::CallError& r_error) {
    if (p_args[p_index]->get_type() == p_type) return true;
    fail_argument(r_error, p_index, p_expected);
    r_ret = Variant();
    return false;
}

} // namespace ovscript_builtins
