// Everything the host does to the running game between ticks: input,
// switches, the pause, gamma steps, dialog replies, finished audio plays,
// the menu actions, and the test operations.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/engine/player.h"
#include "game/save/metadata.h"
#include "game/vk/format.h"

namespace engine {

namespace {

constexpr const char* kCannotSaveNow = "finish the conversation or animation, then save while exploring";
constexpr double kDefaultGammaValue = 0.65;

bool isNavKey(const std::string& key) {
    return key == "uparrow" || key == "leftarrow" || key == "rightarrow";
}

// The channels a gamma step code changes: red, green, blue.
std::array<bool, 3> gammaChannels(int64_t code) {
    if (code == 3 || code == 4) return {true, false, false};
    if (code == 5 || code == 6) return {false, true, false};
    if (code == 7 || code == 8 || code >= 10) return {false, false, true};
    return {true, true, true};
}

} // namespace

bool replyTruth(const PlayerValue& v) {
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) {
        const double x = v.get<double>();
        return x != 0 && !std::isnan(x);
    }
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    return true;
}

std::string playerString(const PlayerValue& v) {
    if (!replyTruth(v)) return "";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) return save::numberString(v.get<double>());
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

vk::Result<PlayerValue> Player::dialog(const std::string& kind, const std::string& text, const std::string& value) {
    Task* task = Host ? Host->Session->Exec.Current() : nullptr;
    if (task == nullptr || !task->OnOwnStack()) return {nullptr, vk::Error::New("dialog outside game task")};
    const uint64_t id = ++nextDialog;
    auto d = std::make_shared<playerDialog>();
    dialogs[id] = d;
    struct forget {
        std::map<uint64_t, std::shared_ptr<playerDialog>>& open;
        uint64_t id;
        ~forget() { open.erase(id); }
    } guard{dialogs, id};
    emit({{"type", "dialog"}, {"id", id}, {"kind", kind}, {"text", text}, {"value", value}});
    task->Wait([d] { return d->ready; });
    return {d->value, {}};
}

vk::Error Player::Command(const PlayerCommand& cmd) {
    const std::string& a = cmd.Action;
    if (a == "reply") {
        if (auto it = dialogs.find(cmd.ID); it != dialogs.end()) {
            it->second->value = cmd.Value;
            it->second->ready = true;
        }
        if (!Paused) pump(false);
        return {};
    }
    if (a == "audio_done") {
        Audio->Finish(cmd.ID);
        if (!Paused) pump(false);
        return {};
    }
    if (!Host) return {};
    Session& s = *Host->Session;
    if (a == "timed_subtitles") {
        s.PuppetCtrl->TimedSubtitles = cmd.On;
        return {};
    }
    if (a == "wide_dialogue") {
        Host->Director->PuppetView->Wide = cmd.On;
        return {};
    }
    if (a == "artwork") return artwork(cmd);
    if (a == "autosave_enabled") {
        autosaveDisabled = !cmd.On;
        checkpointPending = false;
        checkpointQuiet = 0;
        return {};
    }
    if (a == "achievements") {
        if (achievements) achievements->Off = !cmd.On;
        return {};
    }
    if (a == "pause") {
        pause(cmd.On);
        return {};
    }
    if (!inputReady()) return {};
    if (a == "key") {
        startKeyTask(playerString(cmd.Key), cmd.Special);
        pump(false);
        return {};
    }
    if (a == "gamma") {
        gamma(cmd);
        pump(false);
        return {};
    }
    if (a == "pointer") return pointer(cmd);
    if (busy) return {};
    busy = true;
    s.Track("menu:" + a, true, [this, cmd](Task&) {
        struct clearBusy {
            bool& flag;
            ~clearBusy() { flag = false; }
        } guard{busy};
        return menuCommand(cmd);
    });
    pump(false);
    return {};
}

void Player::pause(bool on) {
    if (on == Paused) return;
    GameClock& clock = Host->Session->Clock;
    if (on) {
        Paused = true;
        pauseOwned = !clock.Frozen();
        if (pauseOwned) clock.Freeze();
        Host->Session->PointerDown = false;
        pointerOffsetX = pointerOffsetY = 0;
        Host->Director->Release(-1, -1);
        return;
    }
    Paused = false;
    if (pauseOwned) clock.Thaw();
    pauseOwned = false;
}

void Player::startKeyTask(const std::string& key, bool special) {
    Host->Session->Track("key:" + key, false, [this, key, special](Task&) -> vk::Error {
        Session& s = *Host->Session;
        if (isNavKey(key) && Host->Viewer) {
            const bool showing = s.SetVisible && s.SetName != "none";
            if (showing || !s.StageCtrl->KeydownTarget()) return Host->Viewer->PressNav(key);
        }
        return Host->Director->KeyDown(key, special).err;
    });
}

void Player::gamma(const PlayerCommand& cmd) {
    int64_t code = 0;
    if (cmd.Key.is_number()) {
        const double k = std::trunc(cmd.Key.get<double>());
        code = std::isfinite(k) ? static_cast<int64_t>(std::clamp(k, -1e9, 1e9)) : 0;
    }
    ScreenGamma& g = *Host->Director->Gamma;
    if (code == 9) {
        g.Set(kDefaultGammaValue, true, true, true);
    } else {
        const std::array<bool, 3> ch = gammaChannels(code);
        // Unsigned: codes below 0 raise when even, lower when odd, as the others.
        g.Step((static_cast<uint64_t>(code) & 1u) == 0, ch[0], ch[1], ch[2]);
    }
    emit({{"type", "gamma"}, {"channels", {g.Channels[0], g.Channels[1], g.Channels[2]}}});
}

vk::Error Player::pointer(PlayerCommand cmd) {
    Session& s = *Host->Session;
    const bool press = cmd.Kind == "press", release = cmd.Kind == "release";
    if (press) {
        const auto [tx, ty] = assistedPoint(cmd.X, cmd.Y, cmd.Radius);
        pointerOffsetX = tx - cmd.X;
        pointerOffsetY = ty - cmd.Y;
    }
    if (press || s.PointerDown) {
        cmd.X += pointerOffsetX;
        cmd.Y += pointerOffsetY;
    }
    if (release) pointerOffsetX = pointerOffsetY = 0;
    s.ShiftDown = cmd.Shift;
    s.PointerX = cmd.X;
    s.PointerY = cmd.Y;
    if (press) {
        s.PointerDown = true;
        if (vk::Error err = Host->Director->Press(cmd.X, cmd.Y)) return err;
    } else if (release) {
        s.PointerDown = false;
        Host->Director->Release(cmd.X, cmd.Y);
    } else if (!s.PointerDown) {
        const double x = cmd.X, y = cmd.Y;
        s.Track("hover", true, [this, x, y](Task&) { return Host->Director->ReportHover(x, y); });
    }
    pump(false);
    return {};
}

vk::Error Player::menuCommand(const PlayerCommand& cmd) {
    const std::string& a = cmd.Action;
    if (a == "new") {
        return frozen([&]() -> vk::Error {
            auto [reply, err] = dialog("question", "Return to the main menu? Unsaved progress will be lost.", "");
            if (err) return err;
            if (replyTruth(reply)) emit({{"type", "restart"}});
            return {};
        });
    }
    if (a == "save" || a == "quicksave") {
        if (!canSaveGame()) return vk::Error::New(kCannotSaveNow);
        if (a == "quicksave") return frozen([&] { return quickSave(); });
        return frozen([&]() -> vk::Error {
            auto [bytes, err] = Host->Session->SnapshotSave();
            if (err) return err;
            return save(bytes);
        });
    }
    if (a == "load" || a == "import") return frozen([&] { return loadSteps(cmd); });
    return {};
}

// A name a file can be saved under: not empty, "." or "..", none of which
// names a save of its own.
static bool importableName(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

vk::Error Player::loadSteps(const PlayerCommand& cmd) {
    std::string path = cmd.Path;
    if (path.empty()) {
        auto [reply, err] = dialog(cmd.Action, "Choose a saved game.", "");
        if (err) return err;
        path = playerString(reply);
    }
    if (path.empty()) return {};
    auto [bytes, err] = read(path);
    if (err) return err;
    if (bytes.empty()) return vk::Error::New("cannot read saved game");
    if (vk::Error perr = save::Parse(bytes).err) return perr;
    if (cmd.Action == "import") {
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        const std::string name = slashed.substr(slashed.rfind('/') + 1);
        if (!importableName(name)) return vk::Errorf("cannot import %q: it names no file", path);
        if (vk::Error werr = write("save:" + name, bytes)) return werr;
    }
    emit({{"type", "restart"}, {"save", path}});
    return {};
}

vk::Result<PlayerTestResult> Player::TestOperation(const PlayerTestCommand& cmd) {
    if (!Testing || !Host) return {{}, vk::Error::New("runtime testing is disabled")};
    script::Interpreter& interp = Host->Session->Interp;
    if (cmd.Op == "fail_tick") {
        testFailTick = true;
        return {};
    }
    if (cmd.Op == "get_global") {
        const script::Value v = interp.Globals.Get(cmd.Name);
        return {{v.IsString ? PlayerValue(v.Text) : PlayerValue(v.Number), std::nullopt}, {}};
    }
    if (cmd.Op == "set_global") {
        const PlayerValue& v = cmd.Value;
        if (v.is_boolean())
            interp.SetGlobal(cmd.Name, script::Num(v.get<bool>() ? 1 : 0));
        else if (v.is_number())
            interp.SetGlobal(cmd.Name, script::Num(v.get<double>()));
        else if (v.is_string())
            interp.SetGlobal(cmd.Name, script::Str(v.get<std::string>()));
        else
            return {{}, vk::Error::New("unsupported test value")};
        return {};
    }
    if (cmd.Op == "snapshot") {
        auto [bytes, err] = Host->Session->SnapshotSave();
        return {{nullptr, std::move(bytes)}, err};
    }
    return {{}, vk::Errorf("unknown test operation %q", cmd.Op)};
}

} // namespace engine
