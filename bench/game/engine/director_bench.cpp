// The screen director's frame work: Render of an unchanged screen (the
// signature only) and a full recomposition of a world frame with 20 props
// and 5 actors, beside one memcpy of the 786,432-byte frame; movie frames
// played forwards through the frame cache beside plain decoding; a cached
// conversation composite beside a memcpy of its 540,672-byte canvas.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/director.h"
#include "game/engine/movie_frames.h"
#include "game/engine/puppet_view.h"
#include "game/engine/session.h"
#include "game/vk/movie.h"
#include "game/vk/palette.h"
#include "tests/support/asset_files.h"
#include "tests/support/container_writer.h"
#include "tests/support/movie_writer.h"
#include "tests/support/puppet_writer.h"

namespace {

constexpr int64_t kFrameW = 512, kFrameH = 384;

// A still room: one 512 × 384 frame, a grey palette and a camera.
class BenchRoom final : public engine::RoomLayer {
public:
    BenchRoom() {
        auto f = std::make_shared<engine::CachedFrame>();
        f->Width = kFrameW, f->Height = kFrameH, f->ID = engine::NextDrawID();
        for (int64_t i = 0; i < kFrameW * kFrameH; ++i) f->Pixels.push_back(static_cast<uint8_t>(i * 7));
        frame = f;
        for (int c = 0; c < 256; ++c) palette[4 * c] = palette[4 * c + 1] = palette[4 * c + 2] = static_cast<uint8_t>(c);
        camera.F = 200, camera.CX = kFrameW / 2.0, camera.CY = kFrameH / 2.0, camera.ClipW = kFrameW, camera.ClipH = kFrameH;
    }
    vk::Result<engine::FramePtr> AdvanceRoom(double) override { return {frame, {}}; }
    void ApplyRoomClut(const std::optional<engine::ClutDim>&) override {}
    engine::NavHooks ArmNavHooks() override { return {}; }
    engine::Palette BandPropPalette(const engine::Palette& stage) override { return stage; }
    void DisarmNavHooks(const engine::NavHooks*) override {}
    void DrawRoomHotspots(engine::DrawContext&) override {}
    bool PointInRoomImage(double, double) override { return true; }
    void RefreshRoomGamma() override {}
    bool RoomAnimating() const override { return false; }
    std::optional<engine::WorldCamera> RoomCamera() const override { return camera; }
    vk::Result<bool> RoomClickAt(double, double) override { return {}; }
    engine::FramePtr RoomFrame() const override { return frame; }
    vk::Result<std::optional<engine::HitTarget>> RoomHitTest(double, double) override { return {}; }
    vk::Result<bool> RoomKeyDown(const std::string&) override { return {}; }
    std::optional<engine::Occlusion> RoomOcclusion() const override { return std::nullopt; }
    const engine::Palette& RoomPalette() const override { return palette; }
    const engine::Palette& RoomPropPalette() const override { return palette; }
    void RoomSignature(engine::DrawSignature& sig) const override { sig.Num(1); }
    int64_t RoomVersion() const override { return 4; }
    void SendRoomPainting(const std::string&, const std::string&, const script::Value&) override {}

private:
    engine::FramePtr frame;
    engine::Palette palette = engine::Palette(1024, 255);
    engine::WorldCamera camera;
};

// A 64 × 64 sprite: a disc of opaque pixels.
std::shared_ptr<const vk::Sprite> benchDisc(uint8_t base) {
    auto s = std::make_shared<vk::Sprite>();
    s->Width = s->Height = 64;
    s->PosXraw = 32, s->PosYraw = 64;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            s->Indexed.push_back(static_cast<uint8_t>(base + x / 8));
            s->Opaque.push_back((x - 32) * (x - 32) + (y - 32) * (y - 32) < 32 * 32 ? 1 : 0);
        }
    }
    return s;
}

// A hub showing the bench room with 5 actors in the world and 20 screen props.
struct World {
    std::unique_ptr<engine::Session> hub = engine::NewSession(nullptr, nullptr);
    std::unique_ptr<engine::ScreenDirector> d = engine::NewScreenDirector(*hub, 512, 384);
    engine::DrawContext dc;

    World() {
        d->SetRoom(std::make_shared<BenchRoom>());
        auto cast = std::make_shared<vk::Cast>();
        for (int i = 0; i < 5; ++i) {
            vk::CastMember m;
            m.Name = "actor" + std::to_string(i);
            vk::CastPose pose;
            pose.Name = "stand";
            pose.Steps = {{vk::CastFrame{i, 0, 0, 96, 0}}};
            pose.Play = {0};
            m.Poses.push_back(pose);
            cast->Members.push_back(m);
        }
        engine::ActorRuntime& actors = *hub->Dispatch.Actors;
        auto loaded = actors.AddCast("crowd.cst", cast);
        for (int i = 0; i < 5; ++i) loaded->Sprites.frames[i] = benchDisc(static_cast<uint8_t>(16 + i));
        int i = 0;
        actors.Actors.All([&](std::string_view, const engine::ActorRef& a) {
            a->Visible = true, a->WorldX = 200, a->WorldY = (i - 2) * 40.0, a->Scale = 1000;
            ++i;
        });
        auto shop = std::make_shared<vk::Shop>();
        for (int g = 0; g < 20; ++g) {
            vk::PropGroup group;
            group.Name = "prop" + std::to_string(g);
            vk::PropState st;
            st.Identifier = "idle";
            st.Frames = {100 + g};
            group.States.push_back(st);
            shop->Groups.push_back(group);
        }
        engine::PropRuntime& props = *hub->Dispatch.Props;
        auto shp = props.AddShop("room.shp", shop);
        for (int g = 0; g < 20; ++g) shp->Sprites.frames[100 + g] = benchDisc(static_cast<uint8_t>(64 + g));
        int j = 0;
        props.Props.All([&](std::string_view, const engine::PropRef& p) {
            p->Visible = true, p->ScreenPlaced = true, p->AnchorX = 20.0 + 24 * j, p->AnchorY = 100 + 10 * (j % 5);
            ++j;
        });
        (void)d->Tick(16);
    }
};

void BM_RenderUnchanged(benchmark::State& state) {
    World w;
    if (vk::Error err = w.d->Render(w.dc)) state.SkipWithError(err.message().c_str());
    for (auto _ : state) {
        vk::Error err = w.d->Render(w.dc);
        benchmark::DoNotOptimize(w.d->Screen->Frame.data());
        if (err) state.SkipWithError(err.message().c_str());
    }
}
BENCHMARK(BM_RenderUnchanged)->Unit(benchmark::kMicrosecond);

void BM_RenderWorld20Props5Actors(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        w.d->Screen->Invalidate();
        vk::Error err = w.d->Render(w.dc);
        benchmark::DoNotOptimize(w.d->Screen->Frame.data());
        if (err) state.SkipWithError(err.message().c_str());
    }
    if (w.d->Paints() < static_cast<int64_t>(state.iterations())) state.SkipWithError("frames were not recomposed");
}
BENCHMARK(BM_RenderWorld20Props5Actors)->Unit(benchmark::kMicrosecond);

void memcpyPeer(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> src(bytes, 1), dst(bytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_MemcpyScreenFrame(benchmark::State& state) { memcpyPeer(state, 786432); }
BENCHMARK(BM_MemcpyScreenFrame)->Unit(benchmark::kMicrosecond);

// A segment of full-screen movie frames of literal rows whose values
// change per frame, long enough that a segment's first images (fresh
// allocations) do not dominate.
constexpr int kMovieFrames = 256;

struct MovieBench {
    std::vector<std::string> pictures;
    vk::MovieSegment seg;
    std::vector<uint8_t> palette = std::vector<uint8_t>(1024, 200);
    std::vector<uint8_t> rgba = std::vector<uint8_t>(4 * 512 * 384);
    MovieBench() {
        orvik::test::ContainerWriter w;
        orvik::test::MovieSegmentPlan plan;
        for (int i = 0; i < kMovieFrames; ++i) plan.frames.push_back({1 + i, 0, "f" + std::to_string(i), 384, 512});
        w.add(orvik::test::MovieSegment(orvik::test::ByteOrder::Little, plan));
        for (int i = 0; i < kMovieFrames; ++i) {
            pictures.push_back(orvik::test::LiteralFrame(512, 384, static_cast<uint8_t>(i * 3)));
            w.add(pictures.back());
        }
        auto [movie, err] = vk::ReadMovie(vk::Bytes::Copy(w.build()));
        seg = movie.Segments.at(0);
    }
};

void BM_MovieFramesForwards(benchmark::State& state) {
    MovieBench m;
    for (auto _ : state) {
        engine::MovieFrames frames(m.seg, 2097152, 4194304);
        for (int64_t i = 0; i < frames.Len(); ++i) {
            auto [image, err] = frames.Get(i);
            if (err) state.SkipWithError(err.message().c_str());
            (void)vk::IndexedRGBA(*image->Pixels, m.palette, m.rgba);
        }
        benchmark::DoNotOptimize(m.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kMovieFrames);
}
BENCHMARK(BM_MovieFramesForwards)->Unit(benchmark::kMillisecond);

// The peer: the same frames decoded into one buffer and expanded.
void BM_DecodeFramesForwards(benchmark::State& state) {
    MovieBench m;
    for (auto _ : state) {
        vk::FrameBuffer fb;
        for (const std::string& p : m.pictures) {
            auto [info, err] = vk::DecodeFrame({reinterpret_cast<const uint8_t*>(p.data()), p.size()}, fb);
            if (err) state.SkipWithError(err.message().c_str());
            (void)vk::IndexedRGBA(std::span(fb.Pixels).first(static_cast<size_t>(info.Width * info.Height)), m.palette,
                                  m.rgba);
        }
        benchmark::DoNotOptimize(m.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kMovieFrames);
}
BENCHMARK(BM_DecodeFramesForwards)->Unit(benchmark::kMillisecond);

void BM_PuppetCompositeCached(benchmark::State& state) {
    orvik::test::PuppetWriter w;
    const int body = w.add(orvik::test::SpriteFromPixels(64, 64, std::vector<int>(64 * 64, 40)));
    const int stance = w.add(orvik::test::PuppetStance(orvik::test::ByteOrder::Little, {{body}, {body}}).str());
    const int pose = w.add(orvik::test::PuppetAnimation(orvik::test::ByteOrder::Little, {{{0, 50, 50}, {0, 100, 200}}}));
    w.stance(stance).band(w.add(orvik::test::SpriteFromPixels(256, 60, std::vector<int>(256 * 60, 9))));
    w.line({"Hello", "Hello", 0, -1, pose});
    const std::string file = w.build();
    auto hub = engine::NewSession([file](const std::string&) { return vk::Result<vk::Bytes>{vk::Bytes::Copy(file), {}}; },
                                  nullptr);
    if (!hub->PuppetCtrl->OpenPuppetFile("bench.pup")) state.SkipWithError("puppet did not open");
    auto view = engine::NewPuppetView(*hub, nullptr);
    std::vector<uint8_t> frame(786432);
    for (auto _ : state) {
        vk::Error err = view->Composite(frame, nullptr);
        benchmark::DoNotOptimize(frame.data());
        if (err) state.SkipWithError(err.message().c_str());
    }
}
BENCHMARK(BM_PuppetCompositeCached)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPuppetCanvas(benchmark::State& state) { memcpyPeer(state, 540672); }
BENCHMARK(BM_MemcpyPuppetCanvas)->Unit(benchmark::kMicrosecond);

} // namespace
