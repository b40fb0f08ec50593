// Sound built-ins: effects through the scheduler's two sound slots, the
// voice channel, the theme track, per-sound volume and pan, and the banks'
// sounds and tracks.
#include <string>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

// The last voice started, shared by voicesound and currentvoice.
struct voiceState {
    std::shared_ptr<PlayHandle> handle;
    std::string name;
};

std::string bankList(const AudioLibrary& lib) {
    std::string out;
    for (const std::string& name : lib.Order()) out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "none" : out;
}

std::vector<std::string> trackNames(const AudioLibrary& lib) {
    std::vector<std::string> out;
    for (const std::string& name : lib.Order()) {
        const audioBankEntry* e = lib.find(name);
        if (e && !e->bank.LoopChunks.empty()) out.push_back(name);
    }
    return out;
}

vk::Error playVoice(const builtinContext& c, voiceState& voice, const std::string& name) {
    Session* s = c.s;
    auto [sound, err] = s->AudioLib->Sound(name);
    if (err) return err;
    if (!sound) {
        c.log("sound not found: " + name + " (banks: " + bankList(*s->AudioLib) + ")");
        return {};
    }
    voice.name = vk::ToLower(name);
    if (s->OnVoice) s->OnVoice(voice.name);
    voice.handle = s->Audio ? s->Audio->Play("voice", *sound, PlayOptions{}) : nullptr;
    return {};
}

vk::Error playTheme(const builtinContext& c, const BuiltinArgs& args) {
    Session* s = c.s;
    const std::string name = strArg(args, 1);
    auto [theme, err] = s->AudioLib->Theme(name);
    if (err) return err;
    if (!theme) {
        c.log(args.empty() ? "playtheme: no theme available" : "playtheme: no theme available (" + name + ")");
        return {};
    }
    if (s->Audio) {
        PlayOptions o;
        o.Loop = true;
        s->Audio->Play("theme", *theme, o);
    }
    s->CurrentThemeName = args.empty() ? std::string("none") : name;
    double volume = 255;
    auto remembered = name.empty() ? s->trackVolume.end() : s->trackVolume.find(vk::ToLower(name));
    if (remembered != s->trackVolume.end()) {
        volume = remembered->second;
    } else if (s->Interp.Globals.Has("themevolume")) {
        volume = s->Interp.Globals.Get("themevolume").Num();
    }
    s->SetThemeVolume(name, volume);
    return {};
}

void closeTrack(Session* s, const std::string& name) {
    const std::string closing = s->AudioLib->TrackNameOf(name).value_or("");
    const std::string playing =
        s->AudioLib->TrackNameOf(s->CurrentThemeName).value_or(vk::ToLower(s->CurrentThemeName));
    s->AudioLib->CloseBank(name);
    if (!closing.empty() && closing == playing) {
        if (s->Audio) s->Audio->Halt("theme");
        s->CurrentThemeName = "none";
    }
}

// A built-in that waits for the next frame before it answers.
BuiltinBody polled(const builtinContext& c, std::function<Value(const BuiltinArgs&)> answer) {
    return [c, answer = std::move(answer)](const BuiltinArgs& args, script::Frame*) -> script::Result {
        if (vk::Error err = c.yieldFrame()) return {{}, err};
        return {answer(args), {}};
    };
}

bool channelDone(const Session* s, const char* channel) {
    return !s->Audio || s->Audio->IsDone(channel);
}

} // namespace

void registerAudioBuiltins(builtinContext c) {
    Session* s = c.s;
    auto voice = std::make_shared<voiceState>();
    auto effect = [s](bool overlap) {
        return builtinContext::action([s, overlap](const BuiltinArgs& args, script::Frame*) {
            return s->Scheduler->PlaySound(strArg(args, 1), overlap);
        });
    };
    auto level = [s](bool pan) {
        return builtinContext::v([s, pan](const BuiltinArgs& args, script::Frame*) {
            const std::string name = strArg(args, 1);
            if (args.size() < 2) return Num(pan ? s->Scheduler->GetSoundPan(name) : s->Scheduler->GetSoundVol(name));
            const double x = args[1].Num();
            pan ? s->Scheduler->SetSoundPan(name, x) : s->Scheduler->SetSoundVol(name, x);
            return Num(x);
        });
    };

    c.r("currentvoice", polled(c, [voice](const BuiltinArgs&) {
            return Str(voice->handle && !voice->handle->Done() ? voice->name : std::string());
        }));
    c.r("voicesound", c.action([c, voice](const BuiltinArgs& args, script::Frame*) {
        return playVoice(c, *voice, strArg(args, 1));
    }));
    c.r("singlesound", effect(false));
    c.r("multiplesound", effect(true));
    c.r("bothsound", effect(false));
    c.r("dualsound", effect(true));
    c.r("haltsound", c.action([s](const BuiltinArgs&, script::Frame*) {
        s->Scheduler->HaltSounds();
        return vk::Error();
    }));
    c.r("haltvoice", c.action([s](const BuiltinArgs&, script::Frame*) {
        if (s->Audio) s->Audio->Halt("voice");
        return vk::Error();
    }));
    c.r("halttheme", c.action([s](const BuiltinArgs&, script::Frame*) {
        if (s->Audio) s->Audio->Halt("theme");
        s->CurrentThemeName = "none";
        return vk::Error();
    }));
    c.r("sounddone", polled(c, [s](const BuiltinArgs&) { return Num(channelDone(s, "sound") ? 1 : 0); }));
    c.r("voicedone", polled(c, [s](const BuiltinArgs&) { return Num(channelDone(s, "voice") ? 1 : 0); }));
    c.r("currentsound", polled(c, [s](const BuiltinArgs& args) {
            const double slot = static_cast<double>(wholeNumber(numArg(args, 1, 1)));
            return Str(s->Scheduler->CurrentSound(slot));
        }));
    c.r("soundvol", level(false));
    c.r("soundpan", level(true));
    c.r("playtheme", c.action([c](const BuiltinArgs& args, script::Frame*) { return playTheme(c, args); }));
    c.r("countsounds", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(static_cast<double>(s->AudioLib->SoundNames(strArg(args, 1)).size()));
    }));
    c.r("indextosound", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const std::vector<std::string> names = s->AudioLib->SoundNames(strArg(args, 1));
        const auto i = listIndex(numArg(args, 2, 0), names.size());
        return Str(i ? names[*i] : std::string());
    }));
    c.r("counttracks", c.v([s](const BuiltinArgs&, script::Frame*) {
        return Num(static_cast<double>(trackNames(*s->AudioLib).size()));
    }));
    c.r("indextotrack", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const std::vector<std::string> names = trackNames(*s->AudioLib);
        const auto i = listIndex(numArg(args, 1, 0), names.size());
        return Str(i ? names[*i] : std::string());
    }));
    c.r("opentrackfile", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->OpenTrackFile(strArg(args, 1));
        return vk::Error();
    }));
    c.r("closetrackfile", c.action([s](const BuiltinArgs& args, script::Frame*) {
        closeTrack(s, strArg(args, 1));
        return vk::Error();
    }));
}

} // namespace engine
