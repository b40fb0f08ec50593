// The signatures of the built-ins as tools and the parser's type checks see
// them, and the least argument count the call insists on before a built-in
// reads its arguments. One table serves both, so they cannot disagree.

#include "modules/ovscript/ovscript_functions.h"

#include "core/error_macros.h"
#include "modules/ovscript/ovscript_functions_call.h"

namespace {

constexpr Variant::Type SIG_NIL = Variant::NIL;
constexpr Variant::Type SIG_B = Variant::BOOL;
constexpr Variant::Type SIG_I = Variant::INT;
constexpr Variant::Type SIG_F = Variant::REAL;
constexpr Variant::Type SIG_S = Variant::STRING;
constexpr Variant::Type SIG_O = Variant::OBJECT;
constexpr Variant::Type SIG_D = Variant::DICTIONARY;

// A Nil-typed slot with this usage stands for any value; without it a Nil
// argument is untyped and a Nil return means "returns nothing".
constexpr uint32_t SIG_ANY_USAGE = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE;

struct OVScriptSignatureRow {
    int8_t arg_count;         // declared arguments; -1 for vararg
    Variant::Type args[5];    // their types
    uint8_t any_args;         // bit i: argument i is "any"
    Variant::Type ret;        // return type
    bool ret_any;             // a Nil return that stands for any value
    const char* ret_class;    // class name of an object return, or null
    int8_t default_count;     // trailing arguments with defaults
};

#define SIG1(a) 1, {a}
#define SIG2(a, b) 2, {a, b}
#define SIG3(a, b, c) 3, {a, b, c}

const OVScriptSignatureRow ovscript_signatures[OVScriptFunctions::FUNC_MAX] = {
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // sin
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // cos
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // tan
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // sinh
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // cosh
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // tanh
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // asin
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // acos
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // atan
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // atan2
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // sqrt
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // fmod
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // fposmod
    {SIG2(SIG_I, SIG_I), 0, SIG_I, false, nullptr, 0},               // posmod
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // floor
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // ceil
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // round
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // abs
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // sign
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // pow
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // log
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // exp
    {SIG1(SIG_F), 0, SIG_B, false, nullptr, 0},                      // is_nan
    {SIG1(SIG_F), 0, SIG_B, false, nullptr, 0},                      // is_inf
    {SIG2(SIG_F, SIG_F), 0, SIG_B, false, nullptr, 0},               // is_equal_approx
    {SIG1(SIG_F), 0, SIG_B, false, nullptr, 0},                      // is_zero_approx
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // ease
    {SIG1(SIG_F), 0, SIG_I, false, nullptr, 0},                      // decimals
    {SIG1(SIG_F), 0, SIG_I, false, nullptr, 0},                      // step_decimals
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // stepify
    {SIG3(SIG_NIL, SIG_NIL, SIG_F), 0, SIG_NIL, true, nullptr, 0},   // lerp
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // lerp_angle
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // inverse_lerp
    {5, {SIG_F, SIG_F, SIG_F, SIG_F, SIG_F}, 0, SIG_F, false, nullptr, 0}, // range_lerp
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // smoothstep
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // move_toward
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // dectime
    {0, {}, 0, SIG_NIL, false, nullptr, 0},                          // randomize
    {0, {}, 0, SIG_I, false, nullptr, 0},                            // randi
    {0, {}, 0, SIG_F, false, nullptr, 0},                            // randf
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // rand_range
    {SIG1(SIG_I), 0, SIG_NIL, false, nullptr, 0},                    // seed
    {SIG1(SIG_I), 0, Variant::ARRAY, false, nullptr, 0},             // rand_seed
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // deg2rad
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // rad2deg
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // linear2db
    {SIG1(SIG_F), 0, SIG_F, false, nullptr, 0},                      // db2linear
    {SIG2(SIG_F, SIG_F), 0, Variant::VECTOR2, false, nullptr, 0},    // polar2cartesian
    {SIG2(SIG_F, SIG_F), 0, Variant::VECTOR2, false, nullptr, 0},    // cartesian2polar
    {SIG3(SIG_I, SIG_I, SIG_I), 0, SIG_I, false, nullptr, 0},        // wrapi
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // wrapf
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // max
    {SIG2(SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},               // min
    {SIG3(SIG_F, SIG_F, SIG_F), 0, SIG_F, false, nullptr, 0},        // clamp
    {SIG1(SIG_I), 0, SIG_I, false, nullptr, 0},                      // nearest_po2
    {SIG1(SIG_O), 0, SIG_O, false, "WeakRef", 0},                    // weakref
    {SIG2(SIG_O, SIG_S), 0, SIG_O, false, "FuncRef", 0},             // funcref
    {SIG2(SIG_NIL, SIG_I), 1, SIG_NIL, true, nullptr, 0},            // convert
    {SIG1(SIG_NIL), 1, SIG_I, false, nullptr, 0},                    // typeof
    {SIG1(SIG_S), 0, SIG_B, false, nullptr, 0},                      // type_exists
    {SIG1(SIG_I), 0, SIG_S, false, nullptr, 0},                      // char
    {SIG1(SIG_S), 0, SIG_I, false, nullptr, 0},                      // ord
    {-1, {}, 0, SIG_S, false, nullptr, 0},                           // str
    {-1, {}, 0, SIG_NIL, false, nullptr, 0},                         // print
    {-1, {}, 0, SIG_NIL, false, nullptr, 0},                         // printt
    {-1, {}, 0, SIG_NIL, false, nullptr, 0},                         // prints
    {-1, {}, 0, SIG_NIL, false, nullptr, 0},                         // printerr
    {-1, {}, 0, SIG_NIL, false, nullptr, 0},                         // printraw
    {-1, {}, 0, SIG_NIL, false, nullptr, 0},                         // print_debug
    {SIG1(SIG_S), 0, SIG_NIL, false, nullptr, 0},                    // push_error
    {SIG1(SIG_S), 0, SIG_NIL, false, nullptr, 0},                    // push_warning
    {SIG1(SIG_NIL), 1, SIG_S, false, nullptr, 0},                    // var2str
    {SIG1(SIG_S), 0, SIG_NIL, true, nullptr, 0},                     // str2var
    {SIG2(SIG_NIL, SIG_B), 1, Variant::POOL_BYTE_ARRAY, false, nullptr, 1}, // var2bytes
    {SIG2(Variant::POOL_BYTE_ARRAY, SIG_B), 0, SIG_NIL, true, nullptr, 1},   // bytes2var
    {-1, {}, 0, Variant::ARRAY, false, nullptr, 0},                  // range
    {SIG1(SIG_S), 0, SIG_O, false, "Resource", 0},                   // load
    {SIG1(SIG_O), 0, SIG_D, false, nullptr, 0},                      // inst2dict
    {SIG1(SIG_D), 0, SIG_O, false, nullptr, 0},                      // dict2inst
    {SIG1(SIG_S), 0, SIG_S, false, nullptr, 0},                      // validate_json
    {SIG1(SIG_S), 0, SIG_NIL, true, nullptr, 0},                     // parse_json
    {SIG1(SIG_NIL), 1, SIG_S, false, nullptr, 0},                    // to_json
    {SIG1(SIG_NIL), 1, SIG_I, false, nullptr, 0},                    // hash
    {4, {SIG_I, SIG_I, SIG_I, SIG_I}, 0, Variant::COLOR, false, nullptr, 1}, // Color8
    {SIG2(SIG_S, SIG_F), 0, Variant::COLOR, false, nullptr, 1},      // ColorN
    {0, {}, 0, SIG_NIL, false, nullptr, 0},                          // print_stack
    {0, {}, 0, Variant::ARRAY, false, nullptr, 0},                   // get_stack
    {SIG1(SIG_I), 0, SIG_O, false, nullptr, 0},                      // instance_from_id
    {SIG1(SIG_NIL), 1, SIG_I, false, nullptr, 0},                    // len
    {SIG1(SIG_O), 0, SIG_B, false, nullptr, 0},                      // is_instance_valid
    {SIG2(SIG_NIL, SIG_NIL), 0, SIG_B, false, nullptr, 0},           // deep_equal
};

#undef SIG1
#undef SIG2
#undef SIG3

// The defaults of the four functions that have any, last value for the last argument.
Vector<Variant> ovscript_signature_defaults(OVScriptFunctions::Function p_func) {
    Vector<Variant> defaults;
    switch (p_func) {
        case OVScriptFunctions::VAR_TO_BYTES:
        case OVScriptFunctions::BYTES_TO_VAR: defaults.push_back(false); break;
        case OVScriptFunctions::COLOR8: defaults.push_back(255); break;
        case OVScriptFunctions::COLORN: defaults.push_back(1.0); break;
        default: break;
    }
    return defaults;
}

} // namespace

MethodInfo OVScriptFunctions::get_info(Function p_func) {
    MethodInfo mi;
    mi.return_value.usage = SIG_ANY_USAGE;
    if (unsigned(p_func) >= unsigned(FUNC_MAX)) {
        ERR_FAIL_V_MSG(mi, "Trying to get info of invalid builtin method.");
    }
    const OVScriptSignatureRow& row = ovscript_signatures[p_func];
    mi.name = get_func_name(p_func);
    for (int i = 0; i < row.arg_count; i++) {
        PropertyInfo arg;
        arg.type = row.args[i];
        arg.usage = (row.any_args & (1u << i)) ? SIG_ANY_USAGE : uint32_t(PROPERTY_USAGE_DEFAULT);
        mi.arguments.push_back(arg);
    }
    mi.return_value = PropertyInfo();
    mi.return_value.type = row.ret;
    mi.return_value.usage = row.ret_any ? SIG_ANY_USAGE : uint32_t(PROPERTY_USAGE_DEFAULT);
    if (row.ret_class) mi.return_value.class_name = row.ret_class;
    mi.flags = METHOD_FLAG_NORMAL | (row.arg_count < 0 ? METHOD_FLAG_VARARG : 0);
    mi.default_arguments = ovscript_signature_defaults(p_func);
    return mi;
}

int ovscript_builtins::required_arguments(OVScriptFunctions::Function p_func) {
    const OVScriptSignatureRow& row = ovscript_signatures[p_func];
    if (row.arg_count < 0) return 0; // vararg functions check their own counts
    return row.arg_count - row.default_count;
}

void OVScriptFunctions::get_public_functions(List<MethodInfo>* p_functions) {
    for (int i = 0; i < FUNC_MAX; i++) p_functions->push_back(get_info(Function(i)));

    MethodInfo preload;
    preload.name = "preload";
    preload.arguments.push_back(PropertyInfo(Variant::STRING, "path"));
    preload.return_value = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
    p_functions->push_back(preload);

    MethodInfo yield;
    yield.name = "yield";
    yield.arguments.push_back(PropertyInfo(Variant::OBJECT, "object"));
    yield.arguments.push_back(PropertyInfo(Variant::STRING, "signal"));
    yield.default_arguments.push_back(Variant());
    yield.default_arguments.push_back(String());
    yield.return_value = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "OVScriptFunctionState");
    p_functions->push_back(yield);

    MethodInfo assert_form;
    assert_form.name = "assert";
    assert_form.arguments.push_back(PropertyInfo(Variant::BOOL, "condition"));
    assert_form.arguments.push_back(PropertyInfo(Variant::STRING, "message"));
    assert_form.default_arguments.push_back(String());
    p_functions->push_back(assert_form);
}

void OVScriptFunctions::get_public_constants(List<Pair<String, Variant>>* p_constants) {
    // INF and NAN come from 32-bit patterns: a quiet NaN with no payload.
    const uint32_t inf_bits = 0x7f800000u;
    const uint32_t nan_bits = 0x7fc00000u;
    float inf_value, nan_value;
    memcpy(&inf_value, &inf_bits, sizeof(float));
    memcpy(&nan_value, &nan_bits, sizeof(float));
    p_constants->push_back(Pair<String, Variant>("PI", 3.141592653589793));
    p_constants->push_back(Pair<String, Variant>("TAU", 6.283185307179586));
    p_constants->push_back(Pair<String, Variant>("INF", double(inf_value)));
    p_constants->push_back(Pair<String, Variant>("NAN", double(nan_value)));
}
