#include "game/engine/actors.h"

#include <algorithm>
#include <cmath>

#include "game/engine/cached_frame.h"
#include "game/vk/text.h"

namespace engine {

namespace {

ActorRef newActor(std::string name, const vk::CastMember* member, std::shared_ptr<LoadedCast> cast) {
    auto a = std::make_shared<ActorInstance>();
    a->Name = std::move(name);
    a->Member = member;
    a->Cast = std::move(cast);
    return a;
}

// Distance between two headings on the 256-step circle; unsigned so that
// any stored angle wraps instead of overflowing.
uint64_t headingGap(int64_t angle, uint64_t heading) {
    uint64_t d = (static_cast<uint64_t>(angle) - heading) & 0xFF;
    return std::min(d, 256 - d);
}

} // namespace

bool HitOccluded(const Occlusion* occ, double x, double y, double level) {
    if (!occ) return false;
    if (!(x >= 0 && x < static_cast<double>(occ->W) && y >= 0 && y < static_cast<double>(occ->H)))
        return false;
    const double i = static_cast<double>(occ->W) * y + x;
    if (i != std::floor(i) || i >= static_cast<double>(occ->Z.size())) return false;
    return level > occ->Z[static_cast<size_t>(i)];
}

double ObjectLevel(const Occlusion* occ, double depth, double zclip) {
    return occ ? DepthLevel(*occ, depth - zclip + occ->GroundBias) : 0;
}

std::shared_ptr<LoadedCast> ActorRuntime::AddCast(std::string_view name,
                                                  std::shared_ptr<const vk::Cast> cast) {
    auto loaded = std::make_shared<LoadedCast>();
    loaded->Name = vk::ToLower(name);
    loaded->Cst = std::move(cast);
    if (loaded->Cst) loaded->Sprites.file = loaded->Cst->File;
    Casts.Set(loaded->Name, loaded);
    if (!loaded->Cst) return loaded;
    for (const vk::CastMember& m : loaded->Cst->Members) {
        loaded->memberIDs[&m] = NextDrawID();
        // An actor already under this name keeps its own member and cast.
        if (Actors.Has(m.Name)) continue;
        Actors.Set(m.Name, newActor(m.Name, &m, loaded));
    }
    return loaded;
}

void ActorRuntime::RemoveCast(std::string_view name) {
    const std::string key = vk::ToLower(name);
    const std::shared_ptr<LoadedCast> cast = Casts.Get(key);
    if (!cast) return;
    Casts.Delete(key);
    std::vector<std::string> gone;
    Actors.All([&](std::string_view k, const ActorRef& a) {
        if (a->Cast == cast) gone.emplace_back(k);
    });
    for (const std::string& k : gone) Actors.Delete(k);
}

void ActorRuntime::Remove(std::string_view name) {
    Actors.Delete(vk::ToLower(name));
}

ActorRef ActorRuntime::Get(std::string_view name) const {
    return Actors.Get(vk::ToLower(name));
}

void ActorRuntime::Instance(std::string_view source, std::string_view newName) {
    const ActorRef src = Get(source);
    const std::string key = vk::ToLower(newName);
    if (!src || Actors.Has(key)) return;
    Actors.Set(key, newActor(std::string(newName), src->Member, src->Cast));
}

int64_t ActorRuntime::SettleStars(std::span<const StarPoint> points,
                                  const std::function<bool(const std::string&)>& busy) {
    int64_t placed = 0;
    for (const std::string& key : Actors.Keys()) {
        ActorInstance& a = **Actors.Find(key);
        if (!a.StarPending || vk::ToLower(a.SetName) != CurrentSet) continue;
        if (busy && busy(key)) continue;
        const std::string star = vk::ToLower(a.StarName);
        auto it = std::find_if(points.begin(), points.end(),
                               [&](const StarPoint& p) { return vk::ToLower(p.Identifier) == star; });
        if (it == points.end()) continue;
        // The set file stores height second; the world keeps it in Z.
        a.WorldX = it->PositionX;
        a.WorldY = it->PositionZ;
        a.WorldZ = it->PositionY;
        a.StarPending = false;
        ++placed;
    }
    return placed;
}

const vk::CastPose* ActorRuntime::PoseOf(const ActorInstance& a) {
    if (!a.Member || a.Member->Poses.empty()) return nullptr;
    for (const vk::CastPose& p : a.Member->Poses) {
        if (p.Name == a.PoseName) return &p;
    }
    return &a.Member->Poses.front();
}

double ActorRuntime::ReferenceScale(const ActorInstance& a) {
    const vk::CastPose* pose = PoseOf(a);
    if (!pose || pose->Steps.empty() || pose->Steps.front().empty()) return 96;
    const int64_t ref = pose->Steps.front().front().RefScale;
    return ref != 0 ? static_cast<double>(ref) : 96;
}

void ActorRuntime::AdvanceAnimation() {
    Actors.All([](std::string_view, const ActorRef& a) {
        const vk::CastPose* pose = PoseOf(*a);
        if (!pose || pose->Play.empty()) return;
        const auto n = static_cast<__int128>(pose->Play.size());
        // Widened: a script may have stored the largest step there is.
        a->Step = static_cast<int64_t>((static_cast<__int128>(a->Step) + 1) % n);
    });
}

vk::Result<SpritePtr> ActorRuntime::FrameFor(const ActorInstance& a, const WorldCamera* camera) const {
    const vk::CastPose* pose = PoseOf(a);
    if (!pose || pose->Play.empty() || a.Step < 0 || !a.Cast) return {};
    const int64_t s = pose->Play[static_cast<size_t>(a.Step % static_cast<int64_t>(pose->Play.size()))];
    if (s < 0 || s >= static_cast<int64_t>(pose->Steps.size())) return {};
    const std::vector<vk::CastFrame>& frames = pose->Steps[static_cast<size_t>(s)];
    if (frames.empty()) return {};
    double h = a.Deg;
    // Frames are drawn per heading relative to the line of sight.
    if (camera) h -= Bearing(camera->X - a.WorldX, camera->Y - a.WorldY);
    const uint64_t heading = static_cast<uint32_t>(int32JS(h)) & 0xFF;
    const vk::CastFrame* best = &frames.front();
    uint64_t bestGap = headingGap(best->Angle, heading);
    for (const vk::CastFrame& f : frames) {
        const uint64_t gap = headingGap(f.Angle, heading);
        if (gap < bestGap) best = &f, bestGap = gap;
    }
    return a.Cast->Sprites.Frame(best->Location);
}

vk::Result<std::optional<SpriteRect>> ActorRuntime::Rect(const ActorInstance& a, const Projection& proj,
                                                         const WorldCamera& camera) const {
    auto [sprite, err] = FrameFor(a, &camera);
    if (err) return {std::nullopt, err};
    const double k = ReferenceScale(a) * a.Scale / (1000 * proj.Depth);
    return {worldSprite(std::move(sprite), proj.X, proj.Y, proj.Depth, k), {}};
}

vk::Result<std::optional<SpriteRect>> ActorRuntime::ScreenRect(const ActorInstance& a) const {
    auto [sprite, err] = FrameFor(a, nullptr);
    if (err || !sprite) return {std::nullopt, err};
    SpriteRect r;
    r.K = 1;
    r.X = a.AnchorX - static_cast<double>(sprite->PosXraw);
    r.Y = a.AnchorY - static_cast<double>(sprite->PosYraw);
    r.W = sprite->Width;
    r.H = sprite->Height;
    r.screen = true;
    r.F = std::move(sprite);
    return {r, {}};
}

vk::Result<bool> ActorRuntime::OnScreen(const ActorInstance& a, const WorldCamera& camera) const {
    if (!a.Visible || !inCurrentSet(a)) return {false, {}};
    vk::Result<std::optional<SpriteRect>> r;
    if (!a.WorldSpace) {
        r = ScreenRect(a);
    } else {
        if (!(a.Scale > 0)) return {false, {}};
        std::optional<Projection> proj = ProjectPoint(camera, a.WorldX, a.WorldY, a.WorldZ);
        if (!proj) return {false, {}};
        r = Rect(a, *proj, camera);
    }
    if (r.err) return {false, r.err};
    const bool on =
        r.value && r.value->intersects(static_cast<double>(camera.ClipW), static_cast<double>(camera.ClipH));
    return {on, {}};
}

std::vector<ActorDrawEntry> ActorRuntime::DrawList(const WorldCamera& camera) const {
    std::vector<ActorDrawEntry> list;
    Actors.All([&](std::string_view, const ActorRef& a) {
        if (!a->Visible || !(a->Scale > 0) || !inCurrentSet(*a)) return;
        if (auto proj = ProjectPoint(camera, a->WorldX, a->WorldY, a->WorldZ)) list.push_back({a, *proj});
    });
    std::stable_sort(list.begin(), list.end(), [](const ActorDrawEntry& l, const ActorDrawEntry& r) {
        return l.Proj.Depth > r.Proj.Depth;
    });
    return list;
}

vk::Result<std::vector<ActorRef>> ActorRuntime::ScreenDrawList() const {
    std::vector<ActorRef> list;
    vk::Error err;
    Actors.All([&](std::string_view, const ActorRef& a) {
        if (!a->Visible || a->WorldSpace || !inCurrentSet(*a)) return true;
        auto [sprite, ferr] = FrameFor(*a, nullptr);
        if (ferr) {
            err = ferr;
            return false;
        }
        if (sprite) list.push_back(a);
        return true;
    });
    if (err) return {{}, err};
    std::stable_sort(list.begin(), list.end(), [](const ActorRef& l, const ActorRef& r) {
        return DrawDistance(l->Dist) > DrawDistance(r->Dist);
    });
    return {std::move(list), {}};
}

vk::Error ActorRuntime::CompositeScreen(RGBATarget dst, std::span<const uint8_t> palette,
                                        HDSurface* hd) const {
    auto [list, err] = ScreenDrawList();
    if (err) return err;
    for (const ActorRef& a : list) {
        auto [rect, rerr] = ScreenRect(*a);
        if (rerr) return rerr;
        if (rect) compositeSprite(&*rect, dst, palette, 0, dst.width, dst.height, nullptr, hd);
    }
    return {};
}

vk::Error ActorRuntime::CompositeOne(const ActorInstance& a, RGBATarget dst, const Projection& proj,
                                     const WorldCamera& camera, std::span<const uint8_t> palette,
                                     const Occlusion* occlusion, HDSurface* hd) const {
    auto [rect, err] = Rect(a, proj, camera);
    if (err) return err;
    if (!rect) return {};
    const double level = ObjectLevel(occlusion, proj.Depth, a.Zclip);
    compositeSprite(&*rect, dst, palette, level, camera.ClipW, camera.ClipH, occlusion, hd);
    return {};
}

vk::Error ActorRuntime::Composite(RGBATarget dst, std::span<const uint8_t> palette, const WorldCamera& camera,
                                  const Occlusion* occlusion, HDSurface* hd) const {
    for (const ActorDrawEntry& e : DrawList(camera)) {
        if (vk::Error err = CompositeOne(*e.A, dst, e.Proj, camera, palette, occlusion, hd)) return err;
    }
    return {};
}

vk::Result<ActorRef> ActorRuntime::ActorAtPoint(const WorldCamera* camera, const Occlusion* occlusion,
                                                double x, double y) const {
    auto [screen, err] = ScreenDrawList();
    if (err) return {nullptr, err};
    for (auto it = screen.rbegin(); it != screen.rend(); ++it) {
        auto [rect, rerr] = ScreenRect(**it);
        if (rerr) return {nullptr, rerr};
        if (rect && rect->sample(x, y) >= 0) return {*it, {}};
    }
    if (!camera) return {};
    const std::vector<ActorDrawEntry> world = DrawList(*camera);
    for (auto it = world.rbegin(); it != world.rend(); ++it) {
        auto [rect, rerr] = Rect(*it->A, it->Proj, *camera);
        if (rerr) return {nullptr, rerr};
        if (!rect || rect->sample(x, y) < 0) continue;
        // Nearer room scenery at this pixel hides the actor: look behind it.
        if (HitOccluded(occlusion, x, y, ObjectLevel(occlusion, it->Proj.Depth, it->A->Zclip))) continue;
        return {it->A, {}};
    }
    return {};
}

void ActorRuntime::DrawSignature(engine::DrawSignature& sig) const {
    sig.Num(static_cast<double>(Actors.Len())).Str(CurrentSet);
    Actors.All([&](std::string_view, const ActorRef& ref) {
        const ActorInstance& a = *ref;
        sig.Bool(a.Visible);
        if (!a.Visible) return;
        uint64_t member = 0;
        if (a.Cast) {
            if (auto it = a.Cast->memberIDs.find(a.Member); it != a.Cast->memberIDs.end())
                member = it->second;
        }
        sig.ID(member).Str(a.SetName).Str(a.PoseName);
        sig.Num(a.WorldX).Num(a.WorldY).Num(a.WorldZ).Num(a.Deg).Num(static_cast<double>(a.Step));
        sig.Num(a.Scale).Num(a.Zclip).Bool(a.WorldSpace).Num(a.AnchorX).Num(a.AnchorY).Num(a.Dist);
    });
}

} // namespace engine
