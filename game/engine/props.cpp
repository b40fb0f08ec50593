#include "game/engine/props.h"

#include <algorithm>
#include <cmath>

#include "game/engine/cached_frame.h"
#include "game/vk/text.h"

namespace engine {

namespace {

PropRef newProp(std::string name, const vk::PropGroup* group, std::shared_ptr<LoadedShop> shop) {
    auto p = std::make_shared<PropInstance>();
    p->Name = std::move(name);
    p->Group = group;
    p->Shop = std::move(shop);
    return p;
}

} // namespace

bool PropRuntime::hasFrames(const PropInstance& p) {
    const vk::PropState* s = p.State();
    return s && !s->Frames.empty();
}

std::shared_ptr<LoadedShop> PropRuntime::AddShop(std::string_view name,
                                                 std::shared_ptr<const vk::Shop> shop) {
    auto loaded = std::make_shared<LoadedShop>();
    loaded->Name = vk::ToLower(name);
    loaded->Shp = std::move(shop);
    if (loaded->Shp) loaded->Sprites.file = loaded->Shp->File;
    Shops.Set(loaded->Name, loaded);
    if (!loaded->Shp) return loaded;
    for (const vk::PropGroup& g : loaded->Shp->Groups) {
        loaded->groupIDs[&g] = NextDrawID();
        std::vector<std::string>& keys = loaded->stateKeys[&g];
        for (const vk::PropState& s : g.States) keys.push_back(vk::ToLower(s.Identifier));
        // A prop of the same name is replaced in its place.
        Props.Set(vk::ToLower(g.Name), newProp(g.Name, &g, loaded));
    }
    return loaded;
}

void PropRuntime::RemoveShop(std::string_view name) {
    const std::string key = vk::ToLower(name);
    const std::shared_ptr<LoadedShop> shop = Shops.Get(key);
    if (!shop) return;
    Shops.Delete(key);
    std::vector<std::string> gone;
    Props.All([&](std::string_view k, const PropRef& p) {
        if (p->Shop == shop) gone.emplace_back(k);
    });
    for (const std::string& k : gone) Props.Delete(k);
}

void PropRuntime::Remove(std::string_view name) {
    Props.Delete(vk::ToLower(name));
}

PropRef PropRuntime::Get(std::string_view name) const {
    return Props.Get(vk::ToLower(name));
}

void PropRuntime::Instance(std::string_view source, std::string_view newName) {
    const PropRef src = Get(source);
    const std::string key = vk::ToLower(newName);
    if (!src || Props.Has(key)) return;
    PropRef p = newProp(std::string(newName), src->Group, src->Shop);
    p->Visible = src->Visible;
    p->StateName = src->StateName;
    p->SetName = src->SetName;
    p->Deg = src->Deg;
    p->Dist = src->Dist;
    p->WorldSpace = src->WorldSpace;
    p->Directional = src->Directional;
    Props.Set(key, std::move(p));
}

int64_t PropRuntime::SettleStars(std::span<const StarPoint> points, bool version1) {
    int64_t placed = 0;
    Props.All([&](std::string_view, const PropRef& ref) {
        PropInstance& p = *ref;
        if (!p.StarPending || p.SetName != CurrentSet) return;
        auto it = std::find_if(points.begin(), points.end(),
                               [&](const StarPoint& s) { return vk::ToLower(s.Identifier) == p.StarName; });
        if (it == points.end()) return;
        p.WorldSpace = true;
        p.FrameOrder.reset();
        p.FrameLocked = false;
        p.DegVariants = false;
        if (version1 && p.Scale == 0) p.Scale = 1000;
        // The set file stores height second; the world keeps it in Z.
        p.WorldX = it->PositionX;
        p.WorldY = it->PositionZ;
        p.WorldZ = it->PositionY;
        p.StarPending = false;
        ++placed;
    });
    return placed;
}

void PropRuntime::Tick(double now, double interval) {
    Props.All([&](std::string_view, const PropRef& ref) {
        PropInstance& p = *ref;
        if (!p.Visible || p.FrameLocked || !p.Animating) return;
        const vk::PropState* state = p.State();
        const int64_t n = p.FrameOrder ? static_cast<int64_t>(p.FrameOrder->size())
                          : state      ? static_cast<int64_t>(state->Frames.size())
                                       : 0;
        if (!state || n < 2 || p.FrameIdx >= n - 1) {
            p.Animating = false;
            return;
        }
        if (p.LastTick == 0) p.LastTick = now;
        if (now - p.LastTick < interval) return;
        p.LastTick = now;
        ++p.FrameIdx;
        if (p.FrameIdx >= n - 1) p.Animating = false; // the last frame stays shown
    });
}

std::vector<PropRef> PropRuntime::ScreenDrawList(bool persistentOnly) const {
    std::vector<PropRef> list;
    Props.All([&](std::string_view, const PropRef& p) {
        if (!p->Visible || p->Hidden || p->WorldSpace || !hasFrames(*p)) return;
        if (persistentOnly && !(p->Shop && p->Shop->Persistent)) return;
        list.push_back(p);
    });
    std::stable_sort(list.begin(), list.end(), [](const PropRef& l, const PropRef& r) {
        return DrawDistance(l->Dist) > DrawDistance(r->Dist);
    });
    return list;
}

std::vector<PropDrawEntry> PropRuntime::WorldDrawList(const WorldCamera& camera) const {
    std::vector<PropDrawEntry> list;
    Props.All([&](std::string_view, const PropRef& p) {
        if (!p->Visible || p->Hidden || !p->WorldSpace || !hasFrames(*p) || !(p->Scale > 0)) return;
        if (!p->SetName.empty() && p->SetName != CurrentSet) return;
        if (auto proj = ProjectPoint(camera, p->WorldX, p->WorldY, p->WorldZ)) list.push_back({p, *proj});
    });
    std::stable_sort(list.begin(), list.end(), [](const PropDrawEntry& l, const PropDrawEntry& r) {
        return l.Proj.Depth > r.Proj.Depth;
    });
    return list;
}

vk::Result<std::optional<SpriteRect>> PropRuntime::WorldRect(const PropInstance& p, const Projection& proj,
                                                             const WorldCamera& camera) const {
    const vk::PropState* state = p.State();
    if (!state) return {};
    int64_t i = p.CurrentFrameIdx(*state);
    if (p.Directional && state->Frames.size() >= 2) {
        // The frame follows the heading relative to the line of sight.
        const double rel = p.Heading() - Bearing(camera.X - p.WorldX, camera.Y - p.WorldY);
        i = FrameIndexForDegree(*state, static_cast<double>(static_cast<uint32_t>(int32JS(rel)) & 0xFF));
    }
    auto [sprite, err] = p.frame(*state, i);
    if (err) return {std::nullopt, err};
    const double ref = i >= 0 && i < static_cast<int64_t>(state->RefScales.size())
                           ? static_cast<double>(state->RefScales[i])
                           : 96;
    const double k = ref * p.Scale / (1000 * proj.Depth);
    return {worldSprite(std::move(sprite), proj.X, proj.Y, proj.Depth, k), {}};
}

vk::Error PropRuntime::CompositeWorldOne(const PropInstance& p, RGBATarget dst, const Projection& proj,
                                         const WorldCamera& camera, std::span<const uint8_t> palette,
                                         const Occlusion* occlusion, HDSurface* hd) const {
    auto [rect, err] = WorldRect(p, proj, camera);
    if (err) return err;
    if (!rect) return {};
    const double level = ObjectLevel(occlusion, proj.Depth, p.Zclip);
    compositeSprite(&*rect, dst, palette, level, camera.ClipW, camera.ClipH, occlusion, hd);
    return {};
}

vk::Error PropRuntime::Composite(RGBATarget dst, std::span<const uint8_t> palette, double lowestAnchorY,
                                 const WorldCamera* camera, bool persistentOnly, const Occlusion* occlusion,
                                 HDSurface* hd) const {
    if (camera) {
        for (const PropDrawEntry& e : WorldDrawList(*camera)) {
            if (vk::Error err = CompositeWorldOne(*e.P, dst, e.Proj, *camera, palette, occlusion, hd))
                return err;
        }
    }
    for (const PropRef& p : ScreenDrawList(persistentOnly)) {
        if (p->AnchorY < lowestAnchorY) continue;
        auto [rect, err] = p->ScreenRect();
        if (err) return err;
        if (rect) compositeSprite(&*rect, dst, palette, 0, dst.width, dst.height, nullptr, hd);
    }
    return {};
}

vk::Result<PropRef> PropRuntime::PropAtPoint(const WorldCamera* camera, bool persistentOnly,
                                             const Occlusion* occlusion, double x, double y) const {
    const std::vector<PropRef> screen = ScreenDrawList(persistentOnly);
    for (auto it = screen.rbegin(); it != screen.rend(); ++it) {
        auto [rect, err] = (*it)->ScreenRect();
        if (err) return {nullptr, err};
        if (rect && rect->sample(x, y) >= 0) return {*it, {}};
    }
    if (!camera) return {};
    const std::vector<PropDrawEntry> world = WorldDrawList(*camera);
    for (auto it = world.rbegin(); it != world.rend(); ++it) {
        auto [rect, err] = WorldRect(*it->P, it->Proj, *camera);
        if (err) return {nullptr, err};
        if (!rect || rect->sample(x, y) < 0) continue;
        if (HitOccluded(occlusion, x, y, ObjectLevel(occlusion, it->Proj.Depth, it->P->Zclip))) continue;
        return {it->P, {}};
    }
    return {};
}

void PropRuntime::DrawSignature(engine::DrawSignature& sig) const {
    sig.Num(static_cast<double>(Props.Len())).Str(CurrentSet);
    Props.All([&](std::string_view, const PropRef& ref) {
        const PropInstance& p = *ref;
        sig.Bool(p.Visible).Bool(p.Hidden);
        if (!p.Visible) return;
        uint64_t group = 0;
        if (p.Shop) {
            if (auto it = p.Shop->groupIDs.find(p.Group); it != p.Shop->groupIDs.end()) group = it->second;
        }
        sig.ID(group)
            .Bool(p.Shop && p.Shop->Persistent)
            .Str(p.StateName)
            .Num(static_cast<double>(p.FrameIdx));
        if (p.FrameOrder) {
            sig.Num(static_cast<double>(p.FrameOrder->size()));
            for (int64_t f : *p.FrameOrder) sig.Num(static_cast<double>(f));
        } else {
            sig.Num(-1);
        }
        sig.Num(p.AnchorX).Num(p.AnchorY).Num(p.Dist).Bool(p.WorldSpace).Bool(p.Directional).Value(p.Deg);
        if (p.WorldSpace) {
            sig.Str(p.SetName).Num(p.WorldX).Num(p.WorldY).Num(p.WorldZ).Num(p.Scale).Num(p.Zclip);
        }
    });
}

} // namespace engine
