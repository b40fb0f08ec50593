// Asking the action map about one key event for each of 200 actions of 4
// events, beside calling action_match over the same events held in
// std::vector; and composing the missing-action suggestion over 200
// actions, beside scoring the same names with String::similarity in a loop.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/core_string_names.h"
#include "core/input_map.h"
#include "core/os/keyboard.h"
#include "core/pool_vector.h"

namespace {

constexpr int INPUT_BENCH_ACTIONS = 200;
constexpr int INPUT_BENCH_EVENTS_PER_ACTION = 4;

void ensure_input_bench_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup(); // reports, harmlessly, when another benchmark of this program did it
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        return true;
    }();
    (void)done;
}

Ref<InputEvent> input_bench_key(uint32_t p_scancode, bool p_shift, bool p_pressed) {
    Ref<InputEventKey> k;
    k.instance();
    k->set_scancode(p_scancode);
    k->set_shift(p_shift);
    k->set_pressed(p_pressed);
    return k;
}

struct InputBenchScene {
    InputMap* map = nullptr;
    std::vector<StringName> names;
    std::vector<std::vector<Ref<InputEvent>>> events; // the same objects, outside the map
    Ref<InputEvent> incoming;

    InputBenchScene() {
        ensure_input_bench_setup();
        map = memnew(InputMap);
        for (int a = 0; a < INPUT_BENCH_ACTIONS; a++) {
            names.push_back(StringName("action_" + itos(a)));
            map->add_action(names.back());
            events.emplace_back();
            for (int e = 0; e < INPUT_BENCH_EVENTS_PER_ACTION; e++) {
                Ref<InputEvent> k = input_bench_key(KEY_A + uint32_t(a * INPUT_BENCH_EVENTS_PER_ACTION + e), e & 1, false);
                map->action_add_event(names.back(), k);
                events.back().push_back(k);
            }
        }
        // Matches the last event of the middle action, so every scan is a full one but one.
        incoming = input_bench_key(KEY_A + uint32_t(INPUT_BENCH_ACTIONS / 2 * INPUT_BENCH_EVENTS_PER_ACTION + 3),
                                   true, true);
    }
    ~InputBenchScene() { memdelete(map); }
};

InputBenchScene& input_bench_scene() {
    static InputBenchScene* scene = new InputBenchScene(); // lives to the end: the name table outlives it
    return *scene;
}

void BM_InputMap_EventStatusOverActions(benchmark::State& state) {
    InputBenchScene& s = input_bench_scene();
    for (auto _ : state) {
        int matches = 0;
        for (const StringName& name : s.names) {
            bool pressed = false;
            float strength = 0.0f, raw = 0.0f;
            matches += s.map->event_get_action_status(s.incoming, name, false, &pressed, &strength, &raw);
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * INPUT_BENCH_ACTIONS);
}
BENCHMARK(BM_InputMap_EventStatusOverActions);

void BM_InputMap_Peer_ActionMatchOverVectors(benchmark::State& state) {
    InputBenchScene& s = input_bench_scene();
    for (auto _ : state) {
        int matches = 0;
        for (const std::vector<Ref<InputEvent>>& action : s.events) {
            bool pressed = false;
            float strength = 0.0f, raw = 0.0f;
            for (const Ref<InputEvent>& stored : action) {
                if (stored->action_match(s.incoming, false, &pressed, &strength, &raw, 0.5f)) {
                    matches++;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * INPUT_BENCH_ACTIONS);
}
BENCHMARK(BM_InputMap_Peer_ActionMatchOverVectors);

void BM_InputMap_SuggestActions(benchmark::State& state) {
    InputBenchScene& s = input_bench_scene();
    const StringName asked = "action_1O7";
    for (auto _ : state) benchmark::DoNotOptimize(s.map->suggest_actions(asked));
}
BENCHMARK(BM_InputMap_SuggestActions)->Unit(benchmark::kMicrosecond);

void BM_InputMap_Peer_SimilarityLoop(benchmark::State& state) {
    InputBenchScene& s = input_bench_scene();
    const String asked = "action_1O7";
    std::vector<String> texts(s.names.begin(), s.names.end());
    for (auto _ : state) {
        float best = 0.0f;
        for (const String& name : texts) best = MAX(best, name.similarity(asked));
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_InputMap_Peer_SimilarityLoop)->Unit(benchmark::kMicrosecond);

} // namespace
