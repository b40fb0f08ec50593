// The player's construction, boot and host calls: the event list, host
// calls made from script tasks, error reports and the hooks the boot wires
// into the game host, the session and the screen director.
#include "game/engine/player.h"

#include <cmath>

#include "game/save/metadata.h"
#include "game/vk/text.h"

namespace engine {

namespace {

PlayerValue audioEventValue(const AudioEvent& e) {
    return PlayerValue{{"type", e.Type}, {"id", e.ID},       {"channel", e.Channel}, {"rate", e.Rate},
                       {"samples", e.Samples}, {"loop", e.Loop}, {"volume", e.Volume},   {"on", e.On}};
}

// The game host's view of the disc files: reads go through the player, so a
// read made inside a script task still reaches the host on the pumping side.
std::shared_ptr<Files> playerFiles(Player& p, const std::map<std::string, std::string>& index) {
    auto files = std::make_shared<Files>();
    files->Index = index;
    files->Read = [&p](const std::string& path) -> vk::Result<vk::Bytes> {
        auto [bytes, err] = p.read(path);
        if (err) return {{}, err};
        return {vk::Bytes::Own(std::move(bytes)), {}};
    };
    return files;
}

} // namespace

Player::Player(std::shared_ptr<PlayerBridge> bridge)
    : Bridge(std::move(bridge)), Audio(std::make_shared<HostAudio>()), Context(std::make_unique<DrawContext>()),
      Now([] { return std::chrono::system_clock::now(); }) {
    Context->Width = 512;
    Context->Height = 384;
    Context->style.Font = "12px Arial";
    Context->Measure = [this](std::string_view text, std::string_view font) -> double {
        auto [width, err] = effect([&]() -> vk::Result<PlayerValue> {
            auto [w, merr] = Bridge->Measure(std::string(text), std::string(font));
            return {PlayerValue(w), merr};
        });
        if (err) {
            fail(err);
            return 0;
        }
        return width.is_number() ? width.get<double>() : 0;
    };
}

Player::~Player() {
    Close();
}

void Player::Close() {
    dialogs.clear();
    if (Host) Host->Session->Close();
    Host.reset();
    hdSurface.reset();
}

void Player::flushAudio() {
    for (const AudioEvent& e : Audio->TakeEvents()) events.push_back(audioEventValue(e));
}

void Player::emit(PlayerValue event) {
    flushAudio();
    events.push_back(std::move(event));
}

std::vector<PlayerValue> Player::TakeEvents() {
    flushAudio();
    return std::exchange(events, {});
}

void Player::fail(const vk::Error& err) {
    if (!err) return;
    emit({{"type", "log"}, {"text", err.message()}});
    emit({{"type", "error"}, {"text", err.message()}});
}

vk::Result<PlayerValue> Player::effect(const std::function<vk::Result<PlayerValue>()>& fn) {
    Task* task = Host ? Host->Session->Exec.Current() : nullptr;
    if (task == nullptr || !task->OnOwnStack()) return fn();
    TaskReply reply = task->Effect([&fn]() -> TaskReply {
        vk::Result<PlayerValue> r = fn();
        return {std::any(std::move(r.value)), r.err};
    });
    PlayerValue value;
    if (const PlayerValue* v = std::any_cast<PlayerValue>(&reply.value)) value = *v;
    return {std::move(value), reply.err};
}

vk::Result<std::vector<uint8_t>> Player::read(const std::string& path) {
    std::vector<uint8_t> bytes;
    auto [ignored, err] = effect([&]() -> vk::Result<PlayerValue> {
        auto r = Bridge->Read(path);
        bytes = std::move(r.value);
        return {nullptr, r.err};
    });
    if (err) return {{}, err};
    return {std::move(bytes), {}};
}

vk::Error Player::write(const std::string& path, std::span<const uint8_t> bytes) {
    return effect([&]() -> vk::Result<PlayerValue> { return {nullptr, Bridge->Write(path, bytes)}; }).err;
}

vk::Error Player::Boot(const PlayerConfig& config) {
    if (Host) return vk::Error::New("player already booted");
    Testing = config.Testing;
    autosaveDisabled = config.DisableAutosave;
    HostUI ui;
    ui.Log = [this](const std::string& t) { emit({{"type", "log"}, {"text", t}}); };
    ui.HUD = [this](const std::string& t) { emit({{"type", "status"}, {"text", t}}); };
    ui.ShowStage = [this] { emit({{"type", "stage"}}); };
    Host = NewGameHost(playerFiles(*this, config.Index), Audio, ui);
    artworkAsync = !config.Testing && !config.HDSync;
    attachArtwork(config.HDPack, config.VectorUI);
    Session& s = *Host->Session;
    s.PuppetCtrl->TimedSubtitles = config.TimedSubtitles;
    s.PictureMode = "sharp";
    s.HasRealFrames = true;
    s.BackgroundDecode = true;
    wireHooks();
    makeAchievements(config);
    if (config.Gamma.size() == 3) {
        ScreenGamma& g = *Host->Director->Gamma;
        g.Set(config.Gamma[0], true, false, false);
        g.Set(config.Gamma[1], false, true, false);
        g.Set(config.Gamma[2], false, false, true);
    }
    s.Track("coldBoot", false, [this, config](Task&) { return coldBootTask(config); });
    pump(false);
    return {};
}

vk::Error Player::coldBootTask(const PlayerConfig& config) {
    Host->Preload();
    Ready = true;
    emit({{"type", "ready"}});
    if (config.Save.empty()) return Host->ColdBoot();
    auto [bytes, err] = read(config.Save);
    if (err) return err;
    if (bytes.empty()) return vk::Error::New("cannot read save");
    if (vk::Error perr = save::Parse(bytes).err) return perr;
    return Host->LoadSavedGame(bytes);
}

void Player::makeAchievements(const PlayerConfig& config) {
    auto [tracker, err] = NewAchievementTracker(config.Achievements, [this](const Achievement& a) {
        emit({{"type", "achievement"}, {"id", a.ID}, {"title", a.Title}, {"description", a.Description},
              {"category", a.Category}});
    });
    if (err) {
        emit({{"type", "log"}, {"text", "achievements unavailable: " + err.message()}});
        return;
    }
    tracker->Off = config.DisableAchievements;
    achievements = std::move(tracker);
}

void Player::wireHooks() {
    Session& s = *Host->Session;
    s.OnNoteDialog = [this](const std::string& text) {
        return frozen([&] { return dialog("note", text, "").err; });
    };
    s.OnQuestionDialog = [this](const std::string& text) -> vk::Result<bool> {
        bool answer = false;
        vk::Error err = frozen([&] {
            auto [reply, derr] = dialog("question", text, "");
            answer = replyTruth(reply);
            return derr;
        });
        return {answer, err};
    };
    s.OnTextDialog = [this](const std::string& text, const std::string& fallback) -> vk::Result<std::string> {
        std::string answer;
        vk::Error err = frozen([&] {
            auto [reply, derr] = dialog("text", text, fallback);
            answer = playerString(reply);
            return derr;
        });
        return {answer, err};
    };
    s.OnQuit = [this] {
        emit({{"type", "quit"}});
        return vk::Error();
    };
    s.OnSaveGame = [this](const std::vector<uint8_t>& data, const std::string&) {
        fail(save(data));
        return vk::Error();
    };
    s.OnLoadGame = [this](const std::string&) -> vk::Result<std::optional<std::vector<uint8_t>>> {
        auto [bytes, err] = chooseSave();
        fail(err);
        if (err) return {};
        return {std::move(bytes), {}};
    };
    Host->Director->OnCursor = [this](const std::string& name) { emit({{"type", "cursor"}, {"name", name}}); };
    Host->Director->Movies->OnStarted = [this](const std::string& movie) {
        checkpointMovieStarted(movie);
        if (achievements) achievements->Event(Host->Session.get(), "movie", movie);
    };
    s.OnSpeak = [this](const std::string& name) {
        if (achievements) achievements->Event(Host->Session.get(), "speak", name);
    };
    s.OnVoice = [this](const std::string& name) {
        if (achievements) achievements->Event(Host->Session.get(), "voice", name);
    };
    Host->Director->Movies->OnCutsceneFinished = [this] { checkpointMovieFinished(); };
}

} // namespace engine
