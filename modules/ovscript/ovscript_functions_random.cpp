// The random built-ins, drawn from the engine's process-wide generator (which
// takes its own lock), except rand_seed, which steps a private copy.

#include "core/array.h"
#include "core/math/math_funcs.h"
#include "modules/ovscript/ovscript_functions_call.h"

void ovscript_builtins::call_random(Function p_func, const Variant** p_args, int, Variant& r_ret,
                                    Variant::CallError&) {
    using F = OVScriptFunctions;
    switch (p_func) {
        case F::MATH_RANDOMIZE:
            Math::randomize();
            r_ret = Variant();
            return;
        case F::MATH_RAND: r_ret = Math::rand(); return; // unsigned: 0 to 4294967295
        case F::MATH_RANDF:
            // In 32-bit floats, so the largest draws round up to exactly 1.0.
            r_ret = float(Math::rand()) * 2.3283064365386963e-10f;
            return;
        case F::MATH_RANDOM: r_ret = Math::random(double(*p_args[0]), double(*p_args[1])); return;
        case F::MATH_SEED:
            Math::seed(uint64_t(*p_args[0]));
            r_ret = Variant();
            return;
        case F::MATH_RANDSEED: {
            uint64_t seed = uint64_t(*p_args[0]);
            const uint32_t drawn = Math::rand_from_seed(&seed);
            Array pair;
            pair.push_back(int64_t(int32_t(drawn))); // draws from 2^31 up read as negative
            pair.push_back(int64_t(seed));           // the 64 bits unchanged
            r_ret = pair;
            return;
        }
        default: return;
    }
}
