// Pointer built-ins: packed screen points, the pointer and its button, hit
// tests of actors, the room, the stage, click regions and props, the input
// queue, and texts drawn over the frame.
#include <algorithm>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;

namespace {

// How long stilldown lets game time pass before it answers.
constexpr double kStillDownSleepMS = 16;

UnpackedPoint pointArg(const BuiltinArgs& args, int64_t position) {
    return UnpackPoint(numArg(args, position, 0));
}

void drawString(Session* s, const BuiltinArgs& args) {
    const UnpackedPoint p = pointArg(args, 2);
    TextOverlay entry{vk::DecodeMacRoman(strArg(args, 1)), p.X, p.Y, numArg(args, 3, 0), numArg(args, 4, 12)};
    for (TextOverlay& t : s->TextOverlay) {
        if (t.X == entry.X && t.Y == entry.Y && t.Size == entry.Size) {
            t = std::move(entry);
            return;
        }
    }
    s->TextOverlay.push_back(std::move(entry));
}

bool pointInButton(Session* s, const BuiltinArgs& args) {
    const auto region = s->StageCtrl->FlatRegion(strArg(args, 1), strArg(args, 2));
    if (!region) return false;
    const UnpackedPoint p = pointArg(args, 3);
    return static_cast<double>(region->Left) <= p.X && p.X <= static_cast<double>(region->Right) &&
           static_cast<double>(region->Top) <= p.Y && p.Y <= static_cast<double>(region->Bottom);
}

// The prop's current sprite rectangle at its screen anchor, right and
// bottom edges excluded; visibility and transparency are not consulted.
vk::Result<bool> pointInProp(Session* s, const BuiltinArgs& args) {
    PropRef prop = s->Dispatch.Props->Get(vk::ToLower(strArg(args, 1)));
    if (!prop) return {false, {}};
    const vk::PropState* state = prop->State();
    if (!state || state->Frames.empty()) return {false, {}};
    const int64_t i = std::min(prop->FrameIdx, static_cast<int64_t>(state->Frames.size()) - 1);
    if (i < 0) return {false, {}};
    auto [sprite, err] = prop->frame(*state, i);
    if (err || !sprite) return {false, err};
    const double left = prop->AnchorX - static_cast<double>(sprite->PosXraw);
    const double top = prop->AnchorY - static_cast<double>(sprite->PosYraw);
    const UnpackedPoint p = pointArg(args, 2);
    return {left <= p.X && p.X < left + static_cast<double>(sprite->Width) && top <= p.Y &&
                p.Y < top + static_cast<double>(sprite->Height),
            {}};
}

} // namespace

void registerPointerBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("makepoint", c.v([](const BuiltinArgs& args, script::Frame*) {
        return Num(PackPoint(numArg(args, 1, 0), numArg(args, 2, 0)));
    }));
    c.r("pointx", c.v([](const BuiltinArgs& args, script::Frame*) { return Num(pointArg(args, 1).X); }));
    c.r("pointy", c.v([](const BuiltinArgs& args, script::Frame*) { return Num(pointArg(args, 1).Y); }));
    c.r("mouse", c.v([s](const BuiltinArgs&, script::Frame*) { return Num(PackPoint(s->PointerX, s->PointerY)); }));
    c.r("hittest", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const UnpackedPoint p = pointArg(args, 1);
        HitTarget hit = s->HitTestAt ? s->HitTestAt(p.X, p.Y) : HitTarget{};
        s->LastResult = hit.Type;
        return Str(hit.Name);
    }));
    c.r("result", c.v([s](const BuiltinArgs&, script::Frame*) { return Str(s->LastResult); }));
    c.r("pointinactor", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const UnpackedPoint p = pointArg(args, 2);
        const HitTarget hit = s->HitTestAt ? s->HitTestAt(p.X, p.Y) : HitTarget{};
        return Num(hit.Type == "actor" && vk::ToLower(hit.Name) == vk::ToLower(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("pointinset", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const UnpackedPoint p = pointArg(args, 1);
        return Num(s->PointInSet && s->PointInSet(p.X, p.Y) ? 1 : 0);
    }));
    c.r("pointinstage", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const UnpackedPoint p = pointArg(args, 1);
        return Num(s->PointInStage && s->PointInStage(p.X, p.Y) ? 1 : 0);
    }));
    c.r("button", [c](const BuiltinArgs&, script::Frame*) -> script::Result {
        c.s->lastInputPoll = c.s->Exec.Now();
        if (vk::Error err = c.yieldFrame()) return {{}, err};
        return {Num(c.s->PointerDown ? 1 : 0), {}};
    });
    c.r("flushevents", c.action([s](const BuiltinArgs&, script::Frame*) {
        s->Events.Flush();
        return vk::Error();
    }));
    c.r("mousedown", c.v([](const BuiltinArgs& args, script::Frame*) { return Num(numArg(args, 1, 0)); }));
    c.r("drawstring", c.action([s](const BuiltinArgs& args, script::Frame*) {
        drawString(s, args);
        return vk::Error();
    }));
    c.r("stringwidth", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(s->TextWidth(vk::DecodeMacRoman(strArg(args, 1)), numArg(args, 3, 12)));
    }));
    c.r("stilldown", [c](const BuiltinArgs&, script::Frame*) -> script::Result {
        auto [t, err] = c.task();
        if (err) return {{}, err};
        c.s->lastInputPoll = c.s->Exec.Now();
        t->Sleep(kStillDownSleepMS);
        if (c.s->HasRealFrames) ++c.s->RealYieldSeq;
        return {Num(c.s->PointerDown ? 1 : 0), {}};
    });
    c.r("pointinbutton", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(pointInButton(s, args) ? 1 : 0);
    }));
    c.r("pointinprop", [s](const BuiltinArgs& args, script::Frame*) -> script::Result {
        auto [in, err] = pointInProp(s, args);
        if (err) return {{}, err};
        return {Num(in ? 1 : 0), {}};
    });
}

} // namespace engine
