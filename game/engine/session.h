#pragma once
// The hub of one running game. It owns the script machinery (interpreter,
// dispatch, task executor), the fade, wipe, game clock and input queue, the
// pointer, volume and text-overlay state, and the hook fields through which
// the built-ins and the presentation reach everything outside them: set
// changes, movies, dialogs, saving and loading, navigation, hit tests,
// colour tables and photos.
//
// NewSession gives every hook a harmless default or leaves it unset; a hook
// left unset is optional and every user tests it before calling. The game
// host, the screen director, the set viewer and the player's boot replace
// the defaults with the real operations. Everything here runs on the thread
// that calls the player, or in a script task while that thread waits.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/engine/audio_sink.h"
#include "game/engine/boot.h"
#include "game/engine/dispatch.h"
#include "game/engine/effects.h"
#include "game/engine/event_queue.h"
#include "game/engine/executor.h"
#include "game/engine/gamma.h"
#include "game/engine/geometry.h"
#include "game/engine/ordered.h"
#include "game/engine/photos.h"
#include "game/engine/puppet.h"
#include "game/engine/rgba_frame.h"
#include "game/engine/scheduler.h"
#include "game/engine/sound_library.h"
#include "game/engine/stage.h"
#include "game/save/types.h"
#include "game/script/interpreter.h"
#include "game/vk/bytes.h"
#include "game/vk/result.h"
#include "game/vk/set.h"

namespace engine {

class SetScripts;

// What lies under a screen point.
struct HitTarget {
    std::string Name;
    std::string Type; // "actor" for an actor
};

// One text drawn over the frame by the scripts.
struct TextOverlay {
    std::string Text; // UTF-8
    double X = 0;
    double Y = 0;
    double Color = 0;
    double Size = 0;
};

// A photo shown over the frame at its top-left screen position.
struct PhotoOverlay {
    std::shared_ptr<RGBAFrame> Photo;
    int64_t X = 0;
    int64_t Y = 0;
};

// The x-ray reveal in force.
struct XRayReveal {
    std::string Hidden, Base, Mask, Light;
    double X = 0, Y = 0;
    bool Aimed = false;
};

class Session {
public:
    using ReadHook = std::function<vk::Result<vk::Bytes>(const std::string& name)>;
    using NameHook = std::function<void(const std::string&)>;

    // Unwinds the tasks still parked before anything they may touch goes.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- photos
    PhotoAlbum Photos;
    std::optional<engine::PhotoOverlay> PhotoOverlay;
    std::function<std::shared_ptr<RGBAFrame>(double x, double y)> GrabPhoto; // unset

    // --- script machinery
    script::Interpreter Interp;
    // The built-ins' names (lower-cased) in the order they were registered.
    std::vector<std::string> BuiltinOrder;
    ScriptDispatch Dispatch{Interp};
    Executor Exec;

    // --- files and audio
    ReadHook Read;
    std::shared_ptr<AudioSink> Audio; // may be none
    std::shared_ptr<AudioLibrary> AudioLib = std::make_shared<AudioLibrary>();
    GameClock Clock;
    // Loops, crickets, walks, sounds and the game clock's handler; its host
    // is this session.
    std::shared_ptr<engine::Scheduler> Scheduler;

    // --- screen state shared with the director
    FadeState Fade;
    // The stage slot: the open stage file and its flats. Holds references to
    // the dispatch and the fade above.
    std::shared_ptr<StageController> StageCtrl;
    WipeState Wipe;
    EventQueue Events;
    // The conversation slot: the open puppet file, its lines and choices.
    std::shared_ptr<PuppetController> PuppetCtrl;

    std::function<double()> Random;
    std::function<double()> AmbientRandom;

    // --- sets
    std::string SetName = "none";
    std::string CurrentSetFile;
    std::string MountedCD;
    std::string CurrentThemeName = "none";
    std::shared_ptr<SetScripts> CurrentBinding;
    bool RestoringSave = false;
    bool SetVisible = true;
    bool HasRealFrames = false;
    bool ModalMovies = false;
    uint64_t RealYieldSeq = 0;

    // --- pointer and script-visible state
    double PointerX = 0, PointerY = 0;
    bool PointerDown = false;
    bool ShiftDown = false;
    double lastInputPoll;
    std::string LastResult;
    std::string CursorName;
    int64_t CursorDepth = 0;
    double CameraHiBias = 0;
    std::optional<double> LastRotation;
    std::function<double()> CurrentRotation; // unset
    double WaveVolume = 9;
    double ThemeVolume = 255;
    std::unordered_map<std::string, double> trackVolume;
    std::map<int64_t, double> PuppetParams;
    // Conversation subtitles are shown unless parameter 7 is 0.
    bool SubtitlesOn() const {
        auto it = PuppetParams.find(7);
        return it == PuppetParams.end() || it->second != 0;
    }
    std::vector<engine::TextOverlay> TextOverlay;
    std::function<double(const std::string& text, double size)> MeasureText; // unset
    std::string PictureMode = "original";
    std::string MoveSpeed = "original";
    bool LowMemory = false;
    bool NavHappened = false;
    bool NavGestureActive = false;
    bool NavFromScript = false;
    bool BackgroundDecode = false;

    // --- hooks
    NameHook OnNavigate, OnSceneJump, OnViewJump;
    NameHook NavDriver, SceneJumpDriver, ViewJumpDriver;
    std::function<std::string()> CurrentSceneName, CurrentViewName;
    std::function<vk::Error(const std::string& set, const std::string& scene, const std::string& view)>
        OnSetChange;
    std::function<std::optional<engine::Listener>()> Listener;
    std::function<std::optional<WorldCamera>()> ActiveCamera;
    std::function<HitTarget(double x, double y)> HitTestAt;
    std::function<bool(double x, double y)> PointInSet, PointInStage;
    std::function<void(const std::string& name, std::optional<ClutDim> dim)> OnClut;
    std::function<void()> RepaintNow;                                         // unset
    std::function<std::shared_ptr<RGBAFrame>()> CaptureFrame;                 // unset
    std::function<void(int64_t disc)> OnDiscChange;                           // unset
    std::function<void(const std::vector<std::string>& movies)> OnMoviesDone; // unset
    std::function<void()> OnAbandonMovie;                                     // unset
    std::function<vk::Error(const std::string& movie, std::optional<double> start)> OnPlayMovie;
    std::function<vk::Error(const std::string& text)> OnNoteDialog;
    std::function<vk::Result<bool>(const std::string& text)> OnQuestionDialog;
    std::function<vk::Result<std::string>(const std::string& prompt, const std::string& fallback)>
        OnTextDialog;
    std::function<vk::Error()> OnQuit;
    NameHook OnSpeak, OnVoice;                                     // unset
    std::function<bool(const std::string& target)> InterceptClick; // unset
    std::function<vk::Error(const std::vector<uint8_t>& data, const std::string& name)> OnSaveGame;
    std::function<vk::Result<std::optional<std::vector<uint8_t>>>(const std::string& name)> OnLoadGame;

    // The flat shown on the stage: the stage controller's current flat.
    std::function<std::string()> CurrentFlatName;

    std::map<int64_t, bool> MovieActions;
    std::optional<XRayReveal> XRay;
    orderedMap<vk::Actor> StarRegistry; // by lower-cased identifier

    // --- tasks
    // Starts `body` as a script task (a fork of the running task when there
    // is one) and files it as idle or ordinary in-flight work.
    TaskRef Track(const std::string& name, bool idle, TaskBody body);
    // True while some ordinary (not idle) tracked task has not finished.
    bool ScriptBusy() const;
    // True while some ordinary tracked task other than `except` has not
    // finished (a handler asking about the scripts it did not start).
    bool ScriptBusyBesides(const Task* except) const;
    // Pumps the executor and forgets the tracked tasks that ended; a tracked
    // task that failed is logged as "script error: " and its failure.
    std::vector<Completion> Pump(bool advance_frame, int64_t budget, double time_ms);
    // Makes the running task wait for the next real frame (one hand-over
    // without real frames).
    void NextFrame(Task& task);
    // Cancels every task, closes the executor and halts the audio channels.
    void Close();

    // --- time, volume and text
    vk::Error TickTime(double time_ms);
    double SetWaveVolume(double x);
    void SetThemeVolume(const std::string& track, double x);
    double TextWidth(const std::string& text, double size) const;
    void ClearTextOverlay();
    // Removes, keeping the order of the others, every text overlay whose box
    // overlaps the screen rectangle (x, y, w, h): the box runs from the
    // text's x over its measured width and from y - size down to
    // y + ceil(size / 4); touching edges do not overlap. The prop runtime's
    // EraseTextUnderProp calls it with a prop's screen rectangle.
    void EraseTextOver(double x, double y, int64_t w, int64_t h);
    void SetPointer(double x, double y);

    // --- scripts and sets
    void FireHandler(const InstanceRef& instance, const std::string& handler, const std::string& me,
                     const std::string& label);
    vk::Error OpenSetFile(const std::string& set_file, const std::string& scene, const std::string& view);

    // The dispatch's operations, answered by the hub.
    InstanceRef Boot() const { return Dispatch.Boot(); }
    InstanceRef FindGlobalInstance(const std::string& name) const {
        return Dispatch.FindGlobalInstance(name);
    }
    InstanceRef propScriptFor(const std::string& name) const { return Dispatch.propScriptFor(name); }
    bool HasGlobal(const std::string& name) const { return Dispatch.HasGlobal(name); }
    void RefreshFallbacks() { Dispatch.RefreshFallbacks(); }

    // --- boot library, boot plan, sound banks and cast script copies; a
    // failure is logged and never reaches the caller.
    // The plan of the boot file, read on first use (empty when unreadable).
    const engine::BootPlan& BootPlan();
    // Reads the boot scripts once; each later call rebuilds the fallbacks
    // (the stage script first) and seeds the boot globals if "handitem" is
    // missing.
    void loadBootLibrary();
    void loadBootScripts();
    void seedBootGlobals();
    // Opens a sound bank; true when it is open (already open included).
    bool OpenTrackFile(const std::string& name);
    // Loads the boot library and the boot resources until boot scripts
    // were found, then fires the inventory's "initprops" once.
    void EnsureBooted();
    // Closes the boot shops and reloads the library before the game's own
    // boot handler runs; true when there are boot scripts.
    bool BootedByGame();
    // Opens the sound banks, shops and casts that the boot plan names.
    void LoadBootResources();
    // Opening makes the live actors or props, files their scripts and fires
    // the opening events; opening an open cast does nothing, an open shop
    // fires "openshop" again. Closing fires only a shop's "closeshop".
    bool OpenCastFile(const std::string& name);
    void CloseCastFile(const std::string& name);
    bool OpenShop(const std::string& name);
    void CloseShop(const std::string& name);
    // A named copy of a member's script, sharing its script and parent.
    void InstanceCastScript(const std::string& member, const std::string& copy);
    // Drops a copy; a member's own script is never dropped this way.
    void DropInstancedScript(const std::string& copy);

    // --- saved games (saveload.cpp)
    // The running game as save bytes: the neutral binary part with the whole
    // state in the trailer. Fails when the trailer cannot be written.
    vk::Result<std::vector<uint8_t>> SnapshotSave();
    // Restores a save of either form. Not restored without error: the bytes
    // are no save of this game, or its set cannot be opened (logged; nothing
    // changed). Not restored with error: the theme or the set failed after
    // the restore had begun.
    vk::Result<bool> LoadGame(std::span<const uint8_t> data);
    void mountSavedDisc(const std::string& label);
    void ResetCast();
    void RestoreActors(const std::vector<save::SavedActor>& actors);
    std::string instanceSource(const std::string& name) const;
    void RestoreProps(const std::vector<save::SavedProp>& props);
    vk::Error restoreTheme(const save::Game& game);
    bool savedSetOpens(const std::string& set);
    void restoreGlobals(const save::Game& game);
    void quietPresentation();
    void restoreWalk(const save::SavedWalk& saved);

    // The dispatch's log as it is at the time of the call.
    void log(const std::string& text) const { Dispatch.log(text); }

private:
    friend std::unique_ptr<Session> NewSession(Session::ReadHook read, std::shared_ptr<AudioSink> audio);
    Session();

    orderedMap<TaskRef> inflight;     // by task id in decimal
    orderedMap<TaskRef> idleInflight; // likewise

    std::unordered_set<std::string> instancedActors; // lower-cased script copy names
    bool coreLoaded = false;
    std::shared_ptr<engine::BootPlan> plan;
};

// Makes a session with every default hook installed and every built-in
// registered. A built-in registered twice is an internal fatal error.
std::unique_ptr<Session> NewSession(Session::ReadHook read, std::shared_ptr<AudioSink> audio);

} // namespace engine
