// Redoing an action of 1,000 method operations beside 1,000 direct
// Object::call's of the same bound method with the same argument.

#include <benchmark/benchmark.h>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/undo_redo.h"

namespace {

constexpr int UNDO_BENCH_OPERATIONS = 1000;

class UndoBenchTarget : public Object {
    ORVCLASS(UndoBenchTarget, Object)

public:
    int64_t total = 0;
    void add(int64_t p_value) { total += p_value; }

protected:
    static void _bind_methods() { ClassDB::bind_method("add", &UndoBenchTarget::add); }
};

void undo_bench_setup() {
    static bool ready = [] {
        StringName::setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        ClassDB::register_class<UndoBenchTarget>();
        ClassDB::register_class<UndoRedo>();
        return true;
    }();
    (void)ready;
}

void BM_UndoRedoRedo1000(benchmark::State& state) {
    undo_bench_setup();
    UndoBenchTarget* target = memnew(UndoBenchTarget);
    UndoRedo* ur = memnew(UndoRedo);
    ur->create_action("add");
    for (int i = 0; i < UNDO_BENCH_OPERATIONS; i++) ur->add_do_method(target, "add", 1);
    ur->commit_action();
    for (auto _ : state) {
        // The undo list is empty: undoing costs nothing beside the redo.
        ur->undo();
        ur->redo();
    }
    benchmark::DoNotOptimize(target->total);
    memdelete(ur);
    memdelete(target);
    state.SetItemsProcessed(state.iterations() * UNDO_BENCH_OPERATIONS);
}
BENCHMARK(BM_UndoRedoRedo1000);

void BM_ObjectCall1000(benchmark::State& state) {
    undo_bench_setup();
    UndoBenchTarget* target = memnew(UndoBenchTarget);
    const StringName method = "add";
    const Variant arg = 1;
    for (auto _ : state) {
        for (int i = 0; i < UNDO_BENCH_OPERATIONS; i++) {
            const Variant* args[1] = {&arg};
            Variant::CallError ce;
            Variant r = target->call(method, args, 1, ce);
            benchmark::DoNotOptimize(r);
        }
    }
    benchmark::DoNotOptimize(target->total);
    memdelete(target);
    state.SetItemsProcessed(state.iterations() * UNDO_BENCH_OPERATIONS);
}
BENCHMARK(BM_ObjectCall1000);

} // namespace
