// The steps of a restore that rebuild the world: the disc, the cast, the
// actors with their placements, the props with their frames, the walks in
// progress and the theme.
#include <cmath>

#include "game/engine/session.h"
#include "game/script/text.h"
#include "game/script/utf16.h"
#include "game/vk/text.h"

namespace engine {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    return vk::ToLower(a) == vk::ToLower(b);
}

void placeRestoredActor(ActorInstance& a, const save::Placement& pl) {
    a.SetName = pl.Set;
    a.StarName = pl.Star;
    a.PoseName = pl.Pose.empty() ? "stand" : pl.Pose;
    a.WorldX = pl.X;
    a.WorldY = pl.Y;
    a.WorldZ = pl.Z;
    // Headings are kept as whole 256ths of a turn.
    a.Deg = static_cast<double>(static_cast<uint32_t>(int32JS(pl.Deg)) & 0xFFu);
    if (pl.Speed != 0) a.Speed = pl.Speed;
    if (pl.Turn != 0) a.Turn = pl.Turn;
    a.Zclip = pl.Zclip;
    a.Visible = pl.Visible;
    if (pl.Scale > 0) a.Scale = pl.Scale;
}

// Picks the frames a restored prop shows for its state and heading.
void settleRestoredFrames(PropInstance& p) {
    const vk::PropState* state = p.State();
    double deg = propertyNumber(p.Deg);
    if (std::isnan(deg)) deg = 0;
    const bool still = state != nullptr && state->Frames.size() == 2 && !state->Animated;
    if (p.DegVariants || still) {
        p.FrameOrder.reset();
        p.FrameIdx = state != nullptr ? FrameIndexForDegree(*state, deg) : 0;
        p.FrameLocked = true;
        p.Animating = false;
        return;
    }
    p.FrameIdx = 0;
    p.FrameOrder.reset();
    if (state != nullptr) p.FrameOrder = PlaySequence(*state, DegreeVariantFrames(*state, deg));
    const size_t frames = p.FrameOrder ? p.FrameOrder->size() : (state ? state->Frames.size() : 0);
    p.Animating = state != nullptr && frames > 1;
}

bool memberHasPose(const ActorInstance& a, const std::string& pose) {
    if (a.Member == nullptr) return false;
    for (const vk::CastPose& p : a.Member->Poses) {
        if (p.Name == pose) return true;
    }
    return false;
}

} // namespace

void Session::mountSavedDisc(const std::string& label) {
    if (label.empty()) return;
    const std::string key = vk::ToLower(script::TrimSpace(label));
    const std::vector<std::string>& volumes = BootPlan().Volumes;
    for (size_t i = 0; i < volumes.size() && i < 2; ++i) {
        if (volumes[i] != key) continue;
        if (OnDiscChange) OnDiscChange(static_cast<int64_t>(i) + 1);
        MountedCD = label;
        return;
    }
    if (!volumes.empty()) log(vk::format("loadgame: saved on %q, which is not a disc this game mounts", label));
}

void Session::ResetCast() {
    ActorRuntime& actors = *Dispatch.Actors;
    for (const std::string& key : std::vector<std::string>(actors.Actors.Keys())) {
        const ActorRef a = actors.Actors.Get(key);
        if (!a) continue;
        if (a->Member != nullptr && sameLetters(a->Member->Name, key)) {
            a->Visible = false;
            a->Owner = script::Str("none");
            a->Value = script::Num(0);
            a->SetName.clear();
            a->StarName.clear();
            a->PoseName = "stand";
            a->Scale = 0;
        } else {
            actors.Remove(key);
            DropInstancedScript(key);
        }
    }
}

void Session::RestoreActors(const std::vector<save::SavedActor>& list) {
    ActorRuntime& actors = *Dispatch.Actors;
    for (const save::SavedActor& sa : list) {
        ActorRef a = actors.Get(sa.Name);
        if (!a) {
            const std::string source = instanceSource(sa.Name);
            if (source.empty()) {
                log(vk::format("loadgame: no cast member to re-instance %q from; dropped", sa.Name));
                continue;
            }
            actors.Instance(source, sa.Name);
            InstanceCastScript(source, sa.Name);
            a = actors.Get(sa.Name);
            if (!a) continue;
        }
        a->Owner = script::Str(sa.Owner);
        a->Value = script::Num(sa.Value);
        if (!sa.Placement.Set.empty()) placeRestoredActor(*a, sa.Placement);
    }
}

std::string Session::instanceSource(const std::string& name) const {
    const std::vector<uint16_t> units = script::UTF16Units(name);
    for (size_t n = units.size(); n-- > 2;) {
        const std::string prefix = script::StringFromUTF16(std::vector<uint16_t>(units.begin(), units.begin() + n));
        for (const std::string& candidate : {prefix, prefix + "1"}) {
            if (candidate != name && Dispatch.Actors->Get(candidate)) return candidate;
        }
    }
    return {};
}

void Session::RestoreProps(const std::vector<save::SavedProp>& list) {
    for (const save::SavedProp& sp : list) {
        const PropRef p = Dispatch.Props->Get(vk::ToLower(sp.Name));
        if (!p) continue;
        p->Owner = script::Str(sp.Owner);
        p->Value = script::Num(sp.Value);
        p->Visible = sp.Visible;
        p->WorldSpace = sp.Is3d;
        if (!sp.Is3d) {
            p->AnchorX = sp.X;
            p->AnchorY = sp.Y;
        }
        p->Deg = script::Num(sp.Deg);
        p->Dist = sp.Dist;
        if (sp.Scale != 0) p->Scale = sp.Scale;
        p->Zclip = sp.Zclip;
        p->StateName = sp.View;
        p->LastTick = 0;
        p->FrameLocked = false;
        settleRestoredFrames(*p);
    }
}

void Session::restoreWalk(const save::SavedWalk& saved) {
    const ActorRef a = Dispatch.Actors->Get(saved.Actor);
    const bool resumable =
        a && (saved.Type == 0 || saved.Type == 1 || (saved.Type == 3 && !saved.Path.empty()));
    if (resumable) {
        Walk w;
        w.TurnOnly = saved.Type == 0;
        w.Paused = saved.Paused;
        w.SX = saved.StartX;
        w.SY = saved.StartY;
        w.SZ = saved.StartZ;
        w.DX = saved.DestX - saved.StartX;
        w.DY = saved.DestY - saved.StartY;
        w.DZ = saved.DestZ - saved.StartZ;
        w.Dist = saved.Dist;
        w.Progress = saved.Progress;
        if (saved.TurnTo >= 0) w.TurnTo = saved.TurnTo;
        if (!saved.Star.empty()) w.ArriveStar = saved.Star;
        for (const save::Waypoint& p : saved.Path) w.Path.push_back({p.X, p.Y, p.Z, p.Cum});
        if (Scheduler->RestoreWalk(saved.Actor, w)) {
            if (saved.Type != 0)
                log(vk::format("loadgame: %s was saved walking to %q; resuming it", saved.Actor, saved.Star));
            else
                log("loadgame: " + saved.Actor + " was saved mid-turn; resuming it");
            return;
        }
    }
    if (a && a->PoseName.rfind("walk", 0) == 0) {
        const std::string stand = "stand" + a->PoseName.substr(4);
        a->PoseName = memberHasPose(*a, stand) ? stand : "stand";
        a->Step = 0;
    }
    log("loadgame: " + saved.Actor + " was saved mid-walk; standing them at their saved position");
}

vk::Error Session::restoreTheme(const save::Game& game) {
    if (Audio) Audio->Halt("theme");
    CurrentThemeName = "none";
    for (const std::string& track : game.TrackFiles) OpenTrackFile(track);
    if (!game.Theme) return {};
    const save::SavedTheme& theme = *game.Theme;
    OpenTrackFile(theme.Track);
    auto [sound, err] = AudioLib->Theme(theme.Track);
    if (err) return err;
    if (!sound) {
        log(vk::format("loadgame: saved theme %q is not available; the room loads silent", theme.Track));
        return {};
    }
    if (Audio) {
        PlayOptions opts;
        opts.Loop = true;
        Audio->Play("theme", *sound, opts);
    }
    CurrentThemeName = theme.Track;
    const bool has = Interp.Globals.Has("themevolume");
    SetThemeVolume("", has ? Interp.Globals.Get("themevolume").Num() : 255);
    if (theme.Extras > 0)
        log(vk::format("loadgame: %g additional saved sound loop(s) not restored (re-armed by the room)",
                       theme.Extras));
    return {};
}

} // namespace engine
