// The save built-ins: savegame snapshots the running game and hands it to
// the host's save hook; opengame asks the host's load hook for a save and
// restores it, blacking the screen out meanwhile and putting the fade back
// when nothing was loaded.
#include "game/engine/builtins.h"
#include "game/engine/session.h"

namespace engine {

namespace {

// Freezes the game clock for the lifetime of the guard; thaws on every way
// out, failures and unwinding tasks included, and only when it froze.
class clockFreeze {
public:
    explicit clockFreeze(GameClock& clock) : clock_(clock), froze_(!clock.Frozen()) {
        if (froze_) clock_.Freeze();
    }
    ~clockFreeze() {
        if (froze_) clock_.Thaw();
    }
    clockFreeze(const clockFreeze&) = delete;
    clockFreeze& operator=(const clockFreeze&) = delete;

private:
    GameClock& clock_;
    bool froze_;
};

vk::Error saveGame(Session& s, const std::string& name) {
    auto [data, err] = s.SnapshotSave();
    if (err) return err;
    clockFreeze frozen(s.Clock);
    return s.OnSaveGame ? s.OnSaveGame(data, name) : vk::Error{};
}

struct rememberedFade {
    std::deque<FadeRamp> queue;
    double level = 0;
    std::shared_ptr<RGBAFrame> snapshot;
    bool pendingReveal = false;
};

void putFadeBack(FadeState& fade, rememberedFade& kept) {
    fade.Level = kept.level;
    for (FadeRamp& r : kept.queue) fade.Queue.push_back(std::move(r));
    fade.Snapshot = std::move(kept.snapshot);
    fade.PendingReveal = kept.pendingReveal;
}

vk::Error openGame(Session& s, const std::string& name) {
    rememberedFade kept{s.Fade.Queue, s.Fade.Level, s.Fade.Snapshot, s.Fade.PendingReveal};
    s.Fade.Queue.clear();
    s.Fade.Level = 1;
    s.Fade.PendingReveal = false;
    vk::Result<std::optional<std::vector<uint8_t>>> chosen;
    {
        clockFreeze frozen(s.Clock);
        if (s.OnLoadGame) chosen = s.OnLoadGame(name);
    }
    if (chosen.err) return chosen.err;
    if (!chosen.value) {
        putFadeBack(s.Fade, kept);
        return {};
    }
    auto [loaded, err] = s.LoadGame(*chosen.value);
    if (err) return err;
    if (loaded)
        s.Fade.Level = 0;
    else
        putFadeBack(s.Fade, kept);
    return {};
}

} // namespace

void registerSaveBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("savegame", c.action([s](const BuiltinArgs& args, script::Frame*) { return saveGame(*s, strArg(args, 1)); }));
    c.r("opengame", c.action([s](const BuiltinArgs& args, script::Frame*) { return openGame(*s, strArg(args, 1)); }));
}

} // namespace engine
