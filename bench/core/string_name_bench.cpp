// StringName interning, copying and comparison, and HashMap keyed by names
// against std::unordered_map keyed by std::string.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/hash_map.h"
#include "core/string_name.h"

namespace {

void ensure_names_setup() {
    static bool done = [] {
        StringName::setup();
        return true;
    }();
    (void)done;
}

std::vector<String> name_texts(int p_n) {
    std::vector<String> out;
    for (int i = 0; i < p_n; i++) out.push_back("property_name_" + itos(i));
    return out;
}

// Interning a text that already has an entry: hash, walk one bucket, compare.
void BM_StringName_from_existing_text(benchmark::State& state) {
    ensure_names_setup();
    std::vector<String> texts = name_texts(1024);
    std::vector<StringName> keep(texts.begin(), texts.end());
    size_t i = 0;
    for (auto _ : state) {
        StringName n(texts[i++ & 1023]);
        benchmark::DoNotOptimize(n.data_unique_pointer());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StringName_copy_compare_hash(benchmark::State& state) {
    ensure_names_setup();
    StringName a("some_name"), b("other_name");
    for (auto _ : state) {
        StringName c = a;
        benchmark::DoNotOptimize(c == b);
        benchmark::DoNotOptimize(c.hash());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HashMap_StringName_lookup(benchmark::State& state) {
    ensure_names_setup();
    const int n = int(state.range(0));
    std::vector<StringName> names;
    for (const String& t : name_texts(n)) names.push_back(StringName(t));
    HashMap<StringName, int> map;
    for (int i = 0; i < n; i++) map[names[i]] = i;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const StringName& k : names) sum += *map.getptr(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_std_unordered_map_string_lookup(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) names.push_back("property_name_" + std::to_string(i));
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < n; i++) map[names[i]] = i;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& k : names) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same names in the standard table, hashed by their cached hash.
struct StringNameStdHash {
    size_t operator()(const StringName& p_name) const { return p_name.hash(); }
};

void BM_std_unordered_map_StringName_lookup(benchmark::State& state) {
    ensure_names_setup();
    const int n = int(state.range(0));
    std::vector<StringName> names;
    for (const String& t : name_texts(n)) names.push_back(StringName(t));
    std::unordered_map<StringName, int, StringNameStdHash> map;
    for (int i = 0; i < n; i++) map[names[i]] = i;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const StringName& k : names) sum += map.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_StringName_from_existing_text);
BENCHMARK(BM_StringName_copy_compare_hash);
BENCHMARK(BM_HashMap_StringName_lookup)->Arg(1 << 12);
BENCHMARK(BM_std_unordered_map_string_lookup)->Arg(1 << 12);
BENCHMARK(BM_std_unordered_map_StringName_lookup)->Arg(1 << 12);
