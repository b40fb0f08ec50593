// One host frame of the player, the script pump, the clock freeze that
// dialogs, menus and autosaves run under, and the state report.
#include <cmath>

#include "game/engine/player.h"

namespace engine {

namespace {

// Freezes the game clock while alive, when it was running; whoever froze
// it thaws it, also when a cancelled task unwinds through here.
class playerFreeze {
public:
    explicit playerFreeze(GameClock& clock) : clock_(clock), froze_(!clock.Frozen()) {
        if (froze_) clock_.Freeze();
    }
    ~playerFreeze() {
        if (froze_) clock_.Thaw();
    }
    playerFreeze(const playerFreeze&) = delete;
    playerFreeze& operator=(const playerFreeze&) = delete;

private:
    GameClock& clock_;
    bool froze_;
};

PlayerValue choicesOf(const Session& s) {
    PlayerValue list = PlayerValue::array();
    const PuppetStateRef& p = s.PuppetCtrl->Puppet;
    if (!p || !p->EventWaiter) return list;
    for (const Bevel& b : p->Bevels) list.push_back({{"text", b.Text}, {"id", b.ID}});
    return list;
}

PlayerValue regionsOf(const MoviePlayer& m) {
    PlayerValue list = PlayerValue::array();
    const vk::MovieSegment* seg = m.CurrentSegment();
    const int64_t pos = m.FramePos();
    if (seg == nullptr || pos < 0 || pos >= static_cast<int64_t>(seg->Frames.size())) return list;
    for (const vk::MovieRegion& r : seg->Frames[static_cast<size_t>(pos)].Regions)
        list.push_back({{"type", r.Type}, {"target", r.Target}, {"event", r.Event}, {"sound", r.Sound},
                        {"x0", r.X0}, {"y0", r.Y0}, {"x1", r.X1}, {"y1", r.Y1}, {"record", r.Record}});
    return list;
}

} // namespace

void Player::pump(bool advanceFrame) {
    if (!Host) return;
    Session& s = *Host->Session;
    for (const Completion& c : s.Pump(advanceFrame, kPumpBudget, s.Exec.Now())) fail(c.Err);
}

vk::Error Player::frozen(const std::function<vk::Error()>& fn) {
    playerFreeze guard(Host->Session->Clock);
    return fn();
}

vk::Error Player::Tick(double dt) {
    if (testFailTick) {
        testFailTick = false;
        return vk::Error::New("expected tick failure test");
    }
    if (!Host || Paused) return {};
    if (!std::isfinite(dt) || dt < 0) return vk::Error::New("invalid frame duration");
    const auto start = std::chrono::steady_clock::now();
    now += dt;
    ScreenDirector& d = *Host->Director;
    if (d.Screen->HD != nullptr && d.Screen->HD->Service()) d.Screen->Invalidate();
    if (vk::Error err = d.Tick(now).err) return err;
    pump(true);
    const auto renderStart = std::chrono::steady_clock::now();
    if (vk::Error err = d.Render(*Context)) return err;
    serviceCheckpoint(dt);
    if (++achievementPoll >= kPollTicks && Ready) {
        achievementPoll = 0;
        if (achievements) achievements->Poll(Host->Session.get());
    }
    if (profiling) {
        using std::chrono::nanoseconds;
        profileTick += std::chrono::duration_cast<nanoseconds>(renderStart - start).count();
        profileRender += std::chrono::duration_cast<nanoseconds>(std::chrono::steady_clock::now() - renderStart).count();
    }
    return {};
}

PlayerValue Player::State() {
    if (!Host) return PlayerValue::object();
    Session& s = *Host->Session;
    ScreenDirector& d = *Host->Director;
    HDSurface* hd = d.Screen->HD;
    const std::string movie = d.Movies->PlayingFile();
    return {
        {"hd_hits", hd != nullptr ? hd->Hits : 0},
        {"ready", Ready},
        {"set", s.CurrentSetFile},
        {"scene", s.CurrentSceneName ? s.CurrentSceneName() : ""},
        {"view", s.CurrentViewName ? s.CurrentViewName() : ""},
        {"disc", Host->Files->ActiveDisc()},
        {"movie", d.Movies->Playing() ? PlayerValue(movie) : PlayerValue(nullptr)},
        {"choices", choicesOf(s)},
        {"regions", d.Movies->Playing() ? regionsOf(*d.Movies) : PlayerValue::array()},
        {"frame", s.Clock.FrameCounter},
        {"paused", Paused},
        {"inputLocked", d.InputLocked()},
        {"viewShowing", s.SetVisible && s.SetName != "none"},
        {"frozen", s.Clock.Frozen()},
    };
}

std::optional<std::span<const uint8_t>> Player::TakeFrame() {
    if (!Host || Context->Version == renderVersion) return std::nullopt;
    renderVersion = Context->Version;
    const ScreenPresenter& screen = *Host->Director->Screen;
    if (screen.HD != nullptr && screen.HD->Valid && screen.HD->Hits > screen.HD->FrameStartHits)
        return std::span<const uint8_t>(screen.HD->Pixels);
    return std::span<const uint8_t>(screen.Frame);
}

} // namespace engine
