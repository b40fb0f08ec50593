// The set viewer's frame-thread work once its rings are decoded: showing a
// view whose frames are in the ring cache (which must neither decode nor
// allocate), and serving the frames of a turn from the cache, measured
// against a copy and a palette expansion of one 512 × 264 view frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/engine/allocation_counter.h"
#include "game/engine/session.h"
#include "game/engine/viewer.h"
#include "game/vk/container.h"
#include "tests/support/byte_writer.h"
#include "tests/support/container_writer.h"

namespace {

constexpr int kViewW = 512, kViewH = 264;
// In-between frames of each half of the turn.
constexpr int kTurnFrames = 16;

// A view frame stored as literal rows of one palette index.
std::string literalFrame(uint8_t value) {
    orvik::test::ByteWriter f;
    f.i16(kViewH).i16(kViewW);
    for (int r = 0; r < kViewH; ++r) {
        f.u8(1 << 2); // a literal row
        for (int c = 0; c < kViewW; ++c) f.u8(static_cast<uint8_t>(value + c / 64));
    }
    return f.str();
}

vk::FrameInfo record(int64_t loc, int64_t view, int64_t motion, int64_t pair = 0) {
    vk::FrameInfo f;
    f.FrameContainerLoc = loc;
    f.ViewID = view;
    f.MotionInfo = motion;
    f.FramePairID = pair;
    return f;
}

// One scene with two views half a turn apart; the turn ring holds both
// standing frames with kTurnFrames in-between frames each way.
std::shared_ptr<vk::Set> turningSet() {
    orvik::test::ContainerWriter w;
    w.add("head");
    auto frame = [&](int n) { return w.add(literalFrame(static_cast<uint8_t>(n))); };
    auto set = std::make_shared<vk::Set>();
    vk::Scene hall;
    hall.SceneName = "Hall";
    vk::SceneView north, south;
    north.ViewName = "North", north.ViewID = 10;
    south.ViewName = "South", south.ViewID = 11, south.Rotation = 3.14159;
    hall.Views = {north, south};
    std::vector<vk::FrameInfo>& ring = hall.Turns[0].Frames;
    ring.push_back(record(frame(1), 0, 1, 1));
    for (int i = 0; i < kTurnFrames; ++i) ring.push_back(record(frame(10 + i), -1, 0));
    ring.push_back(record(frame(2), 1, 1, 2));
    for (int i = 0; i < kTurnFrames; ++i) ring.push_back(record(frame(40 + i), -1, 0));
    auto [file, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
    if (err) return nullptr;
    set->File = std::make_shared<const vk::File>(std::move(file));
    set->SetName = "Hall";
    set->DefaultSceneName = "Hall";
    set->PaletteRaw = vk::Bytes::Own(std::vector<uint8_t>(8 * 256, 0x40));
    set->ColorCount = 256;
    set->Scenes = {hall};
    return set;
}

struct Room {
    std::unique_ptr<engine::Session> s =
        engine::NewSession([](const std::string&) { return vk::Result<vk::Bytes>{}; }, nullptr);
    std::shared_ptr<vk::Set> set = turningSet();
    std::shared_ptr<engine::SetViewer> v;
    double now = 0;

    vk::Error open() {
        if (!set) return vk::Error::New("the benchmark's set did not read");
        s->SetName = "hall";
        auto [viewer, err] = engine::NewSetViewer(set, *s, "", "", nullptr, nullptr);
        if (err) return err;
        v = viewer;
        v->OnHUD = [](const std::string&) {};
        // Both views shown once and every ring decoded.
        for (int64_t view : {1, 0}) {
            v->ViewIdx = view;
            if (vk::Error e = v->ShowView()) return e;
            for (int i = 0; i < 8 && !v->WarmDone(); ++i) {
                if (vk::Error e = v->AdvanceRoom(now += 50).err) return e;
            }
        }
        return {};
    }
};

// Nanoseconds per call of `fn`, averaged over `reps` calls.
template <class F> double nanosPer(int reps, F&& fn) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) fn();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / reps;
}

// The peers: one view frame copied, and expanded through a palette to RGBA
// (the most that serving a frame may cost).
struct Peers {
    std::vector<uint8_t> indexed = std::vector<uint8_t>(kViewW * kViewH, 7);
    std::vector<uint8_t> copy = std::vector<uint8_t>(kViewW * kViewH);
    std::vector<uint8_t> rgba = std::vector<uint8_t>(kViewW * kViewH * 4);
    std::vector<uint8_t> palette = std::vector<uint8_t>(1024, 0x80);

    void memcpyFrame() {
        std::memcpy(copy.data(), indexed.data(), indexed.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    void expandFrame() {
        uint8_t* out = rgba.data();
        for (uint8_t index : indexed) {
            std::memcpy(out, palette.data() + 4 * index, 4);
            out += 4;
        }
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
};

void BM_ViewFrameMemcpy(benchmark::State& state) {
    Peers p;
    for (auto _ : state) p.memcpyFrame();
    state.SetBytesProcessed(state.iterations() * kViewW * kViewH);
}
BENCHMARK(BM_ViewFrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_ViewFramePaletteExpansion(benchmark::State& state) {
    Peers p;
    for (auto _ : state) p.expandFrame();
    state.SetBytesProcessed(state.iterations() * kViewW * kViewH);
}
BENCHMARK(BM_ViewFramePaletteExpansion)->Unit(benchmark::kMicrosecond);

// Showing a view whose rings are decoded, then the first frame at rest
// (which checks the neighbouring rings): no decode, no allocation.
void BM_ShowCachedView(benchmark::State& state) {
    Room r;
    if (vk::Error err = r.open()) {
        state.SkipWithError(err.message().c_str());
        return;
    }
    const int64_t decodes = r.v->Rings->ForegroundDecodes();
    int64_t allocated = 0;
    int64_t i = 0;
    for (auto _ : state) {
        const int64_t before = engine::bench::Allocations();
        r.v->ViewIdx = ++i % 2;
        vk::Error err = r.v->ShowView();
        if (!err) err = r.v->AdvanceRoom(r.now += 50).err;
        allocated += engine::bench::Allocations() - before;
        if (err) state.SkipWithError(err.message().c_str());
        benchmark::DoNotOptimize(r.v->RoomFrame());
    }
    const int64_t decoded = r.v->Rings->ForegroundDecodes() - decodes;
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    state.counters["decodes"] = static_cast<double>(decoded);
    if (allocated != 0) state.SkipWithError("showing a decoded view allocated");
    if (decoded != 0) state.SkipWithError("showing a decoded view decoded a ring");
}
BENCHMARK(BM_ShowCachedView)->Unit(benchmark::kNanosecond);

// The frames of a turn served from the ring cache, one per animation tick.
// The time is per served frame; "x memcpy" and "x expansion" compare it
// with copying and with palette-expanding one view frame.
void BM_TurnFrameFromCache(benchmark::State& state) {
    Room r;
    if (vk::Error err = r.open()) {
        state.SkipWithError(err.message().c_str());
        return;
    }
    Peers p;
    const double memcpyNs = nanosPer(64, [&] { p.memcpyFrame(); });
    const double expandNs = nanosPer(16, [&] { p.expandFrame(); });
    const int64_t decodes = r.v->Rings->ForegroundDecodes();
    int64_t allocated = 0, served = 0;
    double servingNs = 0;
    for (auto _ : state) {
        if (vk::Error err = r.v->Turn(0, 50)) {
            state.SkipWithError(err.message().c_str());
            break;
        }
        const size_t frames = r.v->Animation() ? r.v->Animation()->size() : 0;
        // Every frame but the last, whose end shows the new view and
        // starts the scene's scripts.
        const int64_t before = engine::bench::Allocations();
        const auto start = std::chrono::steady_clock::now();
        for (size_t f = 0; f + 1 < frames; ++f) benchmark::DoNotOptimize(r.v->AdvanceRoom(r.now += 50));
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        allocated += engine::bench::Allocations() - before;
        served += frames > 0 ? static_cast<int64_t>(frames - 1) : 0;
        servingNs += took.count();
        state.SetIterationTime(took.count() * 1e-9);
        (void)r.v->AdvanceRoom(r.now += 50);
        r.s->Pump(true, 0, r.now);
    }
    const double perFrame = served > 0 ? servingNs / static_cast<double>(served) : 0;
    state.counters["ns/frame"] = perFrame;
    state.counters["x memcpy"] = memcpyNs > 0 ? perFrame / memcpyNs : 0;
    state.counters["x expansion"] = expandNs > 0 ? perFrame / expandNs : 0;
    state.counters["allocs/frame"] =
        served > 0 ? static_cast<double>(allocated) / static_cast<double>(served) : 0;
    if (r.v->Rings->ForegroundDecodes() != decodes) state.SkipWithError("a turn frame was decoded");
    if (allocated != 0) state.SkipWithError("serving a turn frame allocated");
}
BENCHMARK(BM_TurnFrameFromCache)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
