#include "game/engine/effects.h"

#include <algorithm>
#include <cmath>

#include "game/engine/audio_sink.h"

namespace engine {

double TickOf(double time) { return std::floor(time * 3 / 50); }

void FadeState::Tick(bool scriptsBusy, double time) {
    if (Queue.empty()) {
        LastTick = 0;
        if (PendingReveal && !Snapshot && !scriptsBusy) {
            PendingReveal = false;
            Blanked = false;
            Level = 0;
        }
        return;
    }
    PendingReveal = false;
    double tick = TickOf(time);
    if (LastTick == 0) LastTick = tick - 1;
    while (!Queue.empty() && tick > LastTick) {
        LastTick += 1;
        const FadeRamp ramp = Queue.front();
        if (ramp.To == 0) Snapshot.reset();
        double step = 1 / ramp.Steps;
        Level = ramp.To > Level ? std::min(ramp.To, Level + step) : std::max(ramp.To, Level - step);
        if (std::fabs(Level - ramp.To) < step / 2) {
            Level = ramp.To;
            Queue.pop_front();
        }
    }
}

// Step times accumulate by repeated addition of a fraction (1000 ÷ 60), so a
// step due exactly now can appear a few ulps early; such a step is taken in
// this frame rather than slipping to the next one.
constexpr double kStepSlackMS = 1e-6;

void WipeState::Tick(double time) {
    if (!Running()) return;
    double interval = (StepMS == 0 || std::isnan(StepMS)) ? kDefaultWipeStepMS : StepMS;
    if (LastTick == 0) LastTick = time - interval;
    while (Running() && time - LastTick >= interval - kStepSlackMS) {
        LastTick += interval;
        Step += 1;
        if (Step >= Steps) {
            if ((Dir == "turnleft" || Dir == "turnright") && Span < 1) {
                Settled = true;
            } else {
                End();
            }
        }
    }
}

void WipeState::End() {
    Dir.clear();
    From.reset();
    To.reset();
    Step = Steps = LastTick = 0;
    Span = 1;
    Settled = false;
}

void GameClock::Freeze() {
    if (frozenSince) return;
    frozenSince = rawNow;
    if (Audio) Audio->SetSuspended(true);
}

void GameClock::Thaw() {
    if (!frozenSince) return;
    frozenTotal += rawNow - *frozenSince;
    frozenSince.reset();
    if (Audio) Audio->SetSuspended(false);
}

double GameClock::GameTime(double now) const { return (frozenSince ? *frozenSince : now) - frozenTotal; }

void GameClock::AdvanceFrames(double time) {
    double rate = std::max(1.0, std::floor(FrameRate + 0.5));
    double tick = TickOf(time);
    if (!lastFrameTick) {
        lastFrameTick = tick;
        return;
    }
    double n = std::floor((tick - *lastFrameTick) / rate);
    if (n <= 0) return;
    FrameCounter += std::min(n, kMaxFrameCatchUp);
    *lastFrameTick += rate * n;
}

} // namespace engine
