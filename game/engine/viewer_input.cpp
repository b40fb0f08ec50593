// The pointer on the room: what lies under a point (an actor, a hot spot of
// the view, or the scene), clicks, events to a named hot spot and the
// optional outline of the hot spots.
#include <cmath>
#include <cstdlib>

#include "game/engine/viewer.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

struct spotRect {
    int64_t left, top, right, bottom;
};

spotRect rectOf(const vk::ObjectEntry& o) {
    return {std::min(o.StartRegionX, o.EndRegionX), std::min(o.StartRegionY, o.EndRegionY),
            std::max(o.StartRegionX, o.EndRegionX), std::max(o.StartRegionY, o.EndRegionY)};
}

} // namespace

bool SetViewer::roomShown() const {
    return Session->SetVisible && Session->SetName != "none";
}

bool SetViewer::onRoomImage(double x, double y) const {
    return roomShown() && current && x >= 0 && y >= 0 && x < static_cast<double>(current->Width) &&
           y < static_cast<double>(current->Height);
}

bool SetViewer::PointInRoomImage(double x, double y) {
    return onRoomImage(x, y);
}

std::optional<RoomHit> SetViewer::HitTest(double x, double y) {
    if (Busy()) return std::nullopt;
    const auto& objects = view().Objects;
    std::optional<RoomHit> best;
    double bestArea = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const spotRect r = rectOf(objects[i]);
        if (x < static_cast<double>(r.left) || x > static_cast<double>(r.right) ||
            y < static_cast<double>(r.top) || y > static_cast<double>(r.bottom)) {
            continue;
        }
        const double area = static_cast<double>(r.right - r.left) * static_cast<double>(r.bottom - r.top);
        if (!best || area < bestArea) {
            best = RoomHit{static_cast<int64_t>(i), &objects[i]};
            bestArea = area;
        }
    }
    return best;
}

vk::Result<std::optional<HitTarget>> SetViewer::RoomHitTest(double x, double y) {
    if (!onRoomImage(x, y)) return {std::nullopt, {}};
    if (Runtimes.ActorAt) {
        const WorldCamera camera = CurrentWorldCamera();
        const std::optional<Occlusion> mask = hitMask();
        auto [actor, err] = Runtimes.ActorAt(&camera, mask ? &*mask : nullptr, x, y);
        if (err) return {std::nullopt, err};
        if (actor) return {HitTarget{*actor, "actor"}, {}};
    }
    if (std::optional<RoomHit> hit = HitTest(x, y))
        return {HitTarget{hit->Object->Identifier, "painting"}, {}};
    return {HitTarget{vk::ToLower(scene().SceneName), "scene"}, {}};
}

vk::Result<bool> SetViewer::clickActor(double x, double y) {
    if (!roomShown() || !current || y >= static_cast<double>(current->Height)) return {false, {}};
    if (!Runtimes.ActorAt) return {false, {}};
    const WorldCamera camera = CurrentWorldCamera();
    const std::optional<Occlusion> mask = hitMask();
    auto [actor, err] = Runtimes.ActorAt(&camera, mask ? &*mask : nullptr, x, y);
    if (err) return {false, err};
    if (!actor) return {false, {}};
    const std::string& name = *actor;
    InstanceRef inst = Session->Dispatch.CastScripts.Get(name);
    if (!inst || !HasHandler(inst, "mousedown")) return {false, {}};
    script::RunResult r =
        Session->Interp.Run(inst, "mousedown", {script::Str(name)}, nullptr, script::CallContext{name, name});
    if (r.err) log(vk::format("script error in %s.mousedown: %v", name, r.err));
    log("click actor " + name);
    return {true, {}};
}

bool SetViewer::clickHotspot(double x, double y) {
    if (!roomShown() || !current || y >= static_cast<double>(current->Height)) return false;
    std::optional<RoomHit> hit = HitTest(x, y);
    if (!hit) return false;
    const std::string& id = hit->Object->Identifier;
    const bool handled =
        Scripts->fireChain(SceneIdx, ViewIdx, hit->Index, "mousedown", id, nullptr, {script::Str(id)});
    log("click " + id + (handled ? "" : " (unhandled)"));
    return true;
}

vk::Result<bool> SetViewer::RoomClickAt(double x, double y) {
    auto actor = clickActor(x, y);
    if (actor.value || actor.err) return actor;
    if (!onRoomImage(x, y)) return {false, {}};
    if (clickHotspot(x, y)) return {true, {}};
    const std::string name = vk::ToLower(scene().SceneName);
    const double packed = PackPoint(Session->PointerX, Session->PointerY);
    script::Result r =
        Session->Dispatch.SendEvent("sendtoscene", name, "mousedown", name, {script::Num(packed)}, nullptr);
    return {true, r.err};
}

void SetViewer::SendRoomPainting(const std::string& object, const std::string& event,
                                 const script::Value& arg) {
    Scripts->PaintingEvent(scene().SceneName, view().ViewName, object, event, {arg}, nullptr);
}

void SetViewer::DrawRoomHotspots(DrawContext& ctx) {
    if (!ShowHotspots || Animating()) return;
    ctx.Save();
    const std::string colour = "rgba(255, 220, 120, 0.9)";
    ctx.style.Stroke = colour;
    ctx.style.Fill = colour;
    ctx.style.Font = "10px sans-serif";
    for (const vk::ObjectEntry& o : view().Objects) {
        const spotRect r = rectOf(o);
        DrawCommand stroke;
        stroke.Op = "stroke";
        stroke.X = static_cast<double>(r.left) + 0.5;
        stroke.Y = static_cast<double>(r.top) + 0.5;
        stroke.W = static_cast<double>(std::llabs(o.EndRegionX - o.StartRegionX));
        stroke.H = static_cast<double>(std::llabs(o.EndRegionY - o.StartRegionY));
        stroke.Color = ctx.style.Stroke;
        stroke.Line = ctx.style.LineWidth;
        ctx.Commands.push_back(std::move(stroke));
        ctx.FillText(o.Identifier, static_cast<double>(r.left) + 2, static_cast<double>(r.top) + 10);
    }
    ctx.Restore();
}

} // namespace engine
