// The built-ins that print, report errors and warnings, and describe the
// script call stack.

#include "core/array.h"
#include "core/dictionary.h"
#include "core/error_macros.h"
#include "core/os/os.h"
#include "core/print_string.h"
#include "modules/ovscript/ovscript_functions_call.h"
#include "modules/ovscript/ovscript_functions_host.h"

namespace {

using ovscript_builtins::join_text;

// The language whose debugger stack the built-ins describe; null while the
// language is not running, which reads as an empty stack.
ScriptLanguage* ovoutput_stack_language() {
    OVScriptFunctionsHost* host = OVScriptFunctions::get_host();
    return host ? host->get_language() : nullptr;
}

int ovoutput_stack_count(ScriptLanguage* p_language) {
    return p_language ? p_language->debug_get_stack_level_count() : 0;
}

String ovoutput_debug_suffix() {
    ScriptLanguage* language = ovoutput_stack_language();
    if (ovoutput_stack_count(language) <= 0) return String();
    const String source = language->debug_get_stack_level_source(0);
    const int line = language->debug_get_stack_level_line(0);
    const String function = language->debug_get_stack_level_function(0);
    return "\n   At: " + source + ":" + itos(line) + ":" + function + "()";
}

void ovoutput_print_stack() {
    ScriptLanguage* language = ovoutput_stack_language();
    // The count is asked again before every level, as printing may change it.
    for (int i = 0; i < ovoutput_stack_count(language); i++) {
        const String source = language->debug_get_stack_level_source(i);
        const int line = language->debug_get_stack_level_line(i);
        const String function = language->debug_get_stack_level_function(i);
        print_line("Frame " + itos(i) + " - " + source + ":" + itos(line) + " in function '" + function + "'");
    }
}

Array ovoutput_get_stack() {
    ScriptLanguage* language = ovoutput_stack_language();
    Array stack;
    for (int i = 0; i < ovoutput_stack_count(language); i++) {
        Dictionary frame;
        frame["source"] = language->debug_get_stack_level_source(i);
        frame["function"] = language->debug_get_stack_level_function(i);
        frame["line"] = language->debug_get_stack_level_line(i);
        stack.push_back(frame);
    }
    return stack;
}

void ovoutput_push(const Variant** p_args, ErrorHandlerType p_type, Variant& r_ret, Variant::CallError& r_error) {
    if (!ovscript_builtins::check_type(p_args, 0, Variant::STRING, Variant::STRING, r_ret, r_error)) return;
    _err_print_error("call", __FILE__, __LINE__, String(*p_args[0]), p_type);
    r_ret = Variant();
}

} // namespace

void ovscript_builtins::call_output(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                                    Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    switch (p_func) {
        case F::TEXT_PRINT: print_line(join_text(p_args, p_arg_count, String())); break;
        case F::TEXT_PRINT_TABBED: print_line(join_text(p_args, p_arg_count, "\t")); break;
        case F::TEXT_PRINT_SPACED: print_line(join_text(p_args, p_arg_count, " ")); break;
        case F::TEXT_PRINTERR: print_error(join_text(p_args, p_arg_count, String())); break;
        case F::TEXT_PRINTRAW: {
            // Straight to the OS's loggers: no line end, no print switch, no handlers.
            const String text = join_text(p_args, p_arg_count, String());
            if (OS* os = OS::get_singleton()) os->print("%s", text.utf8().get_data());
            break;
        }
        case F::TEXT_PRINT_DEBUG: print_line(join_text(p_args, p_arg_count, String()) + ovoutput_debug_suffix()); break;
        case F::PUSH_ERROR: ovoutput_push(p_args, ERR_HANDLER_ERROR, r_ret, r_error); return;
        case F::PUSH_WARNING: ovoutput_push(p_args, ERR_HANDLER_WARNING, r_ret, r_error); return;
        case F::PRINT_STACK: ovoutput_print_stack(); break;
        case F::GET_STACK: r_ret = ovoutput_get_stack(); return;
        default: return;
    }
    r_ret = Variant();
}
