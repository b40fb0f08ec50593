// Text, number and system built-ins: words and characters of a text,
// packed-point and 256-step angle arithmetic, variables by computed name,
// small private stores, the player's dialogs and the questions the game
// asks about the machine it runs on.
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "game/engine/builtins.h"
#include "game/engine/effects.h"
#include "game/engine/session.h"
#include "game/engine/sprites.h"
#include "game/engine/words.h"
#include "game/script/utf16.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

constexpr size_t kPathSlots = 9;

// A parameter table keyed by number: -0 and 0 are one key, and a NaN key,
// equal to nothing, is never found and never stored.
class numberTable {
public:
    Value get(double key) const {
        if (key != key) return {};
        auto it = values_.find(key == 0 ? 0.0 : key);
        return it == values_.end() ? Value{} : it->second;
    }
    void set(double key, Value v) {
        if (key == key) values_[key == 0 ? 0.0 : key] = std::move(v);
    }

private:
    std::map<double, Value> values_;
};

struct helperState {
    std::array<std::string, kPathSlots> paths;
    numberTable stageParams, setParams;
    Value menuVisible = Num(0);
    Value keyAborts = Num(0);
};

// The position argument of findword and putword: the third argument's
// property number, 0 when absent or NaN.
double wordPosition(const BuiltinArgs& args) {
    const double p = args.size() >= 3 ? propertyNumber(args[2]) : 0;
    return p == p ? p : 0;
}

// Whether one character of the disc pattern's game word matches, ignoring
// case the way the pattern's case folding does (long s for s, dotted and
// dotless i for i).
bool foldMatch(char32_t rune, char want) {
    if (rune < 0x80) return (static_cast<char>(rune) | 0x20) == want;
    if (want == 's') return rune == 0x17F;
    if (want == 'i') return rune == 0x130 || rune == 0x131;
    return false;
}

// The disc number of a text that begins with the game word, the digit 1
// or 2 and a colon; 0 otherwise.
int64_t discOf(std::string_view text) {
    static constexpr std::string_view kWord = "brimsal";
    size_t at = 0;
    for (char want : kWord) {
        if (at >= text.size()) return 0;
        const vk::DecodedRune r = vk::DecodeRune(text, at);
        if (!foldMatch(r.rune, want)) return 0;
        at += r.width;
    }
    if (text.size() - at < 2 || (text[at] != '1' && text[at] != '2') || text[at + 1] != ':') return 0;
    return text[at] - '0';
}

Value pathBuiltin(Session* s, helperState& st, const BuiltinArgs& args) {
    const double slot = numArg(args, 1, 0);
    if (args.size() >= 2) {
        if (slot >= 1 && slot <= 8) {
            const std::string t = args[1].String();
            if (slot == std::floor(slot)) st.paths[static_cast<size_t>(slot)] = t;
            if (int64_t disc = discOf(t); disc != 0 && s->OnDiscChange) s->OnDiscChange(disc);
        }
        return Num(0);
    }
    if (slot >= 0 && slot <= 8 && slot == std::floor(slot)) return Str(st.paths[static_cast<size_t>(slot)]);
    return Str("");
}

Value variableBuiltin(Session* s, const BuiltinArgs& args, script::Frame* frame) {
    const std::string name = strArg(args, 1);
    if (args.size() >= 2) {
        // Unlike an assignment this never makes a local.
        if (frame && frame->Locals.Has(name)) {
            frame->Locals.Set(name, args[1]);
        } else {
            s->Interp.SetGlobal(name, args[1]);
        }
        return Num(0);
    }
    return frame ? s->Interp.GetVar(name, *frame) : s->Interp.Globals.Get(name);
}

Value listenerAxis(Session* s, const BuiltinArgs& args) {
    const auto l = s->Listener ? s->Listener() : std::nullopt;
    if (!l) return Num(0);
    const double axis = numArg(args, 1, 1);
    if (axis == 1) return Num(l->X);
    if (axis == 2) return Num(l->Y);
    if (axis == 4) return Num(PackPoint(l->X, l->Y));
    return Num(0);
}

double calcMod(double a, double m) {
    if (m == 0) return 0;
    return std::fmod(std::fmod(a, m) + m, m);
}

// The x (cos) or y (sin) part of a vector of the heading and length, in
// the game's 14-bit fixed point, kept to 16 signed bits.
double calcVect(const BuiltinArgs& args, bool y) {
    const auto h = static_cast<size_t>(static_cast<uint32_t>(int32JS(numArg(args, 1, 0))) & 0xFFu);
    const double c = y ? sin14()[h] : cos14()[h];
    const auto len = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(int32JS(numArg(args, 2, 0)))));
    const double v = std::trunc(static_cast<double>(len) * c / 16384);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(int32JS(v))));
}

// The answer of the text dialog in the form the game keeps its texts: the
// first 255 characters, Mac OS Roman characters as the code points
// U+0080 + k of their byte, anything else beyond ASCII as "?".
std::string gameText(std::string_view answer) {
    std::string out;
    size_t chars = 0;
    for (size_t at = 0; at < answer.size() && chars < 255; ++chars) {
        const vk::DecodedRune r = vk::DecodeRune(answer, at);
        at += r.width;
        if (r.rune < 0x80) {
            out += static_cast<char>(r.rune);
            continue;
        }
        char32_t mapped = U'?';
        for (unsigned k = 0; k < 128; ++k) {
            if (vk::MacRomanChar(static_cast<unsigned char>(0x80 + k)) == r.rune) {
                mapped = 0x80 + k;
                break;
            }
        }
        vk::AppendUTF8(out, mapped);
    }
    return out;
}

Value storedFlag(Value& flag, const BuiltinArgs& args) {
    if (!args.empty()) flag = Num(args[0].Truthy() ? 1 : 0);
    return flag;
}

void registerWordBuiltins(builtinContext c) {
    c.r("findword", c.v([](const BuiltinArgs& args, script::Frame*) {
        return FindWord(strArg(args, 1), strArg(args, 2), wordPosition(args));
    }));
    c.r("putword", [](const BuiltinArgs& args, script::Frame*) -> script::Result {
        auto [text, err] = PutWord(strArg(args, 1), strArg(args, 2), wordPosition(args), strArg(args, 4));
        if (err) return {{}, err};
        return {Str(std::move(text)), {}};
    });
    c.r("stringlength", c.v([](const BuiltinArgs& args, script::Frame*) {
        return Num(static_cast<double>(script::UTF16Length(strArg(args, 1))));
    }));
}

void registerDialogBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("notedialog", c.action([s](const BuiltinArgs& args, script::Frame*) {
        return s->OnNoteDialog ? s->OnNoteDialog(vk::DecodeMacRoman(strArg(args, 1))) : vk::Error();
    }));
    c.r("questiondialog", [s](const BuiltinArgs& args, script::Frame*) -> script::Result {
        if (!s->OnQuestionDialog) return {Num(0), {}};
        auto [yes, err] = s->OnQuestionDialog(vk::DecodeMacRoman(strArg(args, 1)));
        return {Num(yes ? 1 : 0), err};
    });
    c.r("textdialog", [s](const BuiltinArgs& args, script::Frame*) -> script::Result {
        const std::string prompt = vk::DecodeMacRoman(strArg(args, 1));
        const std::string fallback = vk::DecodeMacRoman(strArg(args, 2));
        auto [answer, err] = s->OnTextDialog ? s->OnTextDialog(prompt, fallback)
                                             : vk::Result<std::string>{fallback, {}};
        return {Str(gameText(answer)), err};
    });
    c.r("quit", c.action([s](const BuiltinArgs&, script::Frame*) { return s->OnQuit ? s->OnQuit() : vk::Error(); }));
}

} // namespace

void registerHelperBuiltins(builtinContext c) {
    Session* s = c.s;
    auto st = std::make_shared<helperState>();
    registerWordBuiltins(c);
    c.r("variable", c.v([s](const BuiltinArgs& args, script::Frame* frame) { return variableBuiltin(s, args, frame); }));
    c.r("numtostring", c.v([](const BuiltinArgs& args, script::Frame*) { return Str(Num(numArg(args, 1, 0)).String()); }));
    c.r("lowmemory", c.v([](const BuiltinArgs&, script::Frame*) { return Num(0); }));
    c.r("heapsize", c.v([s](const BuiltinArgs&, script::Frame*) { return Num(s->LowMemory ? 4194304 : 67108864); }));
    for (const bool stage : {true, false}) {
        c.r(stage ? "stageparam" : "setparam", c.v([st, stage](const BuiltinArgs& args, script::Frame*) {
            numberTable& table = stage ? st->stageParams : st->setParams;
            const double key = numArg(args, 1, 0);
            if (args.size() < 2) return table.get(key);
            table.set(key, args[1]);
            return Num(0);
        }));
    }
    for (const char* name : {"cameraxyz", "playerxyz"}) {
        c.r(name, c.v([s](const BuiltinArgs& args, script::Frame*) { return listenerAxis(s, args); }));
    }
    c.r("currentdeg", c.v([s](const BuiltinArgs&, script::Frame*) {
        const auto l = s->Listener ? s->Listener() : std::nullopt;
        return Num(l ? static_cast<double>(static_cast<uint32_t>(int32JS(l->Deg)) & 0xFFu) : -1);
    }));
    c.r("calcdeg", c.v([](const BuiltinArgs& args, script::Frame*) {
        const UnpackedPoint a = UnpackPoint(numArg(args, 1, 0)), b = UnpackPoint(numArg(args, 2, 0));
        return Num(Bearing(b.X - a.X, b.Y - a.Y));
    }));
    c.r("calcmod", c.v([](const BuiltinArgs& args, script::Frame*) {
        return Num(calcMod(numArg(args, 1, 0), numArg(args, 2, 0)));
    }));
    c.r("calcdist", c.v([](const BuiltinArgs& args, script::Frame*) {
        const UnpackedPoint a = UnpackPoint(numArg(args, 1, 0)), b = UnpackPoint(numArg(args, 2, 0));
        return Num(std::floor(0.5 + std::hypot(b.X - a.X, b.Y - a.Y)));
    }));
    c.r("calcvectx", c.v([](const BuiltinArgs& args, script::Frame*) { return Num(calcVect(args, false)); }));
    c.r("calcvecty", c.v([](const BuiltinArgs& args, script::Frame*) { return Num(calcVect(args, true)); }));
    c.r("currentcd", c.v([s](const BuiltinArgs& args, script::Frame*) {
        if (!args.empty()) s->MountedCD = args[0].String();
        return Str(s->MountedCD);
    }));
    registerDialogBuiltins(c);
    c.r("machinetype", c.v([](const BuiltinArgs&, script::Frame*) { return Str("win"); }));
    c.r("freemem", c.v([](const BuiltinArgs&, script::Frame*) { return Num(3145728); }));
    c.r("sysmem", c.v([](const BuiltinArgs&, script::Frame*) { return Num(8388608); }));
    c.r("tick", c.v([s](const BuiltinArgs&, script::Frame*) { return Num(TickOf(s->Exec.Now())); }));
    c.r("frame", c.v([s](const BuiltinArgs&, script::Frame*) { return Num(s->Clock.FrameCounter); }));
    c.r("menuvisible", c.v([st](const BuiltinArgs& args, script::Frame*) { return storedFlag(st->menuVisible, args); }));
    c.r("keyaborts", c.v([st](const BuiltinArgs& args, script::Frame*) { return storedFlag(st->keyAborts, args); }));
    c.r("countbevels", c.v([s](const BuiltinArgs&, script::Frame*) { return Num(CountBevels(*s)); }));
    c.r("path", c.v([s, st](const BuiltinArgs& args, script::Frame*) { return pathBuiltin(s, *st, args); }));
}

} // namespace engine
