// Expression parse and execute of a formula of 21 tokens, beside the same
// formula evaluated by hand with Variant::evaluate, one call per operator:
// execute should stay within three times the hand-written evaluation.

#include <benchmark/benchmark.h>

#include "core/core_string_names.h"
#include "core/math/expression.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_call.h"

namespace {

const char* const EXPRESSION_BENCH_FORMULA = "(x * 2 + y) * (x - 3) / 7 + y % 5 - x * y";

void ensure_expression_bench_setup() {
    static bool done = [] {
        // Other benchmarks of this program may have set these up already.
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        return true;
    }();
    (void)done;
}

Vector<String> expression_bench_names() {
    Vector<String> names;
    names.push_back("x");
    names.push_back("y");
    return names;
}

Array expression_bench_inputs(int64_t p_x, int64_t p_y) {
    Array inputs;
    inputs.push_back(p_x);
    inputs.push_back(p_y);
    return inputs;
}

void BM_Expression_parse(benchmark::State& state) {
    ensure_expression_bench_setup();
    Ref<Expression> expression;
    expression.instance();
    const String text = EXPRESSION_BENCH_FORMULA;
    const Vector<String> names = expression_bench_names();
    for (auto _ : state) {
        Error err = expression->parse(text, names);
        benchmark::DoNotOptimize(err);
    }
}
BENCHMARK(BM_Expression_parse);

void BM_Expression_execute(benchmark::State& state) {
    ensure_expression_bench_setup();
    Ref<Expression> expression;
    expression.instance();
    if (expression->parse(EXPRESSION_BENCH_FORMULA, expression_bench_names()) != OK) {
        state.SkipWithError("parse failed");
        return;
    }
    const Array inputs = expression_bench_inputs(11, 5);
    int64_t sum = 0;
    for (auto _ : state) {
        Variant result = expression->execute(inputs, nullptr, false);
        sum += int64_t(result);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Expression_execute);

// The peer: the same tree of operators, written out.
void BM_Expression_handwritten_evaluate(benchmark::State& state) {
    ensure_expression_bench_setup();
    const Array inputs = expression_bench_inputs(11, 5);
    const Variant two = 2, three = 3, five = 5, seven = 7;
    int64_t sum = 0;
    for (auto _ : state) {
        // The inputs are read from the array each time, as execute does.
        const Variant x = inputs[0];
        const Variant y = inputs[1];
        Variant a, b, c, d, e, f, g, h, i;
        bool valid = true;
        Variant::evaluate(Variant::OP_MULTIPLY, x, two, a, valid);
        Variant::evaluate(Variant::OP_ADD, a, y, b, valid);
        Variant::evaluate(Variant::OP_SUBTRACT, x, three, c, valid);
        Variant::evaluate(Variant::OP_MULTIPLY, b, c, d, valid);
        Variant::evaluate(Variant::OP_DIVIDE, d, seven, e, valid);
        Variant::evaluate(Variant::OP_MODULE, y, five, f, valid);
        Variant::evaluate(Variant::OP_ADD, e, f, g, valid);
        Variant::evaluate(Variant::OP_MULTIPLY, x, y, h, valid);
        Variant::evaluate(Variant::OP_SUBTRACT, g, h, i, valid);
        benchmark::DoNotOptimize(valid);
        sum += int64_t(i);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Expression_handwritten_evaluate);

} // namespace
