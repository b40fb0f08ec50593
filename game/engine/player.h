#pragma once
// The player: the one object behind the runtime's host entry points. The
// bridge creates it, boots it once with the host's configuration, ticks it
// once per engine frame, hands it commands and dialog replies, and between
// calls collects its events, frame, audio and overlay. Everything runs on
// the thread that calls the player; script tasks hand every host call to
// that thread through `effect`.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/engine/achievements_tracker.h"
#include "game/engine/drawing.h"
#include "game/engine/host.h"
#include "game/engine/host_audio.h"
#include "game/vk/result.h"

namespace engine {

using PlayerValue = nlohmann::json;

// The boot configuration; every key optional, matched without regard to case.
struct PlayerConfig {
    bool TimedSubtitles = false;
    bool DisableAutosave = false;
    std::string VectorUI;
    std::string HDPack;
    bool HDSync = false;
    std::map<std::string, std::string> Index;
    std::string Save;
    bool Testing = false;
    std::vector<std::string> Achievements;
    bool DisableAchievements = false;
    bool OriginalItems = false;
    bool Clues = false;
    bool Hints = false;
    std::vector<double> Gamma;
};

// Decodes a configuration object; a key of the wrong type is an error.
vk::Result<PlayerConfig> DecodePlayerConfig(const PlayerValue& json);

// The host as the player sees it.
class PlayerBridge {
public:
    virtual ~PlayerBridge() = default;
    // No bytes and no error: the host has nothing at that path.
    virtual vk::Result<std::vector<uint8_t>> Read(const std::string& path) = 0;
    virtual vk::Error Write(const std::string& path, std::span<const uint8_t> bytes) = 0;
    virtual vk::Result<double> Measure(const std::string& text, const std::string& font) = 0;
    // Optional: vector artwork works only with a bridge that rasterises.
    virtual bool CanRasterizeSVG() const { return false; }
    virtual vk::Result<std::vector<uint8_t>> RasterizeSVG(const std::string&, std::span<const uint8_t>, int64_t,
                                                          int64_t) {
        return {{}, vk::Error::New("SVG rasterising is not available")};
    }
};

struct PlayerCommand {
    std::string Action;
    std::string Kind;
    PlayerValue Key;
    double X = 0, Y = 0;
    double Radius = 0;
    bool Shift = false;
    bool Special = false;
    bool On = false;
    uint64_t ID = 0;
    PlayerValue Value;
    std::string Path;
};

vk::Result<PlayerCommand> DecodePlayerCommand(const PlayerValue& json);

struct PlayerTestCommand {
    std::string Op;
    std::string Name;
    PlayerValue Value;
};

vk::Result<PlayerTestCommand> DecodePlayerTestCommand(const PlayerValue& json);

struct playerDialog {
    bool ready = false;
    PlayerValue value;
};

// What a test operation gives: a value, or raw bytes.
struct PlayerTestResult {
    PlayerValue Value;
    std::optional<std::vector<uint8_t>> Raw;
};

// The truth of a reply: none false; a number unless 0 or NaN; a bool
// itself; a text unless empty; lists and objects true.
bool replyTruth(const PlayerValue& v);
// A reply as text: "" when false, a text itself, anything else its compact
// JSON form (numbers in their shortest decimal form).
std::string playerString(const PlayerValue& v);

// The offsets assisted pointing tries, nearest first.
struct TargetOffset {
    int64_t DX = 0, DY = 0, D2 = 0;
};
const std::vector<TargetOffset>& targetOffsets();

class Player {
public:
    // Periodic services: achievements every this many ticks, items and
    // clues at every fifth.
    static constexpr int kPollTicks = 15;
    static constexpr int64_t kPumpBudget = 10000;
    static constexpr double kCheckpointQuietMS = 500;
    static constexpr double kAssistRadius = 14;

    explicit Player(std::shared_ptr<PlayerBridge> bridge);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::shared_ptr<PlayerBridge> Bridge;
    std::unique_ptr<GameHost> Host;
    std::shared_ptr<HostAudio> Audio;
    std::unique_ptr<DrawContext> Context;
    bool Ready = false;
    bool Paused = false;
    bool Testing = false;
    std::function<std::chrono::system_clock::time_point()> Now;

    vk::Error Boot(const PlayerConfig& config);
    vk::Error Tick(double dt);
    PlayerValue State();
    vk::Error Command(const PlayerCommand& cmd);
    vk::Result<PlayerTestResult> TestOperation(const PlayerTestCommand& cmd);
    // Hands the events out and starts a new list.
    std::vector<PlayerValue> TakeEvents();
    // The frame's pixels when the overlay changed since the last one handed
    // out (RGBA, 512 × 384, or the HD surface's); none otherwise. The view
    // lasts until the next tick; the bridge copies it once, straight out.
    std::optional<std::span<const uint8_t>> TakeFrame();
    // Drops every open dialog and closes the session.
    void Close();

    // --- used by the host calls and the hooks
    vk::Result<PlayerValue> effect(const std::function<vk::Result<PlayerValue>()>& fn);
    vk::Result<std::vector<uint8_t>> read(const std::string& path);
    vk::Error write(const std::string& path, std::span<const uint8_t> bytes);
    void fail(const vk::Error& err);
    void flushAudio();
    void emit(PlayerValue event);
    void pump(bool advanceFrame);
    vk::Error frozen(const std::function<vk::Error()>& fn);
    vk::Result<PlayerValue> dialog(const std::string& kind, const std::string& text, const std::string& value);
    vk::Error menuCommand(const PlayerCommand& cmd);
    std::pair<double, double> assistedPoint(double x, double y, double radius);
    void attachArtwork(const std::string& hdRoot, const std::string& vectorRoot);
    // The accumulated tick and render times in milliseconds; resets both.
    PlayerValue Timings();
    bool profiling = false;
    std::string targetLabel(double x, double y);

    // --- saving
    bool canSaveGame();
    vk::Error save(std::span<const uint8_t> bytes);
    vk::Result<std::optional<std::vector<uint8_t>>> chooseSave();
    vk::Error quickSave();
    void checkpointMovieStarted(const std::string& movie);
    void checkpointMovieFinished();
    void serviceCheckpoint(double dt);
    std::string timeStamp() const;

    // For tests and the bridge.
    double HostTime() const { return now; }
    bool CheckpointArmed() const { return checkpointArmed; }
    bool CheckpointPending() const { return checkpointPending; }
    uint64_t renderVersion = 0;

private:
    void wireHooks();
    void makeAchievements(const PlayerConfig& config);
    vk::Error coldBootTask(const PlayerConfig& config);
    vk::Error loadSteps(const PlayerCommand& cmd);
    void gamma(const PlayerCommand& cmd);
    vk::Error pointer(PlayerCommand cmd);
    void pause(bool on);
    void startKeyTask(const std::string& key, bool special);
    bool inputReady() const { return Host && Ready && !Paused; }
    vk::Error artwork(const PlayerCommand& cmd);

    std::unique_ptr<HDSurface> hdSurface; // shown by the presenter and the viewer
    std::string artworkKey = std::string(1, '\0');
    bool artworkAsync = false;
    int64_t profileTick = 0, profileRender = 0; // nanoseconds

    bool pauseOwned = false;
    bool busy = false;
    double pointerOffsetX = 0, pointerOffsetY = 0;
    double now = 0;
    std::vector<PlayerValue> events;
    uint64_t nextDialog = 0;
    std::map<uint64_t, std::shared_ptr<playerDialog>> dialogs;
    bool testFailTick = false;
    bool autosaveDisabled = false, checkpointArmed = false, checkpointPending = false;
    double checkpointQuiet = 0;
    int achievementPoll = 0;
    // None when the catalogue could not be built; every call then does nothing.
    std::unique_ptr<AchievementTracker> achievements;
};

} // namespace engine
