#pragma once
// The game host: between the player and the game. It owns the session,
// the screen director and the viewer of the set being shown, keeps the
// parsed set files, and carries out the three big transitions of a game:
// travelling to another set, booting from nothing and starting from a
// saved game. It reaches the host program only through the game files and
// five hooks; everything it reports goes to the host's log or status line.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "game/engine/director.h"
#include "game/engine/files.h"
#include "game/engine/session.h"
#include "game/engine/viewer.h"
#include "game/vk/result.h"
#include "game/vk/set.h"

namespace engine {

// The host program's hooks; NewGameHost puts one that does nothing in the
// place of each that is absent.
struct HostUI {
    std::function<void(const std::string&)> Log;
    std::function<void(const std::string&)> HUD;
    std::function<void()> ShowStage;
    std::function<void()> MapChanged;
    std::function<void()> SetsChanged;
};

class GameHost {
public:
    // Theme volume of the half mix a new game starts at.
    static constexpr double kThemeMix = 128;

    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;
    // Closes the session first: its tasks may still reach the viewer and
    // the director while they unwind.
    ~GameHost();

    std::shared_ptr<HostFiles> Files;
    HostUI UI;
    std::shared_ptr<engine::Session> Session;
    std::unique_ptr<ScreenDirector> Director;
    std::map<std::string, std::shared_ptr<const vk::Set>> LoadedSets;
    std::shared_ptr<SetViewer> Viewer;
    double ThemeMix = kThemeMix;

    vk::Error ActivateSet(const std::string& name, const std::string& scene, const std::string& view,
                          bool noStart, bool keepScheduler);
    vk::Error LoadSet(const std::string& name, bool noStart, bool keepScheduler);
    // Fetches the files the boot needs into the file cache.
    void Preload();
    vk::Error ColdBoot();
    vk::Error LoadSavedGame(std::span<const uint8_t> data);

    // Parses a set file and keeps it under `name`; false (logged through
    // `log`) when it does not parse.
    bool parseInto(const std::string& name, const vk::Bytes& bytes,
                   const std::function<void(const std::string&)>& log);
    void releaseSet(const std::string& name);
    void startAtHalfMix();
    const std::string& CurrentKey() const { return currentKey; }

private:
    friend std::unique_ptr<GameHost> NewGameHost(std::shared_ptr<HostFiles>, std::shared_ptr<AudioSink>, HostUI);
    GameHost() = default;

    vk::Error travel(const std::string& setFile, const std::string& scene, const std::string& view);
    void moviesDone(const std::vector<std::string>& movies);
    void discChange(int64_t disc);
    void fetchCompanions(const std::string& setFile, const std::vector<std::string>& more);
    vk::Error runBootHandler(const std::string& name);

    std::string currentKey;
};

std::unique_ptr<GameHost> NewGameHost(std::shared_ptr<HostFiles> files, std::shared_ptr<AudioSink> audio,
                                      HostUI ui);

// A set's base name: the name without a final ".set" (an exact lower-case
// match only).
std::string SetBaseName(const std::string& name);

} // namespace engine
