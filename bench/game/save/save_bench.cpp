// Reading saves: the binary records with a grid scan that never anchors,
// and a save whose document is near the 4 MiB bound, against a bare JSON
// parse of that same document.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/save/legacy.h"
#include "game/save/metadata.h"
#include "game/save/raw.h"

namespace {

using Buffer = std::vector<uint8_t>;

// A 256 KiB save whose inventory is full of prop records 157 bytes apart:
// every record decodes, but none has a neighbour at the grid's 158 bytes.
Buffer scanSave() {
    auto raw = save::ReadRaw(save::NeutralTemplate()).value;
    Buffer inventory(250 * 1024, 0);
    for (size_t a = 80; a + 90 < inventory.size(); a += 157) {
        save::writeField(inventory, a, "Lantern", 40);
        save::writeField(inventory, a + 48, "lit", 40);
        save::writeField(inventory, a + 64, "hero", 40);
    }
    raw.Containers[4].Data = vk::Bytes::Own(std::move(inventory));
    return save::WriteRaw(raw).value;
}

Buffer documentSave(std::string& document) {
    save::Metadata doc;
    save::SavedProp prop{"lantern", "lit", "hero", true, false, 12, 34, 64, 100, 1.5, 0.25, 7};
    doc.Inventory.assign(10000, prop);
    doc.CastFiles.assign(9000, std::string(260, 'c'));
    auto bytes = save::AppendMetadata(save::NeutralTemplate(), doc).value;
    document = save::encodeMetadata(doc).value;
    return bytes;
}

void BM_ParseLegacyGridScan(benchmark::State& state) {
    const Buffer data = scanSave();
    for (auto _ : state) benchmark::DoNotOptimize(save::ParseLegacy(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ParseLegacyGridScan)->Unit(benchmark::kMillisecond);

void BM_ParseDocumentSave(benchmark::State& state) {
    std::string document;
    const Buffer data = documentSave(document);
    if (data.empty()) state.SkipWithError("the document did not fit");
    for (auto _ : state) benchmark::DoNotOptimize(save::Parse(data));
    state.counters["document_bytes"] = double(document.size());
}
BENCHMARK(BM_ParseDocumentSave)->Unit(benchmark::kMillisecond);

// The peer: a bare parse of the same document.
void BM_BareJsonParse(benchmark::State& state) {
    std::string document;
    documentSave(document);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(document, nullptr, false));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

} // namespace
