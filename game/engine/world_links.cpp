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

void LinkStageProps(StageController& stage, const PropRuntime& props) {
    stage.PropGroupAt = [&props](double x, double y) -> vk::Result<std::optional<std::string>> {
        auto [prop, err] = props.PropAtPoint(nullptr, false, nullptr, x, y);
        if (err) return {std::nullopt, err};
        if (!prop || !prop->Group) return {};
        return {prop->Group->Name, {}};
    };
}

RoomRuntimes HubRoomRuntimes(Session& session) {
    Session* s = &session;
    RoomRuntimes r;
    r.SetCurrentSet = [s](const std::string& set) {
        s->Dispatch.Actors->CurrentSet = set;
        s->Dispatch.Props->CurrentSet = set;
    };
    r.SettleStars = [s](const std::vector<RoomStar>& stars, bool version1) {
        std::vector<StarPoint> points;
        points.reserve(stars.size());
        for (const RoomStar& star : stars)
            points.push_back({star.Identifier, star.PositionX, star.PositionY, star.PositionZ});
        const std::shared_ptr<engine::Scheduler> walks = s->Scheduler;
        (void)s->Dispatch.Actors->SettleStars(
            points, [walks](const std::string& actor) { return walks && walks->IsWalk(actor); });
        (void)s->Dispatch.Props->SettleStars(points, version1);
    };
    r.ActorAt = [s](const WorldCamera* camera, const Occlusion* mask, double x,
                    double y) -> vk::Result<std::optional<std::string>> {
        auto [actor, err] = s->Dispatch.Actors->ActorAtPoint(camera, mask, x, y);
        if (err) return {std::nullopt, err};
        if (!actor) return {};
        if (actor->Name.empty() && actor->Member) return {actor->Member->Name, {}};
        return {actor->Name, {}};
    };
    return r;
}

} // namespace engine
