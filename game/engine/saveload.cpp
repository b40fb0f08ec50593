// Saving and restoring a running game. A snapshot writes the whole state
// into the trailer behind the neutral binary template; a restore reads a
// save of either form and rebuilds the session from it, then opens the
// saved set, scene and view.
#include <cmath>

#include "game/engine/session.h"
#include "game/save/metadata.h"
#include "game/save/raw.h"
#include "game/vk/set.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// The text a script owner stands for in a save; "none" for an empty one.
std::string savedOwner(const script::Value& owner) {
    std::string text = owner.String();
    return text.empty() ? "none" : text;
}

save::Global snapshotGlobal(const std::string& name, const script::Value& v) {
    save::Global g;
    g.Name = name;
    if (v.IsString)
        g.Value = v.Text;
    else
        g.Value = v.Number;
    return g;
}

save::SavedProp snapshotProp(const std::string& key, const PropInstance& p) {
    save::SavedProp sp;
    sp.Name = key;
    sp.Owner = savedOwner(p.Owner);
    sp.View = p.StateName;
    sp.Visible = p.Visible;
    sp.Is3d = p.WorldSpace;
    sp.X = p.AnchorX;
    sp.Y = p.AnchorY;
    sp.Deg = propertyNumber(p.Deg);
    sp.Value = propertyNumber(p.Value);
    sp.Dist = p.Dist;
    sp.Scale = p.Scale;
    sp.Zclip = p.Zclip;
    return sp;
}

save::SavedActor snapshotActor(const std::string& key, const ActorInstance& a) {
    save::SavedActor sa;
    sa.Name = key;
    sa.Owner = savedOwner(a.Owner);
    sa.Value = propertyNumber(a.Value);
    save::Placement& pl = sa.Placement;
    pl.Visible = a.Visible;
    pl.Set = a.SetName;
    pl.Star = a.StarName;
    pl.Pose = a.PoseName;
    pl.X = a.WorldX;
    pl.Y = a.WorldY;
    pl.Z = a.WorldZ;
    pl.Deg = a.Deg;
    pl.Speed = a.Speed;
    pl.Turn = a.Turn;
    pl.Scale = a.Scale;
    pl.Zclip = a.Zclip;
    return sa;
}

save::SavedWalk snapshotWalk(const std::string& key, const Walk& w, const ActorInstance* actor) {
    save::SavedWalk sw;
    sw.Type = w.TurnOnly ? 0 : (w.Path.size() < 2 ? 1 : 3);
    sw.HasPayload = sw.Type == 3;
    sw.TurnTo = w.TurnTo.value_or(-1);
    if (w.ArriveStar)
        sw.Star = *w.ArriveStar;
    else if (w.TurnOnly && actor != nullptr)
        sw.Star = actor->StarName;
    sw.Deg = actor != nullptr ? actor->Deg : 0;
    sw.Actor = key;
    sw.Paused = w.Paused;
    sw.StartX = w.SX;
    sw.StartY = w.SY;
    sw.StartZ = w.SZ;
    sw.DestX = w.SX + w.DX;
    sw.DestY = w.SY + w.DY;
    sw.DestZ = w.SZ + w.DZ;
    sw.Progress = w.Progress;
    sw.Dist = w.Dist;
    for (const WalkPoint& p : w.Path) sw.Path.push_back({p.X, p.Y, p.Z, p.Cum});
    return sw;
}

void snapshotScheduler(const Scheduler& sched, const ActorRuntime& actors, save::Metadata& doc) {
    for (const auto& l : sched.Loops) doc.Loops.push_back({l->Kind, l->Name, l->Handler, l->Count});
    for (const auto& c : sched.Crickets)
        doc.Crickets.push_back({c->Name, c->SetName, c->X, c->Y, c->Radius, c->Base, c->Jitter, c->Count});
    sched.Walks.All([&](std::string_view key, const Walk& w) {
        const ActorRef a = actors.Get(key);
        doc.Walks.push_back(snapshotWalk(std::string(key), w, a.get()));
    });
}

bool startsWithUnderscores(const std::string& name) {
    return name.size() >= 2 && name[0] == '_' && name[1] == '_';
}

} // namespace

vk::Result<std::vector<uint8_t>> Session::SnapshotSave() {
    save::Metadata doc;
    doc.Version = 1;
    doc.Disk = MountedCD;
    doc.Set = CurrentSetFile;
    if (CurrentSceneName) doc.Scene = CurrentSceneName();
    if (CurrentViewName) doc.View = CurrentViewName();
    doc.Frame = Clock.FrameCounter;
    doc.CastFiles = Dispatch.Actors->Casts.Keys();
    doc.TrackFiles = AudioLib->Order();
    for (const auto& e : Interp.Globals.Entries()) {
        if (!startsWithUnderscores(e.key)) doc.Globals.push_back(snapshotGlobal(e.key, e.value));
    }
    Dispatch.Props->Props.All(
        [&](std::string_view key, const PropRef& p) { doc.Inventory.push_back(snapshotProp(std::string(key), *p)); });
    Dispatch.Actors->Actors.All([&](std::string_view key, const ActorRef& a) {
        doc.Actors.push_back(snapshotActor(std::string(key), *a));
    });
    snapshotScheduler(*Scheduler, *Dispatch.Actors, doc);
    if (CurrentThemeName != "none") {
        save::SavedTheme theme;
        theme.Track = CurrentThemeName;
        theme.Volume = Interp.Globals.Has("themevolume") ? Interp.Globals.Get("themevolume").Num() : 255;
        doc.Theme = theme;
    }
    return save::AppendMetadata(save::NeutralTemplate(), doc);
}

// Whether the saved set can be opened at all. Set travel only logs a set
// file that is missing or does not parse, so a restore that went ahead would
// replace the running game and then leave no room open; it is refused here,
// before anything changes.
bool Session::savedSetOpens(const std::string& set) {
    const std::string file = vk::ToLower(set) + ".set";
    vk::Result<vk::Bytes> got;
    if (Read) got = Read(file);
    if (got.err || got.value.empty()) {
        const std::string why = got.err ? got.err.message() : "file not available";
        log(vk::format("opengame: the saved set %q cannot be opened (%s); nothing restored", file, why));
        return false;
    }
    auto parsed = vk::ReadSet(got.value);
    if (parsed.err || !parsed.value) {
        const std::string why = parsed.err ? parsed.err.message() : "no set";
        log(vk::format("opengame: the saved set %q cannot be parsed (%s); nothing restored", file, why));
        return false;
    }
    return true;
}

vk::Result<bool> Session::LoadGame(std::span<const uint8_t> data) {
    auto [game, err] = save::Parse(data);
    if (err) {
        log("opengame: not a valid saved game file (" + err.message() + ")");
        return {false, {}};
    }
    if (game.Title != "Brimsal 1.0") {
        log(vk::format("opengame: saved game is from a different version (%q)", game.Title));
        return {false, {}};
    }
    if (!savedSetOpens(game.Set)) return {false, {}};

    Interp.Abandon();
    CursorDepth = 0;
    mountSavedDisc(game.Disk);
    restoreGlobals(game);
    quietPresentation();
    StageCtrl->ResetOverlayStack();
    StageCtrl->CloseStageFile();
    StageCtrl->OpenStageFile("main.stg");

    RestoringSave = true;
    SetVisible = true;
    struct restoringGuard {
        bool& flag;
        ~restoringGuard() { flag = false; }
    } guard{RestoringSave};

    if (SetName != "none") {
        SetName = "none";
        Scheduler->SilenceAbsentCrickets();
    }
    CurrentSetFile.clear();
    for (const std::string& cast : game.CastFiles) OpenCastFile(cast);
    ResetCast();
    RestoreActors(game.Actors);
    for (const std::string& shop : std::vector<std::string>(Dispatch.Props->Shops.Keys())) {
        std::shared_ptr<LoadedShop> open = Dispatch.Props->Shops.Get(shop);
        if (open && !open->Persistent) CloseShop(shop);
    }
    RestoreProps(game.Inventory);
    for (const save::SavedLoop& l : game.Loops) Scheduler->addLoop(l.Kind, l.Name, l.Handler, "loadgame", l.Period);
    for (const save::SavedCricket& c : game.Crickets)
        Scheduler->RestoreCricket(c.Name, c.Set, c.X, c.Y, c.Radius, c.Base, c.Jitter, c.Next);
    for (const save::SavedWalk& w : game.Walks) restoreWalk(w);

    if (vk::Error theme = restoreTheme(game)) return {false, theme};
    if (vk::Error open = OpenSetFile(game.Set + ".set", game.Scene, game.View)) return {false, open};
    return {true, {}};
}

void Session::restoreGlobals(const save::Game& game) {
    for (const std::string& name : Interp.Globals.Keys()) {
        if (startsWithUnderscores(name)) continue;
        if (game.NumGlobals.count(name) == 0 && game.StrGlobals.count(name) == 0) Interp.Globals.Delete(name);
    }
    // Numbers first: a name saved both ways ends up with its text.
    for (const std::string& name : game.NumGlobalOrder) {
        if (auto it = game.NumGlobals.find(name); it != game.NumGlobals.end())
            Interp.SetGlobal(name, script::Num(it->second));
    }
    for (const std::string& name : game.StrGlobalOrder) {
        if (auto it = game.StrGlobals.find(name); it != game.StrGlobals.end())
            Interp.SetGlobal(name, script::Str(it->second));
    }
    if (!game.Hallside.empty()) Interp.SetGlobal("hallside", script::Str(game.Hallside));
    if (!game.Savedeck.empty()) Interp.SetGlobal("savedeck", script::Str(game.Savedeck));
    Clock.FrameCounter = game.Frame;
    Interp.SetGlobal("lockevents", script::Num(0));
}

void Session::quietPresentation() {
    Scheduler->Reset();
    if (Audio) Audio->Halt("voice");
    PuppetCtrl->ClosePuppetFile();
    Wipe.End();
    if (OnAbandonMovie) OnAbandonMovie();
}

} // namespace engine
