// Where input goes: a playing movie takes everything; then a visible
// conversation; then, while the screen or an entry script is busy, input
// is queued or refused; then the scripts and the layers of the screen from
// top to bottom (props, the room, the stage's regions, the flat).
#include <cmath>

#include "game/engine/director.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// The first boot script that has the handler, or none.
InstanceRef bootWithHandler(const ScriptDispatch& d, const std::string& handler) {
    for (const InstanceRef& inst : d.BootScripts) {
        if (HasHandler(inst, handler)) return inst;
    }
    return nullptr;
}

// A run that ends the chain: the handler consumed the event, or ran
// without passing it on.
bool inputChainStops(const script::RunResult& r) {
    return r.consumed || (r.handled && !r.passed);
}

std::string inputFlag(bool b) {
    return b ? "true" : "false";
}

} // namespace

bool ScreenDirector::entryScriptBusy() const {
    return Hub.ScriptBusyBesides(Hub.Exec.Current());
}

bool ScreenDirector::eventsLocked() const {
    const script::Value v = Hub.Interp.Globals.Get("lockevents");
    return v.IsString ? !v.Text.empty() : v.Number != 0;
}

vk::Result<bool> ScreenDirector::KeyDown(const std::string& key, bool special) {
    if (movieActive()) return Movies->Key(key, special);
    if (Hub.PuppetCtrl->Key(key, special)) return {true, {}};
    if (roomAnimates() || entryScriptBusy()) {
        Hub.Events.Post("keydown", key, special, true, 0, 0);
        return {true, {}};
    }
    if (Busy()) return {false, {}};
    if (Hub.Exec.Current() == nullptr) {
        Hub.Track("key:" + key, false, [this, key, special](Task&) { return KeyDown(key, special).err; });
        return {true, {}};
    }
    return keyInTask(key);
}

vk::Result<bool> ScreenDirector::keyInTask(const std::string& key) {
    InstanceRef target = Hub.StageCtrl->KeydownTarget();
    if (setShowing() || !target) {
        if (room) return room->RoomKeyDown(key);
        InstanceRef boot = bootWithHandler(Hub.Dispatch, "keydown");
        if (!boot) return {false, {}};
        script::RunResult r = Hub.Interp.Run(boot, "keydown", {script::Str(key)}, nullptr, {boot->Name, key});
        if (r.err) {
            log(vk::format("script error in %s.keydown: %v", boot->Name, r.err));
            return {false, {}};
        }
        return {r.consumed, {}};
    }
    script::RunResult r = Hub.Interp.Run(target, "keydown", {script::Str(key)}, nullptr, {target->Name, ""});
    if (r.err) log("stage keydown: " + r.err.message());
    return {true, {}};
}

vk::Error ScreenDirector::Click(double x, double y) {
    if (Hub.Exec.Current() != nullptr) {
        if (vk::Error err = Press(x, y)) return err;
        Release(x, y);
        return {};
    }
    const bool locked = InputLocked();
    Hub.SetPointer(x, y);
    Hub.Track("click", false, [this, locked, x, y](Task& t) {
        if (vk::Error err = press(t, locked, x, y)) return err;
        Release(x, y);
        return vk::Error();
    });
    return {};
}

vk::Error ScreenDirector::Press(double x, double y) {
    Hub.SetPointer(x, y);
    const bool locked = Busy() || entryScriptBusy();
    if (Task* t = Hub.Exec.Current()) return press(*t, locked, x, y);
    Hub.Track("pointer press", false, [this, locked, x, y](Task& t) { return press(t, locked, x, y); });
    return {};
}

void ScreenDirector::Release(double x, double y) {
    if (movieActive() || !conversationVisible()) return;
    Hub.PuppetCtrl->Release(PuppetView->BevelAt(x, y));
}

vk::Error ScreenDirector::press(Task& task, bool locked, double x, double y) {
    if (!room) return clickDispatch(task, locked, x, y);
    // The room's navigation hooks stay armed for the dispatch only; the
    // room may be replaced meanwhile, so the one armed is the one disarmed.
    std::shared_ptr<RoomLayer> armed = room;
    const NavHooks saved = armed->ArmNavHooks();
    struct disarm {
        std::shared_ptr<RoomLayer>& layer;
        const NavHooks& hooks;
        ~disarm() { layer->DisarmNavHooks(&hooks); }
    } guard{armed, saved};
    return clickDispatch(task, locked, x, y);
}

vk::Error ScreenDirector::clickDispatch(Task& task, bool locked, double x, double y) {
    if (movieActive()) return Movies->Click(x, y);
    if (conversationVisible()) {
        Hub.PuppetCtrl->Press(&task, PuppetView->BevelAt(x, y), y < kPuppetChoiceTop);
        return {};
    }
    if (eventsLocked()) return {};
    if (locked) {
        if (Hub.Exec.Now() - Hub.lastInputPoll > kPollWindowMS) Hub.Events.Post("mousedown", "", false, false, x, y);
        return {};
    }
    if (InstanceRef boot = bootWithHandler(Hub.Dispatch, "mousedown")) {
        const double packed = PackPoint(Hub.PointerX, Hub.PointerY);
        script::RunResult r = Hub.Interp.Run(boot, "mousedown", {script::Num(packed)}, nullptr, {boot->Name, ""});
        if (r.err) log(vk::format("script error in %s.mousedown: %v", boot->Name, r.err));
        return {};
    }
    auto [propTook, propErr] = clickProp(x, y);
    if (propErr || propTook) return propErr;
    if (room) {
        auto [took, err] = room->RoomClickAt(x, y);
        if (err || took) return err;
    }
    if (Hub.StageCtrl->Name != "none") {
        auto [took, err] = Hub.StageCtrl->ClickAtPoint(x, y);
        if (err || took) return err;
    }
    clickFlatSurface();
    return {};
}

vk::Result<PropRef> ScreenDirector::PropUnder(double x, double y) {
    const bool showing = setShowing();
    std::optional<WorldCamera> camera;
    std::optional<Occlusion> mask;
    if (showing && room) {
        camera = room->RoomCamera();
        mask = room->RoomOcclusion();
    }
    return Hub.Dispatch.Props->PropAtPoint(camera ? &*camera : nullptr, showing, mask ? &*mask : nullptr, x, y);
}

vk::Result<bool> ScreenDirector::clickProp(double x, double y) {
    auto [prop, err] = PropUnder(x, y);
    if (err) return {false, err};
    if (!prop) return {false, {}};
    return RunPropMousedown(prop);
}

vk::Result<bool> ScreenDirector::RunPropMousedown(const PropRef& prop) {
    const std::string group = prop->Group ? prop->Group->Name : std::string();
    const std::string name = prop->Name.empty() ? group : prop->Name;
    std::vector<InstanceRef> candidates;
    if (InstanceRef s = Hub.Dispatch.PropScripts.Get(vk::ToLower(group)); HasHandler(s, "mousedown")) {
        candidates.push_back(s);
    }
    if (prop->Shop) {
        if (InstanceRef s = Hub.Dispatch.ShopMains.Get(vk::ToLower(prop->Shop->Name)); HasHandler(s, "mousedown")) {
            candidates.push_back(s);
        }
    }
    if (candidates.empty()) return {false, {}};
    const double packed = PackPoint(Hub.PointerX, Hub.PointerY);
    for (const InstanceRef& inst : candidates) {
        script::RunResult r = Hub.Interp.Run(inst, "mousedown", {script::Num(packed)}, nullptr, {name, name});
        if (r.err) {
            log(vk::format("script error in %s.mousedown: %v", name, r.err));
            break;
        }
        if (inputChainStops(r)) break;
    }
    log("click prop " + name);
    return {true, {}};
}

void ScreenDirector::clickFlatSurface() {
    std::vector<InstanceRef> candidates;
    if (InstanceRef flat = Hub.Dispatch.FlatScripts.Get(vk::ToLower(Hub.StageCtrl->CurrentFlat));
        HasHandler(flat, "mousedown")) {
        candidates.push_back(flat);
    }
    if (HasHandler(Hub.Dispatch.StageScript, "mousedown")) candidates.push_back(Hub.Dispatch.StageScript);
    for (const InstanceRef& inst : candidates) {
        script::RunResult r = Hub.Interp.Run(inst, "mousedown", {script::Str("")}, nullptr, {inst->Name, ""});
        if (r.err) {
            log(vk::format("script error in %s.mousedown: %v", inst->Name, r.err));
            continue;
        }
        if (inputChainStops(r)) break;
    }
}

std::optional<vk::StageRegion> ScreenDirector::flatRegionAt(double x, double y) {
    StageRegions regions = Hub.StageCtrl->regionsFor(Hub.StageCtrl->CurrentFlat);
    if (!regions) return std::nullopt;
    for (const vk::StageRegion& r : *regions) {
        if (static_cast<double>(r.Left) <= x && x <= static_cast<double>(r.Right) &&
            static_cast<double>(r.Top) <= y && y <= static_cast<double>(r.Bottom)) {
            return r;
        }
    }
    return std::nullopt;
}

vk::Result<HitTarget> ScreenDirector::HitTestAt(double x, double y) {
    auto [prop, err] = PropUnder(x, y);
    if (err) return {HitTarget{}, err};
    if (prop) {
        const std::string group = prop->Group ? prop->Group->Name : std::string();
        return {HitTarget{prop->Name.empty() ? group : prop->Name, "prop"}, {}};
    }
    if (room) {
        auto [target, roomErr] = room->RoomHitTest(x, y);
        if (roomErr) return {HitTarget{}, roomErr};
        if (target) return {*target, {}};
    }
    if (Hub.StageCtrl->Name == "none" || Hub.StageCtrl->CurrentFlat == "none") return {HitTarget{"", "none"}, {}};
    if (std::optional<vk::StageRegion> region = flatRegionAt(x, y)) return {HitTarget{region->Name, "button"}, {}};
    return {HitTarget{Hub.StageCtrl->CurrentFlat, "flat"}, {}};
}

void ScreenDirector::serviceCursor() {
    if (!OnCursor) return;
    const std::string context =
        vk::format("%s|%s|%s|%s|%s|%s|%s|%s", Movies->PlayingFile(), inputFlag(conversationVisible()),
                   inputFlag(eventsLocked()), Hub.StageCtrl->CurrentFlat, Hub.SetName,
                   Hub.CurrentSceneName ? Hub.CurrentSceneName() : std::string(),
                   Hub.CurrentViewName ? Hub.CurrentViewName() : std::string(), inputFlag(roomAnimates()));
    if (context == cursorGate) return;
    cursorGate = context;
    Hub.Track("cursor", true, [this](Task&) { return ReportHover(Hub.PointerX, Hub.PointerY); });
}

vk::Error ScreenDirector::ReportHover(double x, double y) {
    auto [name, err] = Hover(x, y);
    if (err || !OnCursor) return err;
    if (cursorShown && name == cursorName) return {};
    cursorShown = true;
    cursorName = name;
    OnCursor(name);
    return {};
}

vk::Result<std::string> ScreenDirector::Hover(double x, double y) {
    Hub.SetPointer(x, y);
    if (Hub.CursorDepth < 0) return {"none", {}};
    if (movieActive()) return {Movies->ClickableAt(x, y) ? "touch" : "", {}};
    if (conversationVisible()) return {PuppetView->BevelAt(x, y) >= 0 ? "touch" : "", {}};
    if (eventsLocked()) return {"watch", {}};
    auto [target, err] = HitTestAt(x, y);
    if (err) return {"", err};
    const double packed = PackPoint(Hub.PointerX, Hub.PointerY);
    InstanceRef boot = Hub.Dispatch.Boot();
    const std::string sender = boot ? boot->Name : "boot script";
    Hub.CursorName.clear();
    const std::string& type = target.Type;
    if (type == "flat" || type == "prop" || type == "actor" || type == "scene") {
        Hub.Dispatch.SendEvent("sendto" + type, target.Name, "setcursor", sender, {script::Num(packed)}, nullptr);
    } else if (type == "button") {
        Hub.StageCtrl->SendToButton(Hub.StageCtrl->CurrentFlat, target.Name, "setcursor", sender,
                                    {script::Num(packed)}, nullptr);
    } else if (type == "painting" && room) {
        room->SendRoomPainting(target.Name, "setcursor", script::Num(packed));
    }
    return {Hub.CursorName, {}};
}

} // namespace engine
