// Bound method calls beside a direct virtual call with the same Variant
// conversions, and object creation with database registration beside plain
// new/delete of a record of the same size.

#include <benchmark/benchmark.h>

#include "core/class_db.h"

namespace {

class BenchTarget : public Object {
    ORVCLASS(BenchTarget, Object)

public:
    virtual int64_t add(int64_t p_a, int64_t p_b) { return p_a + p_b; }

protected:
    static void _bind_methods() { ClassDB::bind_method("add", &BenchTarget::add); }
};

BenchTarget* make_target() {
    static bool ready = [] {
        StringName::setup();
        ClassDB::register_class<BenchTarget>();
        return true;
    }();
    (void)ready;
    return memnew(BenchTarget);
}

void BM_MethodBindCall2(benchmark::State& state) {
    BenchTarget* obj = make_target();
    MethodBind* mb = ClassDB::get_method("BenchTarget", "add");
    Variant a = 20, b = 22;
    const Variant* args[2] = {&a, &b};
    Variant::CallError ce;
    for (auto _ : state) {
        Variant r = mb->call(obj, args, 2, ce);
        benchmark::DoNotOptimize(r);
    }
    memdelete(obj);
}
BENCHMARK(BM_MethodBindCall2);

void BM_DirectVirtualCall2(benchmark::State& state) {
    BenchTarget* obj = make_target();
    Object* base = obj;
    Variant a = 20, b = 22;
    const Variant* args[2] = {&a, &b};
    for (auto _ : state) {
        benchmark::DoNotOptimize(base);
        BenchTarget* target = static_cast<BenchTarget*>(base);
        Variant r = target->add(int64_t(*args[0]), int64_t(*args[1]));
        benchmark::DoNotOptimize(r);
    }
    memdelete(obj);
}
BENCHMARK(BM_DirectVirtualCall2);

void BM_ObjectCreateDelete(benchmark::State& state) {
    memdelete(make_target());
    for (auto _ : state) {
        Object* const obj = memnew(Object);
        benchmark::DoNotOptimize(obj);
        memdelete(obj);
    }
}
BENCHMARK(BM_ObjectCreateDelete);

struct SameSizeRecord {
    char bytes[sizeof(Object)];
};

void BM_NewDeleteSameSize(benchmark::State& state) {
    for (auto _ : state) {
        SameSizeRecord* const rec = new SameSizeRecord;
        benchmark::DoNotOptimize(rec);
        delete rec;
    }
}
BENCHMARK(BM_NewDeleteSameSize);

} // namespace
