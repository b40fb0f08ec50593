#pragma once
// The scheduler's view of one session: answers SchedulerHost from the
// session's executor, dispatch, hooks and task tracking.
#include "game/engine/scheduler.h"

namespace engine {

class Session;
class ActorRuntime;

// Walks' window on the live actors of an actor runtime.
std::shared_ptr<ActorAccess> RuntimeActors(std::shared_ptr<ActorRuntime> runtime);

class sessionScheduler final : public SchedulerHost {
public:
    // The session owns the scheduler that owns this adapter, so it always
    // outlives it.
    explicit sessionScheduler(Session& s) : session(s) {}

    void AdvanceClock(double time_ms) override;
    double AmbientRandom() override;
    std::string CurrentFlatName() override;
    std::string CurrentSet() override;
    bool HasGlobal(const std::string& handler) override;
    bool HasHandler(const std::string& kind, const std::string& object, const std::string& handler) override;
    std::optional<Listener> ListenerPosition() override;
    void Log(const std::string& text) override;
    vk::Error RunGlobal(Task& task, const std::string& handler) override;
    bool ScriptBusy() override;
    vk::Error SendEvent(Task& task, const std::string& dispatch, const std::string& target,
                        const std::string& event, const std::string& me) override;
    bool Track(const std::string& name, bool idle, TaskBody body) override;
    vk::Error WithNavigation(const Body& body) override;

private:
    Session& session;
};

} // namespace engine
