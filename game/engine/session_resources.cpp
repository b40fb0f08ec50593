// The session's resources: the boot library read from the boot file, the
// boot plan and the boot resources it names, sound banks, and the named
// copies of cast member scripts.
#include <cmath>

#include "game/engine/session.h"
#include "game/vk/cast.h"
#include "game/vk/container.h"
#include "game/vk/format.h"
#include "game/vk/shop.h"
#include "game/vk/text.h"

namespace engine {

namespace {

constexpr const char* kBootFile = "bootfile";

// The bytes of a game file; none when it cannot be read or is empty.
std::optional<vk::Bytes> ReadGameFile(const Session::ReadHook& read, const std::string& name) {
    if (!read) return std::nullopt;
    vk::Result<vk::Bytes> got = read(name);
    if (got.err || got.value.empty()) return std::nullopt;
    return std::move(got.value);
}

bool EndsWith(const std::string& name, std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The data of a container slot; empty for a gap or a slot outside the file.
vk::Bytes SlotData(const vk::File& file, int64_t loc) {
    const vk::Container* c = file.slot(loc);
    return c == nullptr || c->Gap ? vk::Bytes() : c->Data;
}

} // namespace

const engine::BootPlan& Session::BootPlan() {
    if (plan) return *plan;
    // Kept even when the read fails: the boot file is looked at once.
    plan = std::make_shared<engine::BootPlan>();
    if (std::optional<vk::Bytes> bytes = ReadGameFile(Read, kBootFile)) *plan = ReadBootPlan(*bytes);
    return *plan;
}

void Session::loadBootScripts() {
    if (!Dispatch.BootScripts.empty()) return;
    std::optional<vk::Bytes> bytes = ReadGameFile(Read, kBootFile);
    if (!bytes) return;
    vk::Result<vk::File> file = vk::ReadFile(*bytes);
    if (file.err) {
        log("bootfile: " + file.err.message());
        return;
    }
    std::string counts;
    // The first container is not a script.
    for (size_t i = 1; i < file.value.Containers.size(); ++i) {
        const vk::Container& c = file.value.Containers[i];
        InstanceRef inst =
            Dispatch.InstanceFrom(c.Gap ? vk::Bytes() : c.Data, vk::format("boot%d", int64_t(i)));
        if (!inst) continue;
        Dispatch.BootScripts.push_back(inst);
        const size_t handlers = inst->Script ? inst->Script->Handlers.size() : 0;
        counts += (counts.empty() ? "" : "+") + std::to_string(handlers);
    }
    log("boot scripts loaded (" + counts + (counts.empty() ? "" : " ") + "handlers)");
}

void Session::loadBootLibrary() {
    loadBootScripts();
    RefreshFallbacks();
    seedBootGlobals();
}

void Session::seedBootGlobals() {
    script::Values& g = Interp.Globals;
    if (g.Has("handitem")) return;
    for (const char* name : {"handitem", "savestage1", "savestage2", "savestage3", "saveflat1", "saveflat2",
                             "saveflat3", "jumpset", "playerdeath", "loopsound"}) {
        g.Set(name, script::Str(""));
    }
    g.Set("seldir", script::Str("north"));
    for (const char* name : {"twocount", "threecount", "fourcount", "fivecount"}) g.Set(name, script::Num(1));
    g.Set("themevolume", script::Num(24));
}

bool Session::OpenTrackFile(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    std::optional<vk::Bytes> bytes = ReadGameFile(Read, lower);
    if (!bytes) {
        log(vk::format("opentrackfile: %q not available", name));
        return false;
    }
    return !AudioLib->OpenBank(lower, *bytes);
}

void Session::InstanceCastScript(const std::string& member, const std::string& copy) {
    InstanceRef source = Dispatch.CastScripts.Get(vk::ToLower(member));
    if (!source) return;
    const std::string name = vk::ToLower(copy);
    Dispatch.CastScripts.Set(name, script::NewInstance(name, source->Script, source->Parent));
    instancedActors.insert(name);
}

void Session::DropInstancedScript(const std::string& copy) {
    const std::string name = vk::ToLower(copy);
    // Only copies: a member's own script never goes this way.
    if (instancedActors.erase(name) == 0) return;
    Dispatch.CastScripts.Delete(name);
}

// --- boot

void Session::EnsureBooted() {
    if (coreLoaded) return;
    loadBootLibrary();
    LoadBootResources();
    script::Values& g = Interp.Globals;
    InstanceRef inven = Dispatch.ShopMains.Get("inven.shp");
    if (inven && HasHandler(inven, "initprops") && !g.Has("__propsinit")) {
        g.Set("__propsinit", script::Num(1));
        FireHandler(inven, "initprops", "inven.shp", "initprops");
    }
    if (PropRef toggle = Dispatch.Props->Get("themetoggle")) {
        const double step = std::floor(g.Get("themevolume").Num() * 0.125 / 6);
        toggle->Deg = script::Num(step > 0 ? std::min(step, 5.0) : 0);
    }
    coreLoaded = !Dispatch.BootScripts.empty();
}

bool Session::BootedByGame() {
    bool closed = false;
    const std::vector<std::string> resources = BootPlan().Resources;
    for (const std::string& name : resources) {
        if (!EndsWith(name, ".shp") || !Dispatch.ShopMains.Has(vk::ToLower(name))) continue;
        CloseShop(name);
        closed = true;
    }
    if (closed) Interp.Globals.Delete("__propsinit");
    loadBootLibrary();
    coreLoaded = !Dispatch.BootScripts.empty();
    return coreLoaded;
}

void Session::LoadBootResources() {
    const std::vector<std::string> resources = BootPlan().Resources;
    for (const std::string& name : resources) {
        std::optional<vk::Bytes> bytes = ReadGameFile(Read, name);
        if (!bytes) continue;
        if (EndsWith(name, ".trk")) {
            (void)AudioLib->OpenBank(name, *bytes);
        } else if (EndsWith(name, ".shp")) {
            OpenShop(name);
        } else if (EndsWith(name, ".cst")) {
            OpenCastFile(name);
        } else if (EndsWith(name, ".stg")) {
            (void)StageCtrl->OpenStageFile(name);
        }
    }
}

// --- casts

bool Session::OpenCastFile(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    if (Dispatch.CastMains.Has(lower)) return true;
    std::optional<vk::Bytes> bytes = ReadGameFile(Read, lower);
    if (!bytes) {
        log(vk::format("opencastfile: %q not available", name));
        return false;
    }
    auto [cast, err] = vk::ReadCast(*bytes);
    if (err || !cast) {
        log(vk::format("opencastfile: %s: %v", name, err));
        return false;
    }
    Dispatch.Actors->AddCast(lower, cast);
    InstanceRef main = Dispatch.InstanceFrom(SlotData(*cast->File, cast->MainScriptLocation), lower);
    Dispatch.CastMains.Set(lower, main);
    for (const vk::CastMember& m : cast->Members) {
        InstanceRef inst = Dispatch.InstanceFrom(SlotData(*cast->File, m.ScriptLocation), m.Name);
        if (inst) Dispatch.CastScripts.Set(m.Name, script::NewInstance(m.Name, inst->Script, main));
    }
    FireHandler(main, "opencast", lower, "opencast " + lower);
    for (const vk::CastMember& m : cast->Members)
        FireHandler(Dispatch.CastScripts.Get(m.Name), "openactor", m.Name, "");
    log(vk::format("cast loaded: %s (%d characters)", lower, static_cast<int64_t>(cast->Members.size())));
    return true;
}

void Session::CloseCastFile(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    if (std::shared_ptr<LoadedCast> open = Dispatch.Actors->Casts.Get(lower)) {
        for (const vk::CastMember& m : open->Cst->Members) Dispatch.CastScripts.Delete(m.Name);
        std::vector<std::string> copies;
        Dispatch.Actors->Actors.All([&](std::string_view key, const ActorRef& a) {
            if (a && a->Cast == open) copies.emplace_back(key);
        });
        for (const std::string& copy : copies) DropInstancedScript(copy);
    }
    Dispatch.CastMains.Delete(lower);
    Dispatch.Actors->RemoveCast(lower);
}

// --- shops

bool Session::OpenShop(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    if (const InstanceRef* main = Dispatch.ShopMains.Find(lower)) {
        FireHandler(*main, "openshop", lower, "openshop " + lower + " (re-entry)");
        return true;
    }
    std::optional<vk::Bytes> bytes = ReadGameFile(Read, lower);
    if (!bytes) {
        log(vk::format("openshopfile: %q not available", name));
        return false;
    }
    auto [shop, err] = vk::ReadShop(*bytes);
    if (err || !shop) {
        log(vk::format("openshopfile: %s: %v", name, err));
        return false;
    }
    std::shared_ptr<LoadedShop> open = Dispatch.Props->AddShop(lower, shop);
    if (open &&
        (lower == "inven.prp" || lower == "inven.shp" || lower == "house.prp" || lower == "house.shp")) {
        open->Persistent = true;
    }
    InstanceRef main = Dispatch.InstanceFrom(SlotData(*shop->File, shop->MainScriptLocation), lower);
    Dispatch.ShopMains.Set(lower, main);
    for (const vk::PropGroup& g : shop->Groups) {
        InstanceRef inst = Dispatch.InstanceFrom(SlotData(*shop->File, g.ScriptContainerLocation), g.Name);
        if (inst)
            Dispatch.PropScripts.Set(vk::ToLower(g.Name), script::NewInstance(g.Name, inst->Script, main));
    }
    for (const vk::PropGroup& g : shop->Groups) {
        FireHandler(Dispatch.PropScripts.Get(vk::ToLower(g.Name)), "openprop", g.Name, "openprop " + g.Name);
    }
    FireHandler(main, "openshop", lower, "openshop " + lower);
    log(vk::format("shop loaded: %s (%d props)", lower, static_cast<int64_t>(shop->Groups.size())));
    return true;
}

void Session::CloseShop(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    if (InstanceRef main = Dispatch.ShopMains.Get(lower)) {
        // A failing "closeshop" does not keep the shop open.
        (void)Interp.Run(main, "closeshop", {}, nullptr, script::CallContext{lower, ""});
    }
    Dispatch.ShopMains.Delete(lower);
    if (std::shared_ptr<LoadedShop> open = Dispatch.Props->Shops.Get(lower)) {
        for (const vk::PropGroup& g : open->Shp->Groups) Dispatch.PropScripts.Delete(vk::ToLower(g.Name));
    }
    Dispatch.Props->RemoveShop(lower);
}

} // namespace engine
