#include "game/engine/world_links.h"

namespace engine {

void LinkLiveObjects(ScriptDispatch& dispatch, const ActorRuntime& actors, const PropRuntime& props) {
    dispatch.LiveProp = [&props](const std::string& name) -> std::optional<PropLink> {
        const PropRef p = props.Get(name);
        if (!p || !p->Group || !p->Shop) return std::nullopt;
        return PropLink{p->Group->Name, p->Shop->Name};
    };
    dispatch.LiveActorCast = [&actors](const std::string& name) -> std::optional<std::string> {
        const ActorRef a = actors.Get(name);
        if (!a || !a->Cast) return std::nullopt;
        return a->Cast->Name;
    };
}

} // namespace engine
