// Construction of the game host, set travel, activation and release.
#include "game/engine/host.h"

#include <algorithm>
#include <cmath>

#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

constexpr double kBytesPerMB = 1048576;

// The companions of a set file, fetched with it and released with it
// (the track bank ".trk" is fetched but kept).
constexpr const char* kFetchedCompanions[] = {".shp", ".prp", ".trk", ".snd", ".sfx", ".11k"};
constexpr const char* kEvictedFiles[] = {".set", ".shp", ".prp", ".sfx", ".11k", ".snd"};

template <class F> void orNothing(std::function<F>& hook) {
    if (!hook) hook = [](auto&&...) {};
}

} // namespace

std::string SetBaseName(const std::string& name) {
    const size_t n = name.size();
    if (n >= 4 && name.compare(n - 4, 4, ".set") == 0) return name.substr(0, n - 4);
    return name;
}

std::unique_ptr<GameHost> NewGameHost(std::shared_ptr<HostFiles> files, std::shared_ptr<AudioSink> audio,
                                      HostUI ui) {
    orNothing(ui.Log);
    orNothing(ui.HUD);
    orNothing(ui.ShowStage);
    orNothing(ui.MapChanged);
    orNothing(ui.SetsChanged);
    std::unique_ptr<GameHost> h(new GameHost());
    h->Session = NewSession([files](const std::string& name) { return files->Provide(name); }, std::move(audio));
    h->Director = NewScreenDirector(*h->Session, 512, 384, nullptr);
    h->Files = std::move(files);
    h->UI = std::move(ui);
    h->Director->Log = h->UI.Log;
    h->Session->Dispatch.Log = h->UI.Log;
    h->Session->Photos.Log = h->UI.Log;
    GameHost* self = h.get();
    h->Session->OnMoviesDone = [self](const std::vector<std::string>& movies) { self->moviesDone(movies); };
    h->Session->OnAbandonMovie = [self] { self->Director->Movies->Abandon(); };
    h->Session->OnDiscChange = [self](int64_t disc) { self->discChange(disc); };
    h->Session->OnSetChange = [self](const std::string& set, const std::string& scene, const std::string& view) {
        return self->travel(set, scene, view);
    };
    return h;
}

GameHost::~GameHost() {
    if (Session) Session->Close();
}

void GameHost::moviesDone(const std::vector<std::string>& movies) {
    size_t freed = 0;
    for (const std::string& m : movies) freed += Files->Evict(m);
    if (static_cast<double>(freed) > kBytesPerMB)
        UI.Log(vk::format("movies done: freed %.1f MB", static_cast<double>(freed) / kBytesPerMB));
}

void GameHost::discChange(int64_t disc) {
    if (disc == Files->ActiveDisc()) return;
    Files->SetDisc(static_cast<int>(disc));
    UI.Log(vk::format("disc %d (brimsal%d) mounted", disc, disc));
}

void GameHost::fetchCompanions(const std::string& setFile, const std::vector<std::string>& more) {
    const std::string base = SetBaseName(setFile);
    for (const char* ext : kFetchedCompanions) Files->Provide(base + ext);
    for (const std::string& name : more) Files->Provide(name);
}

vk::Error GameHost::travel(const std::string& setFile, const std::string& scene, const std::string& view) {
    auto [bytes, err] = Files->Provide(setFile);
    if (err) return err;
    if (bytes.empty()) {
        UI.Log("cannot travel to " + setFile + ": file not available");
        return {};
    }
    if (!parseInto(setFile, bytes, UI.Log)) return {};
    fetchCompanions(setFile, Session->BootPlan().Casts);
    UI.SetsChanged();
    return ActivateSet(setFile, scene, view, false, true);
}

bool GameHost::parseInto(const std::string& name, const vk::Bytes& bytes,
                         const std::function<void(const std::string&)>& log) {
    auto [set, err] = vk::ReadSet(bytes);
    if (err || !set) {
        log(vk::format("cannot parse %s: %v", name, err ? err : vk::Error::New("no set")));
        return false;
    }
    LoadedSets[name] = std::move(set);
    return true;
}

vk::Error GameHost::ActivateSet(const std::string& name, const std::string& scene, const std::string& view,
                                bool noStart, bool keepScheduler) {
    auto found = LoadedSets.find(name);
    if (found == LoadedSets.end()) return {};
    const std::shared_ptr<const vk::Set> set = found->second;
    if (!currentKey.empty() && currentKey != name) releaseSet(currentKey);
    currentKey = name;
    if (!keepScheduler) Session->Scheduler->Reset();
    Session->CurrentSetFile = SetBaseName(vk::ToLower(name));
    Session->EnsureBooted();

    auto [viewer, err] = NewSetViewer(set, *Session, scene, view, Director->Gamma, Director.get());
    if (err) return err;
    Viewer = viewer;
    viewer->Art = Director->Screen->HD;
    Director->SetRoom(viewer);
    Director->SetStageDim(nullptr);
    Director->ClearFlatPalette();
    if (Session->NavGestureActive) viewer->ArmNavHooks();
    viewer->ClearPendingJump();
    std::weak_ptr<SetViewer> weak = viewer;
    Session->OnSceneJump = [weak](const std::string& s) {
        if (auto v = weak.lock()) v->SceneJump(s);
    };
    Session->OnViewJump = [weak](const std::string& v) {
        if (auto self = weak.lock()) self->ViewJump(v);
    };
    viewer->OnHUD = UI.HUD;
    viewer->Log = UI.Log;
    Session->OnPlayMovie = [this](const std::string& movie, std::optional<double> flags) -> vk::Error {
        if (!Viewer) return {};
        auto [bytes, perr] = Files->Provide(movie);
        if (perr) return perr;
        const double f = flags.value_or(0);
        const int64_t start = std::isfinite(f) ? static_cast<int64_t>(std::clamp(f, -1e9, 1e9)) : 0;
        return Director->Movies->Play(Session->Exec.Current(), movie, start);
    };
    if (vk::Error shown = viewer->ShowView()) return shown;
    UI.ShowStage();
    UI.MapChanged();
    if (noStart) return {};
    viewer->Start();
    return viewer->StartTheme();
}

void GameHost::releaseSet(const std::string& name) {
    const std::string base = SetBaseName(vk::ToLower(name));
    if (Session->Dispatch.Props->Shops.Has(base + ".shp")) Session->CloseShop(base + ".shp");
    for (const char* ext : {".sfx", ".11k", ".snd"}) Session->AudioLib->CloseBank(base + ext);
    LoadedSets.erase(base + ".set");
    size_t freed = 0;
    for (const char* ext : kEvictedFiles) freed += Files->Evict(base + ext);
    if (freed > 0) UI.Log(vk::format("left %s: freed %.1f MB", base, static_cast<double>(freed) / kBytesPerMB));
}

vk::Error GameHost::LoadSet(const std::string& name, bool noStart, bool keepScheduler) {
    UI.HUD("loading " + name);
    auto [bytes, err] = Files->Provide(name);
    if (err) return err;
    if (bytes.empty()) {
        UI.HUD("could not load " + name);
        return {};
    }
    fetchCompanions(name, Session->BootPlan().Resources);
    if (!parseInto(name, bytes, UI.HUD)) return {};
    UI.SetsChanged();
    return ActivateSet(name, "", "", noStart, keepScheduler);
}

} // namespace engine
