// The message shown for a failed dynamic call: "'Class::method': reason".

#include "core/object.h"
#include "core/script_language.h"
#include "core/variant.h"

String Variant::get_call_error_text(Object* p_base, const StringName& p_method, const Variant** p_argptrs,
                                    int p_argcount, const CallError& p_error) {
    String err_text;
    switch (p_error.error) {
    case CallError::CALL_OK:
        return "Call OK";
    case CallError::CALL_ERROR_INVALID_METHOD:
        err_text = "Method not found.";
        break;
    case CallError::CALL_ERROR_INVALID_ARGUMENT: {
        const int arg = p_error.argument;
        // The argument index comes from the failed call; it must name one of the given values.
        const String from = (p_argptrs && arg >= 0 && arg < p_argcount)
                                ? get_type_name(p_argptrs[arg]->get_type())
                                : String("[missing argptr, type unknown]");
        err_text = "Cannot convert argument " + itos(int64_t(arg) + 1) + " from " + from + " to " +
                   get_type_name(p_error.expected) + ".";
        break;
    }
    case CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
    case CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
        err_text = "Method expected " + itos(p_error.argument) + " arguments, but called with " +
                   itos(p_argcount) + ".";
        break;
    case CallError::CALL_ERROR_INSTANCE_IS_NULL:
        err_text = "Instance is null";
        break;
    default:
        break;
    }
    String class_name = p_base ? p_base->get_class() : String();
    // A script loaded from a file names its file after the class.
    const Ref<Script> script = p_base ? Ref<Script>(p_base->get_script()) : Ref<Script>();
    if (script.is_valid() && script->get_path().is_resource_file()) {
        class_name += "(" + script->get_path().get_file() + ")";
    }
    return "'" + class_name + "::" + String(p_method) + "': " + err_text;
}
