#include "game/engine/scheduler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/engine/audio_sink.h"
#include "game/engine/executor.h"
#include "game/engine/geometry.h"
#include "game/engine/sound_library.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Limits x to lo..hi; not-a-number passes through for the caller to judge.
double Limit(double x, double lo, double hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

// Clears the clock's pending flag however its task ends, cancellation
// included, so the game clock is never left waiting for a task that is gone.
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

const char* DispatchFor(const std::string& kind) {
    if (kind == "actor") return "sendtoactor";
    if (kind == "scene") return "sendtoscene";
    if (kind == "flat") return "sendtoflat";
    return "sendtoprop";
}

} // namespace

std::string loopHandlerName(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (e == b || text[e - 1] != ')') return text;
    size_t open = e - 1;
    while (open > b && IsBlank(text[open - 1])) --open;
    if (open == b || text[open - 1] != '(') return text;
    size_t end = open - 1;
    while (end > b && IsBlank(text[end - 1])) --end;
    return text.substr(b, end - b);
}

Scheduler::Scheduler(std::shared_ptr<SchedulerHost> host, std::shared_ptr<ActorAccess> actors,
                     std::shared_ptr<AudioLibrary> audio_lib, std::shared_ptr<AudioSink> audio)
    : Host(std::move(host)), Actors(std::move(actors)), AudioLib(std::move(audio_lib)),
      Audio(std::move(audio)) {}

// --- loops

void Scheduler::MakeLoop(const std::string& kind, const std::string& name, const std::string& handler,
                         double period) {
    StopLoop(kind, name);
    addLoop(kind, name, handler, "makeloop", period);
}

void Scheduler::addLoop(const std::string& kind, const std::string& name, const std::string& handler,
                        const std::string& operation, double period) {
    if (Loops.size() >= kMaxLoops) {
        Host->Log(vk::format("%s: loop table full (32), dropping %s/%s", operation, kind, name));
        return;
    }
    auto loop = std::make_shared<GameLoop>();
    loop->Kind = vk::ToLower(kind);
    loop->Name = vk::ToLower(name);
    loop->Handler = loopHandlerName(handler);
    loop->Period = loop->Count = std::max(1.0, period);
    Loops.push_back(std::move(loop));
}

void Scheduler::StopLoop(const std::string& kind, const std::string& name) {
    const std::string k = vk::ToLower(kind), n = vk::ToLower(name);
    std::erase_if(Loops, [&](const auto& l) { return l->Kind == k && (n == "all" || l->Name == n); });
}

void Scheduler::PauseLoop(const std::string& kind, const std::string& name, bool paused) {
    const std::string k = vk::ToLower(kind), n = vk::ToLower(name);
    for (auto& l : Loops) {
        if (l->Kind == k && (n == "all" || l->Name == n)) l->Paused = paused;
    }
}

bool Scheduler::IsLoop(const std::string& kind, const std::string& name) const {
    const std::string k = vk::ToLower(kind), n = vk::ToLower(name);
    return std::any_of(Loops.begin(), Loops.end(),
                       [&](const auto& l) { return l->Kind == k && l->Name == n; });
}

void Scheduler::ServiceFrameLoops() {
    fireDueLoops([](const GameLoop& l) { return l.Period <= 1; });
}

void Scheduler::PumpFrameLoops(const std::string& name) {
    const std::string n = vk::ToLower(name);
    std::vector<std::shared_ptr<GameLoop>> frames, steps;
    for (auto& l : Loops) {
        if (l->Paused || l->Period > 1 || l->Name == n) continue;
        l->Count -= 1;
        if (l->Count <= 0) frames.push_back(l);
    }
    fireNow(std::move(frames));
    for (auto& l : Loops) {
        if (!l->Paused && l->Period > 1 && l->Count <= 0 && l->Name != n) steps.push_back(l);
    }
    fireNow(std::move(steps));
}

void Scheduler::fireDueLoops(const LoopTest& test) {
    std::vector<std::shared_ptr<GameLoop>> due;
    for (auto& l : Loops) {
        if (l->Paused || !test(*l)) continue;
        if (l->Count > 0) l->Count -= 1;
        if (l->Count <= 0) due.push_back(l);
    }
    // While the scripts are busy the due loops keep their count and are
    // found due again at the next pass.
    if (!Host->ScriptBusy()) fireNow(std::move(due));
}

void Scheduler::fireNow(std::vector<std::shared_ptr<GameLoop>> due) {
    if (due.empty()) return;
    Host->Track("script loops", false, [this, due = std::move(due)](Task& task) -> vk::Error {
        for (const auto& loop : due) {
            // Only the very loop that was found due: one stopped or replaced
            // since then is not fired.
            auto at = std::find(Loops.begin(), Loops.end(), loop);
            if (at == Loops.end()) continue;
            Loops.erase(at);
            fireLoop(task, *loop);
        }
        return {};
    });
}

void Scheduler::fireLoop(Task& task, const GameLoop& loop) {
    const char* dispatch = DispatchFor(loop.Kind);
    std::string target = loop.Name;
    if (loop.Kind == "flat" && !Host->HasHandler("flat", loop.Name, loop.Handler)) {
        target = Host->CurrentFlatName();
    }
    vk::Error err;
    if (loop.Kind == "scene") {
        err = Host->WithNavigation(
            [&] { return Host->SendEvent(task, dispatch, target, loop.Handler, target); });
    } else {
        err = Host->SendEvent(task, dispatch, target, loop.Handler, target);
    }
    if (err) Host->Log(vk::format("loop %s/%s.%s: %v", loop.Kind, loop.Name, loop.Handler, err));
}

// --- crickets

double Scheduler::rand(double n) {
    if (!(n > 0)) return 0;
    return std::floor(Host->AmbientRandom() * n) + 1;
}

void Scheduler::MakeCricket(const std::string& name, double x, double y, double radius, double base,
                            double jitter) {
    StopCricket(name);
    if (Crickets.size() >= kMaxCrickets) {
        Host->Log("makecricket: table full (16), dropping " + name);
        return;
    }
    auto c = std::make_shared<Cricket>();
    c->Name = vk::ToLower(name);
    c->SetName = Host->CurrentSet();
    c->X = x;
    c->Y = y;
    c->Radius = std::max(1.0, radius);
    c->Base = base;
    c->Jitter = jitter;
    c->Count = jitter >= 0 ? base + rand(jitter) : base;
    Crickets.push_back(std::move(c));
}

void Scheduler::RestoreCricket(const std::string& name, const std::string& set, double x, double y,
                               double radius, double base, double jitter, double next) {
    if (Crickets.size() >= kMaxCrickets) {
        Host->Log("loadgame: cricket table full (16), dropping " + name);
        return;
    }
    auto c = std::make_shared<Cricket>();
    c->Name = vk::ToLower(name);
    c->SetName = vk::ToLower(set);
    c->X = x;
    c->Y = y;
    c->Radius = std::max(1.0, radius);
    c->Base = base;
    c->Jitter = jitter;
    c->Count = next;
    Crickets.push_back(std::move(c));
}

void Scheduler::StopCricket(const std::string& name) {
    const std::string n = vk::ToLower(name);
    std::erase_if(Crickets, [&](const auto& c) {
        if (n != "all" && c->Name != n) return false;
        if (c->Handle) c->Handle->Stop();
        return true;
    });
}

void Scheduler::PauseCricket(const std::string& name, bool paused) {
    const std::string n = vk::ToLower(name);
    for (auto& c : Crickets) {
        if (n == "all" || c->Name == n) c->Paused = paused;
    }
}

bool Scheduler::IsCricket(const std::string& name) const {
    const std::string n = vk::ToLower(name);
    return std::any_of(Crickets.begin(), Crickets.end(), [&](const auto& c) { return c->Name == n; });
}

void Scheduler::SilenceAbsentCrickets() {
    const std::string set = Host->CurrentSet();
    for (auto& c : Crickets) {
        if (!c->Handle || c->SetName.empty() || c->SetName == set) continue;
        c->Handle->Stop();
        c->Handle.reset();
    }
}

vk::Error Scheduler::fireCricket(Cricket& c) {
    if (!AudioLib) return {};
    auto [sound, err] = AudioLib->Sound(c.Name);
    if (err) return err;
    if (!sound) return {}; // no open bank holds it: silently skipped

    double volume = 1, pan = 0;
    if (std::optional<Listener> l = Host->ListenerPosition()) {
        const double dx = c.X - l->X, dy = c.Y - l->Y;
        const double d = std::hypot(dx, dy);
        if (!(d < c.Radius)) return {}; // out of earshot: this play is missed
        volume = 1 - d / c.Radius;
        if (d > 1) {
            const uint32_t h = static_cast<uint32_t>(int32JS(l->Deg)) & 0xFF;
            const double theta = 2 * std::numbers::pi * h / 256;
            pan = Limit((std::cos(theta) * dy - std::sin(theta) * dx) / d, -1, 1);
        }
    }
    if (!Audio) return {};
    PlayOptions options;
    options.Loop = LoopFlags.Has(c.Name);
    options.Overlap = true;
    options.Volume = volume;
    options.Pan = pan;
    c.Handle = Audio->Play("sound", *sound, options);
    soundChannels[1] = soundSlot{c.Name, c.Handle};
    return {};
}

// --- sounds

vk::Error Scheduler::PlaySound(const std::string& name, bool second_slot) {
    const std::string n = vk::ToLower(name);
    std::shared_ptr<const vk::Audio> sound;
    if (AudioLib) {
        auto got = AudioLib->Sound(n);
        if (got.err) return got.err;
        sound = std::move(got.value);
    }
    if (!sound) {
        std::string banks;
        if (AudioLib) {
            for (const std::string& b : AudioLib->Order()) banks += (banks.empty() ? "" : ", ") + b;
        }
        Host->Log(vk::format("sound not found: %s (banks: %s)", name, banks.empty() ? "none" : banks));
        return {};
    }

    PlayOptions options;
    const double volume = Limit(GetSoundVol(n) / 255, 0, 1);
    if (!std::isnan(volume)) options.Volume = volume; // a volume set to NaN plays at full volume
    options.Pan = Limit((GetSoundPan(n) - 128) / 128, -1, 1);

    if (LoopFlags.Has(n)) {
        if (const auto* playing = soundLoops.Find(n); playing && *playing && !(*playing)->Done()) return {};
        options.Loop = true;
        options.Overlap = true;
        std::shared_ptr<PlayHandle> h = Audio ? Audio->Play("sound", *sound, options) : nullptr;
        soundLoops.Set(n, h);
        soundChannels[1] = soundSlot{n, h};
        return {};
    }
    // A sound for the first slot halts the whole channel first, crickets
    // and looping sounds included.
    options.Overlap = second_slot;
    std::shared_ptr<PlayHandle> h = Audio ? Audio->Play("sound", *sound, options) : nullptr;
    soundChannels[second_slot ? 1 : 0] = soundSlot{n, h};
    return {};
}

void Scheduler::SoundLoop(const std::string& name, bool looping) {
    const std::string n = vk::ToLower(name);
    if (looping) {
        LoopFlags.Set(n, true);
        return;
    }
    LoopFlags.Delete(n);
    if (const auto* h = soundLoops.Find(n); h && *h) (*h)->Stop();
    soundLoops.Delete(n);
}

void Scheduler::HaltSounds() {
    if (Audio) Audio->Halt("sound");
    soundLoops.All([](std::string_view, const std::shared_ptr<PlayHandle>& h) {
        if (h) h->Stop();
    });
    soundLoops = {};
}

std::string Scheduler::CurrentSound(double slot) const {
    if (slot != 1 && slot != 2) return {};
    const std::optional<soundSlot>& s = soundChannels[slot == 1 ? 0 : 1];
    if (!s || !s->Handle || s->Handle->Done()) return {};
    return s->Name;
}

double Scheduler::GetSoundVol(const std::string& name) const {
    auto it = soundVol.find(vk::ToLower(name));
    return it == soundVol.end() ? 255 : it->second;
}

void Scheduler::SetSoundVol(const std::string& name, double value) {
    soundVol[vk::ToLower(name)] = value;
}

double Scheduler::GetSoundPan(const std::string& name) const {
    auto it = soundPan.find(vk::ToLower(name));
    return it == soundPan.end() ? 128 : it->second;
}

void Scheduler::SetSoundPan(const std::string& name, double value) {
    soundPan[vk::ToLower(name)] = value;
}

// --- time

vk::Error Scheduler::TickTime(double time_ms) {
    // A time that is not finite would stick in timeLastTick and stop every
    // later step.
    if (!std::isfinite(time_ms)) return {};
    Host->AdvanceClock(time_ms);
    if (timeLastTick == 0) timeLastTick = time_ms;
    const double due = std::floor((time_ms - timeLastTick) / kStepMS);
    if (due > 0) {
        timeLastTick += kStepMS * due;
        const double steps = std::min(due, kMaxStepsPerTick);
        for (double i = 0; i < steps; ++i) {
            if (vk::Error err = serviceStep()) return err;
        }
    }
    serviceGameClock(time_ms);
    return {};
}

void Scheduler::serviceGameClock(double time_ms) {
    // Game time that passes while the clock cannot run is never made up.
    if (Host->ScriptBusy() || clockDispatching || clockLastMS == 0 || !Host->HasGlobal("calctime")) {
        clockLastMS = time_ms;
        return;
    }
    const double runs = std::floor((time_ms - clockLastMS) / kStepMS);
    if (!(runs > 0)) return;
    clockLastMS += kStepMS * runs;
    const double n = std::min(runs, kMaxClockRuns);
    clockDispatching = true;
    const bool started = Host->Track("game clock", true, [this, n](Task& task) -> vk::Error {
        ClearOnExit clear{clockDispatching};
        for (double i = 0; i < n; ++i) {
            if (vk::Error err = Host->RunGlobal(task, "calctime")) return err;
        }
        return {};
    });
    if (!started) clockDispatching = false;
}

vk::Error Scheduler::serviceStep() {
    serviceWalks();
    SilenceAbsentCrickets();

    const std::string set = Host->CurrentSet();
    for (size_t i = Crickets.size(); i-- > 0;) {
        std::shared_ptr<Cricket> c = Crickets[i];
        if (c->Paused) continue;
        if (c->Count > 0) c->Count -= 1;
        if (c->Count > 0) continue;
        if (!c->SetName.empty() && c->SetName != set) continue;
        if (c->Handle && !c->Handle->Done()) continue;
        vk::Error err = fireCricket(*c);
        // Re-armed (or removed) before a failure is reported: a sound that
        // cannot be decoded must not fail every later step as well.
        if (c->Jitter < 0) {
            std::erase(Crickets, c);
        } else {
            c->Count = c->Base + rand(c->Jitter);
        }
        if (err) return err;
    }

    fireDueLoops([](const GameLoop& l) { return l.Period > 1; });
    if (Actors) Actors->AdvanceAnimation();
    return {};
}

// --- lifecycle

void Scheduler::Reset() {
    Loops.clear();
    for (auto& c : Crickets) {
        if (c->Handle) c->Handle->Stop();
    }
    Crickets.clear();
    Walks = {};
    LoopFlags = {};
    HaltSounds();
}

} // namespace engine
