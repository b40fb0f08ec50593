#pragma once
// The three small state machines the screen director advances once per
// frame: the fade to and from black, the wipe or turn between two pictures,
// and the game clock. Time is in milliseconds of the player's running time;
// the fade and the frame counter work in ticks of 1/60 s.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "game/engine/rgba_frame.h"

namespace engine {

class AudioSink;

// A tick of 1/60 s: floor(time × 3 ÷ 50).
double TickOf(double time);

struct FadeRamp {
    double To = 0;     // target level
    double Steps = 0;  // ticks for a full 0 to 1 change
};

struct FadeState {
    double Level = 0;  // 0 the picture fully shown, 1 black
    double LastTick = 0;
    std::deque<FadeRamp> Queue;
    // A picture of the screen taken when a fade to black starts; shown
    // instead of the live world while present.
    std::shared_ptr<RGBAFrame> Snapshot;
    bool PendingReveal = false;
    bool Blanked = false;

    // Steps every missed tick, so a slow frame catches up at once.
    void Tick(bool scriptsBusy, double time);
};

// 1000 ÷ 60: the wipe's step length when none is given.
inline constexpr double kDefaultWipeStepMS = 1000.0 / 60.0;

struct WipeState {
    std::string Dir;  // "left", "right", "open", "close", "turnleft", "turnright"; empty when idle
    double Span = 1;  // 1 whole, 0.5 a half turn
    double StepMS = kDefaultWipeStepMS;
    double Step = 0, Steps = 0;
    double LastTick = 0;
    bool Settled = false;
    std::shared_ptr<RGBAFrame> From;
    std::shared_ptr<RGBAFrame> To;

    void Tick(double time);
    void End();
    bool Running() const { return !Dir.empty() && From && !Settled; }
};

class GameClock {
public:
    // Ticks per game frame: 3 makes 20 game frames a second.
    double FrameRate = 3;
    double FrameCounter = 0;
    AudioSink* Audio = nullptr;

    void Freeze();
    void Thaw();
    bool Frozen() const { return frozenSince.has_value(); }
    // Stores `now` as the latest raw time and gives the game time for it.
    void SetNow(double now) { rawNow = now; }
    double GameTime(double now) const;
    void AdvanceFrames(double time);

private:
    // A long stall adds at most this many frames; the rest are dropped, not
    // caught up later.
    static constexpr double kMaxFrameCatchUp = 64;

    double rawNow = 0;
    double frozenTotal = 0;
    std::optional<double> frozenSince;
    std::optional<double> lastFrameTick;
};

} // namespace engine
