// Actor and walk built-ins: open and close casts, ask about and change the
// live actors, and start walks (straight to a star or to coordinates,
// along a star path of the shown set) and turns. A walk built-in only
// records the walk; the scheduler's steps move the actor later.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/engine/setscripts.h"
#include "game/script/text.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

using ActorAccessor = accessor<ActorRef>;

// Where an actor is placed or heads for is far away, unheard.
constexpr double kFarAway = 32000;

double heading8(double x) {
    return static_cast<double>(static_cast<uint32_t>(int32JS(x)) & 0xFFu);
}

double dist3(double ax, double ay, double az, const RoutePoint& b) {
    return std::floor(std::sqrt((b.X - ax) * (b.X - ax) + (b.Y - ay) * (b.Y - ay) + (b.Z - az) * (b.Z - az)));
}

// Empties "curattention" when it names the actor being hidden.
void releaseAttention(Session* s, const std::string& name) {
    const Value current = s->Interp.Globals.Has("curattention") ? s->Interp.Globals.Get("curattention") : Num(0);
    if (!name.empty() && vk::ToLower(name) == vk::ToLower(current.String())) s->Interp.SetGlobal("curattention", Str(""));
}

void placeActorOnStar(const builtinContext& c, ActorInstance& a, const Value& v) {
    const std::string name = v.String();
    const std::optional<vk::Actor> star = c.star(name);
    if (star) {
        a.WorldX = static_cast<double>(star->PositionX);
        a.WorldY = static_cast<double>(star->PositionZ);
        a.WorldZ = static_cast<double>(star->PositionY);
        a.Deg = static_cast<double>(static_cast<uint64_t>(star->Rotation8) & 0xFFu);
        a.WorldSpace = true;
    }
    a.StarName = vk::ToLower(name);
    a.StarPending = !star && a.StarName.find('.') != std::string::npos;
}

script::Result listenerDistance(Session* s, const std::string& name) {
    ActorRef a = s->Dispatch.Actors->Get(name);
    const auto listener = s->Listener ? s->Listener() : std::nullopt;
    if (!a || !a->Visible || !listener || !s->SetVisible || ConversationShowing(*s)) return {Num(kFarAway), {}};
    if (const auto camera = s->ActiveCamera ? s->ActiveCamera() : std::nullopt) {
        auto [on, err] = s->Dispatch.Actors->OnScreen(*a, *camera);
        if (err) return {{}, err};
        if (!on) return {Num(kFarAway), {}};
    }
    return {Num(std::floor(0.5 + std::hypot(a->WorldX - listener->X, a->WorldY - listener->Y))), {}};
}

Value actorXYZ(Session* s, const BuiltinArgs& args, bool world) {
    ActorRef a = s->Dispatch.Actors->Get(strArg(args, 1));
    if (!a || args.size() < 2) return Num(0);
    if (args.size() == 2) {
        const double sel = args[1].Num();
        if (!world) return Num(sel == 2 ? a->AnchorY : a->AnchorX);
        if (sel == 1) return Num(a->WorldX);
        if (sel == 2) return Num(a->WorldY);
        if (sel == 3) return Num(a->WorldZ);
        if (sel == 4) return Num(PackPoint(a->WorldX, a->WorldY));
        return Num(0);
    }
    if (!world) {
        a->AnchorX = args[1].Num();
        a->AnchorY = args[2].Num();
        a->WorldSpace = false;
        return Num(0);
    }
    a->WorldX = args[1].Num();
    a->WorldY = args[2].Num();
    a->WorldZ = numArg(args, 4, 0);
    a->WorldSpace = true;
    a->StarPending = false;
    return Num(0);
}

// Two or more comma-separated parts, each an optional minus sign and
// decimal digits once trimmed.
std::optional<std::vector<double>> coordinates(const std::string& target) {
    std::vector<double> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = target.find(',', from);
        const std::string_view part =
            script::TrimSpace(std::string_view(target).substr(from, at == std::string::npos ? at : at - from));
        const size_t digits = part.starts_with('-') ? 1 : 0;
        if (part.size() <= digits) return std::nullopt;
        for (size_t i = digits; i < part.size(); ++i) {
            if (part[i] < '0' || part[i] > '9') return std::nullopt;
        }
        parts.push_back(std::strtod(std::string(part).c_str(), nullptr));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (parts.size() < 2) return std::nullopt;
    return parts;
}

void walkToStar(const builtinContext& c, const BuiltinArgs& args) {
    Session* s = c.s;
    const std::string name = strArg(args, 1), target = strArg(args, 2);
    const std::optional<vk::Actor> star = c.star(target);
    ActorRef a = s->Dispatch.Actors->Get(name);
    if (!star && a) {
        if (auto xyz = coordinates(target)) {
            a->StarName = "walktoxyz";
            s->Scheduler->StartWalk(name, "custom", (*xyz)[0], (*xyz)[1], xyz->size() > 2 ? (*xyz)[2] : 0);
            return;
        }
    }
    if (a && star) {
        a->StarName = "defer";
        s->Scheduler->StartWalk(name, vk::ToLower(target), static_cast<double>(star->PositionX),
                                static_cast<double>(star->PositionZ), static_cast<double>(star->PositionY));
        return;
    }
    c.log("walktostar: " + name + " -> \"" + target + "\" not found");
}

vk::Result<bool> startPathWalk(const builtinContext& c, ActorInstance& a, const std::string& name,
                               const std::string& from, const std::string& to) {
    Session* s = c.s;
    const vk::Set* set = s->CurrentBinding ? s->CurrentBinding->Set.get() : nullptr;
    if (!set) return {false, {}};
    const bool resume = from == "resume";
    const vk::StarPath* path = nullptr;
    bool reversed = false;
    for (const vk::StarPath& p : set->StarPaths) {
        const std::string a1 = vk::ToLower(p.A), b1 = vk::ToLower(p.B);
        const bool match = resume ? (a1 == to || b1 == to) : ((a1 == from && b1 == to) || (b1 == from && a1 == to));
        if (match) {
            path = &p;
            reversed = a1 == to;
            break;
        }
    }
    if (!path || !set->File) return {false, {}};
    auto [points, err] = vk::ReadStarPath(*set->File, path->Container, set->Version);
    if (err) return {false, err};
    std::vector<RoutePoint> route;
    for (const vk::StarPathPoint& p : points) {
        route.push_back({static_cast<double>(p.X), static_cast<double>(p.Z), static_cast<double>(p.Y),
                         static_cast<double>(p.FromPrev)});
    }
    if (reversed && !route.empty()) {
        // Stored from the destination end: walk it backwards, each distance
        // moving to the point that now follows it.
        std::reverse(route.begin(), route.end());
        for (size_t i = route.size() - 1; i >= 1; --i) route[i].FromPrev = route[i - 1].FromPrev;
        route[0].FromPrev = 0;
    }
    if (resume && route.size() >= 2) route = resumeRoute(route, a.WorldX, a.WorldY, a.WorldZ);
    if (route.size() < 2) return {false, {}};
    a.StarName = "walkonpath";
    s->Scheduler->StartWalkPath(name, route, to);
    return {true, {}};
}

vk::Error walkOnPath(const builtinContext& c, const BuiltinArgs& args) {
    Session* s = c.s;
    const std::string name = strArg(args, 1);
    const std::string from = vk::ToLower(strArg(args, 2)), to = vk::ToLower(strArg(args, 3));
    ActorRef a = s->Dispatch.Actors->Get(name);
    if (!a) return {};
    const std::optional<vk::Actor> dest = c.star(to);
    if (!dest) {
        c.log("walkonpath: star \"" + strArg(args, 3) + "\" not found");
        return {};
    }
    auto [started, err] = startPathWalk(c, *a, name, from, to);
    if (err || started) return err;
    a->StarName = "defer";
    if (from != "resume") {
        if (const std::optional<vk::Actor> origin = c.star(from)) {
            a->WorldX = static_cast<double>(origin->PositionX);
            a->WorldY = static_cast<double>(origin->PositionZ);
            a->WorldZ = static_cast<double>(origin->PositionY);
        }
    }
    s->Scheduler->StartWalk(name, to, static_cast<double>(dest->PositionX), static_cast<double>(dest->PositionZ),
                            static_cast<double>(dest->PositionY));
    return {};
}

Value walkDest(Session* s, const BuiltinArgs& args) {
    const Walk* w = s->Scheduler->Walks.Find(vk::ToLower(strArg(args, 1)));
    if (!w) return Str("None");
    return Str(w->ArriveStar ? *w->ArriveStar : std::string("custom"));
}

ActorAccessor::SetterFn actorSetter(std::function<void(ActorInstance&, const Value&)> fn) {
    return [fn = std::move(fn)](const ActorRef& a, const Value& v, const std::string&, script::Frame*) {
        fn(*a, v);
        return vk::Error();
    };
}

void registerActorQueries(builtinContext c) {
    Session* s = c.s;
    std::shared_ptr<ActorRuntime> actors = s->Dispatch.Actors;
    c.r("opencastfile", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(s->OpenCastFile(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("closecastfile", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->CloseCastFile(strArg(args, 1));
        return vk::Error();
    }));
    c.r("actorexists", c.v([actors](const BuiltinArgs& args, script::Frame*) {
        return Num(actors->Get(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("actordist", [s, actors](const BuiltinArgs& args, script::Frame*) -> script::Result {
        if (args.size() < 2) return listenerDistance(s, strArg(args, 1));
        if (ActorRef a = actors->Get(strArg(args, 1))) a->Dist = args[1].Num();
        return {Num(0), {}};
    });
    c.r("actorinstance", c.action([s, actors](const BuiltinArgs& args, script::Frame*) {
        const std::string source = strArg(args, 1), copy = strArg(args, 2);
        if (copy.empty() || actors->Get(copy)) return vk::Error();
        actors->Instance(source, copy);
        if (actors->Get(copy)) s->InstanceCastScript(source, copy);
        return vk::Error();
    }));
    c.r("actordelete", c.action([s, actors](const BuiltinArgs& args, script::Frame*) {
        actors->Remove(strArg(args, 1));
        s->DropInstancedScript(strArg(args, 1));
        return vk::Error();
    }));
}

void registerActorAccessors(builtinContext c) {
    Session* s = c.s;
    std::shared_ptr<ActorRuntime> actors = s->Dispatch.Actors;
    auto make = [actors](Value fallback, ActorAccessor::GetterFn get, ActorAccessor::SetterFn set) {
        return ActorAccessor{[actors](const std::string& name) { return actors->Get(name); }, std::move(fallback),
                             std::move(get), std::move(set)}
            .body();
    };
    auto number = [&make](double ActorInstance::*field) {
        return make(Num(0), [field](const ActorRef& a) { return Num((*a).*field); },
                    actorSetter([field](ActorInstance& a, const Value& v) { a.*field = v.Num(); }));
    };
    c.r("actorvisible", make(Num(0), [](const ActorRef& a) { return Num(a->Visible ? 1 : 0); },
                             [s](const ActorRef& a, const Value& v, const std::string& name, script::Frame*) {
                                 a->Visible = v.Truthy();
                                 if (!a->Visible) releaseAttention(s, name);
                                 return vk::Error();
                             }));
    c.r("actorhide", c.action([s, actors](const BuiltinArgs& args, script::Frame*) {
        const std::string name = strArg(args, 1);
        if (ActorRef a = actors->Get(name)) {
            a->Visible = false;
            releaseAttention(s, name);
        }
        return vk::Error();
    }));
    c.r("actorset", make(Str(""), [](const ActorRef& a) { return Str(a->SetName); },
                         actorSetter([](ActorInstance& a, const Value& v) { a.SetName = vk::ToLower(v.String()); })));
    c.r("actorxyz", c.v([s](const BuiltinArgs& args, script::Frame*) { return actorXYZ(s, args, true); }));
    c.r("actorxy", c.v([s](const BuiltinArgs& args, script::Frame*) { return actorXYZ(s, args, false); }));
    c.r("actoris3d", make(Num(0), [](const ActorRef& a) { return Num(a->WorldSpace ? 1 : 0); },
                          actorSetter([](ActorInstance& a, const Value& v) { a.WorldSpace = v.Truthy(); })));
    c.r("actorstar", make(Str(""), [](const ActorRef& a) { return Str(a->StarName); },
                          actorSetter([c](ActorInstance& a, const Value& v) { placeActorOnStar(c, a, v); })));
    c.r("actordeg", make(Num(0), [](const ActorRef& a) { return Num(a->Deg); },
                         actorSetter([](ActorInstance& a, const Value& v) { a.Deg = heading8(v.Num()); })));
    c.r("actorpose", make(Str(""), [](const ActorRef& a) { return Str(a->PoseName); },
                          actorSetter([](ActorInstance& a, const Value& v) {
                              a.PoseName = vk::ToLower(v.String());
                              a.Step = 0;
                          })));
    c.r("actorscale", number(&ActorInstance::Scale));
    c.r("actorzclip", number(&ActorInstance::Zclip));
    c.r("actorspeed", number(&ActorInstance::Speed));
    c.r("actorturn", number(&ActorInstance::Turn));
    c.r("actorvalue", make(Num(0), [](const ActorRef& a) { return a->Value; },
                           actorSetter([](ActorInstance& a, const Value& v) { a.Value = v; })));
    c.r("actorowner", make(Str(""), [](const ActorRef& a) { return a->Owner; },
                           actorSetter([](ActorInstance& a, const Value& v) { a.Owner = v; })));
}

void registerWalkBuiltins(builtinContext c) {
    Session* s = c.s;
    std::shared_ptr<ActorRuntime> actors = s->Dispatch.Actors;
    std::shared_ptr<Scheduler> sched = s->Scheduler;
    c.r("countactors", c.v([actors](const BuiltinArgs&, script::Frame*) { return Num(static_cast<double>(actors->Actors.Len())); }));
    c.r("indextoactor", c.v([actors](const BuiltinArgs& args, script::Frame*) {
        const auto i = listIndex(numArg(args, 1, 0), actors->Actors.Len());
        return Str(i ? actors->Actors.Keys()[*i] : std::string());
    }));
    c.r("countcasts", c.v([actors](const BuiltinArgs&, script::Frame*) { return Num(static_cast<double>(actors->Casts.Len())); }));
    c.r("indextocast", c.v([actors](const BuiltinArgs& args, script::Frame*) {
        const auto i = listIndex(numArg(args, 1, 0), actors->Casts.Len());
        return Str(i ? actors->Casts.Keys()[*i] : std::string());
    }));
    c.r("walktostar", c.action([c](const BuiltinArgs& args, script::Frame*) {
        walkToStar(c, args);
        return vk::Error();
    }));
    c.r("walktoxyz", c.action([s, actors](const BuiltinArgs& args, script::Frame*) {
        const std::string name = strArg(args, 1);
        if (ActorRef a = actors->Get(name)) {
            a->StarName = "walktoxyz";
            s->Scheduler->StartWalk(name, "custom", numArg(args, 2, 0), numArg(args, 3, 0), numArg(args, 4, 0));
        }
        return vk::Error();
    }));
    c.r("walkonpath", c.action([c](const BuiltinArgs& args, script::Frame*) { return walkOnPath(c, args); }));
    c.r("iswalk", c.v([sched](const BuiltinArgs& args, script::Frame*) {
        return Num(!args.empty() && sched->IsWalk(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("stopwalk", c.action([sched](const BuiltinArgs& args, script::Frame*) {
        if (!args.empty()) sched->StopWalk(strArg(args, 1));
        return vk::Error();
    }));
    c.r("pausewalk", c.action([sched](const BuiltinArgs& args, script::Frame*) {
        if (!args.empty()) sched->PauseWalk(strArg(args, 1), args.size() < 2 || args[1].Truthy());
        return vk::Error();
    }));
    c.r("countwalks", c.v([sched](const BuiltinArgs&, script::Frame*) { return Num(static_cast<double>(sched->Walks.Len())); }));
    c.r("indextowalk", c.v([sched](const BuiltinArgs& args, script::Frame*) {
        const auto i = listIndex(numArg(args, 1, 0), sched->Walks.Len());
        return Str(i ? sched->Walks.Keys()[*i] : std::string());
    }));
    c.r("walkdest", c.v([s](const BuiltinArgs& args, script::Frame*) { return walkDest(s, args); }));
    c.r("turntodeg", c.action([s, actors](const BuiltinArgs& args, script::Frame*) {
        if (actors->Get(strArg(args, 1))) s->Scheduler->StartTurn(strArg(args, 1), numArg(args, 2, 0));
        return vk::Error();
    }));
}

} // namespace

std::vector<RoutePoint> resumeRoute(const std::vector<RoutePoint>& route, double x, double y, double z) {
    size_t nearest = 0;
    double best = 0;
    for (size_t i = 0; i < route.size(); ++i) {
        const double d = dist3(x, y, z, route[i]);
        // A later point must be strictly nearer to win.
        if (i == 0 || d < best) nearest = i, best = d;
    }
    if (nearest + 1 == route.size()) nearest = route.size() - 2;
    std::vector<RoutePoint> out(route.begin() + static_cast<std::ptrdiff_t>(nearest), route.end());
    out[0] = {x, y, z, 0};
    for (size_t i = 1; i < out.size(); ++i) out[i].FromPrev = dist3(out[i - 1].X, out[i - 1].Y, out[i - 1].Z, out[i]);
    return out;
}

void registerActorBuiltins(builtinContext c) {
    c.s->Interp.WatchGlobals["curattention"] = true;
    registerActorQueries(c);
    registerActorAccessors(c);
    registerWalkBuiltins(c);
}

} // namespace engine
