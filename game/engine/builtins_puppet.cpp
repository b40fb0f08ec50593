// Puppet built-ins: the scripts' handle on the conversation run by the
// puppet controller: open and close a puppet file, speak lines, offer,
// shuffle and clear choices, wait for the player's pick, set the base pose
// and visibility, list the conversation's scripts, and the numeric puppet
// parameters.
#include "game/engine/builtins.h"
#include "game/engine/puppet.h"
#include "game/engine/session.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

// The conversation of the hub, or none.
PuppetState* conversation(const Session& s) {
    return s.PuppetCtrl ? s.PuppetCtrl->Puppet.get() : nullptr;
}

Value currentPuppet(const Session& s) {
    const PuppetState* p = conversation(s);
    if (!p) return Str("none");
    return Str(p->Pup && !p->Pup->PupName.empty() ? p->Pup->PupName : p->Name);
}

Value puppetParam(Session* s, const BuiltinArgs& args) {
    const int64_t index = wholeNumber(numArg(args, 1, 0));
    if (args.size() >= 2) {
        s->PuppetParams[index] = args[1].Num();
        return Num(0);
    }
    auto it = s->PuppetParams.find(index);
    if (it != s->PuppetParams.end()) return Num(it->second);
    return Num(index == 7 ? 1 : 0);
}

Value puppetVisible(Session* s, const BuiltinArgs& args) {
    PuppetState* p = conversation(*s);
    if (!p) return Num(0);
    if (args.empty()) return Num(p->Visible ? 1 : 0);
    p->Visible = args[0].Truthy();
    return Num(0);
}

void clearChoices(Session* s) {
    PuppetState* p = conversation(*s);
    if (!p) return;
    p->Bevels.clear();
    p->Chosen.reset();
    p->Press.reset();
    p->Subtitle.clear();
    p->subtitleTiming.reset();
}

} // namespace

bool ConversationShowing(const Session& s) {
    const PuppetState* p = conversation(s);
    return p && p->Visible;
}

void registerPuppetBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("openpuppetfile", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(s->PuppetCtrl && s->PuppetCtrl->OpenPuppetFile(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("closepuppetfile", c.action([s](const BuiltinArgs&, script::Frame*) {
        if (s->PuppetCtrl) s->PuppetCtrl->ClosePuppetFile();
        return vk::Error();
    }));
    c.r("currentpuppet", c.v([s](const BuiltinArgs&, script::Frame*) { return currentPuppet(*s); }));
    c.r("puppetspeak", c.action([c](const BuiltinArgs& args, script::Frame*) {
        auto [t, err] = c.task();
        if (err) return err;
        const std::string line = strArg(args, 1);
        if (c.s->OnSpeak) c.s->OnSpeak(vk::ToLower(line));
        if (c.s->PuppetCtrl) c.s->PuppetCtrl->Speak(*t, line);
        return vk::Error();
    }));
    c.r("puppetclear", c.action([s](const BuiltinArgs&, script::Frame*) {
        clearChoices(s);
        return vk::Error();
    }));
    c.r("puppetbevel", c.action([s](const BuiltinArgs& args, script::Frame*) {
        if (s->PuppetCtrl) s->PuppetCtrl->Bevel(vk::DecodeMacRoman(strArg(args, 1)), numArg(args, 2, 0));
        return vk::Error();
    }));
    c.r("puppetevent", [c](const BuiltinArgs&, script::Frame*) -> script::Result {
        auto [t, err] = c.task();
        if (err) return {{}, err};
        return {Num(c.s->PuppetCtrl ? c.s->PuppetCtrl->Event(*t) : -1), {}};
    });
    c.r("countpuppets", c.v([s](const BuiltinArgs&, script::Frame*) {
        const PuppetState* p = conversation(*s);
        return Num(p ? static_cast<double>(p->Scripts.Len()) : 0);
    }));
    c.r("indextopuppet", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const PuppetState* p = conversation(*s);
        if (!p) return Str("");
        const auto i = listIndex(numArg(args, 1, 0), p->Scripts.Len());
        return Str(i ? p->Scripts.Keys()[*i] : std::string());
    }));
    c.r("puppetbase", c.action([s](const BuiltinArgs& args, script::Frame*) {
        if (s->PuppetCtrl) s->PuppetCtrl->Base(strArg(args, 1));
        return vk::Error();
    }));
    c.r("puppetvisible", c.v([s](const BuiltinArgs& args, script::Frame*) { return puppetVisible(s, args); }));
    c.r("puppetparam", c.v([s](const BuiltinArgs& args, script::Frame*) { return puppetParam(s, args); }));
    c.r("puppetscramble", c.action([s](const BuiltinArgs&, script::Frame*) {
        if (s->PuppetCtrl) s->PuppetCtrl->Scramble();
        return vk::Error();
    }));
    for (const char* name : {"puppetsubtitle", "puppetgrab"}) {
        c.r(name, c.v([](const BuiltinArgs&, script::Frame*) { return Num(0); }));
    }
}

// Bevels of the open conversation; 0 when none is open.
double CountBevels(const Session& s) {
    const PuppetState* p = conversation(s);
    return p ? static_cast<double>(p->Bevels.size()) : 0;
}

} // namespace engine
