// Cursor, log and timing built-ins: the cursor name, "msg: " log lines,
// waits in ticks, and the scheduler's loops, crickets and sound loops.
// One tick is a sixtieth of a second: n ticks are n × 50 / 3 ms.
#include <cmath>

#include "game/engine/builtins.h"
#include "game/engine/effects.h"
#include "game/engine/session.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

constexpr double kTimingTickMS = 50.0 / 3.0;
// The game clock's frame rate when the script's value has none to give.
constexpr double kDefaultFrameTicks = 3;

bool truthArg(const BuiltinArgs& args, size_t position, bool fallback) {
    return args.size() >= position ? args[position - 1].Truthy() : fallback;
}

// A cricket name given as any value; "all" when absent.
std::string cricketArg(const BuiltinArgs& args) {
    return args.empty() ? std::string("all") : args[0].String();
}

vk::Error forceUpdate(Session* s, Task& t, script::Frame* frame) {
    if (!s->HasRealFrames) {
        if (vk::Error err = s->TickTime(s->Exec.Now() + 3 * kTimingTickMS)) return err;
        s->NextFrame(t);
        return {};
    }
    ++s->RealYieldSeq;
    const double start = TickOf(s->Exec.Now());
    // A rate that is not finite has no whole number of ticks: an infinite
    // one would never end the wait.
    const double rate = std::isfinite(s->Clock.FrameRate) ? s->Clock.FrameRate : kDefaultFrameTicks;
    const double frames = std::max(1.0, std::floor(rate + 0.5));
    const std::string me = frame ? frame->Context.Me : std::string();
    do {
        t.NextFrame();
        s->Scheduler->PumpFrameLoops(me);
    } while (TickOf(s->Exec.Now()) < start + frames);
    return {};
}

} // namespace

void registerCursorBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("cursor", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->CursorName = strArg(args, 1);
        return vk::Error();
    }));
    c.r("message", c.action([c](const BuiltinArgs& args, script::Frame*) {
        std::string line = "msg: ";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i > 0) line += ' ';
            line += args[i].String();
        }
        c.log(line);
        return vk::Error();
    }));
}

void registerTimingBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("delay", c.action([c](const BuiltinArgs& args, script::Frame*) {
        auto [t, err] = c.task();
        if (err) return err;
        // NaN would make a wait that no clock time ever satisfies.
        const double n = numArg(args, 1, 0);
        t->Sleep(n == n ? n * kTimingTickMS : 0);
        return vk::Error();
    }));
    c.r("makeloop", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->MakeLoop(strArg(args, 1), strArg(args, 2), strArg(args, 3), numArg(args, 4, 1));
        return vk::Error();
    }));
    c.r("stoploop", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->StopLoop(strArg(args, 1), strArg(args, 2));
        return vk::Error();
    }));
    c.r("pauseloop", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->PauseLoop(strArg(args, 1), strArg(args, 2), truthArg(args, 3, true));
        return vk::Error();
    }));
    c.r("isloop", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(s->Scheduler->IsLoop(strArg(args, 1), strArg(args, 2)) ? 1 : 0);
    }));
    c.r("countloops", c.v([s](const BuiltinArgs&, script::Frame*) {
        return Num(static_cast<double>(s->Scheduler->Loops.size()));
    }));
    c.r("indextoloop", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const auto& loops = s->Scheduler->Loops;
        const auto i = listIndex(numArg(args, 1, 0), loops.size());
        return Str(i ? loops[*i]->Name : std::string());
    }));
    c.r("makecricket", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->MakeCricket(strArg(args, 1), numArg(args, 2, 0), numArg(args, 3, 0), numArg(args, 4, 1),
                                  numArg(args, 5, 0), numArg(args, 6, -1));
        return vk::Error();
    }));
    c.r("stopcricket", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->StopCricket(cricketArg(args));
        return vk::Error();
    }));
    c.r("pausecricket", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->PauseCricket(cricketArg(args), truthArg(args, 2, true));
        return vk::Error();
    }));
    c.r("iscricket", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(s->Scheduler->IsCricket(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("countcrickets", c.v([s](const BuiltinArgs&, script::Frame*) {
        return Num(static_cast<double>(s->Scheduler->Crickets.size()));
    }));
    c.r("indextocricket", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const auto& crickets = s->Scheduler->Crickets;
        const auto i = listIndex(numArg(args, 1, 0), crickets.size());
        return Str(i ? crickets[*i]->Name : std::string());
    }));
    c.r("soundloop", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->Scheduler->SoundLoop(strArg(args, 1), truthArg(args, 2, true));
        return vk::Error();
    }));
    c.r("forceupdate", c.action([c](const BuiltinArgs&, script::Frame* frame) {
        auto [t, err] = c.task();
        if (err) return err;
        return forceUpdate(c.s, *t, frame);
    }));
}

} // namespace engine
