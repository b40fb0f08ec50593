// The achievement tracker over a 262-row table shaped like the game's (166
// event rules, 80 state rules, 11 count rules, 5 events with states), none
// of which holds, beside 262 plain look-ups of script globals.
#include <benchmark/benchmark.h>

#include <string>

#include "game/engine/achievements_tracker.h"
#include "game/engine/session.h"

namespace {

std::string achBenchTable() {
    std::string t = "[";
    auto row = [&t](int i, const std::string& trigger) {
        if (t.size() > 1) t += ",";
        t += "{\"id\":\"row" + std::to_string(i) + "\",\"category\":\"cat" + std::to_string(i % 9) +
             "\",\"trigger\":\"" + trigger + "\"}";
    };
    int i = 0;
    for (int k = 0; k < 166; ++k, ++i) row(i, (k % 3 == 0 ? "movie:m" : k % 3 == 1 ? "speak:s" : "voice:v") + std::to_string(k));
    for (int k = 0; k < 80; ++k, ++i)
        row(i, k % 4 == 0 ? "set:set" + std::to_string(k)
               : k % 4 == 1 ? "global:g" + std::to_string(k) + ">=5"
               : k % 4 == 2 ? "prop:p" + std::to_string(k) + "=hero"
                            : "stage:st" + std::to_string(k) + ".stg");
    for (int k = 0; k < 11; ++k, ++i) row(i, "count:cat" + std::to_string(k % 9) + ">=" + std::to_string(40 + k));
    for (int k = 0; k < 5; ++k, ++i) row(i, "speak:x" + std::to_string(k) + " & global:g" + std::to_string(k) + "=1");
    return t + "]";
}

struct AchBenchWorld {
    engine::AchievementCatalogue cat = engine::decodeAchievements(achBenchTable());
    std::unique_ptr<engine::Session> s = engine::NewSession(nullptr, nullptr);
    std::unique_ptr<engine::AchievementTracker> tracker = engine::NewAchievementTracker({}, nullptr, cat).first;
    AchBenchWorld() {
        for (int k = 0; k < 262; ++k) s->Interp.Globals.Set("g" + std::to_string(k), script::Num(1));
    }
};

void BM_AchievementPoll(benchmark::State& state) {
    AchBenchWorld w;
    for (auto _ : state) w.tracker->Poll(w.s.get());
    state.counters["rules"] = static_cast<double>(w.cat.rules.size());
}
BENCHMARK(BM_AchievementPoll)->Unit(benchmark::kMicrosecond);

void BM_AchievementEvent(benchmark::State& state) {
    AchBenchWorld w;
    for (auto _ : state) w.tracker->Event(w.s.get(), "speak", "nobody.01");
}
BENCHMARK(BM_AchievementEvent)->Unit(benchmark::kMicrosecond);

void BM_PlainGlobalLookups(benchmark::State& state) {
    AchBenchWorld w;
    std::vector<std::string> names;
    for (int k = 0; k < 262; ++k) names.push_back("g" + std::to_string(k));
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(w.s->Interp.Globals.FindLower(n));
}
BENCHMARK(BM_PlainGlobalLookups)->Unit(benchmark::kMicrosecond);

} // namespace
