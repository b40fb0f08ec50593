#include "game/engine/effects.h"

#include <gtest/gtest.h>
#include <vector>

#include "game/engine/audio_sink.h"

namespace {

using engine::FadeRamp;

TEST(Fade, RampStepsOncePerTickAndCatchesUp) {
    engine::FadeState f;
    f.Queue.push_back(FadeRamp{1, 30});
    for (int k = 0; k <= 14; ++k) f.Tick(false, k * 1000.0 / 60);
    EXPECT_NEAR(f.Level, 0.5, 1e-12);
    for (int k = 15; k <= 28; ++k) f.Tick(false, k * 1000.0 / 60);
    EXPECT_FALSE(f.Queue.empty());
    f.Tick(false, 29 * 1000.0 / 60);
    EXPECT_EQ(f.Level, 1);
    EXPECT_TRUE(f.Queue.empty());

    // Two ramps and one frame a second late: both finish in that frame.
    engine::FadeState g;
    g.Queue = {FadeRamp{1, 10}, FadeRamp{0, 10}};
    g.Snapshot = std::make_shared<engine::RGBAFrame>();
    g.Tick(false, 100);
    EXPECT_TRUE(g.Snapshot);
    g.Tick(false, 1100);
    EXPECT_EQ(g.Level, 0);
    EXPECT_TRUE(g.Queue.empty());
    EXPECT_FALSE(g.Snapshot);  // the ramp to 0 dropped it
}

TEST(Fade, PendingRevealWaitsForIdleScripts) {
    engine::FadeState f;
    f.Level = 1;
    f.PendingReveal = true;
    f.Blanked = true;
    f.Tick(true, 100);
    EXPECT_EQ(f.Level, 1);
    EXPECT_TRUE(f.PendingReveal);
    f.Tick(false, 116);
    EXPECT_EQ(f.Level, 0);
    EXPECT_FALSE(f.PendingReveal);
    EXPECT_FALSE(f.Blanked);
}

TEST(Wipe, StepsAtItsPaceAndEnds) {
    engine::WipeState w;
    w.Dir = "left";
    w.Steps = 10;
    w.StepMS = 0;
    w.From = std::make_shared<engine::RGBAFrame>();
    const double interval = engine::kDefaultWipeStepMS;
    w.Tick(1000);
    EXPECT_EQ(w.Step, 1);
    for (int i = 1; i < 9; ++i) w.Tick(1000 + i * interval);
    EXPECT_EQ(w.Step, 9);
    w.Tick(1000 + 9 * interval);
    EXPECT_TRUE(w.Dir.empty());  // ended with its tenth step
    EXPECT_EQ(w.StepMS, 0);      // End leaves the pace alone
    EXPECT_EQ(w.Span, 1);

    engine::WipeState late;
    late.Dir = "open";
    late.Steps = 10;
    late.From = std::make_shared<engine::RGBAFrame>();
    late.Tick(50);
    late.Tick(250);
    EXPECT_TRUE(late.Dir.empty());

    engine::WipeState half;
    half.Dir = "turnleft";
    half.Span = 0.5;
    half.Steps = 2;
    half.From = std::make_shared<engine::RGBAFrame>();
    half.Tick(10);
    half.Tick(500);
    EXPECT_TRUE(half.Settled);
    EXPECT_EQ(half.Dir, "turnleft");
    EXPECT_EQ(half.Step, 2);
}

struct EffectsSink : engine::AudioSink {
    std::vector<bool> suspended;
    void Halt(const engine::AudioChannel&) override {}
    bool IsDone(const engine::AudioChannel&) const override { return true; }
    std::shared_ptr<engine::PlayHandle> Play(const engine::AudioChannel&, const vk::Audio&,
                                             const engine::PlayOptions&) override {
        return nullptr;
    }
    void SetChannelVolume(const engine::AudioChannel&, double) override {}
    void SetSuspended(bool on) override { suspended.push_back(on); }
};

TEST(GameClock, FreezeThawAndFrameCatchUp) {
    engine::GameClock c;
    EffectsSink sink;
    c.Audio = &sink;
    c.Thaw();  // not frozen: nothing
    EXPECT_TRUE(sink.suspended.empty());

    c.SetNow(1000);
    c.Freeze();
    c.Freeze();
    EXPECT_TRUE(c.Frozen());
    EXPECT_EQ(c.GameTime(1500), 1000);
    EXPECT_EQ(c.GameTime(9000), 1000);
    c.SetNow(3000);
    c.Thaw();
    EXPECT_FALSE(c.Frozen());
    EXPECT_EQ(c.GameTime(3000), 1000);
    EXPECT_EQ(sink.suspended, (std::vector<bool>{true, false}));

    engine::GameClock frames;
    frames.AdvanceFrames(0);
    EXPECT_EQ(frames.FrameCounter, 0);
    frames.AdvanceFrames(10000);  // 600 ticks = 200 frames, capped
    EXPECT_EQ(frames.FrameCounter, 64);
    frames.AdvanceFrames(10000 + 50);  // 3 more ticks: one frame, the lost ones stay lost
    EXPECT_EQ(frames.FrameCounter, 65);
}

} // namespace
