// The session's resources: the boot library read from the boot file, the
// boot plan and the boot resources it names, sound banks, and the named
// copies of cast member scripts.
#include <cmath>

#include "game/engine/session.h"
#include "game/vk/container.h"
#include "game/vk/format.h"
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

} // namespace engine
