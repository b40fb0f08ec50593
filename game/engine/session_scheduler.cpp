#include "game/engine/session_scheduler.h"

#include "game/engine/session.h"

namespace engine {

namespace {

// Puts the session's navigation hooks and flags back however the body is
// left, a cancelled task's unwinding included.
struct NavigationSaved {
    Session& s;
    Session::NameHook navigate, scene_jump, view_jump;
    bool gesture, from_script;

    explicit NavigationSaved(Session& session)
        : s(session), navigate(s.OnNavigate), scene_jump(s.OnSceneJump), view_jump(s.OnViewJump),
          gesture(s.NavGestureActive), from_script(s.NavFromScript) {}
    ~NavigationSaved() {
        s.OnNavigate = std::move(navigate);
        s.OnSceneJump = std::move(scene_jump);
        s.OnViewJump = std::move(view_jump);
        s.NavGestureActive = gesture;
        s.NavFromScript = from_script;
    }
};

class runtimeActors final : public ActorAccess {
public:
    explicit runtimeActors(std::shared_ptr<ActorRuntime> r) : runtime(std::move(r)) {}

    std::optional<WalkActor> Find(const std::string& name) const override {
        ActorRef a = runtime->Get(name);
        if (!a) return std::nullopt;
        return WalkActor{a->WorldX, a->WorldY,   a->WorldZ, a->Deg,     a->Speed,
                         a->Turn,   a->PoseName, a->Step,   a->StarName};
    }
    void Store(const std::string& name, const WalkActor& w) override {
        ActorRef a = runtime->Get(name);
        if (!a) return;
        a->WorldX = w.WorldX;
        a->WorldY = w.WorldY;
        a->WorldZ = w.WorldZ;
        a->Deg = w.Deg;
        a->PoseName = w.PoseName;
        a->Step = w.Step;
        a->StarName = w.StarName;
    }
    void AdvanceAnimation() override { runtime->AdvanceAnimation(); }

private:
    std::shared_ptr<ActorRuntime> runtime;
};

} // namespace

std::shared_ptr<ActorAccess> RuntimeActors(std::shared_ptr<ActorRuntime> runtime) {
    return std::make_shared<runtimeActors>(std::move(runtime));
}

void sessionScheduler::AdvanceClock(double time_ms) {
    session.Exec.AdvanceClock(time_ms);
}

double sessionScheduler::AmbientRandom() {
    return session.AmbientRandom ? session.AmbientRandom() : 0;
}

std::string sessionScheduler::CurrentFlatName() {
    return session.CurrentFlatName ? session.CurrentFlatName() : std::string();
}

std::string sessionScheduler::CurrentSet() {
    return session.SetName;
}

bool sessionScheduler::HasGlobal(const std::string& handler) {
    return session.HasGlobal(handler);
}

bool sessionScheduler::HasHandler(const std::string& kind, const std::string& object,
                                  const std::string& handler) {
    const orderedMap<InstanceRef>* table = kind == "flat"    ? &session.Dispatch.FlatScripts
                                           : kind == "actor" ? &session.Dispatch.CastScripts
                                                             : nullptr;
    return table != nullptr && engine::HasHandler(table->Get(object), handler);
}

std::optional<Listener> sessionScheduler::ListenerPosition() {
    return session.Listener ? session.Listener() : std::nullopt;
}

void sessionScheduler::Log(const std::string& text) {
    session.log(text);
}

vk::Error sessionScheduler::RunGlobal(Task&, const std::string& handler) {
    return session.Dispatch.RunGlobal(handler, {}).err;
}

bool sessionScheduler::ScriptBusy() {
    return session.ScriptBusy();
}

vk::Error sessionScheduler::SendEvent(Task&, const std::string& dispatch, const std::string& target,
                                      const std::string& event, const std::string& me) {
    return session.Dispatch.SendEvent(dispatch, target, event, me, {}, nullptr).err;
}

bool sessionScheduler::Track(const std::string& name, bool idle, TaskBody body) {
    return session.Track(name, idle, std::move(body)) != nullptr;
}

vk::Error sessionScheduler::WithNavigation(const Body& body) {
    NavigationSaved saved(session);
    session.OnNavigate = session.NavDriver;
    session.OnSceneJump = session.SceneJumpDriver;
    session.OnViewJump = session.ViewJumpDriver;
    session.NavGestureActive = true;
    session.NavFromScript = true;
    return body();
}

} // namespace engine
