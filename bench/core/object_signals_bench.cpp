// Signal emission to 1, 10 and 100 connections. The counter
// "per_connection" is the cost of one handler call through the signal;
// beside it the same handlers called straight through their bound method,
// which is the floor the emission adds its bookkeeping to.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/class_db.h"
#include "core/core_string_names.h"

namespace {

class BenchListener : public Object {
    ORVCLASS(BenchListener, Object)

public:
    int64_t total = 0;
    void on_value(int64_t p_value) { total += p_value; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("on_value", &BenchListener::on_value);
        ClassDB::add_signal("BenchListener", MethodInfo("value_changed", PropertyInfo(Variant::INT, "value")));
    }
};

void setup_once() {
    static bool ready = [] {
        StringName::setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        ClassDB::register_class<BenchListener>();
        return true;
    }();
    (void)ready;
}

void BM_EmitSignal(benchmark::State& state) {
    setup_once();
    const int count = int(state.range(0));
    BenchListener* source = memnew(BenchListener);
    std::vector<BenchListener*> targets;
    for (int i = 0; i < count; i++) {
        targets.push_back(memnew(BenchListener));
        source->connect("value_changed", targets.back(), "on_value");
    }
    const StringName signal("value_changed");
    Variant value = 3;
    const Variant* args[1] = {&value};
    for (auto _ : state) {
        Error err = source->emit_signal(signal, args, 1);
        benchmark::DoNotOptimize(err);
    }
    state.counters["per_connection"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    memdelete(source);
    for (BenchListener* t : targets) memdelete(t);
}
BENCHMARK(BM_EmitSignal)->Arg(1)->Arg(10)->Arg(100);

void BM_DirectBoundCalls(benchmark::State& state) {
    setup_once();
    const int count = int(state.range(0));
    std::vector<BenchListener*> targets;
    for (int i = 0; i < count; i++) targets.push_back(memnew(BenchListener));
    MethodBind* method = ClassDB::get_method("BenchListener", "on_value");
    Variant value = 3;
    const Variant* args[1] = {&value};
    for (auto _ : state) {
        for (BenchListener* t : targets) {
            Variant::CallError ce;
            Variant r = method->call(t, args, 1, ce);
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["per_connection"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (BenchListener* t : targets) memdelete(t);
}
BENCHMARK(BM_DirectBoundCalls)->Arg(1)->Arg(10)->Arg(100);

} // namespace
