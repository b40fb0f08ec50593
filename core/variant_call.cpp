// Calls on values by method name. The built-in methods of each type join
// here with the method tables; until then an OBJECT value answers through
// its object and every other type has no methods.

#include "core/object.h"
#include "core/variant.h"

Variant Variant::call(const StringName& p_method, const Variant** p_args, int p_argcount, CallError& r_error) {
    r_error.error = CallError::CALL_OK;
    if (type == OBJECT) {
        Object* obj = operator Object*();
        if (!obj) {
            r_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return Variant();
        }
        return obj->call(p_method, p_args, p_argcount, r_error);
    }
    r_error.error = CallError::CALL_ERROR_INVALID_METHOD;
    return Variant();
}
