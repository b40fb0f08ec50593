#include "core/math/expression.h"

#include <cfloat>

#include "core/class_db.h"
#include "core/color.h"
#include "core/func_ref.h"
#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/os/os.h"
#include "core/print_string.h"
#include "core/translation.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"

const char* Expression::func_name[Expression::FUNC_MAX] = {
    "sin",         "cos",          "tan",           "sinh",           "cosh",
    "tanh",        "asin",         "acos",          "atan",           "atan2",
    "sqrt",        "fmod",         "fposmod",       "posmod",         "floor",
    "ceil",        "round",        "abs",           "sign",           "pow",
    "log",         "exp",          "is_nan",        "is_inf",         "ease",
    "decimals",    "step_decimals", "stepify",      "lerp",           "lerp_angle",
    "inverse_lerp", "range_lerp",  "smoothstep",    "move_toward",    "dectime",
    "randomize",   "randi",        "randf",         "rand_range",     "seed",
    "rand_seed",   "deg2rad",      "rad2deg",       "linear2db",      "db2linear",
    "polar2cartesian", "cartesian2polar", "wrapi",  "wrapf",          "max",
    "min",         "clamp",        "nearest_po2",   "weakref",        "funcref",
    "convert",     "typeof",       "type_exists",   "char",           "ord",
    "str",         "print",        "printerr",      "printraw",       "var2str",
    "str2var",     "var2bytes",    "bytes2var",     "color_named",
};

namespace expression_builtins {

const int argument_counts[Expression::FUNC_MAX] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 2, // sin .. atan2
    1, 2, 2, 2, 1, 1, 1, 1, 1, 2, // sqrt .. pow
    1, 1, 1, 1, 2, 1, 1, 2, 3, 3, // log .. lerp_angle
    3, 5, 3, 3, 3, 0, 0, 0, 2, 1, // inverse_lerp .. seed
    1, 1, 1, 1, 1, 2, 2, 3, 3, 2, // rand_seed .. max
    2, 3, 1, 1, 2, 2, 1, 1, 1, 1, // min .. ord
    1, 1, 1, 1, 1, 1, 2, 2, 2,    // str .. color_named
};

constexpr double TAU_VALUE = 6.283185307179586;
constexpr double PI_VALUE = 3.141592653589793;
// Halves of a decibel step: 20 / ln(10) and its inverse.
constexpr double DB_PER_NEPER = 8.685889638065037;
constexpr double NEPER_PER_DB = 0.11512925464970228;
constexpr double CLOSE_TOLERANCE = 0.00001;

bool is_number(const Variant& p_value) {
    return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::REAL;
}

// Checks the first p_count arguments in order; the first one that is no
// number fails the call.
bool numbers(const Variant** p_inputs, int p_count, Variant::CallError& r_error) {
    for (int i = 0; i < p_count; i++) {
        if (!is_number(*p_inputs[i])) {
            r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
            r_error.argument = i;
            r_error.expected = Variant::REAL;
            return false;
        }
    }
    return true;
}

void reject(Variant::CallError& r_error, int p_argument, Variant::Type p_expected) {
    r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
    r_error.argument = p_argument;
    r_error.expected = p_expected;
}

bool close_to(double p_value, double p_target) {
    return p_value == p_target ||
           Math::abs(p_value - p_target) < MAX(CLOSE_TOLERANCE, Math::abs(p_value) * CLOSE_TOLERANCE);
}

// Named after the function it serves, which the division report names.
int64_t posmod(int64_t p_a, int64_t p_b) {
    ERR_FAIL_COND_V_MSG(p_b == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
    int64_t value = p_a % p_b;
    if ((value < 0 && p_b > 0) || (value > 0 && p_b < 0)) value += p_b;
    return value;
}

// Both differences may pass the 64-bit range: they wrap, as does the result.
int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
    int64_t range = int64_t(uint64_t(p_max) - uint64_t(p_min));
    if (range == 0) return p_min;
    // x rem -1 is 0, and computing it traps for the most negative x.
    if (range == -1) return p_min;
    int64_t offset = int64_t(uint64_t(p_value) - uint64_t(p_min)) % range;
    int64_t wrapped = int64_t(uint64_t(offset) + uint64_t(range)) % range;
    return int64_t(uint64_t(p_min) + uint64_t(wrapped));
}

double wrapf(double p_value, double p_min, double p_max) {
    double range = p_max - p_min;
    if (Math::abs(range) < CLOSE_TOLERANCE) return p_min;
    double result = p_value - range * Math::floor((p_value - p_min) / range);
    if (close_to(result, p_max)) return p_min;
    return result;
}

double smoothstep(double p_from, double p_to, double p_weight) {
    if (close_to(p_from, p_to)) return p_from;
    double x = (p_weight - p_from) / (p_to - p_from);
    if (x < 0.0) x = 0.0;
    if (x > 1.0) x = 1.0;
    return x * x * (3.0 - 2.0 * x);
}

double move_toward(double p_from, double p_to, double p_delta) {
    if (Math::abs(p_to - p_from) <= p_delta) return p_to;
    return p_from + (p_to - p_from < 0 ? -1.0 : 1.0) * p_delta;
}

double lerp_angle(double p_from, double p_to, double p_weight) {
    double difference = Math::fmod(p_to - p_from, TAU_VALUE);
    double distance = Math::fmod(2.0 * difference, TAU_VALUE) - difference;
    return p_from + distance * p_weight;
}

int64_t nearest_po2(const Variant& p_value) {
    uint32_t n = uint32_t(uint64_t(int64_t(p_value)));
    if (n == 0) return 0;
    n--;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n++; // wraps to 0 above 2^31
    return int64_t(n);
}

Variant abs_of(const Variant& p_value, Variant::CallError& r_error) {
    if (p_value.get_type() == Variant::INT) {
        int64_t i = p_value;
        uint64_t magnitude = uint64_t(i);
        if (i < 0) magnitude = 0 - magnitude; // the most negative value stays itself
        return int64_t(magnitude);
    }
    if (p_value.get_type() == Variant::REAL) return Math::abs(float(p_value));
    reject(r_error, 0, Variant::REAL);
    return Variant();
}

Variant sign_of(const Variant& p_value, Variant::CallError& r_error) {
    if (p_value.get_type() == Variant::INT) {
        int64_t i = p_value;
        return int64_t(i < 0 ? -1 : (i > 0 ? 1 : 0));
    }
    if (p_value.get_type() == Variant::REAL) {
        float f = p_value;
        return double(f < 0 ? -1.0 : (f > 0 ? 1.0 : 0.0));
    }
    reject(r_error, 0, Variant::REAL);
    return Variant();
}

// max (p_max true) or min of two values: ints stay ints, anything else is
// compared and returned as 32-bit floats.
Variant extreme_of(const Variant** p_inputs, bool p_max, Variant::CallError& r_error) {
    const Variant& a = *p_inputs[0];
    const Variant& b = *p_inputs[1];
    if (a.get_type() == Variant::INT && b.get_type() == Variant::INT) {
        int64_t x = a;
        int64_t y = b;
        return p_max ? MAX(x, y) : MIN(x, y);
    }
    if (!numbers(p_inputs, 2, r_error)) return Variant();
    float x = a;
    float y = b;
    if (p_max) return x > y ? x : y;
    return x < y ? x : y;
}

Variant clamp_of(const Variant** p_inputs, Variant::CallError& r_error) {
    if (p_inputs[0]->get_type() == Variant::INT && p_inputs[1]->get_type() == Variant::INT &&
        p_inputs[2]->get_type() == Variant::INT) {
        int64_t value = *p_inputs[0];
        int64_t lo = *p_inputs[1];
        int64_t hi = *p_inputs[2];
        return value < lo ? lo : (value > hi ? hi : value);
    }
    if (!numbers(p_inputs, 3, r_error)) return Variant();
    float value = *p_inputs[0];
    float lo = *p_inputs[1];
    float hi = *p_inputs[2];
    return lo > value ? lo : (hi < value ? hi : value);
}

Variant rand_seed(const Variant& p_seed) {
    uint64_t seed = p_seed;
    uint32_t draw = Math::rand_from_seed(&seed);
    Array result;
    result.resize(2);
    result[0] = int64_t(int32_t(draw));
    result[1] = int64_t(seed);
    return result;
}

Variant weakref_of(const Variant& p_object, Variant::CallError& r_error) {
    if (p_object.get_type() != Variant::OBJECT) {
        reject(r_error, 0, Variant::OBJECT);
        return Variant();
    }
    if (p_object.is_ref()) {
        Ref<Reference> target = p_object;
        if (target.is_null()) return Variant();
        Ref<WeakRef> weak(memnew(WeakRef));
        weak->set_ref(target);
        return weak;
    }
    Object* target = p_object;
    if (!target) return Variant();
    Ref<WeakRef> weak(memnew(WeakRef));
    weak->set_obj(target);
    return weak;
}

Variant funcref_of(const Variant** p_inputs, Variant::CallError& r_error) {
    if (p_inputs[0]->get_type() != Variant::OBJECT) {
        reject(r_error, 0, Variant::OBJECT);
        return Variant();
    }
    if (p_inputs[1]->get_type() != Variant::STRING && p_inputs[1]->get_type() != Variant::NODE_PATH) {
        reject(r_error, 1, Variant::STRING);
        return Variant();
    }
    Ref<FuncRef> ref(memnew(FuncRef));
    ref->set_instance(*p_inputs[0]);
    ref->set_function(StringName(String(*p_inputs[1])));
    return ref;
}

Variant convert_to(const Variant** p_inputs, Variant::CallError& r_error, String& r_error_str) {
    if (!numbers(p_inputs + 1, 1, r_error)) {
        r_error.argument = 1;
        return Variant();
    }
    int type = *p_inputs[1];
    if (type < 0 || type >= Variant::VARIANT_MAX) {
        r_error_str = RTR("Invalid type argument to convert(), use TYPE_* constants.");
        reject(r_error, 0, Variant::INT);
        return Variant();
    }
    return Variant::construct(Variant::Type(type), p_inputs, 1, r_error);
}

Variant ord_of(const Variant& p_text, Variant::CallError& r_error, String& r_error_str) {
    if (p_text.get_type() != Variant::STRING) {
        reject(r_error, 0, Variant::STRING);
        return Variant();
    }
    String text = p_text;
    if (text.length() != 1) {
        r_error_str = RTR("Expected a string of length 1 (a character).");
        reject(r_error, 0, Variant::STRING);
        return Variant();
    }
    return int64_t(text[0]);
}

void print_raw(const Variant& p_value) {
    CharString text = String(p_value).utf8();
    if (OS::get_singleton()) {
        OS::get_singleton()->print("%s", text.get_data());
    } else {
        fputs(text.get_data(), stdout);
    }
}

// Leaves the parse error in the result on failure: the one built-in that
// fails with a value.
void str_to_var(const Variant& p_text, Variant* r_return, Variant::CallError& r_error) {
    if (p_text.get_type() != Variant::STRING) {
        reject(r_error, 0, Variant::STRING);
        return;
    }
    VariantParser::StreamString stream(p_text);
    String error_text;
    // The parser adds the line breaks it passes; the text starts on line 1.
    int line = 1;
    Error err = VariantParser::parse(&stream, *r_return, error_text, line);
    if (err != OK) {
        *r_return = "Parse error at line " + itos(line) + ": " + error_text;
        reject(r_error, 0, Variant::STRING);
    }
}

Variant var_to_bytes(const Variant** p_inputs, Variant::CallError& r_error, String& r_error_str) {
    bool full_objects = *p_inputs[1];
    int length = 0;
    Error err = encode_variant(*p_inputs[0], nullptr, length, full_objects);
    PoolByteArray bytes;
    if (err == OK && bytes.resize(length) == OK) {
        PoolByteArray::Write w = bytes.write();
        err = encode_variant(*p_inputs[0], w.ptr(), length, full_objects);
    } else if (err == OK) {
        err = ERR_OUT_OF_MEMORY;
    }
    if (err != OK) {
        r_error_str = "Unexpected error encoding variable to bytes, likely unserializable type found (Object or RID).";
        reject(r_error, 0, Variant::NIL);
        return Variant();
    }
    return bytes;
}

Variant bytes_to_var(const Variant** p_inputs, Variant::CallError& r_error, String& r_error_str) {
    if (p_inputs[0]->get_type() != Variant::POOL_BYTE_ARRAY) {
        reject(r_error, 0, Variant::POOL_BYTE_ARRAY);
        return Variant();
    }
    PoolByteArray bytes = *p_inputs[0];
    bool allow_objects = *p_inputs[1];
    Variant value;
    PoolByteArray::Read r = bytes.read();
    if (decode_variant(value, r.ptr(), bytes.size(), nullptr, allow_objects) != OK) {
        r_error_str = RTR("Not enough bytes for decoding bytes, or invalid format.");
        reject(r_error, 0, Variant::POOL_BYTE_ARRAY);
        return Variant();
    }
    return value;
}

Variant color_named(const Variant** p_inputs, Variant::CallError& r_error) {
    if (!numbers(p_inputs + 1, 1, r_error)) {
        r_error.argument = 1;
        return Variant();
    }
    Color color = Color::named(*p_inputs[0]);
    color.a = *p_inputs[1];
    return String(color);
}

// The functions of one number with a float result, by the math library's
// double form.
bool unary_math(Expression::BuiltinFunc p_func, double p_x, double& r_result) {
    switch (p_func) {
        case Expression::MATH_SIN: r_result = Math::sin(p_x); return true;
        case Expression::MATH_COS: r_result = Math::cos(p_x); return true;
        case Expression::MATH_TAN: r_result = Math::tan(p_x); return true;
        case Expression::MATH_SINH: r_result = ::sinh(p_x); return true;
        case Expression::MATH_COSH: r_result = ::cosh(p_x); return true;
        case Expression::MATH_TANH: r_result = ::tanh(p_x); return true;
        case Expression::MATH_ASIN: r_result = Math::asin(p_x); return true;
        case Expression::MATH_ACOS: r_result = Math::acos(p_x); return true;
        case Expression::MATH_ATAN: r_result = Math::atan(p_x); return true;
        case Expression::MATH_SQRT: r_result = Math::sqrt(p_x); return true;
        case Expression::MATH_FLOOR: r_result = Math::floor(p_x); return true;
        case Expression::MATH_CEIL: r_result = Math::ceil(p_x); return true;
        case Expression::MATH_ROUND: r_result = Math::round(p_x); return true;
        case Expression::MATH_LOG: r_result = Math::log(p_x); return true;
        case Expression::MATH_EXP: r_result = ::exp(p_x); return true;
        case Expression::MATH_DEG2RAD: r_result = p_x * PI_VALUE / 180.0; return true;
        case Expression::MATH_RAD2DEG: r_result = p_x * 180.0 / PI_VALUE; return true;
        case Expression::MATH_LINEAR2DB: r_result = Math::log(p_x) * DB_PER_NEPER; return true;
        case Expression::MATH_DB2LINEAR: r_result = ::exp(p_x * NEPER_PER_DB); return true;
        default: return false;
    }
}

// Whether every argument of the function must be a number.
bool takes_numbers(Expression::BuiltinFunc p_func) {
    double unused = 0.0;
    if (unary_math(p_func, 0.0, unused)) return true;
    switch (p_func) {
        case Expression::MATH_ATAN2: case Expression::MATH_FMOD: case Expression::MATH_FPOSMOD:
        case Expression::MATH_POSMOD: case Expression::MATH_POW: case Expression::MATH_ISNAN:
        case Expression::MATH_ISINF: case Expression::MATH_EASE: case Expression::MATH_DECIMALS:
        case Expression::MATH_STEP_DECIMALS: case Expression::MATH_STEPIFY: case Expression::MATH_LERP:
        case Expression::MATH_LERP_ANGLE: case Expression::MATH_INVERSE_LERP: case Expression::MATH_RANGE_LERP:
        case Expression::MATH_SMOOTHSTEP: case Expression::MATH_MOVE_TOWARD: case Expression::MATH_DECTIME:
        case Expression::MATH_RANDOM: case Expression::MATH_SEED: case Expression::MATH_RANDSEED:
        case Expression::MATH_POLAR2CARTESIAN: case Expression::MATH_CARTESIAN2POLAR: case Expression::MATH_WRAP:
        case Expression::MATH_WRAPF: case Expression::LOGIC_NEAREST_PO2:
            return true;
        default: return false;
    }
}

// A function of takes_numbers, its arguments checked.
void numeric_func(Expression::BuiltinFunc p_func, const Variant** p_inputs, Variant* r_return) {
    int count = Expression::get_func_argument_count(p_func);
    double x = count > 0 ? double(*p_inputs[0]) : 0.0;
    double unary = 0.0;
    if (unary_math(p_func, x, unary)) {
        *r_return = unary;
        return;
    }
    double a = count > 1 ? double(*p_inputs[1]) : 0.0;
    double b = count > 2 ? double(*p_inputs[2]) : 0.0;
    switch (p_func) {
        case Expression::MATH_ATAN2: *r_return = Math::atan2(x, a); break;
        case Expression::MATH_FMOD: *r_return = Math::fmod(x, a); break;
        case Expression::MATH_FPOSMOD: {
            double value = Math::fmod(x, a);
            if ((value < 0 && a > 0) || (value > 0 && a < 0)) value += a;
            *r_return = value + 0.0; // no negative zero
        } break;
        case Expression::MATH_POSMOD: *r_return = posmod(int(*p_inputs[0]), int(*p_inputs[1])); break;
        case Expression::MATH_POW: *r_return = Math::pow(x, a); break;
        case Expression::MATH_ISNAN: *r_return = Math::is_nan(x); break;
        case Expression::MATH_ISINF: *r_return = Math::abs(x) > DBL_MAX; break;
        case Expression::MATH_EASE: *r_return = Math::ease(x, a); break;
        case Expression::MATH_DECIMALS:
        case Expression::MATH_STEP_DECIMALS: *r_return = Math::step_decimals(x); break;
        case Expression::MATH_STEPIFY: *r_return = Math::stepify(x, a); break;
        case Expression::MATH_LERP: *r_return = x + (a - x) * b; break;
        case Expression::MATH_LERP_ANGLE: *r_return = lerp_angle(x, a, b); break;
        case Expression::MATH_INVERSE_LERP: *r_return = (b - x) / (a - x); break;
        case Expression::MATH_RANGE_LERP: {
            double ostart = *p_inputs[3];
            double ostop = *p_inputs[4];
            *r_return = (x - a) / (b - a) * (ostop - ostart) + ostart;
        } break;
        case Expression::MATH_SMOOTHSTEP: *r_return = smoothstep(x, a, b); break;
        case Expression::MATH_MOVE_TOWARD: *r_return = move_toward(x, a, b); break;
        case Expression::MATH_DECTIME: *r_return = Math::dectime(x, a, b); break;
        case Expression::MATH_RANDOM: *r_return = Math::random(x, a); break;
        case Expression::MATH_SEED: Math::seed(uint64_t(*p_inputs[0])); break;
        case Expression::MATH_RANDSEED: *r_return = rand_seed(*p_inputs[0]); break;
        case Expression::MATH_POLAR2CARTESIAN:
            *r_return = Vector2(real_t(x * Math::cos(a)), real_t(x * Math::sin(a)));
            break;
        case Expression::MATH_CARTESIAN2POLAR:
            *r_return = Vector2(real_t(Math::sqrt(x * x + a * a)), real_t(Math::atan2(a, x)));
            break;
        case Expression::MATH_WRAP:
            *r_return = wrapi(int64_t(*p_inputs[0]), int64_t(*p_inputs[1]), int64_t(*p_inputs[2]));
            break;
        case Expression::MATH_WRAPF: *r_return = wrapf(x, a, b); break;
        case Expression::LOGIC_NEAREST_PO2: *r_return = nearest_po2(*p_inputs[0]); break;
        default: break;
    }
}

} // namespace expression_builtins

Expression::BuiltinFunc Expression::find_function(const String& p_string) {
    for (int i = 0; i < FUNC_MAX; i++) {
        if (p_string == func_name[i]) return BuiltinFunc(i);
    }
    return FUNC_MAX;
}

String Expression::get_func_name(BuiltinFunc p_func) {
    ERR_FAIL_INDEX_V(uint32_t(p_func), uint32_t(FUNC_MAX), String());
    return func_name[p_func];
}

int Expression::get_func_argument_count(BuiltinFunc p_func) {
    if (uint32_t(p_func) >= uint32_t(FUNC_MAX)) return 0;
    return expression_builtins::argument_counts[p_func];
}

void Expression::exec_func(BuiltinFunc p_func, const Variant** p_inputs, Variant* r_return,
                           Variant::CallError& r_error, String& r_error_str) {
    using namespace expression_builtins;
    r_error.error = Variant::CallError::CALL_OK;
    if (uint32_t(p_func) >= uint32_t(FUNC_MAX)) return;
    if (takes_numbers(p_func)) {
        if (numbers(p_inputs, get_func_argument_count(p_func), r_error)) numeric_func(p_func, p_inputs, r_return);
        return;
    }
    switch (p_func) {
        case MATH_ABS: *r_return = abs_of(*p_inputs[0], r_error); break;
        case MATH_SIGN: *r_return = sign_of(*p_inputs[0], r_error); break;
        case LOGIC_MAX: *r_return = extreme_of(p_inputs, true, r_error); break;
        case LOGIC_MIN: *r_return = extreme_of(p_inputs, false, r_error); break;
        case LOGIC_CLAMP: *r_return = clamp_of(p_inputs, r_error); break;
        case MATH_RANDOMIZE: Math::randomize(); break;
        case MATH_RAND: *r_return = int64_t(Math::rand()); break;
        case MATH_RANDF:
            // One draw, rounded to a float and scaled in float: 1.0 when the
            // draw rounds up to 2^32.
            *r_return = float(Math::rand()) * (1.0f / 4294967296.0f);
            break;
        case OBJ_WEAKREF: *r_return = weakref_of(*p_inputs[0], r_error); break;
        case FUNC_FUNCREF: *r_return = funcref_of(p_inputs, r_error); break;
        case TYPE_CONVERT: *r_return = convert_to(p_inputs, r_error, r_error_str); break;
        case TYPE_OF: *r_return = int64_t(p_inputs[0]->get_type()); break;
        case TYPE_EXISTS: *r_return = ClassDB::class_exists(StringName(*p_inputs[0])); break;
        case TEXT_CHAR: {
            CharType code = *p_inputs[0];
            *r_return = code == 0 ? String() : String::chr(code);
        } break;
        case TEXT_ORD: *r_return = ord_of(*p_inputs[0], r_error, r_error_str); break;
        case TEXT_STR: *r_return = String(*p_inputs[0]); break;
        case TEXT_PRINT: print_line(String(*p_inputs[0])); break;
        case TEXT_PRINTERR: print_error(String(*p_inputs[0])); break;
        case TEXT_PRINTRAW: print_raw(*p_inputs[0]); break;
        case VAR_TO_STR: {
            String text;
            VariantWriter::write_to_string(*p_inputs[0], text);
            *r_return = text;
        } break;
        case STR_TO_VAR: str_to_var(*p_inputs[0], r_return, r_error); break;
        case VAR_TO_BYTES: *r_return = var_to_bytes(p_inputs, r_error, r_error_str); break;
        case BYTES_TO_VAR: *r_return = bytes_to_var(p_inputs, r_error, r_error_str); break;
        case COLORN: *r_return = color_named(p_inputs, r_error); break;
        default: break;
    }
}
