#pragma once
// Everything in the game that happens by the passage of game time rather
// than by a click: timed loops that send an event to an actor, prop, scene
// or flat; crickets, positional ambient sounds that replay at a base period
// plus jitter and are heard only near the listener; one-shot and looping
// sounds on the channel "sound"; the stepping of walks; and the game
// clock's "calctime" handler.
//
// Time advances in fixed steps of 50 milliseconds of game time. Script
// handlers never run inside a scheduler operation: they are handed to the
// host as new script tasks, which the executor runs later, so the tables
// may change between a loop being found due and its task running.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/ordered.h"
#include "game/engine/walks.h"
#include "game/vk/error.h"

namespace engine {

class AudioLibrary;
class AudioSink;
class PlayHandle;
class Task;

// The listening position for positional sounds, in the plane crickets use,
// and the heading of the current view in 256ths of a turn.
struct Listener {
    double X = 0, Y = 0, Deg = 0;
};

struct GameLoop {
    std::string Kind;    // "actor", "prop", "scene", "flat"; anything else acts as a prop
    std::string Name;    // the receiver, lower-cased
    std::string Handler; // after loopHandlerName, case kept
    double Count = 0;    // steps (frames for a frame loop) until due
    double Period = 1;   // exactly 1: a frame loop; above: counted in steps
    bool Paused = false;
};

struct Cricket {
    std::string Name;    // lower-cased; also the sound it plays
    std::string SetName; // empty: plays in every set
    double X = 0, Y = 0;
    double Radius = 1;
    double Base = 0;
    double Jitter = 0; // 0 none; above 0 adds 1..Jitter steps; below 0 plays once
    double Count = 0;
    bool Paused = false;
    std::shared_ptr<PlayHandle> Handle;
};

struct soundSlot {
    std::string Name;
    std::shared_ptr<PlayHandle> Handle;
};

// What the scheduler needs of the running game.
class SchedulerHost {
public:
    using Body = std::function<vk::Error()>;
    using TaskBody = std::function<vk::Error(Task&)>;

    virtual ~SchedulerHost() = default;
    virtual void AdvanceClock(double time_ms) = 0;
    virtual double AmbientRandom() = 0;
    virtual std::string CurrentFlatName() = 0;
    virtual std::string CurrentSet() = 0;
    virtual bool HasGlobal(const std::string& handler) = 0;
    virtual bool HasHandler(const std::string& kind, const std::string& object,
                            const std::string& handler) = 0;
    virtual std::optional<Listener> ListenerPosition() = 0;
    virtual void Log(const std::string& text) = 0;
    virtual vk::Error RunGlobal(Task& task, const std::string& handler) = 0;
    virtual bool ScriptBusy() = 0;
    virtual vk::Error SendEvent(Task& task, const std::string& dispatch, const std::string& target,
                                const std::string& event, const std::string& me) = 0;
    // Starts the body as a script task; false when no task could be started
    // (the running task is unwinding from cancellation).
    virtual bool Track(const std::string& name, bool idle, TaskBody body) = 0;
    virtual vk::Error WithNavigation(const Body& body) = 0;
};

// The handler name of a loop: "name()" or "name ( )" gives "name"; any other
// text is kept exactly as given.
std::string loopHandlerName(const std::string& text);

class Scheduler {
public:
    static constexpr double kStepMS = 50;
    static constexpr size_t kMaxLoops = 32;
    static constexpr size_t kMaxCrickets = 16;
    // A long pause in game time is caught up with at most this many steps;
    // the rest is dropped, so a stalled game does not replay minutes of
    // loops and crickets at once.
    static constexpr double kMaxStepsPerTick = 64;
    // Likewise for runs of the game clock handler in one task.
    static constexpr double kMaxClockRuns = 20;

    Scheduler(std::shared_ptr<SchedulerHost> host, std::shared_ptr<ActorAccess> actors,
              std::shared_ptr<AudioLibrary> audio_lib, std::shared_ptr<AudioSink> audio);

    std::shared_ptr<SchedulerHost> Host;
    std::shared_ptr<ActorAccess> Actors;    // none: no actor exists
    std::shared_ptr<AudioLibrary> AudioLib; // none: no bank is open
    std::shared_ptr<AudioSink> Audio;       // none: nothing plays
    std::vector<std::shared_ptr<GameLoop>> Loops;
    std::vector<std::shared_ptr<Cricket>> Crickets;
    orderedMap<engine::Walk> Walks; // by lower-cased actor name
    orderedMap<bool> LoopFlags;     // sounds marked as looping

    // --- loops
    void MakeLoop(const std::string& kind, const std::string& name, const std::string& handler,
                  double period);
    void addLoop(const std::string& kind, const std::string& name, const std::string& handler,
                 const std::string& operation, double period);
    void StopLoop(const std::string& kind, const std::string& name);
    void PauseLoop(const std::string& kind, const std::string& name, bool paused);
    bool IsLoop(const std::string& kind, const std::string& name) const;
    void ServiceFrameLoops();
    void PumpFrameLoops(const std::string& name);

    // --- crickets
    void MakeCricket(const std::string& name, double x, double y, double radius, double base, double jitter);
    void RestoreCricket(const std::string& name, const std::string& set, double x, double y, double radius,
                        double base, double jitter, double next);
    void StopCricket(const std::string& name);
    void PauseCricket(const std::string& name, bool paused);
    bool IsCricket(const std::string& name) const;
    void SilenceAbsentCrickets();

    // --- sounds
    vk::Error PlaySound(const std::string& name, bool second_slot);
    void SoundLoop(const std::string& name, bool looping);
    void HaltSounds();
    std::string CurrentSound(double slot) const;
    double GetSoundVol(const std::string& name) const;
    void SetSoundVol(const std::string& name, double value);
    double GetSoundPan(const std::string& name) const;
    void SetSoundPan(const std::string& name, double value);

    // --- time
    vk::Error TickTime(double time_ms);
    vk::Error serviceStep();
    void serviceGameClock(double time_ms);

    // --- walks (walks.cpp)
    void StartWalk(const std::string& actor, std::optional<std::string> star, double x, double y, double z);
    void StartWalkPath(const std::string& actor, const std::vector<RoutePoint>& route,
                       std::optional<std::string> star);
    void StartTurn(const std::string& actor, double heading);
    bool RestoreWalk(const std::string& actor, const engine::Walk& walk);
    void StopWalk(const std::string& actor);
    void PauseWalk(const std::string& actor, bool paused);
    bool IsWalk(const std::string& actor) const;
    void serviceWalks();

    // --- lifecycle
    void Reset();

    double TimeLastTick() const { return timeLastTick; }
    double ClockLastMS() const { return clockLastMS; }
    bool ClockDispatching() const { return clockDispatching; }

private:
    using LoopTest = std::function<bool(const GameLoop&)>;
    void fireDueLoops(const LoopTest& test);
    void fireNow(std::vector<std::shared_ptr<GameLoop>> due);
    void fireLoop(Task& task, const GameLoop& loop);
    vk::Error fireCricket(Cricket& cricket);
    double rand(double n);
    std::optional<WalkActor> findActor(const std::string& key) const;
    void sendToActor(const std::string& name, const std::string& event);

    orderedMap<std::shared_ptr<PlayHandle>> soundLoops;
    std::unordered_map<std::string, double> soundVol;
    std::unordered_map<std::string, double> soundPan;
    std::array<std::optional<soundSlot>, 2> soundChannels;
    double timeLastTick = 0;
    double clockLastMS = 0;
    bool clockDispatching = false;
};

} // namespace engine
