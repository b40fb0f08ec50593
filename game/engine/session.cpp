#include "game/engine/session.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <random>

#include "game/engine/builtins.h"
#include "game/engine/fiber.h"
#include "game/engine/session_scheduler.h"
#include "game/engine/world_links.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// The process-wide uniform source behind both random hooks of a new hub.
double uniform_draw() {
    static std::mutex mu;
    static std::mt19937_64 gen{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mu);
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

// Rounds half up and limits to lo..hi; not-a-number gives lo.
double round_clamp(double x, double lo, double hi) {
    const double v = std::floor(x + 0.5);
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

} // namespace

Session::Session() : lastInputPoll(-std::numeric_limits<double>::infinity()) {
    PuppetParams = {{1, 0}, {2, 128}, {3, 250}, {4, 251}, {5, 888}, {6, 12}, {7, 1}, {8, 0}, {9, 2}, {10, 8}};
    Random = uniform_draw;
    AmbientRandom = uniform_draw;

    // Harmless defaults; the hooks that log read the dispatch's log at the
    // time of the call, so they reach the host once the game host wires it.
    auto nothing = [](const std::string&) {};
    OnNavigate = OnSceneJump = OnViewJump = nothing;
    NavDriver = SceneJumpDriver = ViewJumpDriver = nothing;
    CurrentSceneName = [] { return std::string(); };
    CurrentViewName = [] { return std::string(); };
    OnSetChange = [](const std::string&, const std::string&, const std::string&) { return vk::Error(); };
    Listener = [] { return std::optional<engine::Listener>(); };
    ActiveCamera = [] { return std::optional<WorldCamera>(); };
    HitTestAt = [](double, double) { return HitTarget{}; };
    PointInSet = PointInStage = [](double, double) { return false; };
    OnClut = [](const std::string&, std::optional<ClutDim>) {};
    OnPlayMovie = [](const std::string&, std::optional<double>) { return vk::Error(); };
    OnNoteDialog = [this](const std::string& text) {
        log("note: " + text);
        return vk::Error();
    };
    OnQuestionDialog = [](const std::string&) { return vk::Result<bool>{false, {}}; };
    OnTextDialog = [](const std::string&, const std::string& fallback) {
        return vk::Result<std::string>{fallback, {}};
    };
    OnQuit = [this] {
        log("quit()");
        return vk::Error();
    };
    OnSaveGame = [](const std::vector<uint8_t>&, const std::string&) { return vk::Error(); };
    OnLoadGame = [](const std::string&) { return vk::Result<std::optional<std::vector<uint8_t>>>{}; };

    Interp.RealYieldSeq = [this] { return RealYieldSeq; };
    // Handlers delivered on the host thread (lifecycle events, fired
    // handlers, global calls) get a task's stack, as deep as tasks have.
    Interp.StackRunner = RunOnTaskStack;
    Interp.OnGlobalChange = [this](const std::string& name, const script::Value& old_value,
                                   const script::Value& new_value) {
        log(vk::format("glob: %s = %s (was %s)", name, new_value.String(), old_value.String()));
    };
    Photos.Log = [this](const std::string& text) { log(text); };

    // The stage reads through the hub's file hook as it is at the time of
    // the call, and reaches the colour tables, the x-ray reveal, the text
    // overlay and the pointer through the hub.
    StageCtrl = std::make_shared<StageController>(Dispatch, Fade, [this](const std::string& name) {
        return Read ? Read(name) : vk::Result<vk::Bytes>{};
    });
    StageCtrl->ResetClut = [this] {
        if (OnClut) OnClut("stage", std::nullopt);
    };
    StageCtrl->ResetPlugins = [this] { XRay.reset(); };
    StageCtrl->ClearText = [this] { ClearTextOverlay(); };
    StageCtrl->SetPointer = [this](double x, double y) { SetPointer(x, y); };
    // The dispatch and the stage find the live actors and props in the
    // runtimes the dispatch owns.
    LinkLiveObjects(Dispatch, *Dispatch.Actors, *Dispatch.Props);
    LinkStageProps(*StageCtrl, *Dispatch.Props);
    CurrentFlatName = [this] { return StageCtrl->CurrentFlat; };
}

Session::~Session() {
    Exec.Shutdown();
}

std::unique_ptr<Session> NewSession(Session::ReadHook read, std::shared_ptr<AudioSink> audio) {
    std::unique_ptr<Session> s(new Session());
    s->Read = std::move(read);
    s->Audio = std::move(audio);
    s->Clock.Audio = s->Audio.get();
    s->Scheduler = std::make_shared<Scheduler>(std::make_shared<sessionScheduler>(*s),
                                               RuntimeActors(s->Dispatch.Actors), s->AudioLib, s->Audio);
    Session* hub = s.get();
    s->PuppetCtrl = std::make_shared<PuppetController>(
        s->Dispatch, s->Exec, s->Audio,
        [hub](const std::string& name) { return hub->Read ? hub->Read(name) : vk::Result<vk::Bytes>{}; });
    s->PuppetCtrl->Random = [hub] { return hub->Random(); };
    s->PuppetCtrl->AmbientRandom = [hub] { return hub->AmbientRandom(); };
    s->PuppetCtrl->Param = [hub](int64_t k) {
        auto it = hub->PuppetParams.find(k);
        return it == hub->PuppetParams.end() ? 0.0 : it->second;
    };
    s->PuppetCtrl->SetWaveVolume = [hub](double x) { return hub->SetWaveVolume(x); };
    registerSessionBuiltins(*s);
    return s;
}

TaskRef Session::Track(const std::string& name, bool idle, TaskBody body) {
    Task* running = Exec.Current();
    TaskRef t = running != nullptr && running->OnOwnStack() ? running->Fork(name, std::move(body))
                                                            : Exec.Start(name, std::move(body));
    if (!t) return t; // the running task is unwinding from cancellation
    (idle ? idleInflight : inflight).Set(std::to_string(t->ID()), t);
    return t;
}

bool Session::ScriptBusy() const {
    bool busy = false;
    inflight.All([&](std::string_view, const TaskRef& t) {
        busy = !t->Done();
        return !busy;
    });
    return busy;
}

bool Session::ScriptBusyBesides(const Task* except) const {
    bool busy = false;
    inflight.All([&](std::string_view, const TaskRef& t) {
        busy = t.get() != except && !t->Done();
        return !busy;
    });
    return busy;
}

std::vector<Completion> Session::Pump(bool advance_frame, int64_t budget, double time_ms) {
    std::vector<Completion> done = Exec.Pump(advance_frame, budget, time_ms);
    for (const Completion& c : done) {
        const std::string key = std::to_string(c.ID);
        const bool tracked = inflight.Has(key) || idleInflight.Has(key);
        inflight.Delete(key);
        idleInflight.Delete(key);
        if (tracked && c.Err) log("script error: " + c.Err.message());
    }
    return done;
}

void Session::NextFrame(Task& task) {
    if (HasRealFrames) {
        task.NextFrame();
    } else {
        task.Wait(nullptr);
    }
}

void Session::Close() {
    Exec.CancelAll();
    Exec.Close();
    PuppetCtrl->ClosePuppetFile();
    Scheduler->Reset();
    if (Audio) {
        for (const char* channel : {"sound", "voice", "theme"}) Audio->Halt(channel);
    }
}

vk::Error Session::TickTime(double time_ms) {
    Clock.AdvanceFrames(time_ms);
    return Scheduler->TickTime(time_ms);
}

double Session::SetWaveVolume(double x) {
    WaveVolume = round_clamp(x, 0, 9);
    if (Audio) {
        Audio->SetChannelVolume("sound", WaveVolume / 9);
        Audio->SetChannelVolume("voice", WaveVolume / 9);
    }
    return WaveVolume;
}

void Session::SetThemeVolume(const std::string& track, double x) {
    ThemeVolume = round_clamp(x, 0, 255);
    if (!track.empty()) trackVolume[vk::ToLower(track)] = ThemeVolume;
    if (Audio) Audio->SetChannelVolume("theme", ThemeVolume / 255);
}

double Session::TextWidth(const std::string& text, double size) const {
    if (MeasureText) return std::floor(MeasureText(text, size) + 0.5);
    // Counted in UTF-16 units: a character above U+FFFF counts 2, a byte of
    // malformed UTF-8 counts 1.
    double units = 0;
    for (size_t at = 0; at < text.size();) {
        vk::DecodedRune r = vk::DecodeRune(text, at);
        units += r.rune > 0xFFFF ? 2 : 1;
        at += r.width;
    }
    return std::ceil(size * units * 0.6);
}

void Session::ClearTextOverlay() {
    TextOverlay.clear();
    PhotoOverlay.reset();
}

void Session::EraseTextOver(double x, double y, int64_t w, int64_t h) {
    const double right = x + static_cast<double>(w);
    const double bottom = y + static_cast<double>(h);
    std::erase_if(TextOverlay, [&](const engine::TextOverlay& t) {
        const double width = TextWidth(t.Text, t.Size);
        const double top = t.Y - t.Size;
        const double low = top + (t.Size + std::ceil(t.Size / 4));
        return t.X < right && x < t.X + width && top < bottom && y < low;
    });
}

void Session::SetPointer(double x, double y) {
    PointerX = x;
    PointerY = y;
}

void Session::FireHandler(const InstanceRef& instance, const std::string& handler, const std::string& me,
                          const std::string& label) {
    if (!HasHandler(instance, handler)) return;
    script::RunResult r = Interp.Run(instance, handler, {}, nullptr, script::CallContext{me, ""});
    if (r.err) log((label.empty() ? me + "." + handler : label) + ": " + r.err.message());
}

vk::Error Session::OpenSetFile(const std::string& set_file, const std::string& scene,
                               const std::string& view) {
    const std::string lower = vk::ToLower(set_file);
    log(vk::format("opensetfile(%q, %q, %q)", lower, scene, view));
    LastRotation.reset();
    if (CurrentRotation) LastRotation = CurrentRotation();
    const bool has_ext = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".set") == 0;
    CurrentSetFile = has_ext ? lower.substr(0, lower.size() - 4) : lower;
    return OnSetChange(lower, vk::ToLower(scene), vk::ToLower(view));
}

} // namespace engine
