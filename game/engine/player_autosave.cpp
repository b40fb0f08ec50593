// Saving through the host: when a save is possible, named and quick saves,
// choosing a save to load, and the autosave checkpoints after cutscenes.
#include <algorithm>
#include <ctime>

#include "game/engine/player.h"
#include "game/save/metadata.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// Movies after which no checkpoint is due: the menus, credits and play modes.
bool disarmingMovie(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    name = vk::ToLower(name);
    while (!name.empty() && name.back() == '/') name.pop_back();
    const std::string last = name.substr(name.rfind('/') + 1);
    return last == "menu.mov" || last == "credits.mov" || last == "playmode.mov" || last == "playmore.mov";
}

} // namespace

std::string Player::timeStamp() const {
    const std::time_t t = std::chrono::system_clock::to_time_t(Now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H-%M-%S", &utc);
    return buf;
}

bool Player::canSaveGame() {
    if (!Host || !Ready || Paused) return false;
    const Session& s = *Host->Session;
    return !s.CurrentSetFile.empty() && !Host->Director->InputLocked() && s.SetVisible && s.SetName != "none";
}

vk::Error Player::save(std::span<const uint8_t> bytes) {
    const std::string& set = Host->Session->CurrentSetFile;
    const std::string fallback = (set.empty() ? "Voyage" : set) + " " + timeStamp();
    auto [reply, err] = dialog("save", "Name this saved game.", fallback);
    if (err) return err;
    const std::string name = playerString(reply);
    if (name.empty()) return {};
    if (vk::Error perr = save::Parse(bytes).err) return perr;
    if (vk::Error werr = write("save:" + name, bytes)) return werr;
    emit({{"type", "saved"}, {"name", name}});
    return {};
}

vk::Result<std::optional<std::vector<uint8_t>>> Player::chooseSave() {
    auto [reply, err] = dialog("load", "Choose a saved game.", "");
    if (err) return {{}, err};
    const std::string path = playerString(reply);
    if (path.empty()) return {};
    auto [bytes, rerr] = read(path);
    if (rerr) return {{}, rerr};
    if (bytes.empty()) return {{}, vk::Error::New("unable to read this save")};
    if (vk::Error perr = save::Parse(bytes).err) return {{}, perr};
    return {std::move(bytes), {}};
}

vk::Error Player::quickSave() {
    auto [bytes, err] = Host->Session->SnapshotSave();
    if (err) return err;
    if (vk::Error perr = save::Parse(bytes).err) return perr;
    const std::string name = "Quick save " + Host->Session->CurrentSetFile + " " + timeStamp();
    if (vk::Error werr = write("autosave:" + name, bytes)) return werr;
    emit({{"type", "saved"}, {"name", name}, {"quick", true}});
    return {};
}

void Player::checkpointMovieStarted(const std::string& movie) {
    if (!disarmingMovie(movie)) return;
    checkpointArmed = checkpointPending = false;
    checkpointQuiet = 0;
}

void Player::checkpointMovieFinished() {
    if (!checkpointArmed || autosaveDisabled) return;
    checkpointPending = true;
    checkpointQuiet = 0;
}

void Player::serviceCheckpoint(double dt) {
    if (!canSaveGame() || busy || Host->Session->Clock.Frozen()) {
        checkpointQuiet = 0;
        return;
    }
    checkpointArmed = true;
    if (!checkpointPending || autosaveDisabled) return;
    checkpointQuiet += dt;
    if (checkpointQuiet < kCheckpointQuietMS) return;
    checkpointPending = false;
    checkpointQuiet = 0;
    emit({{"type", "autosaving"}});
    const vk::Error err = frozen([&]() -> vk::Error {
        auto [bytes, serr] = Host->Session->SnapshotSave();
        if (serr) return serr;
        if (vk::Error perr = save::Parse(bytes).err) return perr;
        return write("autosave:" + Host->Session->CurrentSetFile + " " + timeStamp(), bytes);
    });
    if (err)
        emit({{"type", "autosave_failed"}, {"text", err.message()}});
    else
        emit({{"type", "autosaved"}});
}

} // namespace engine
