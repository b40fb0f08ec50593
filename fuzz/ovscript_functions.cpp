// The script built-ins with values from outside: every built-in (but load
// and dict2inst, which reach the file system) called with arbitrary argument
// values and counts, and bytes2var, str2var and parse_json on the raw input.
// No argument may crash a call or make it read past its arguments.

#include <cstddef>
#include <cstdint>

#include "core/array.h"
#include "core/color.h"
#include "core/dictionary.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/node_path.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_call.h"
#include "modules/ovscript/ovscript_functions.h"
#include "silent_output.h"

namespace {

// Arguments of range are cut to this, so that one input
// cannot ask for gigabytes and the fuzzer keeps hunting faults instead.
constexpr int64_t FUZZ_BUILTIN_MAX_COUNT = 1 << 16;

struct FuzzBuiltinBytes {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t next() { return pos < size ? data[pos++] : 0; }
    int64_t next_int() {
        static const int64_t extremes[] = {INT64_MIN, INT64_MAX, INT32_MIN, INT32_MAX, -1, 0, 1, 255};
        const uint8_t kind = next();
        if (kind < 40) return extremes[kind % 8];
        return int64_t(int8_t(next()));
    }
    double next_real() {
        static const double specials[] = {0.0, -0.0, 1e308, -1e308, 5e-324, 0.5, __builtin_inf(), __builtin_nan("")};
        const uint8_t kind = next();
        if (kind < 40) return specials[kind % 8];
        return double(int8_t(next())) / 8.0;
    }
    String next_text() {
        const int len = next() % 10;
        String s;
        for (int i = 0; i < len; i++) {
            static const char alphabet[] = "ab{}[]\":,0.1e-Vector2( )tn\\";
            const uint8_t c = next();
            s += c < 220 ? CharType(alphabet[c % (sizeof(alphabet) - 1)]) : CharType(0x80 + c * 131);
        }
        return s;
    }
};

Variant fuzz_builtin_value(FuzzBuiltinBytes& p_in, int p_depth) {
    switch (p_in.next() % 14) {
        case 0: return Variant();
        case 1: return bool(p_in.next() & 1);
        case 2: return p_in.next_int();
        case 3: return p_in.next_real();
        case 4: return p_in.next_text();
        case 5: return Vector2(float(p_in.next_real()), float(p_in.next_real()));
        case 6: return Vector3(float(p_in.next_real()), 1, float(p_in.next_real()));
        case 7: return Color(float(p_in.next_real()), 0.5f, 1, float(p_in.next_real()));
        case 8: return NodePath(p_in.next_text());
        case 9: {
            Array a;
            const int n = p_depth < 3 ? p_in.next() % 4 : 0;
            for (int i = 0; i < n; i++) a.push_back(fuzz_builtin_value(p_in, p_depth + 1));
            return a;
        }
        case 10: {
            Dictionary d;
            const int n = p_depth < 3 ? p_in.next() % 3 : 0;
            for (int i = 0; i < n; i++) d[fuzz_builtin_value(p_in, p_depth + 1)] = fuzz_builtin_value(p_in, p_depth + 1);
            return d;
        }
        case 11: {
            PoolByteArray a;
            const int n = p_in.next() % 24;
            for (int i = 0; i < n; i++) a.push_back(p_in.next());
            return a;
        }
        case 12: {
            PoolStringArray a;
            a.push_back(p_in.next_text());
            return a;
        }
        default: return ::RID();
    }
}

bool fuzz_builtin_allowed(OVScriptFunctions::Function p_func) {
    return p_func != OVScriptFunctions::RESOURCE_LOAD && p_func != OVScriptFunctions::DICT2INST;
}

void fuzz_builtin_call(OVScriptFunctions::Function p_func, const Variant* p_args, int p_count) {
    const Variant* ptrs[6];
    for (int i = 0; i < p_count; i++) ptrs[i] = &p_args[i];
    Variant result;
    Variant::CallError error;
    OVScriptFunctions::call(p_func, ptrs, p_count, result, error);
    (void)String(result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        register_variant_methods();
        return true;
    }();
    (void)ready;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);

    FuzzBuiltinBytes in{data, size};
    // The whole input as text and as bytes for the three readers.
    String text;
    text.parse_utf8(reinterpret_cast<const char*>(data), int(size));
    PoolByteArray raw;
    for (size_t i = 0; i < size; i++) raw.push_back(data[i]);
    const Variant whole[2] = {raw, true};
    fuzz_builtin_call(OVScriptFunctions::BYTES_TO_VAR, whole, 2);
    const Variant text_arg = text;
    fuzz_builtin_call(OVScriptFunctions::STR_TO_VAR, &text_arg, 1);
    fuzz_builtin_call(OVScriptFunctions::PARSE_JSON, &text_arg, 1);

    // Then built-ins chosen by the bytes, each with up to six arguments.
    for (int call = 0; call < 8 && in.pos < in.size; call++) {
        const OVScriptFunctions::Function func = OVScriptFunctions::Function(in.next() % (OVScriptFunctions::FUNC_MAX + 1));
        if (!fuzz_builtin_allowed(func)) continue;
        const int count = in.next() % 7;
        Variant args[6];
        for (int i = 0; i < count; i++) {
            args[i] = fuzz_builtin_value(in, 0);
            if (func == OVScriptFunctions::GEN_RANGE) args[i] = int64_t(args[i]) % FUZZ_BUILTIN_MAX_COUNT;
        }
        fuzz_builtin_call(func, args, count);
    }
    _set_print_output(nullptr);
    return 0;
}
