#include "game/engine/puppet.h"

#include <algorithm>
#include <cmath>

#include "game/script/text.h"
#include "game/vk/audio.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// Runs `fn` when the scope ends, also when a cancelled task unwinds.
template <class Fn>
struct puppetCleanup {
    Fn fn;
    ~puppetCleanup() { fn(); }
};
template <class Fn>
puppetCleanup(Fn) -> puppetCleanup<Fn>;

int64_t puppetRuneCount(std::string_view text) {
    int64_t n = 0;
    for (size_t at = 0; at < text.size(); ++n) at += vk::DecodeRune(text, at).width;
    return n;
}

std::string puppetTextKey(std::string_view text) {
    return std::string(script::TrimSpace(vk::ToLower(text)));
}

// A line named by its identifier (lower-cased), or null.
const vk::PuppetDialogue* puppetLine(const vk::Puppet& pup, const std::string& name) {
    auto it = pup.Dialogue.find(vk::ToLower(name));
    return it == pup.Dialogue.end() ? nullptr : &it->second;
}

} // namespace

std::function<double()> SeededRandom(uint32_t seed) {
    return [state = seed]() mutable {
        state += 0x6d2b79f5u;
        uint32_t t = state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    };
}

vk::Bytes PuppetContainer(const vk::Puppet& pup, int64_t location) {
    if (!pup.File) return {};
    const vk::Container* c = pup.File->slot(location);
    if (c == nullptr || c->Gap) return {};
    return c->Data;
}

void AnswerChoice(PuppetState& state, double id) {
    // Keep the waiter alive through its own call: it clears the field.
    std::function<void(double)> waiter = state.EventWaiter;
    if (waiter) waiter(id);
}

const std::unordered_map<std::string, vk::PuppetDialogue>& PuppetState::linesByText() {
    if (byText) return *byText;
    byText.emplace();
    if (!Pup) return *byText;
    for (const std::string& key : Pup->DialogueOrder) {
        auto it = Pup->Dialogue.find(key);
        if (it == Pup->Dialogue.end()) continue;
        std::string text = puppetTextKey(it->second.Text);
        if (!text.empty()) byText->try_emplace(std::move(text), it->second);
    }
    return *byText;
}

PuppetController::PuppetController(ScriptDispatch& dispatch, Executor& exec, std::shared_ptr<AudioSink> audio,
                                   ReadHook read)
    : Dispatch(dispatch), Exec(exec), Audio(std::move(audio)), Read(std::move(read)) {
    Random = SeededRandom(1);
    AmbientRandom = SeededRandom(0x9e3779b8u);
    Param = [](int64_t) { return 0.0; };
    SetWaveVolume = [](double x) { return x; };
}

void PuppetController::haltVoice() const {
    if (Audio) Audio->Halt("voice");
}

bool PuppetController::OpenPuppetFile(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    vk::Result<vk::Bytes> file = Read ? Read(lower) : vk::Result<vk::Bytes>{};
    if (file.err || file.value.empty()) {
        log(vk::format("openpuppetfile: %q not available", name));
        return false;
    }
    auto [pup, err] = vk::ReadPuppet(file.value);
    if (!pup || err) {
        log(vk::format("openpuppetfile: %s: %v", name,
                       err ? err : vk::Error::New("puppet file not readable")));
        return false;
    }
    open(lower, std::move(pup));
    return true;
}

void PuppetController::open(const std::string& name, std::shared_ptr<const vk::Puppet> pup) {
    auto state = std::make_shared<PuppetState>();
    state->Name = name;
    state->Pup = pup;
    state->Visible = true;
    InstanceRef boot;
    for (const vk::PuppetScriptRef& ref : pup->Scripts) {
        InstanceRef inst = Dispatch.InstanceFrom(PuppetContainer(*pup, ref.Location), ref.Name);
        if (!inst) continue;
        state->Scripts.Set(ref.Name, inst);
        if (ref.Name == "boot script") boot = inst;
    }
    // Instances never change once made: the parent comes with a new one.
    for (const std::string& key : state->Scripts.Keys()) {
        InstanceRef inst = state->Scripts.Get(key);
        if (inst == boot) continue;
        state->Scripts.Set(key, script::NewInstance(inst->Name, inst->Script, boot));
    }
    if (!pup->DialogueOrder.empty()) {
        const vk::PuppetDialogue& first = pup->Dialogue.at(pup->DialogueOrder.front());
        std::vector<vk::PuppetAnimFrame> frames = pup->AnimLogic(first.AnimLogicLocation);
        if (!frames.empty()) state->Pose = std::make_shared<const vk::PuppetAnimFrame>(frames.front());
        state->StanceIdx = first.Stance;
    }
    state->DefaultPose = state->Pose;
    state->DefaultStance = state->StanceIdx;
    Puppet = state;
    Dispatch.PuppetScripts = state->Scripts;
    log(vk::format("puppet opened: %s (%d lines, %d scripts)", name, static_cast<int64_t>(pup->Dialogue.size()),
                   static_cast<int64_t>(pup->Scripts.size())));
}

void PuppetController::ClosePuppetFile() {
    PuppetStateRef state = Puppet;
    if (!state) return;
    AnswerChoice(*state, -1);
    if (std::function<void()> skip = state->SpeakSkip) skip();
    haltVoice();
    Puppet.reset();
    Dispatch.PuppetScripts = {};
}

void PuppetController::Clear() {
    if (!Puppet) return;
    Puppet->Bevels.clear();
    Puppet->Chosen.reset();
    Puppet->Press.reset();
    Puppet->Subtitle.clear();
    Puppet->subtitleTiming.reset();
}

void PuppetController::Speak(Task& task, const std::string& name) {
    PuppetStateRef state = Puppet;
    if (!state) return;
    const vk::PuppetDialogue* found = puppetLine(*state->Pup, name);
    if (found == nullptr) {
        const auto& byText = state->linesByText();
        auto it = byText.find(puppetTextKey(name));
        if (it != byText.end()) found = &it->second;
    }
    if (found == nullptr) {
        log(vk::format("puppetspeak: no line %q in %s", name, state->Name));
        return;
    }
    const vk::PuppetDialogue line = *found;
    if (state->VoiceQueue.size() < kVoiceQueue) state->VoiceQueue.push_back(line);
    if (state->Interrupted) return;
    playLine(task, state, line);
}

void PuppetController::playLine(Task& task, const PuppetStateRef& state, const vk::PuppetDialogue& line) {
    state->Subtitle.clear();
    state->subtitleTiming.reset();
    if (Subtitled(line)) state->Subtitle = line.Text;
    state->StanceIdx = line.Stance;
    double seconds = std::max(1.0, static_cast<double>(puppetRuneCount(line.Raw)) / 15);
    const vk::Bytes voice = PuppetContainer(*state->Pup, line.AudioLocation);
    const vk::ByteOrder order = state->Pup->File ? state->Pup->File->Order : vk::ByteOrder::Little;
    auto [clip, err] = vk::DecodeAudio(voice.span(), order);
    if (err) {
        log(vk::format("puppetspeak %s: %v", line.Ident, err));
    } else {
        if (Audio) Audio->Play("voice", clip, PlayOptions{});
        seconds = clip.SampleRate > 0 ? static_cast<double>(clip.Samples.size()) / static_cast<double>(clip.SampleRate)
                                      : 0;
        if (!clip.Samples.empty()) {
            state->subtitleTiming = newSubtitleTiming(state->Subtitle, Exec.Now(), seconds * 1000);
        }
    }
    std::vector<vk::PuppetAnimFrame> frames = state->Pup->AnimLogic(line.AnimLogicLocation);
    if (!frames.empty()) state->Anim = PuppetAnimation{std::move(frames), Exec.Now()};
    auto skipped = std::make_shared<bool>(false);
    state->SpeakSkip = [skipped] { *skipped = true; };
    const double deadline = Exec.Now() + seconds * 1000 + 150;
    puppetCleanup done{[this, state] {
        state->SpeakSkip = nullptr;
        haltVoice();
        if (!current(state)) return;
        state->Subtitle.clear();
        state->subtitleTiming.reset();
        if (state->Anim) {
            if (!state->Anim->Frames.empty()) {
                state->Pose = std::make_shared<const vk::PuppetAnimFrame>(state->Anim->Frames.back());
            }
            state->Anim.reset();
        }
    }};
    Executor* exec = &Exec;
    task.Wait([skipped, exec, deadline] { return *skipped || exec->Now() >= deadline; });
}

void PuppetController::Base(const std::string& name) {
    PuppetStateRef state = Puppet;
    if (!state) return;
    if (name.empty()) {
        state->Pose = state->DefaultPose;
        state->StanceIdx = state->DefaultStance;
        state->Anim.reset();
        return;
    }
    const vk::PuppetDialogue* line = puppetLine(*state->Pup, name);
    if (line == nullptr) {
        log(vk::format("puppetbase: no line %q in %s", name, state->Name));
        return;
    }
    state->StanceIdx = line->Stance;
    std::vector<vk::PuppetAnimFrame> frames = state->Pup->AnimLogic(line->AnimLogicLocation);
    if (frames.empty()) return;
    state->Pose = std::make_shared<const vk::PuppetAnimFrame>(frames.front());
    state->Anim.reset();
}

void PuppetController::Bevel(const std::string& text, double id) {
    if (!Puppet) return;
    if (Puppet->Bevels.size() >= kMaxBevels) {
        log(vk::format("puppetbevel: %s offered a sixth choice (%q), dropped", Puppet->Name, text));
        return;
    }
    Puppet->Chosen.reset();
    Puppet->Bevels.push_back({text, id});
}

void PuppetController::Scramble() {
    if (!Puppet || Puppet->Bevels.size() < 2) return;
    std::vector<engine::Bevel>& b = Puppet->Bevels;
    const auto n = static_cast<double>(b.size());
    for (size_t k = 0; k < 5 * b.size(); ++k) {
        const double ri = Random();
        const double rj = Random();
        // A hook that strays outside [0, 1) must not index outside the list.
        const auto i = static_cast<size_t>(std::clamp(std::floor(ri * n), 0.0, n - 1));
        const auto j = static_cast<size_t>(std::clamp(std::floor(rj * n), 0.0, n - 1));
        std::swap(b[i], b[j]);
    }
}

double PuppetController::Event(Task& task) {
    PuppetStateRef state = Puppet;
    if (!state) return -1;
    state->Interrupted = false;
    if (state->Bevels.empty()) return -1;
    struct Cell {
        double value = -1;
        bool answered = false;
    };
    auto cell = std::make_shared<Cell>();
    PuppetState* self = state.get();
    state->EventWaiter = [self, cell](double x) {
        // Clearing the field destroys this closure: copy what it holds first.
        PuppetState* s = self;
        std::shared_ptr<Cell> answer = cell;
        s->EventWaiter = nullptr;
        s->Idle.clear();
        PuppetPlaque plaque{s->Bevels, std::nullopt};
        if (x != -1) plaque.Chosen = s->Chosen;
        s->LastPlaque = std::move(plaque);
        s->VoiceQueue.clear();
        answer->value = x;
        answer->answered = true;
    };
    armIdleSlots(*state);
    task.Fork("puppet idle", [this, state](Task& idle) {
        runIdleSlots(idle, state);
        return vk::Error();
    });
    puppetCleanup done{[cell, state] {
        if (cell->answered) return;
        state->EventWaiter = nullptr;
        state->Idle.clear();
    }};
    // A replaced conversation can no longer be answered: its wait ends too.
    task.Wait([this, cell, state] { return cell->answered || !current(state); });
    return cell->answered ? cell->value : -1;
}

double PuppetController::nextIdleDelay(int64_t min, int64_t max) {
    double extra = 0;
    if (max > min) extra = 1 + std::floor(AmbientRandom() * static_cast<double>(max - min));
    return (static_cast<double>(min) + extra) * kTickMS;
}

void PuppetController::armIdleSlots(PuppetState& state) {
    state.Idle.clear();
    if (Param(8) == 0) return;
    for (size_t k = 0; k < state.Pup->IdleTimers.size(); ++k) {
        const vk::IdleTimer& timer = state.Pup->IdleTimers[k];
        const vk::PuppetDialogue* line = puppetLine(*state.Pup, vk::format("idle %d", static_cast<int64_t>(k + 1)));
        if (line == nullptr || timer.MinTicks <= 0 || timer.MaxTicks < timer.MinTicks) continue;
        auto slot = std::make_shared<PuppetIdle>();
        slot->Line = *line;
        slot->MinTicks = timer.MinTicks;
        slot->MaxTicks = timer.MaxTicks;
        slot->DueAt = Exec.Now() + nextIdleDelay(timer.MinTicks, timer.MaxTicks);
        state.Idle.push_back(std::move(slot));
    }
}

void PuppetController::runIdleSlots(Task& task, const PuppetStateRef& state) {
    while (current(state) && state->EventWaiter) {
        task.Sleep(50);
        if (!current(state) || !state->EventWaiter) return;
        if (state->Repeating || state->SpeakSkip) continue;
        std::shared_ptr<PuppetIdle> due;
        for (const auto& slot : state->Idle) {
            if (slot->DueAt <= Exec.Now()) {
                due = slot;
                break;
            }
        }
        if (!due) continue;
        due->DueAt = Exec.Now() + nextIdleDelay(due->MinTicks, due->MaxTicks);
        playLine(task, state, due->Line);
        if (!current(state)) return;
        if (state->Interrupted) {
            AnswerChoice(*state, -1);
            return;
        }
    }
}

void PuppetController::repeatLastExchange(Task& task) {
    PuppetStateRef state = Puppet;
    if (!state || state->Repeating) return;
    if (!state->LastPlaque && state->VoiceQueue.empty()) return;
    state->Repeating = true;
    std::vector<engine::Bevel> keptBevels = state->Bevels;
    std::optional<int64_t> keptChosen = state->Chosen;
    const std::optional<PuppetPlaque> plaque = state->LastPlaque;
    state->Bevels = plaque ? plaque->Bevels : std::vector<engine::Bevel>{};
    state->Chosen = plaque ? plaque->Chosen : std::nullopt;
    puppetCleanup done{[this, state, keptBevels, keptChosen] {
        if (!current(state)) return;
        state->Interrupted = false;
        state->Bevels = keptBevels;
        state->Chosen = keptChosen;
        state->Repeating = false;
    }};
    if (plaque && plaque->Chosen && *plaque->Chosen >= 0 &&
        *plaque->Chosen < static_cast<int64_t>(plaque->Bevels.size())) {
        const auto& byText = state->linesByText();
        auto it = byText.find(puppetTextKey(plaque->Bevels[static_cast<size_t>(*plaque->Chosen)].Text));
        if (it != byText.end()) {
            const vk::PuppetDialogue own = it->second;
            playLine(task, state, own);
        }
    }
    const std::vector<vk::PuppetDialogue> queue = state->VoiceQueue;
    for (const vk::PuppetDialogue& line : queue) {
        if (!current(state)) break;
        playLine(task, state, line);
        if (state->Interrupted) break;
    }
}

bool PuppetController::Key(const std::string& key, bool special) {
    PuppetStateRef state = Puppet;
    if (!state || !state->Visible || (!state->SpeakSkip && !state->EventWaiter)) return false;
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        SetWaveVolume(key[0] - '0');
        return true;
    }
    if (key == "." && special) {
        if (std::function<void()> skip = state->SpeakSkip) {
            state->Interrupted = true;
            skip();
        } else {
            AnswerChoice(*state, -1);
        }
        return true;
    }
    return false;
}

void PuppetController::Press(Task* task, int64_t index, bool aboveChoices) {
    PuppetStateRef state = Puppet;
    if (!state) return;
    if (index >= 0 && index < static_cast<int64_t>(state->Bevels.size()) && state->EventWaiter) {
        state->Press = PuppetPress{index, Exec.Now() + 1000.0 / 6.0};
        return;
    }
    if (!aboveChoices || !state->EventWaiter) return;
    TaskBody body = [this](Task& t) {
        repeatLastExchange(t);
        return vk::Error();
    };
    if (task != nullptr && task->OnOwnStack()) {
        task->Fork("repeat conversation", std::move(body));
    } else {
        Exec.Start("repeat conversation", std::move(body));
    }
}

void PuppetController::Release(int64_t index) {
    PuppetStateRef state = Puppet;
    if (!state) return;
    if (!state->Press || state->Press->Index != index) {
        state->Press.reset();
        return;
    }
    if (!state->EventWaiter) return;
    if (index < 0 || index >= static_cast<int64_t>(state->Bevels.size())) return;
    state->Chosen = index;
    AnswerChoice(*state, state->Bevels[static_cast<size_t>(index)].ID);
}

SubtitleReveal PuppetController::subtitleReveal() const {
    if (!Puppet) return {0, 0, 1};
    const auto length = static_cast<int64_t>(Puppet->Subtitle.size());
    const SubtitleReveal all{length, length, 1};
    if (!TimedSubtitles || !Puppet->subtitleTiming || Puppet->subtitleTiming->text != Puppet->Subtitle) return all;
    return RevealAt(*Puppet->subtitleTiming, length, Exec.Now());
}

} // namespace engine
