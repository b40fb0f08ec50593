#pragma once
// The stage slot of a game: flat screens (menus, maps, close-ups,
// interfaces) shown outside the rooms of a set. A stage file holds a
// palette, a main script and its flats; each flat has a picture (possibly
// drawn as a change over another flat's picture), a script and rectangular
// click regions, each region with an optional script of its own.
//
// The controller opens and closes stage files, installs their scripts into
// the script dispatch, switches flats firing the stage and flat events,
// decodes and caches the flats' pictures, answers which regions a flat has,
// routes clicks on regions and messages to buttons, and names the script
// that receives key presses while a stage shows.
//
// Only the thread that runs the game uses it; every handler it starts runs
// synchronously through the interpreter. Handlers may open or close stages
// while they run, so nothing here keeps a reference into its own caches
// across a handler call.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/dispatch.h"
#include "game/engine/effects.h"
#include "game/script/interpreter.h"
#include "game/vk/bytes.h"
#include "game/vk/result.h"
#include "game/vk/stage.h"

namespace engine {

// A decoded flat picture.
struct FlatImage {
    std::vector<uint8_t> Pixels;  // one palette index per pixel, row by row
    std::vector<uint8_t> Palette; // 256 RGBA entries of the stage palette
    int64_t Width = 0;
    int64_t Height = 0;
};

using FlatImageRef = std::shared_ptr<const FlatImage>;
using StageRegions = std::shared_ptr<const std::vector<vk::StageRegion>>;

class StageController {
public:
    using ReadHook = std::function<vk::Result<vk::Bytes>(const std::string& name)>;

    StageController(ScriptDispatch& dispatch, FadeState& fade, ReadHook read);
    StageController(const StageController&) = delete;
    StageController& operator=(const StageController&) = delete;

    ScriptDispatch& Dispatch;
    FadeState& Fade;
    // Reads a game file; no bytes (with or without an error) means the file
    // is not available.
    ReadHook Read;

    // Hooks; each default does nothing and the session replaces them.
    std::function<void()> ResetClut;                    // before a stage file is read
    std::function<void()> ResetPlugins;                 // when a stage closes
    std::function<void()> ClearText;                    // on every flat change
    std::function<void(double x, double y)> SetPointer; // before a region click runs
    // The group name of the prop under a screen point, none when there is
    // no prop there, or the hit test's failure. A prop whose group script
    // takes "mousedown" takes a click before the region beneath it.
    std::function<vk::Result<std::optional<std::string>>(double x, double y)> PropGroupAt;

    std::shared_ptr<const vk::Stage> File; // none when no stage is open
    std::string Name = "none";             // lower-cased file name of the open stage
    std::string CurrentFlat = "none";      // as the stage file spells it
    std::vector<std::string> FlatNames;    // stage order, as the file spells them

    // True when the stage is open afterwards. Failures are logged.
    bool OpenStageFile(const std::string& name);
    void CloseStageFile();
    // Empties the scripts' stack of saved stage and flat names.
    void ResetOverlayStack();

    // The first flat named so ignoring case; else the n-th flat for a whole
    // number n from 1 to the flat count; else the text unchanged.
    std::string ResolveFlat(const std::string& text) const;
    // 1-based place of the resolved flat, 0 when the stage has none.
    int64_t FlatToIndex(const std::string& text) const;
    // Makes the resolved name current (even one that no flat has), firing
    // "closeflat" on the outgoing flat and "openflat" on the new one.
    void GotoFlat(const std::string& text);
    // The decoded picture of a flat of the open stage, or none.
    FlatImageRef FlatImage(const std::string& flat);
    // A copy of the flat's first region of that name (case ignored), or none.
    std::optional<vk::StageRegion> FlatRegion(const std::string& flat, const std::string& region);
    // Sends a message to a button's script, falling back to the current
    // flat's script, the stage script and the boot library.
    script::Result SendToButton(const std::string& flat, const std::string& button,
                                const std::string& message, const std::string& me,
                                const std::vector<script::Value>& args, script::Frame* caller);
    // A click on the current flat's regions: whether a region took it.
    vk::Result<bool> ClickAtPoint(double x, double y);
    // The script that receives key presses while the stage shows, or none.
    InstanceRef KeydownTarget() const;
    std::string StageRefName() const;
    std::vector<std::string> FlatButtonNames(const std::string& flat);
    StageRegions CurrentFlatRegions();

    // A flat's click regions: none without an open stage or for the flat
    // "none"; empty (and cached as such) for a flat the stage lacks.
    StageRegions regionsFor(const std::string& flat);

private:
    void log(const std::string& text) const { Dispatch.log(text); }
    void fire(const InstanceRef& instance, const std::string& handler, const std::string& own);
    void fireFlat(const std::string& flat, const std::string& event);
    // The script of a region, none when its container holds none.
    InstanceRef regionScript(const vk::StageRegion& region) const;
    InstanceRef currentFlatScript() const;
    // The flat of the open stage with exactly this name, or null.
    const vk::StageFlat* findFlat(const std::string& name) const;
    // The exact name of the flat a numbered change is drawn over, when the
    // name is one and the stage has that flat.
    std::optional<std::string> deltaBaseName(const std::string& flat) const;
    // Decodes one flat over a base picture (none: an empty buffer) and
    // caches it under `key`.
    FlatImageRef decodeFlat(const vk::StageFlat& flat, const std::string& key, const FlatImageRef& base);
    vk::Bytes containerData(int64_t slot) const;

    std::unordered_map<std::string, FlatImageRef> images;  // "stage:flat"
    std::unordered_map<std::string, StageRegions> regions; // "stage:flat" as passed
    // The picture shown when the last flat change began; survives closing.
    FlatImageRef outgoing;
};

} // namespace engine
