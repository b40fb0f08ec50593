// The player's per-frame and saving costs: a Tick of an unchanged screen
// with no script work beside one memcpy of the 786,432-byte frame, and a
// snapshot of a game with 50 props, 20 actors and 200 globals read back
// through the save parser, beside a bare JSON parse of its document.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/engine/player.h"
#include "game/save/metadata.h"
#include "tests/support/asset_files.h"
#include "tests/support/container_writer.h"
#include "tests/support/memory_player_bridge.h"
#include "tests/support/script_assembler.h"
#include "tests/support/set_file.h"

namespace {

std::string benchBootFile() {
    orvik::test::ContainerWriter w;
    w.add("head");
    w.add(orvik::test::AssembleScript("code boot()\nendcode\ncode advanceday()\n opensetfile(\"harbour.set\")\nendcode\n"));
    return w.build();
}

std::unique_ptr<engine::Player> bootedPlayer(std::shared_ptr<orvik::test::MemoryPlayerBridge> bridge) {
    bridge->files["/cd1/bootfile"] = benchBootFile();
    bridge->files["/cd1/harbour.set"] = orvik::test::SetFile(
        {"Harbour", {{"Dock", {{"North", 0, 5}}, ""}}, "", "", 512, 264});
    engine::PlayerConfig config;
    config.Index = {{"1/bootfile", "/cd1/bootfile"}, {"1/harbour.set", "/cd1/harbour.set"}};
    auto p = std::make_unique<engine::Player>(bridge);
    (void)p->Boot(config);
    for (int i = 0; i < 30; ++i) (void)p->Tick(20);
    (void)p->TakeEvents();
    return p;
}

void BM_PlayerTickUnchangedScreen(benchmark::State& state) {
    auto bridge = std::make_shared<orvik::test::MemoryPlayerBridge>();
    auto p = bootedPlayer(bridge);
    for (auto _ : state) {
        vk::Error err = p->Tick(0);
        benchmark::DoNotOptimize(err);
    }
    if (p->State()["set"] != "harbour") state.SkipWithError("the set did not open");
}
BENCHMARK(BM_PlayerTickUnchangedScreen);

void BM_FrameMemcpyPeer(benchmark::State& state) {
    std::vector<uint8_t> src(786432, 7), dst(786432);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpyPeer);

// A game of 50 props, 20 actors and 200 globals at the set "harbour".
struct SavedWorld {
    std::shared_ptr<orvik::test::MemoryPlayerBridge> bridge = std::make_shared<orvik::test::MemoryPlayerBridge>();
    std::unique_ptr<engine::Player> p = bootedPlayer(bridge);

    SavedWorld() {
        engine::Session& s = *p->Host->Session;
        orvik::test::CastWriter cast;
        const int body = cast.add(orvik::test::SpriteFromPixels(2, 2, {1, 2, 3, 4}));
        cast.member("Guard", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
        orvik::test::ShopWriter shop;
        const int sprite = shop.add(orvik::test::SpriteFromPixels(2, 2, {1, 2, 3, 4}));
        shop.group("Toy", {{"idle", {{sprite, 0, 0}}, {}, {}}});
        bridge->files["/cd1/crew.cst"] = cast.build();
        bridge->files["/cd1/toys.shp"] = shop.build();
        auto& files = static_cast<engine::Files&>(*p->Host->Files);
        files.Index["1/crew.cst"] = "/cd1/crew.cst";
        files.Index["1/toys.shp"] = "/cd1/toys.shp";
        s.OpenCastFile("crew.cst");
        s.OpenShop("toys.shp");
        for (int i = 1; i < 20; ++i) s.Dispatch.Actors->Instance("guard", "guard" + std::to_string(i));
        for (int i = 1; i < 50; ++i) s.Dispatch.Props->Instance("toy", "toy" + std::to_string(i));
        for (int i = 0; i < 200; ++i) {
            const std::string name = "global" + std::to_string(i);
            s.Interp.Globals.Set(name, i % 2 ? script::Num(i * 1.5) : script::Str("text of " + name));
        }
    }
};

void BM_SnapshotSaveAndParse(benchmark::State& state) {
    SavedWorld w;
    engine::Session& s = *w.p->Host->Session;
    for (auto _ : state) {
        auto [bytes, err] = s.SnapshotSave();
        auto game = save::Parse(bytes);
        benchmark::DoNotOptimize(game.value.Actors.data());
        if (err || game.err) state.SkipWithError("the snapshot did not read back");
    }
    const auto game = save::Parse(s.SnapshotSave().value).value;
    state.counters["props"] = static_cast<double>(game.Inventory.size());
    state.counters["actors"] = static_cast<double>(game.Actors.size());
}
BENCHMARK(BM_SnapshotSaveAndParse)->Unit(benchmark::kMicrosecond);

void BM_SnapshotDocumentJsonPeer(benchmark::State& state) {
    SavedWorld w;
    const std::vector<uint8_t> bytes = w.p->Host->Session->SnapshotSave().value;
    auto split = save::split(bytes);
    const std::string doc = save::encodeMetadata(*split.value.Document).value;
    for (auto _ : state) {
        auto json = nlohmann::json::parse(doc);
        benchmark::DoNotOptimize(json.size());
    }
}
BENCHMARK(BM_SnapshotDocumentJsonPeer)->Unit(benchmark::kMicrosecond);

} // namespace
