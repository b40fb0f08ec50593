// The game host's boot paths: preloading, the cold boot of a new game, the
// half mix it starts at, and starting from a saved game.
#include <unordered_set>

#include "game/engine/host.h"
#include "game/save/metadata.h"
#include "game/vk/format.h"

namespace engine {

namespace {

constexpr const char* kNothingToBoot = "no bootfile in this edition: nothing to boot";

} // namespace

void GameHost::Preload() {
    const engine::BootPlan& plan = Session->BootPlan();
    std::vector<std::string> names{"bootfile"};
    names.insert(names.end(), plan.Resources.begin(), plan.Resources.end());
    if (plan.LandingSet) {
        const std::string base = SetBaseName(*plan.LandingSet);
        names.push_back(*plan.LandingSet);
        for (const char* ext : {".shp", ".prp", ".trk", ".snd", ".sfx", ".11k"}) names.push_back(base + ext);
    }
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        if (!seen.insert(name).second || Files->Has(name)) continue;
        Files->Provide(name);
    }
    UI.Log("boot resources ready");
}

vk::Error GameHost::runBootHandler(const std::string& name) {
    return Session->Dispatch.RunGlobal(name, {}).err;
}

vk::Error GameHost::ColdBoot() {
    engine::Session& s = *Session;
    s.Interp.SetGlobal("tour", script::Num(0));
    s.Fade.Queue.clear();
    s.Fade.Snapshot.reset();
    s.Fade.PendingReveal = false;
    s.Fade.Blanked = false;
    s.Fade.Level = 1;
    const engine::BootPlan plan = s.BootPlan();
    for (const std::string& name : plan.Resources) Files->Provide(name);

    if (!plan.LandingSet) {
        UI.Log("this boot names no first room: booting its own way");
        if (!s.BootedByGame()) {
            UI.HUD(kNothingToBoot);
            return {};
        }
        s.Fade.Level = 1;
        s.SetName = "none";
        s.CurrentSetFile.clear();
        if (vk::Error err = runBootHandler("boot")) return err;
        startAtHalfMix();
        return {};
    }
    if (!s.BootedByGame()) {
        UI.HUD(kNothingToBoot);
        return {};
    }
    if (vk::Error err = LoadSet(*plan.LandingSet, true, false)) return err;
    s.Fade.Level = 1;
    s.Dispatch.SuppressStageBootFallback = true;
    vk::Error booted = runBootHandler("boot");
    s.Dispatch.SuppressStageBootFallback = false;
    if (booted) return booted;
    s.SetName = "none";
    s.CurrentSetFile.clear();
    startAtHalfMix();
    const bool newDay = s.Interp.Globals.Get("tour").Num() == 0;
    return runBootHandler(newDay ? "advanceday" : "advancetour");
}

void GameHost::startAtHalfMix() {
    Session->Interp.SetGlobal("themevolume", script::Num(ThemeMix));
    Session->WaveVolume = 5;
    Session->SetThemeVolume("", ThemeMix);
    if (Session->Audio) {
        Session->Audio->SetChannelVolume("sound", 0.5);
        Session->Audio->SetChannelVolume("voice", 0.5);
    }
}

vk::Error GameHost::LoadSavedGame(std::span<const uint8_t> data) {
    auto [game, err] = save::Parse(data);
    if (err) {
        UI.HUD("not a valid saved game: " + err.message());
        return {};
    }
    if (Director->Movies->Playing() || Director->Movies->SequenceRunning()) Director->Movies->Abandon();
    if (vk::Error loaded = LoadSet(game.Set + ".set", true, false)) return loaded;
    if (!Viewer) {
        UI.HUD("could not load the saved game's set (" + game.Set + ")");
        return {};
    }
    auto [restored, lerr] = Session->LoadGame(data);
    if (lerr) return lerr;
    Session->Fade.Level = 0;
    return {};
}

} // namespace engine
