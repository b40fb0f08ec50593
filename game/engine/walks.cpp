#include <algorithm>
#include <cmath>

#include "game/engine/executor.h"
#include "game/engine/geometry.h"
#include "game/engine/scheduler.h"
#include "game/vk/text.h"

namespace engine {

namespace {

uint32_t Heading(double x) {
    return static_cast<uint32_t>(int32JS(x)) & 0xFF;
}

double Round(double x) {
    return std::floor(x + 0.5);
}

void StandStill(WalkActor& a) {
    if (a.PoseName != "walk") return;
    a.PoseName = "stand";
    a.Step = 0;
}

} // namespace

double stepDegree(double c, double t, double rate) {
    const double r = std::max(1.0, std::fabs(std::trunc(rate)));
    const uint32_t e = Heading(t - c);
    if (e == 0 || r >= e || r >= 256 - e) return t;
    return Heading(e >= 128 ? c - r : c + r);
}

std::optional<WalkActor> Scheduler::findActor(const std::string& key) const {
    if (!Actors) return std::nullopt;
    return Actors->Find(key);
}

void Scheduler::sendToActor(const std::string& name, const std::string& event) {
    Host->Track("actor " + event, false, [this, name, event](Task& task) {
        return Host->SendEvent(task, "sendtoactor", name, event, "walk");
    });
}

void Scheduler::StartWalk(const std::string& actor, std::optional<std::string> star, double x, double y,
                          double z) {
    const std::string key = vk::ToLower(actor);
    std::optional<WalkActor> a = findActor(key);
    if (!a) return;
    engine::Walk w;
    w.SX = a->WorldX;
    w.SY = a->WorldY;
    w.SZ = a->WorldZ;
    w.DX = x - a->WorldX;
    w.DY = y - a->WorldY;
    w.DZ = z - a->WorldZ;
    w.Dist = std::max(1.0, std::floor(std::sqrt(w.DX * w.DX + w.DY * w.DY + w.DZ * w.DZ)));
    w.ArriveStar = std::move(star);
    w.TurnTo = Bearing(w.DX, w.DY);
    Walks.Set(key, std::move(w));
}

void Scheduler::StartWalkPath(const std::string& actor, const std::vector<RoutePoint>& route,
                              std::optional<std::string> star) {
    if (route.empty()) return;
    if (route.size() == 1) {
        StartWalk(actor, std::move(star), route[0].X, route[0].Y, route[0].Z);
        return;
    }
    const std::string key = vk::ToLower(actor);
    std::optional<WalkActor> a = findActor(key);
    if (!a) return;
    engine::Walk w;
    w.SX = a->WorldX;
    w.SY = a->WorldY;
    w.SZ = a->WorldZ;
    double cum = 0;
    for (size_t i = 0; i < route.size(); ++i) {
        if (i > 0) cum += route[i].FromPrev;
        w.Path.push_back(WalkPoint{route[i].X, route[i].Y, route[i].Z, cum});
    }
    w.DX = w.DY = w.DZ = 0;
    w.Dist = std::max(1.0, std::floor(cum));
    w.ArriveStar = std::move(star);
    w.TurnTo = Bearing(route[1].X - route[0].X, route[1].Y - route[0].Y);
    Walks.Set(key, std::move(w));
}

void Scheduler::StartTurn(const std::string& actor, double heading) {
    const std::string key = vk::ToLower(actor);
    std::optional<WalkActor> a = findActor(key);
    if (!a) return;
    const uint32_t target = Heading(heading);
    if (target == Heading(a->Deg)) return;
    if (Walks.Has(key)) {
        // A walking actor faces the new heading at once; its walk goes on.
        a->Deg = target;
        Actors->Store(key, *a);
        return;
    }
    engine::Walk w;
    w.SX = a->WorldX;
    w.SY = a->WorldY;
    w.SZ = a->WorldZ;
    w.ArriveStar = a->StarName;
    w.TurnTo = target;
    w.TurnOnly = true;
    Walks.Set(key, std::move(w));
}

bool Scheduler::RestoreWalk(const std::string& actor, const engine::Walk& walk) {
    const std::string key = vk::ToLower(actor);
    if (!findActor(key)) return false;
    engine::Walk w = walk;
    w.Dist = std::max(1.0, w.Dist);
    Walks.Set(key, std::move(w));
    return true;
}

void Scheduler::StopWalk(const std::string& actor) {
    const std::string key = vk::ToLower(actor);
    if (!Walks.Has(key)) return;
    Walks.Delete(key);
    if (std::optional<WalkActor> a = findActor(key)) {
        StandStill(*a);
        Actors->Store(key, *a);
    }
}

void Scheduler::PauseWalk(const std::string& actor, bool paused) {
    if (engine::Walk* w = Walks.Find(vk::ToLower(actor))) w->Paused = paused;
}

bool Scheduler::IsWalk(const std::string& actor) const {
    return Walks.Has(vk::ToLower(actor));
}

void Scheduler::serviceWalks() {
    // A copy of the keys: walks ended during the pass do not disturb it.
    const std::vector<std::string> keys = Walks.Keys();
    std::vector<std::string> arrived;
    for (const std::string& key : keys) {
        engine::Walk* w = Walks.Find(key);
        if (w == nullptr || w->Paused) continue;
        std::optional<WalkActor> a = findActor(key);
        if (!a) {
            Walks.Delete(key);
            continue;
        }

        if (w->TurnTo) {
            const double target = *w->TurnTo;
            a->Deg = stepDegree(a->Deg, target, a->Turn);
            Actors->Store(key, *a);
            if (a->Deg != target) continue;
            if (w->TurnOnly) {
                Walks.Delete(key);
            } else {
                w->TurnTo.reset();
                sendToActor(key, "endturn");
            }
            continue; // no move in the step that finishes the turn
        }

        w->Progress += std::max(1.0, a->Speed);
        const double f = std::min(1.0, w->Progress / w->Dist);
        if (w->Path.size() < 2) {
            a->WorldX = Round(w->SX + f * w->DX);
            a->WorldY = Round(w->SY + f * w->DY);
            a->WorldZ = Round(w->SZ + f * w->DZ);
        } else {
            const std::vector<WalkPoint>& p = w->Path;
            const double b = f * p.back().Cum;
            size_t k = 1;
            while (k < p.size() - 1 && b > p[k].Cum) ++k;
            const double span = p[k].Cum - p[k - 1].Cum;
            const double g = span > 0 ? std::clamp((b - p[k - 1].Cum) / span, 0.0, 1.0) : 1.0;
            a->WorldX = Round(p[k - 1].X + g * (p[k].X - p[k - 1].X));
            a->WorldY = Round(p[k - 1].Y + g * (p[k].Y - p[k - 1].Y));
            a->WorldZ = Round(p[k - 1].Z + g * (p[k].Z - p[k - 1].Z));
            a->Deg = Bearing(p[k].X - p[k - 1].X, p[k].Y - p[k - 1].Y);
        }
        if (f >= 1) {
            if (w->ArriveStar) a->StarName = *w->ArriveStar;
            Walks.Delete(key); // w is gone from here on
            StandStill(*a);
            arrived.push_back(key);
        }
        Actors->Store(key, *a);
    }
    for (const std::string& name : arrived) {
        if (Host->HasHandler("actor", name, "endwalk")) sendToActor(name, "endwalk");
    }
}

} // namespace engine
