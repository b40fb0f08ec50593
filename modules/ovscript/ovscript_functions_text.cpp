// The built-ins that build and take apart text (char, ord, str) and the two
// colour builders, Color8 and ColorN.

#include "core/color.h"
#include "core/translation.h"
#include "modules/ovscript/ovscript_functions_call.h"

namespace {

using ovscript_builtins::check_count;
using ovscript_builtins::fail_argument;

void ovtext_ord(const Variant& p_char, Variant& r_ret, Variant::CallError& r_error) {
    if (p_char.get_type() != Variant::STRING) {
        fail_argument(r_error, 0, Variant::STRING);
        r_ret = Variant();
        return;
    }
    const String text = p_char;
    if (text.length() != 1) {
        fail_argument(r_error, 0, Variant::STRING);
        r_ret = RTR("Expected a string of length 1 (a character).");
        return;
    }
    r_ret = int64_t(text[0]);
}

void ovtext_color8(const Variant** p_args, int p_arg_count, Variant& r_ret, Variant::CallError& r_error) {
    if (!check_count(p_arg_count, 3, 4, r_ret, r_error)) return;
    // Not clamped: Color8(510, 0, 0) is a colour with red 2.
    Color color(float(*p_args[0]) / 255.0f, float(*p_args[1]) / 255.0f, float(*p_args[2]) / 255.0f);
    if (p_arg_count == 4) color.a = float(*p_args[3]) / 255.0f;
    r_ret = color;
}

void ovtext_colorn(const Variant** p_args, int p_arg_count, Variant& r_ret, Variant::CallError& r_error) {
    if (!check_count(p_arg_count, 1, 2, r_ret, r_error)) return;
    if (p_args[0]->get_type() != Variant::STRING) {
        ovscript_builtins::fail_argument_position(r_error, 0);
        r_ret = Variant();
        return;
    }
    Color color = Color::named(*p_args[0]);
    if (p_arg_count == 2) color.a = float(*p_args[1]);
    r_ret = color;
}

} // namespace

String ovscript_builtins::join_text(const Variant** p_args, int p_arg_count, const String& p_separator) {
    String text;
    for (int i = 0; i < p_arg_count; i++) {
        if (i > 0) text += p_separator;
        text += String(*p_args[i]);
    }
    return text;
}

void ovscript_builtins::call_text(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                                  Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    switch (p_func) {
        case F::TEXT_CHAR: r_ret = String::chr(CharType(int32_t(*p_args[0]))); return;
        case F::TEXT_ORD: ovtext_ord(*p_args[0], r_ret, r_error); return;
        case F::TEXT_STR:
            if (p_arg_count < 1) {
                fail_count(r_error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 1);
                r_ret = Variant();
                return;
            }
            r_ret = join_text(p_args, p_arg_count, String());
            return;
        case F::COLOR8: ovtext_color8(p_args, p_arg_count, r_ret, r_error); return;
        case F::COLORN: ovtext_colorn(p_args, p_arg_count, r_ret, r_error); return;
        default: return;
    }
}
