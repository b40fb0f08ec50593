// Packing an array of a million mixed values (ints, floats, bools, short
// strings from a set of a thousand, vectors) beside encode_variant of the
// same array, measured and then written as its callers do.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/io/marshalls.h"
#include "core/math/vector2.h"
#include "core/packed_data_container.h"
#include "core/string_name.h"

namespace {

constexpr int kPackBenchValues = 1000000;

const Array& pack_bench_array() {
    static Array values = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        Array a;
        a.resize(kPackBenchValues);
        for (int i = 0; i < kPackBenchValues; i++) {
            switch (i % 5) {
                case 0: a[i] = i; break;
                case 1: a[i] = i * 0.25; break;
                case 2: a[i] = (i & 8) != 0; break;
                case 3: a[i] = "name_" + itos(i % 1000); break;
                default: a[i] = Vector2(float(i), 1.5f); break;
            }
        }
        return a;
    }();
    return values;
}

void BM_PackedDataContainerPack(benchmark::State& state) {
    const Array& values = pack_bench_array();
    Ref<PackedDataContainer> container;
    container.instance();
    for (auto _ : state) {
        if (container->pack(values) != OK) state.SkipWithError("pack failed");
        benchmark::DoNotOptimize(container->_get_data().size());
    }
    state.SetItemsProcessed(state.iterations() * kPackBenchValues);
}
BENCHMARK(BM_PackedDataContainerPack)->Unit(benchmark::kMillisecond);

void BM_EncodeVariantArrayPeer(benchmark::State& state) {
    const Variant values = pack_bench_array();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        int len = 0;
        encode_variant(values, nullptr, len);
        out.resize(size_t(len));
        encode_variant(values, out.data(), len);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPackBenchValues);
}
BENCHMARK(BM_EncodeVariantArrayPeer)->Unit(benchmark::kMillisecond);

} // namespace
