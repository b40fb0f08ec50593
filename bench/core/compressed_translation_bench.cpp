// A compressed translation's lookup of a 100-byte plain text beside a
// std::unordered_map<std::string, std::string> lookup of the same source
// text among the same messages (the result copied out, as get_message
// returns it by value); and the lookup of a smaz-stored text, whose extra
// cost should be its decompression alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/compressed_translation.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

namespace {

constexpr int kPHashBenchMessages = 1000;

// "Nothing is more difficult, and therefore more precious, than to be able
// to decide" as the smaz library writes it.
const char* const kPHashBenchSmazHex =
    "fe4edf6663742d2a0b812c2c83261603943fd2440b2d2a0b3c211c90a424cb8f605c195a5752a5d7ed02";

struct PHashBench {
    Ref<PHashTranslation> translation;
    std::unordered_map<std::string, std::string> peer;
    std::string plain_source = "menu/options/audio/music_volume/tooltip";
    std::string smaz_source = "quote/decide";
};

std::string phash_bench_text(int p_i) {
    std::string s = "Translated text number " + std::to_string(p_i) + " ";
    while (s.size() < 100) s += "abcdefghij"[s.size() % 10];
    return s.substr(0, 100);
}

// One bucket per slot when the slot is free, else appended to a chained
// list of single-element buckets: a plain table of the producer's form.
PHashBench& phash_bench() {
    static PHashBench bench = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        PHashBench b;
        std::vector<std::pair<std::string, std::string>> messages;
        for (int i = 0; i < kPHashBenchMessages; i++) {
            messages.push_back({"menu/item_" + std::to_string(i), phash_bench_text(i)});
        }
        messages.push_back({b.plain_source, phash_bench_text(-1)});

        const uint32_t slots = 2 * kPHashBenchMessages + 1;
        std::vector<std::vector<size_t>> by_slot(slots);
        auto h1 = [](const std::string& s) { return PHashTranslation::text_hash(0, s.data(), int(s.size())); };
        for (size_t i = 0; i < messages.size(); i++) by_slot[h1(messages[i].first) % slots].push_back(i);
        by_slot[h1(b.smaz_source) % slots].push_back(SIZE_MAX);

        PoolVector<int> hash_table, buckets;
        PoolVector<uint8_t> strings;
        std::string smaz;
        for (size_t i = 0; i < strlen(kPHashBenchSmazHex); i += 2) {
            smaz.push_back(char(std::stoi(std::string(kPHashBenchSmazHex + i, 2), nullptr, 16)));
        }
        for (uint32_t slot = 0; slot < slots; slot++) {
            if (by_slot[slot].empty()) {
                hash_table.push_back(-1);
                continue;
            }
            hash_table.push_back(buckets.size());
            buckets.push_back(int(by_slot[slot].size()));
            buckets.push_back(0);
            for (size_t i : by_slot[slot]) {
                const bool smazed = i == SIZE_MAX;
                const std::string& src = smazed ? b.smaz_source : messages[i].first;
                const std::string stored = smazed ? smaz : messages[i].second;
                buckets.push_back(int(PHashTranslation::text_hash(0, src.data(), int(src.size()))));
                buckets.push_back(strings.size());
                buckets.push_back(int(stored.size()));
                buckets.push_back(smazed ? 81 : int(stored.size()));
                for (char c : stored) strings.push_back(uint8_t(c));
            }
        }
        b.translation.instance();
        b.translation->set("hash_table", hash_table);
        b.translation->set("bucket_table", buckets);
        b.translation->set("strings", strings);
        for (const auto& m : messages) b.peer.emplace(m.first, m.second);
        return b;
    }();
    return bench;
}

void BM_PHashTranslationPlainText(benchmark::State& state) {
    PHashBench& b = phash_bench();
    const StringName source(String::utf8(b.plain_source.c_str()));
    if (String(b.translation->get_message(source)).length() != 100) state.SkipWithError("lookup failed");
    for (auto _ : state) benchmark::DoNotOptimize(b.translation->get_message(source));
}
BENCHMARK(BM_PHashTranslationPlainText);

void BM_UnorderedMapLookupPeer(benchmark::State& state) {
    PHashBench& b = phash_bench();
    const std::string source = b.plain_source;
    for (auto _ : state) {
        std::string found = b.peer.find(source)->second;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_UnorderedMapLookupPeer);

void BM_PHashTranslationSmazText(benchmark::State& state) {
    PHashBench& b = phash_bench();
    const StringName source(String::utf8(b.smaz_source.c_str()));
    if (String(b.translation->get_message(source)).length() != 81) state.SkipWithError("lookup failed");
    for (auto _ : state) benchmark::DoNotOptimize(b.translation->get_message(source));
}
BENCHMARK(BM_PHashTranslationSmazText);

} // namespace
