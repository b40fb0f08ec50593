#pragma once
// Conversations: the puppet controller runs the one conversation that can
// be open at a time. It opens and closes puppet files, speaks lines (voice,
// subtitle, animation) inside script tasks, collects the player's choices
// (at most five), shuffles them, waits for a pick while idle lines play,
// replays the last exchange on request, and turns keys and pointer presses
// into skips, volume steps and choices.
//
// Everything runs on the game's one thread; operations that wait hand a
// ready test to the task executor. A conversation's state is shared with
// the tasks waiting on it: when a new file replaces it, every wait on the
// old state notices that it is no longer current and ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/audio_sink.h"
#include "game/engine/dispatch.h"
#include "game/engine/executor.h"
#include "game/engine/ordered.h"
#include "game/engine/subtitle_timing.h"
#include "game/vk/bytes.h"
#include "game/vk/puppet.h"
#include "game/vk/result.h"

namespace engine {

// The Mulberry32 generator over one 32-bit state: a source of numbers in
// [0, 1).
std::function<double()> SeededRandom(uint32_t seed);

// One offered choice: its text and the value a choice wait gives for it.
struct Bevel {
    std::string Text;
    double ID = 0;
};

// The choice being pressed, shown at least until `Until` (clock ms).
struct PuppetPress {
    int64_t Index = 0;
    double Until = 0;
};

// The choices of the last answered wait and what was picked.
struct PuppetPlaque {
    std::vector<Bevel> Bevels;
    std::optional<int64_t> Chosen;
};

struct PuppetAnimation {
    std::vector<vk::PuppetAnimFrame> Frames;
    double Start = 0;
};

// An idle line armed for the current choice wait.
struct PuppetIdle {
    vk::PuppetDialogue Line;
    int64_t MinTicks = 0, MaxTicks = 0;
    double DueAt = 0;
};

using PosePtr = std::shared_ptr<const vk::PuppetAnimFrame>;

// The open conversation.
struct PuppetState {
    std::string Name; // lower-cased file name
    std::shared_ptr<const vk::Puppet> Pup;
    orderedMap<InstanceRef> Scripts; // by script name, file order
    int64_t StanceIdx = 0;
    bool Visible = false;
    std::string Subtitle;
    std::optional<engine::subtitleTiming> subtitleTiming;
    std::vector<Bevel> Bevels;
    std::optional<int64_t> Chosen;
    std::optional<PuppetPress> Press;
    // Set while a task waits for a choice; answers it (an id, or -1).
    std::function<void(double)> EventWaiter;
    // Set while a line plays; ends that line's wait.
    std::function<void()> SpeakSkip;
    bool Interrupted = false;
    std::vector<vk::PuppetDialogue> VoiceQueue; // at most three
    std::optional<PuppetPlaque> LastPlaque;
    bool Repeating = false;
    std::vector<std::shared_ptr<PuppetIdle>> Idle;
    std::optional<PuppetAnimation> Anim;
    PosePtr Pose;
    PosePtr DefaultPose;
    int64_t DefaultStance = 0;
    std::optional<std::unordered_map<std::string, vk::PuppetDialogue>> byText;

    // Lines by lower-cased, trimmed text; built on first use, the first
    // line of a text winning.
    const std::unordered_map<std::string, vk::PuppetDialogue>& linesByText();
};

using PuppetStateRef = std::shared_ptr<PuppetState>;

class PuppetController {
public:
    using ReadHook = std::function<vk::Result<vk::Bytes>(const std::string& name)>;

    // Most lines asked for since the last answered wait that are kept.
    static constexpr size_t kVoiceQueue = 3;
    // Choices a conversation offers at most.
    static constexpr size_t kMaxBevels = 5;
    // Milliseconds of one game tick.
    static constexpr double kTickMS = 1000.0 / 60.0;

    PuppetController(ScriptDispatch& dispatch, Executor& exec, std::shared_ptr<AudioSink> audio, ReadHook read);
    PuppetController(const PuppetController&) = delete;
    PuppetController& operator=(const PuppetController&) = delete;

    ScriptDispatch& Dispatch;
    Executor& Exec;
    std::shared_ptr<AudioSink> Audio; // may be none
    ReadHook Read;
    std::function<double()> Random;
    std::function<double()> AmbientRandom;
    std::function<double(int64_t)> Param;
    std::function<double(double)> SetWaveVolume;
    PuppetStateRef Puppet;
    bool TimedSubtitles = false;

    bool OpenPuppetFile(const std::string& name);
    void ClosePuppetFile();
    void Clear();
    // Speaks a line inside the running task and waits until it ends.
    void Speak(Task& task, const std::string& line);
    void Base(const std::string& line);
    void Bevel(const std::string& text, double id);
    void Scramble();
    // Waits for the player's choice: its id, or -1 (no choice offered, a
    // skip, a close, or the conversation replaced meanwhile).
    double Event(Task& task);
    bool Key(const std::string& key, bool special);
    void Press(Task* task, int64_t index, bool aboveChoices);
    void Release(int64_t index);
    SubtitleReveal subtitleReveal() const;

private:
    void log(const std::string& text) const { Dispatch.log(text); }
    void open(const std::string& name, std::shared_ptr<const vk::Puppet> pup);
    void playLine(Task& task, const PuppetStateRef& state, const vk::PuppetDialogue& line);
    double nextIdleDelay(int64_t min, int64_t max);
    void armIdleSlots(PuppetState& state);
    void runIdleSlots(Task& task, const PuppetStateRef& state);
    void repeatLastExchange(Task& task);
    bool current(const PuppetStateRef& state) const { return Puppet == state; }
    void haltVoice() const;
};

// Answers a choice wait; the waiter may be replaced while it runs.
void AnswerChoice(PuppetState& state, double id);

// The bytes of a puppet file's container, empty for a missing slot or a gap.
vk::Bytes PuppetContainer(const vk::Puppet& pup, int64_t location);

} // namespace engine
