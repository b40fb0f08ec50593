// Screen, movie and volume built-ins of the scene group: movies and their
// action frames, fades to and from black, colour tables, wipes and turns,
// theme and sound volumes, the clock's frame rate, the cursor and Shift,
// and the names that scripts call but that do nothing here.
#include <array>
#include <cmath>
#include <string_view>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/engine/sprites.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

constexpr double kFadeTickMS = 50.0 / 3.0;
// A fade whose length the script does not give usefully takes this many steps.
constexpr double kDefaultFadeSteps = 10;
// A wipe runs at most this many steps, and its task waits at most
// kWipeSlackFrames + 4 frames per step for it.
constexpr double kMaxWipeSteps = 1000;
constexpr double kWipeSlackFrames = 60;

struct effectName {
    std::string_view name;
    std::string_view dir; // empty: the effect only cancels the fade
};

constexpr std::array<effectName, 21> kEffects = {{
    {"plain", ""},
    {"nodraw", ""},
    {"barndoorclose", "close"},
    {"barndooropen", "open"},
    {"irisclose", ""},
    {"irisopen", ""},
    {"scrolldown", ""},
    {"scrollup", ""},
    {"scrollright", ""},
    {"scrolleft", ""},
    {"venetian", ""},
    {"wipedown", ""},
    {"wipeup", ""},
    {"wiperight", "right"},
    {"wipeleft", "left"},
    {"turnright", "turnright"},
    {"turnleft", "turnleft"},
    {"turnup", ""},
    {"turndown", ""},
    {"turnhalfleft", "turnleft"},
    {"turnhalfright", "turnright"},
}};

constexpr std::array<std::string_view, 21> kInert = {
    "debugger",     "exportclut",  "propwarm",  "actorwarm",      "shopwarm",     "propscript", "buttonscript",
    "scenescript",  "flatscript",  "stagescript", "bootscript",   "postscript",   "setscript",  "paintingscript",
    "puppetscript", "castscript",  "actorscript", "shopscript",   "serverscript", "optionkey",  "commandkey",
};

vk::Error playMovie(Session* s, const std::string& name) {
    if (s->HasRealFrames || s->ModalMovies) return s->OnPlayMovie ? s->OnPlayMovie(name, std::nullopt) : vk::Error();
    // The movie runs beside the script; its failure stays with its task.
    s->Track("movie:" + name, true, [s, name](Task&) {
        return s->OnPlayMovie ? s->OnPlayMovie(name, std::nullopt) : vk::Error();
    });
    return {};
}

// The fade's step count: absent, 0, NaN or infinite gives the default (an
// infinite ramp would never end, leaving the screen busy for ever).
double fadeSteps(const BuiltinArgs& args) {
    const double n = args.size() >= 2 ? propertyNumber(args[1]) : 0;
    if (n == 0 || !std::isfinite(n)) return kDefaultFadeSteps;
    return n < 1 ? 1 : n;
}

vk::Error fade(const builtinContext& c, const BuiltinArgs& args, double target) {
    Session* s = c.s;
    FadeState& f = s->Fade;
    if (target == 0 && f.Level == 0) {
        bool toBlack = false;
        for (const FadeRamp& r : f.Queue) toBlack = toBlack || r.To == 1;
        if (!toBlack) f.Level = 1;
    }
    const double steps = fadeSteps(args);
    if (target == 1 && !f.Snapshot && s->CaptureFrame) f.Snapshot = s->CaptureFrame();
    f.Queue.push_back({target, steps});
    f.PendingReveal = false;
    f.Blanked = false;
    if (!s->HasRealFrames && !s->ModalMovies) return {};
    auto [t, err] = c.task();
    if (err) return err;
    t->Sleep(steps * kFadeTickMS);
    return {};
}

void blackScreen(Session* s) {
    s->Fade.Level = 1;
    s->Fade.Queue.clear();
    s->Fade.Snapshot.reset();
    s->Fade.PendingReveal = false;
    s->Fade.Blanked = true;
}

std::string_view directionOf(std::string_view effect) {
    for (const effectName& e : kEffects) {
        if (e.name == effect) return e.dir;
    }
    return {};
}

vk::Error visualEffect(const builtinContext& c, const BuiltinArgs& args) {
    Session* s = c.s;
    const std::string effect = args.empty() ? std::string("plain") : vk::ToLower(args[0].String());
    if (effect == "plain") {
        if (s->RepaintNow) s->RepaintNow();
        return {};
    }
    s->Fade.Queue.clear();
    s->Fade.Snapshot.reset();
    s->Fade.PendingReveal = false;
    s->Fade.Level = 0;
    const std::string_view dir = directionOf(effect);
    if (dir.empty() || !s->CaptureFrame) return {};
    std::shared_ptr<RGBAFrame> from = s->CaptureFrame();
    if (!from) return {};
    std::shared_ptr<RGBAFrame> to;
    if (dir == "turnleft" || dir == "turnright") {
        if (s->RepaintNow) s->RepaintNow();
        to = s->CaptureFrame();
        if (!to) return {};
    }
    WipeState& w = s->Wipe;
    w.From = std::move(from);
    w.To = std::move(to);
    w.Dir = std::string(dir);
    w.Settled = false;
    w.Span = effect == "turnhalfleft" || effect == "turnhalfright" ? 0.5 : 1;
    double count = numArg(args, 2, 0);
    if (count == 0 || count != count) count = 1;
    w.Steps = std::min(kMaxWipeSteps, std::max(1.0, count));
    w.Step = 0;
    w.LastTick = 0;
    auto [t, err] = c.task();
    if (err) return err;
    // Other tasks may change the wipe meanwhile: it is read again after every frame.
    for (double waits = kWipeSlackFrames + 4 * w.Steps; waits > 0 && w.Running(); --waits) s->NextFrame(*t);
    if (w.Running()) w.End();
    return {};
}

void clut(Session* s, const BuiltinArgs& args) {
    const std::string target = vk::ToLower(strArg(args, 1));
    if (target == "black") {
        blackScreen(s);
    } else if (!target.empty() && s->OnClut) {
        s->OnClut(target, std::nullopt);
    }
}

void mixClut(Session* s, const BuiltinArgs& args) {
    if (vk::ToLower(strArg(args, 2)) != "black" || !s->OnClut) return;
    s->OnClut(strArg(args, 1), ClutDim{numArg(args, 3, 0), numArg(args, 4, 255), numArg(args, 5, 0)});
}

} // namespace

void registerMovieBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("playmovie", c.action([s](const BuiltinArgs& args, script::Frame*) { return playMovie(s, strArg(args, 1)); }));
    c.r("actionframe", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const double n = numArg(args, 1, 0);
        if (n != std::floor(n)) return Num(0);
        auto it = s->MovieActions.find(wholeNumber(n));
        return Num(it != s->MovieActions.end() && it->second ? 1 : 0);
    }));
}

void registerScreenBuiltins(builtinContext c) {
    Session* s = c.s;
    for (const effectName& e : kEffects) {
        const std::string name(e.name);
        c.r(name, c.v([name](const BuiltinArgs&, script::Frame*) { return Str(name); }));
    }
    c.r("screentoblack", c.action([c](const BuiltinArgs& args, script::Frame*) { return fade(c, args, 1); }));
    c.r("blacktoscreen", c.action([c](const BuiltinArgs& args, script::Frame*) { return fade(c, args, 0); }));
    c.r("blackscreen", c.action([s](const BuiltinArgs&, script::Frame*) {
        blackScreen(s);
        return vk::Error();
    }));
    c.r("currenttheme", c.v([s](const BuiltinArgs&, script::Frame*) { return Str(s->CurrentThemeName); }));
    c.r("framerate", c.v([s](const BuiltinArgs& args, script::Frame*) {
        if (args.empty()) return Num(s->Clock.FrameRate);
        s->Clock.FrameRate = args[0].Num();
        return Num(0);
    }));
    c.r("wavevolume", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(args.empty() ? s->WaveVolume : s->SetWaveVolume(args[0].Num()));
    }));
    c.r("themevol", c.v([s](const BuiltinArgs& args, script::Frame*) {
        if (args.size() < 2) return Num(s->ThemeVolume);
        s->SetThemeVolume(args[0].String(), args[1].Num());
        return Num(0);
    }));
    c.r("mixclut", c.action([s](const BuiltinArgs& args, script::Frame*) {
        mixClut(s, args);
        return vk::Error();
    }));
    c.r("clut", c.action([s](const BuiltinArgs& args, script::Frame*) {
        clut(s, args);
        return vk::Error();
    }));
    c.r("visualeffect", c.action([c](const BuiltinArgs& args, script::Frame*) { return visualEffect(c, args); }));
    c.r("hidecursor", c.action([s](const BuiltinArgs&, script::Frame*) {
        --s->CursorDepth;
        return vk::Error();
    }));
    c.r("showcursor", c.action([s](const BuiltinArgs&, script::Frame*) {
        ++s->CursorDepth;
        return vk::Error();
    }));
    for (std::string_view name : kInert) c.r(name, c.v([](const BuiltinArgs&, script::Frame*) { return Num(0); }));
    c.r("shiftkey", c.v([s](const BuiltinArgs&, script::Frame*) { return Num(s->ShiftDown ? 1 : 0); }));
}

} // namespace engine
