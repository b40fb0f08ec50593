// The world's per-frame drawing work: composing actors into the 512 × 384
// frame behind the room's depth mask (beside a plain copy of the frame),
// and the draw signature of 200 actors and props, which must not allocate.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/game/engine/allocation_counter.h"
#include "game/engine/actors.h"
#include "game/engine/props.h"

namespace {

constexpr int64_t kW = 512, kH = 384;
constexpr int kSide = 96;

// A 96 × 96 sprite: a disc of opaque pixels in a transparent square, the
// usual shape of a character's frame.
std::shared_ptr<const vk::Sprite> discSprite(uint8_t base) {
    auto s = std::make_shared<vk::Sprite>();
    s->Width = s->Height = kSide;
    s->PosXraw = kSide / 2;
    s->PosYraw = kSide;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int dx = x - kSide / 2, dy = y - kSide / 2;
            s->Indexed.push_back(static_cast<uint8_t>(base + x / 8));
            s->Opaque.push_back(dx * dx + dy * dy < (kSide / 2) * (kSide / 2) ? 1 : 0);
        }
    }
    return s;
}

engine::WorldCamera camera() {
    engine::WorldCamera c;
    c.F = 200, c.CX = kW / 2.0, c.CY = kH / 2.0, c.ClipW = kW, c.ClipH = kH;
    return c;
}

// A cast of n members, each a one-frame pose, with its sprites already
// decoded into the cache.
std::shared_ptr<engine::LoadedCast> addCast(engine::ActorRuntime& rt, int n) {
    auto cast = std::make_shared<vk::Cast>();
    for (int i = 0; i < n; ++i) {
        vk::CastMember m;
        m.Name = "actor" + std::to_string(i);
        vk::CastPose pose;
        pose.Name = "stand";
        pose.Steps = {{vk::CastFrame{i, 0, 0, 96, 0}}};
        pose.Play = {0};
        m.Poses.push_back(pose);
        cast->Members.push_back(m);
    }
    auto loaded = rt.AddCast("crowd.cst", cast);
    for (int i = 0; i < n; ++i) loaded->Sprites.frames[i] = discSprite(static_cast<uint8_t>(16 + i));
    return loaded;
}

// 50 actors spread over the view at depths 100 to 345, each drawn 96 × 96
// (their scale cancels the depth), behind a mask whose bands hide parts of
// the farther ones.
struct Crowd {
    engine::ActorRuntime rt;
    engine::Occlusion occ;
    std::vector<uint8_t> palette = std::vector<uint8_t>(1024, 0);
    std::vector<uint8_t> frame = std::vector<uint8_t>(kW * kH * 4, 0);
    Crowd() {
        addCast(rt, 50);
        int i = 0;
        rt.Actors.All([&](std::string_view, const engine::ActorRef& a) {
            const double depth = 100 + 5 * i;
            a->Visible = true;
            a->WorldX = depth;
            a->WorldY = (i % 10 - 4.5) * 40 * depth / 200;
            a->WorldZ = -(i / 10 - 2) * 50 * depth / 200;
            a->Scale = 1000 * depth / 96;
            ++i;
        });
        occ.W = kW, occ.H = kH, occ.Scale = 10;
        for (int64_t y = 0; y < kH; ++y)
            for (int64_t x = 0; x < kW; ++x) occ.Z.push_back(static_cast<uint8_t>(x / 16 % 2 ? 255 : 20));
        for (int c = 0; c < 256; ++c)
            palette[c * 4] = palette[c * 4 + 1] = palette[c * 4 + 2] = static_cast<uint8_t>(c);
    }
};

void BM_ComposeActors50(benchmark::State& state) {
    Crowd c;
    const engine::WorldCamera cam = camera();
    for (auto _ : state) {
        vk::Error err = c.rt.Composite({c.frame, kW, kH}, c.palette, cam, &c.occ, nullptr);
        benchmark::DoNotOptimize(c.frame.data());
        if (err) state.SkipWithError(err.message().c_str());
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ComposeActors50)->Unit(benchmark::kMicrosecond);

// The peer: copying the whole frame once.
void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(kW * kH * 4, 1), dst(kW * kH * 4, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

// 100 actors and 100 props, all visible, with names, poses, states and
// positions as a busy room has them.
void BM_DrawSignature200(benchmark::State& state) {
    engine::ActorRuntime actors;
    addCast(actors, 100);
    actors.CurrentSet = "harbor";
    int i = 0;
    actors.Actors.All([&](std::string_view, const engine::ActorRef& a) {
        a->Visible = true, a->SetName = "harbor", a->WorldX = 10.5 * i++, a->Scale = 800, a->Deg = 64;
    });

    engine::PropRuntime props;
    auto shop = std::make_shared<vk::Shop>();
    for (int g = 0; g < 100; ++g) {
        vk::PropGroup group;
        group.Name = "prop" + std::to_string(g);
        vk::PropState st;
        st.Identifier = "idle";
        st.Frames = {1, 2, 3};
        group.States.push_back(st);
        shop->Groups.push_back(group);
    }
    props.AddShop("room.shp", shop);
    props.CurrentSet = "harbor";
    int j = 0;
    props.Props.All([&](std::string_view, const engine::PropRef& p) {
        p->Visible = true, p->StateName = "idle", p->FrameIdx = 1, p->AnchorX = 3.25 * j;
        if (j % 2) p->WorldSpace = true, p->SetName = "harbor", p->Scale = 1000, p->WorldX = 7.5 * j;
        if (j % 3 == 0) p->FrameOrder = std::vector<int64_t>{2, 0, 1};
        p->Deg = j % 5 ? script::Num(j) : script::Str("0x40");
        ++j;
    });

    int64_t allocated = 0;
    for (auto _ : state) {
        const int64_t before = engine::bench::Allocations();
        engine::DrawSignature sig;
        sig.Reset();
        actors.DrawSignature(sig);
        props.DrawSignature(sig);
        benchmark::DoNotOptimize(sig);
        allocated += engine::bench::Allocations() - before;
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    if (allocated != 0) state.SkipWithError("the draw signature allocated");
}
BENCHMARK(BM_DrawSignature200)->Unit(benchmark::kMicrosecond);

} // namespace
