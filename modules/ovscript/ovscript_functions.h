#pragma once

// The catalogue of the language's built-in functions: their fixed numbers
// (stored in token streams and bytecode, so never renumbered), their names
// as scripts write them, their signatures, which of them depend only on
// their arguments, and the call that runs one of them.

#include "core/list.h"
#include "core/pair.h"
#include "core/property_info.h"
#include "core/typedefs.h"
#include "core/ustring.h"
#include "core/variant.h"

class OVScriptFunctionsHost;

class OVScriptFunctions {
public:
    enum Function {
        MATH_SIN,
        MATH_COS,
        MATH_TAN,
        MATH_SINH,
        MATH_COSH,
        MATH_TANH,
        MATH_ASIN,
        MATH_ACOS,
        MATH_ATAN,
        MATH_ATAN2,
        MATH_SQRT,
        MATH_FMOD,
        MATH_FPOSMOD,
        MATH_POSMOD,
        MATH_FLOOR,
        MATH_CEIL,
        MATH_ROUND,
        MATH_ABS,
        MATH_SIGN,
        MATH_POW,
        MATH_LOG,
        MATH_EXP,
        MATH_ISNAN,
        MATH_ISINF,
        MATH_ISEQUALAPPROX,
        MATH_ISZEROAPPROX,
        MATH_EASE,
        MATH_DECIMALS,
        MATH_STEP_DECIMALS,
        MATH_STEPIFY,
        MATH_LERP,
        MATH_LERP_ANGLE,
        MATH_INVERSE_LERP,
        MATH_RANGE_LERP,
        MATH_SMOOTHSTEP,
        MATH_MOVE_TOWARD,
        MATH_DECTIME,
        MATH_RANDOMIZE,
        MATH_RAND,
        MATH_RANDF,
        MATH_RANDOM,
        MATH_SEED,
        MATH_RANDSEED,
        MATH_DEG2RAD,
        MATH_RAD2DEG,
        MATH_LINEAR2DB,
        MATH_DB2LINEAR,
        MATH_POLAR2CARTESIAN,
        MATH_CARTESIAN2POLAR,
        MATH_WRAP,
        MATH_WRAPF,
        LOGIC_MAX,
        LOGIC_MIN,
        LOGIC_CLAMP,
        LOGIC_NEAREST_PO2,
        OBJ_WEAKREF,
        FUNC_FUNCREF,
        TYPE_CONVERT,
        TYPE_OF,
        TYPE_EXISTS,
        TEXT_CHAR,
        TEXT_ORD,
        TEXT_STR,
        TEXT_PRINT,
        TEXT_PRINT_TABBED,
        TEXT_PRINT_SPACED,
        TEXT_PRINTERR,
        TEXT_PRINTRAW,
        TEXT_PRINT_DEBUG,
        PUSH_ERROR,
        PUSH_WARNING,
        VAR_TO_STR,
        STR_TO_VAR,
        VAR_TO_BYTES,
        BYTES_TO_VAR,
        GEN_RANGE,
        RESOURCE_LOAD,
        INST2DICT,
        DICT2INST,
        VALIDATE_JSON,
        PARSE_JSON,
        TO_JSON,
        HASH,
        COLOR8,
        COLORN,
        PRINT_STACK,
        GET_STACK,
        INSTANCE_FROM_ID,
        LEN,
        IS_INSTANCE_VALID,
        DEEP_EQUAL,
        FUNC_MAX
    };

    // The name scripts write; "" with an index report outside 0 to 90.
    static const char* get_func_name(Function p_func);
    // True when a call with constant arguments may be replaced by its result
    // at compile time; false, silently, for any number outside the catalogue.
    static bool is_deterministic(Function p_func);
    // The signature tools and the parser's type checks see, built afresh.
    static MethodInfo get_info(Function p_func);

    // Runs one built-in. The outcome is r_ret and r_error; a failed check
    // leaves its kind, argument and expected type in r_error and the
    // function's failure value (Nil or a message) in r_ret. A call with
    // fewer arguments than the signature asks is refused as too few before
    // the function reads any.
    static void call(Function p_func, const Variant** p_args, int p_arg_count, Variant& r_ret,
                     Variant::CallError& r_error);

    // What the language object lists for editors and the debugger: the 91
    // signatures then the keyword forms preload, yield and assert (appended
    // after what the list holds), and the constants PI, TAU, INF and NAN.
    static void get_public_functions(List<MethodInfo>* p_functions);
    static void get_public_constants(List<Pair<String, Variant>>* p_constants);
    // The 1-based line of the top-level `func` definition of p_function in
    // p_code, or -1 (also when the text does not tokenize that far).
    static int find_function(const String& p_function, const String& p_code);

    // The language object the stack built-ins and the instance dictionaries
    // consult (see ovscript_functions_host.h); the language sets itself when
    // it starts and clears it when it goes. Without one the call stack is
    // empty and no object counts as an instance of this language.
    static void set_host(OVScriptFunctionsHost* p_host);
    static OVScriptFunctionsHost* get_host();
};
