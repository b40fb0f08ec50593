// range(): an Array of ints counting from a start to an end by a step.

#include "core/array.h"
#include "core/translation.h"
#include "modules/ovscript/ovscript_functions_call.h"

namespace {

// Counts and values are computed on 64 bits: a difference of two 32-bit
// bounds may not fit 32 bits, and the array's size must.
bool ovrange_fill(int64_t p_from, int64_t p_count, int64_t p_step, Variant& r_ret, Variant::CallError& r_error) {
    Array array;
    if (p_count > 0) {
        if (p_count > INT32_MAX || array.resize(int(p_count)) != OK) {
            r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
            r_ret = Variant();
            return false;
        }
        int64_t value = p_from;
        for (int i = 0; i < int(p_count); i++) {
            array[i] = value;
            value += p_step;
        }
    }
    r_ret = array;
    return true;
}

} // namespace

void ovscript_builtins::call_range(const Variant** p_args, int p_arg_count, Variant& r_ret,
                                   Variant::CallError& r_error) {
    if (!check_count(p_arg_count, 1, 3, r_ret, r_error)) return;
    if (p_arg_count == 1) {
        const int64_t count = int32_t(*p_args[0]);
        ovrange_fill(0, count, 1, r_ret, r_error);
        return;
    }
    const int64_t from = int32_t(*p_args[0]);
    const int64_t to = int32_t(*p_args[1]);
    if (p_arg_count == 2) {
        ovrange_fill(from, to - from, 1, r_ret, r_error);
        return;
    }
    const int64_t step = int32_t(*p_args[2]);
    if (step == 0) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        r_ret = RTR("Step argument is zero!");
        return;
    }
    int64_t count = 0;
    if (step > 0 && from < to) count = (to - from - 1) / step + 1;
    if (step < 0 && from > to) count = (from - to - 1) / (-step) + 1;
    ovrange_fill(from, count, step, r_ret, r_error);
}
