#include "game/engine/viewer.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "game/engine/world_links.h"
#include "game/vk/format.h"
#include "game/vk/palette.h"
#include "game/vk/text.h"

namespace engine {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool sameDim(const std::optional<ClutDim>& a, const std::optional<ClutDim>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->Lo == b->Lo && a->Hi == b->Hi && a->Amt == b->Amt);
}

Palette toPalette(const vk::PaletteTable& table) {
    return Palette(table.begin(), table.end());
}

} // namespace

double angularDistance(double a, double b) {
    double d = std::fmod(a - b, kTwoPi);
    if (d < 0) d += kTwoPi;
    return std::min(d, kTwoPi - d);
}

int64_t nearestView(const vk::Scene& scene, double heading) {
    int64_t best = 0;
    double bestDist = 0;
    for (size_t i = 0; i < scene.Views.size(); ++i) {
        const double d = angularDistance(scene.Views[i].Rotation, heading);
        if (i == 0 || d < bestDist) {
            best = static_cast<int64_t>(i);
            bestDist = d;
        }
    }
    return best;
}

const vk::FrameInfo* standingRecord(const vk::FrameRegister& ring, int64_t view) {
    for (const vk::FrameInfo& f : ring.Frames) {
        if (f.ViewID == view && f.MotionInfo > 0) return &f;
    }
    return nullptr;
}

vk::Result<std::shared_ptr<SetViewer>> NewSetViewer(std::shared_ptr<const vk::Set> set,
                                                    engine::Session& session, const std::string& sceneName,
                                                    const std::string& viewName, ScreenGamma* gamma,
                                                    ViewerDirector* director, RoomRuntimes runtimes) {
    if (!set) return {nullptr, vk::Error::New("set viewer: no set")};
    if (set->Scenes.empty()) return {nullptr, vk::Errorf("set %q has no scenes", set->SetName)};
    for (const vk::Scene& s : set->Scenes) {
        if (s.Views.empty())
            return {nullptr, vk::Errorf("set %q scene %q has no views", set->SetName, s.SceneName)};
    }
    auto v = std::make_shared<SetViewer>();
    if (gamma == nullptr) {
        v->ownGamma = std::make_unique<ScreenGamma>();
        gamma = v->ownGamma.get();
    }
    v->Rings = NewRingCache(set);
    v->Rings->Background = session.BackgroundDecode;
    v->Set = set;
    v->Session = &session;
    v->Director = director;
    v->Gamma = gamma;
    // Hooks the caller leaves unset reach the hub's own runtimes.
    RoomRuntimes hub = HubRoomRuntimes(session);
    if (!runtimes.SetCurrentSet) runtimes.SetCurrentSet = std::move(hub.SetCurrentSet);
    if (!runtimes.SettleStars) runtimes.SettleStars = std::move(hub.SettleStars);
    if (!runtimes.ActorAt) runtimes.ActorAt = std::move(hub.ActorAt);
    v->Runtimes = std::move(runtimes);

    const vk::ByteOrder order = set->File ? set->File->Order : vk::ByteOrder::Little;
    v->basePalette = toPalette(vk::PaletteRGBA(set->PaletteRaw.span(), set->ColorCount, order));
    v->basePropPalette = toPalette(vk::PaletteRGBA(set->PaletteRaw.span(), 256, order));
    v->updatePalettes();
    v->paletteGeneration = gamma->Generation;

    v->Scripts = NewSetScripts(set, session);
    std::weak_ptr<SetViewer> weak = v;
    v->Scripts->Log = [weak](const std::string& text) {
        if (auto self = weak.lock()) self->log(text);
    };

    session.CurrentSceneName = [weak]() -> std::string {
        auto self = weak.lock();
        return self ? vk::ToLower(self->scene().SceneName) : std::string();
    };
    session.CurrentViewName = [weak]() -> std::string {
        auto self = weak.lock();
        if (!self) return {};
        return self->Animating() ? "moving" : vk::ToLower(self->view().ViewName);
    };
    session.CurrentRotation = [weak]() -> double {
        auto self = weak.lock();
        return self ? self->view().Rotation : 0;
    };
    session.NavDriver = [weak](const std::string& d) {
        if (auto self = weak.lock()) self->Navigate(d);
    };
    session.SceneJumpDriver = [weak](const std::string& s) {
        if (auto self = weak.lock()) self->SceneJump(s);
    };
    session.ViewJumpDriver = [weak](const std::string& s) {
        if (auto self = weak.lock()) self->ViewJump(s);
    };

    if (v->Runtimes.SetCurrentSet) v->Runtimes.SetCurrentSet(session.SetName);
    std::vector<RoomStar> stars;
    stars.reserve(set->Actors.size());
    for (const vk::Actor& a : set->Actors) {
        session.StarRegistry.Set(vk::ToLower(a.Identifier), a);
        stars.push_back({a.Identifier, static_cast<double>(a.PositionX), static_cast<double>(a.PositionY),
                         static_cast<double>(a.PositionZ)});
    }
    if (v->Runtimes.SettleStars) v->Runtimes.SettleStars(stars, set->Version == 1);

    session.Listener = [weak]() -> std::optional<engine::Listener> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        engine::Listener l;
        l.X = static_cast<double>(self->scene().XAxisMap);
        l.Y = static_cast<double>(self->scene().ZAxisMap);
        l.Deg = static_cast<double>(self->view().Rotation8);
        return l;
    };
    session.ActiveCamera = [weak]() -> std::optional<WorldCamera> {
        auto self = weak.lock();
        return self ? self->RoomCamera() : std::nullopt;
    };

    for (size_t i = 0; i < set->Scenes.size(); ++i) {
        if (set->Scenes[i].SceneName == set->DefaultSceneName) {
            v->SceneIdx = static_cast<int64_t>(i);
            break;
        }
    }
    const auto& views = v->scene().Views;
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i].ViewName == set->DefaultViewName) {
            v->ViewIdx = static_cast<int64_t>(i);
            break;
        }
    }
    if (vk::Error err = v->ShowView()) return {nullptr, err};
    if (!sceneName.empty()) {
        auto [found, err] = v->JumpTo(sceneName, viewName);
        if (err) return {nullptr, err};
    }

    const std::string t = vk::ToLower(set->SetName);
    for (const std::string& bank : {t + ".trk", t + ".sfx", t + ".11k", std::string("unilib.trk")}) {
        if (!session.Read) break;
        auto [data, err] = session.Read(bank);
        if (err) return {nullptr, err};
        if (data.size() == 0) continue;
        if (vk::Error e = session.AudioLib->OpenBank(bank, data)) return {nullptr, e};
    }
    const auto& open = session.AudioLib->Order();
    if (open.empty()) {
        v->log("no audio banks for " + t);
    } else {
        std::string line = "audio banks: ";
        for (size_t i = 0; i < open.size(); ++i) line += (i ? ", " : "") + open[i];
        v->log(line);
    }
    return {v, {}};
}

void SetViewer::report(const vk::Error& err) const {
    if (err && Log) Log(err.message());
}

void SetViewer::Start() {
    Scripts->OpenSet();
    Scripts->LastSceneIdx = SceneIdx;
    if (!Session->RestoringSave) Scripts->OpenScene(SceneIdx);
}

bool SetViewer::Busy() {
    return Director != nullptr ? Director->Busy() : Animating();
}

void SetViewer::roadsInto(int64_t viewID, std::vector<vk::Road>& roads) const {
    roads.clear();
    for (const vk::Transition& t : Set->Transitions) {
        if (t.ViewIDstart == viewID && !t.FrameRegisters[0].Frames.empty()) {
            roads.push_back({&t, 0, t.ViewIDend});
        } else if (t.ViewIDend == viewID && !t.FrameRegisters[1].Frames.empty()) {
            roads.push_back({&t, 1, t.ViewIDstart});
        }
    }
}

std::vector<vk::Road> SetViewer::roadsOf(int64_t viewID) const {
    std::vector<vk::Road> roads;
    roadsInto(viewID, roads);
    return roads;
}

std::vector<vk::Road> SetViewer::AvailableRoads() const {
    return roadsOf(view().ViewID);
}

vk::Error SetViewer::ShowView() {
    warmDone = false;
    warmTicks = 0;
    auto [frame, err] = standFrame();
    if (err) return err;
    current = std::move(frame);

    // Built in buffers the viewer keeps, so showing a view whose rings are
    // decoded allocates nothing once the buffers have grown.
    std::string& line = hudLine;
    line.clear();
    line.append(Set->SetName).append(" — ").append(scene().SceneName).append(" / ").append(view().ViewName);
    roadsInto(view().ViewID, roadScratch);
    if (!roadScratch.empty()) {
        line += "  ·  ↑ ";
        for (size_t i = 0; i < roadScratch.size(); ++i) {
            if (i) line += ", ";
            line += roadScratch[i].Transition->TransitionName;
        }
    }
    if (!view().Objects.empty()) {
        char count[24];
        const auto end = std::to_chars(count, count + sizeof count, view().Objects.size()).ptr;
        line.append("  ·  ").append(count, end).append(" hotspot(s)");
    }
    if (OnHUD) OnHUD(line);
    return {};
}

vk::Result<bool> SetViewer::JumpTo(const std::string& sceneName, const std::string& viewName) {
    const std::string sn = vk::ToLower(sceneName);
    int64_t target = -1;
    for (size_t i = 0; i < Set->Scenes.size(); ++i) {
        if (vk::ToLower(Set->Scenes[i].SceneName) == sn) {
            target = static_cast<int64_t>(i);
            break;
        }
    }
    if (target < 0) return {false, {}};
    const vk::Scene& s = Set->Scenes[static_cast<size_t>(target)];
    int64_t v = 0;
    if (!viewName.empty()) {
        const std::string vn = vk::ToLower(viewName);
        v = -1;
        for (size_t i = 0; i < s.Views.size(); ++i) {
            if (vk::ToLower(s.Views[i].ViewName) == vn) {
                v = static_cast<int64_t>(i);
                break;
            }
        }
        if (v < 0) {
            const double heading = Session->LastRotation.value_or(view().Rotation);
            Session->LastRotation.reset();
            v = nearestView(s, heading);
        }
    }
    SceneIdx = target;
    ViewIdx = v;
    return {true, ShowView()};
}

void SetViewer::updatePalettes() {
    Palette base = basePalette, prop = basePropPalette;
    if (setDim) {
        base = DimPalette(base, setDim->Lo, setDim->Hi, setDim->Amt);
        prop = DimPalette(prop, setDim->Lo, setDim->Hi, setDim->Amt);
    }
    palette = Gamma->DisplayPalette(base);
    propPalette = Gamma->DisplayPalette(prop);
    paletteID = NextDrawID();
    propPaletteID = NextDrawID();
}

void SetViewer::ApplyRoomClut(const std::optional<ClutDim>& dim) {
    setDim = dim;
    updatePalettes();
}

void SetViewer::RefreshRoomGamma() {
    if (Gamma->Generation == paletteGeneration) return;
    paletteGeneration = Gamma->Generation;
    updatePalettes();
}

Palette SetViewer::BandPropPalette(const Palette& stage) {
    auto& w = worldPalette;
    if (w.valid && !stage.empty() && w.stage.size() == stage.size() && w.stage == stage &&
        sameDim(w.dim, setDim) && w.generation == Gamma->Generation) {
        return w.out;
    }
    Palette out = basePropPalette;
    const size_t n = static_cast<size_t>(std::max<int64_t>(0, Set->ColorCount)) * 4;
    if (n < out.size() && n < stage.size()) {
        const size_t count = std::min(out.size() - n, stage.size() - n);
        std::copy(stage.begin() + static_cast<std::ptrdiff_t>(n),
                  stage.begin() + static_cast<std::ptrdiff_t>(n + count),
                  out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (setDim) out = DimPalette(out, setDim->Lo, setDim->Hi, setDim->Amt);
    w.stage = stage;
    w.dim = setDim;
    w.generation = Gamma->Generation;
    w.out = Gamma->DisplayPalette(out);
    w.valid = true;
    return w.out;
}

void SetViewer::RoomSignature(DrawSignature& sig) const {
    sig.ID(paletteID).ID(propPaletteID).Bool(Animating()).Bool(ShowHotspots);
    sig.Num(static_cast<double>(SceneIdx)).Num(static_cast<double>(ViewIdx));
}

vk::Error SetViewer::StartTheme() {
    if (Session->CurrentThemeName != "none") return {};
    const std::string track = vk::ToLower(Set->SetName) + ".trk";
    auto [audio, err] = Session->AudioLib->Theme(track);
    if (err) return err;
    if (!audio) return {};
    if (Session->Audio) {
        PlayOptions opts;
        opts.Loop = true;
        opts.Overlap = false;
        opts.Pan = 0;
        Session->Audio->Play("theme", *audio, opts);
    }
    Session->CurrentThemeName = track;
    return {};
}

std::optional<Occlusion> SetViewer::RoomOcclusion() const {
    if (!current || !current->Z) return std::nullopt;
    const int64_t levels = Set->ZLevelCount != 0 ? Set->ZLevelCount : 24;
    const double scale = static_cast<double>(Set->ZFarMax) / static_cast<double>(levels);
    if (!(scale > 0)) return std::nullopt;
    Occlusion o;
    o.Z = *current->Z;
    o.W = current->Width;
    o.H = current->Height;
    o.Scale = scale;
    o.Levels = static_cast<double>(levels);
    o.GroundBias = Set->SpriteZBias;
    return o;
}

WorldCamera SetViewer::cameraFrom(double x, double y, double z, double deg) const {
    const double w = Set->ViewPortWidth != 0 ? static_cast<double>(Set->ViewPortWidth) : 512;
    const double h = Set->ViewPortHeight != 0 ? static_cast<double>(Set->ViewPortHeight) : 264;
    const double f = Set->FocalLength ? *Set->FocalLength : std::max(w, h) / 2;
    const double angle = static_cast<double>(static_cast<uint32_t>(int32JS(deg)) & 0xFFu) * kTwoPi / 256;
    const double dx = std::floor(std::cos(angle) * Set->CameraSetback + 0.5);
    const double dy = std::floor(std::sin(angle) * Set->CameraSetback + 0.5);
    WorldCamera c;
    c.X = x - dx;
    c.Y = y - dy;
    c.Z = z + Session->CameraHiBias;
    c.Deg = deg;
    c.F = f;
    c.CX = w / 2;
    c.CY = h / 2;
    c.ClipW = static_cast<int64_t>(w);
    c.ClipH = static_cast<int64_t>(h);
    return c;
}

WorldCamera SetViewer::CurrentWorldCamera() const {
    const vk::Scene& s = scene();
    const vk::SceneView& v = view();
    const double deg = static_cast<double>(v.Rotation8);
    if (const vk::FrameInfo* f = standingRecord(s.Turns[0], ViewIdx)) {
        return cameraFrom(static_cast<double>(f->PosX16), static_cast<double>(f->PosZ16),
                          static_cast<double>(f->PosY16), deg);
    }
    return cameraFrom(static_cast<double>(s.XAxisMap), static_cast<double>(s.ZAxisMap),
                      std::floor(512 * v.CameraHeight + 0.5), deg);
}

std::optional<WorldCamera> SetViewer::RoomCamera() const {
    if (!Animating()) return CurrentWorldCamera();
    if (!current || !current->Camera) return std::nullopt;
    const CameraPose& p = *current->Camera;
    return cameraFrom(p.X, p.Y, p.Z, p.Deg);
}

} // namespace engine
