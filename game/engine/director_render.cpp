// Frame composition: what the screen shows (a movie, the conversation, a
// faded snapshot or the world), whether anything that could change the
// picture changed, and the composing of the frame and its overlay.
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/engine/director.h"
#include "game/vk/palette.h"
#include "game/vk/text.h"

namespace engine {

namespace {

// One object of the depth-sorted world: an actor or a prop and its depth.
struct renderJob {
    bool actor = false;
    size_t index = 0;
    double depth = 0;
};

bool renderFits(const RGBAFrame& f) {
    return f.Width > 0 && f.Height > 0 && static_cast<int64_t>(f.RGBA.size()) >= 4 * f.Width * f.Height;
}

} // namespace

std::string ScreenDirector::ScreenOwner() const {
    if (movieActive()) return "movie";
    if (Hub.Fade.PendingReveal) return "held";
    if (conversationVisible() && !Hub.Fade.Snapshot) return "puppet";
    if (Hub.Fade.Snapshot) return "faded";
    return "world";
}

vk::Error ScreenDirector::Render(DrawContext& dc) {
    if (ScreenOwner() == "held") return {};
    BuildSignature(dc);
    if (!Screen->ShouldPaint(sig)) return {};
    ++paints;
    return paint(dc);
}

const DrawSignature& ScreenDirector::BuildSignature(const DrawContext& dc) {
    sig.Reset();
    sig.Num(static_cast<double>(dc.Width)).Num(static_cast<double>(dc.Height));
    sig.Bool(conversationVisible()).Bool(setShowing());
    sig.ID(snapshotRef.Of(Hub.Fade.Snapshot)).Num(Hub.Fade.Level);
    sig.Str(Movies->PlayingFile()).Num(static_cast<double>(Movies->FramePos()));
    sig.ID(roomRef.Of(room ? room->RoomFrame() : nullptr));
    sig.ID(flatRef.Of(Hub.StageCtrl->FlatImage(Hub.StageCtrl->CurrentFlat)));
    if (Hub.XRay && Hub.XRay->Aimed) {
        sig.Str(Hub.XRay->Hidden).Str(Hub.XRay->Mask).Num(Hub.XRay->X).Num(Hub.XRay->Y);
    } else {
        sig.Bool(false);
    }
    sig.ID(dimRef.Of(stageDim));
    if (std::optional<WorldCamera> cam = room ? room->RoomCamera() : std::nullopt) {
        sig.Num(cam->X).Num(cam->Y).Num(cam->Z).Num(cam->Deg).Num(cam->F).Num(cam->CX).Num(cam->CY);
        sig.Num(static_cast<double>(cam->ClipW)).Num(static_cast<double>(cam->ClipH));
    } else {
        sig.Bool(false);
    }
    if (room) room->RoomSignature(sig);
    Hub.Dispatch.Actors->DrawSignature(sig);
    Hub.Dispatch.Props->DrawSignature(sig);
    PuppetView->DrawSignature(sig);
    sig.ID(photoRef.Of(Hub.PhotoOverlay ? Hub.PhotoOverlay->Photo : nullptr));
    sig.Num(static_cast<double>(Hub.TextOverlay.size()));
    for (const TextOverlay& t : Hub.TextOverlay) sig.Str(t.Text).Num(t.X).Num(t.Y).Num(t.Size).Num(t.Color);
    const WipeState& w = Hub.Wipe;
    sig.Num(w.Step).Str(w.Dir).Num(w.Span).Bool(w.Settled);
    sig.ID(Gamma->Generation);
    return sig;
}

vk::Error ScreenDirector::paint(DrawContext& dc) {
    const std::string mode = ScreenOwner();
    const double level = Hub.Fade.Level;
    if (mode == "puppet") {
        if (vk::Error err = CompositePuppetScreen()) return err;
        Screen->Blit(dc);
        PuppetView->DrawOverlay(dc);
        Screen->ApplyFade(dc, level);
        return {};
    }
    if (mode == "movie") {
        bool shown = false;
        if (vk::Error err = paintMovie(dc, shown)) return err;
        if (shown) return {};
    }
    if (mode == "faded") {
        Screen->ClearFrame();
        if (renderFits(*Hub.Fade.Snapshot)) Screen->BlitTop(*Hub.Fade.Snapshot);
        Screen->FrameValid = true;
        Screen->Blit(dc);
        Screen->ApplyFade(dc, level);
        return {};
    }
    return paintWorld(dc);
}

vk::Error ScreenDirector::paintMovie(DrawContext& dc, bool& shown) {
    auto [frame, err] = Movies->Frame();
    if (err) return err;
    if (!frame || !frame->Image) return {};
    const MovieImage& img = *frame->Image;
    const bool covers = frame->OriginX <= 0 && frame->OriginY <= 0 && img.Width >= Screen->Width &&
                        img.Height >= Screen->Height;
    if (covers) {
        Screen->ClearFrame();
    } else {
        auto [painted, worldErr] = PaintWorldInto();
        if (worldErr) return worldErr;
        if (painted.empty()) Screen->ClearFrame();
    }
    if (vk::Error e = blitIndexed(*img.Pixels, img.Width, img.Height, *frame->Palette, frame->OriginX, frame->OriginY)) {
        return e;
    }
    Screen->FrameValid = true;
    Screen->Blit(dc);
    if (!covers) {
        Screen->ApplyFadeExcept(dc, Hub.Fade.Level, static_cast<double>(frame->OriginX),
                                static_cast<double>(frame->OriginY), static_cast<double>(img.Width),
                                static_cast<double>(img.Height));
    }
    shown = true;
    return {};
}

vk::Error ScreenDirector::paintWorld(DrawContext& dc) {
    auto [painted, err] = PaintWorldInto();
    if (err) return err;
    if (painted.empty()) return {};
    coverWithWipe();
    if (Hub.PhotoOverlay && Hub.PhotoOverlay->Photo && renderFits(*Hub.PhotoOverlay->Photo)) {
        const RGBAFrame& p = *Hub.PhotoOverlay->Photo;
        Screen->BlitAt(p.RGBA, p.Width, p.Height, Hub.PhotoOverlay->X, Hub.PhotoOverlay->Y);
    }
    Screen->FrameValid = true;
    Screen->Blit(dc);
    Screen->DrawTextOverlay(dc, Hub.TextOverlay);
    Screen->ApplyFade(dc, Hub.Fade.Level);
    if (room && (painted == "set" || setShowing())) room->DrawRoomHotspots(dc);
    return {};
}

vk::Error ScreenDirector::blitIndexed(std::span<const uint8_t> pixels, int64_t w, int64_t h,
                                      std::span<const uint8_t> palette, int64_t x, int64_t y) {
    if (w <= 0 || h <= 0) return {};
    // A picture whose bytes do not match its size is refused, never read past.
    if (static_cast<int64_t>(pixels.size()) < w * h) return vk::Error::New("indexed picture smaller than its size");
    const std::span<const uint8_t> indexed = pixels.first(static_cast<size_t>(w * h));
    std::span<uint8_t> rgba = Screen->ScratchFor(static_cast<size_t>(4 * w * h));
    if (vk::Error err = vk::IndexedRGBA(indexed, palette, rgba)) return err;
    Screen->BlitIndexed(rgba, indexed, w, h, palette, x, y);
    return {};
}

RGBATarget ScreenDirector::frameTarget() {
    return RGBATarget{Screen->Frame, Screen->Width, Screen->Height};
}

vk::Result<std::string> ScreenDirector::PaintWorldInto() {
    FlatImageRef flat = Hub.StageCtrl->FlatImage(Hub.StageCtrl->CurrentFlat);
    FramePtr frame = room ? room->RoomFrame() : nullptr;
    if (flat) {
        const bool withRoom = setShowing() && frame;
        if (!withRoom && flatIsMatte(flat)) return {"", {}};
        Screen->ClearFrame();
        std::shared_ptr<const Palette> p = FlatPalette(flat->Palette);
        if (vk::Error err = blitIndexed(flat->Pixels, flat->Width, flat->Height, *p, 0, 0)) return {"", err};
        if (withRoom) {
            if (vk::Error err = blitIndexed(frame->Pixels, frame->Width, frame->Height, room->RoomPalette(), 0, 0)) {
                return {"", err};
            }
        }
        if (vk::Error err = compositeXRay(*p)) return {"", err};
        std::span<const uint8_t> objects = *p;
        Palette band;
        std::optional<WorldCamera> camera;
        if (setShowing() && room) {
            camera = room->RoomCamera();
            band = room->BandPropPalette(flat->Palette);
            objects = band;
        }
        if (vk::Error err = compositeWorld(objects, camera)) return {"", err};
        return {"flat", {}};
    }
    if (!frame) return {"", {}};
    Screen->ClearFrame();
    if (vk::Error err = blitIndexed(frame->Pixels, frame->Width, frame->Height, room->RoomPalette(), 0, 0)) {
        return {"", err};
    }
    if (vk::Error err = compositeWorld(room->RoomPropPalette(), room->RoomCamera())) return {"", err};
    return {"set", {}};
}

bool ScreenDirector::flatIsMatte(const FlatImageRef& flat) {
    if (!room) return false;
    if (matteSeen.pixels == flat) return matteSeen.matte;
    bool matte = flat->Width >= Screen->Width && flat->Height >= 264 &&
                 static_cast<int64_t>(flat->Pixels.size()) >= flat->Width * flat->Height;
    for (int64_t y = 0; matte && y < 264; ++y) {
        const uint8_t* row = flat->Pixels.data() + y * flat->Width;
        for (int64_t x = 0; x < Screen->Width; ++x) {
            if (row[x] != flat->Pixels[0]) {
                matte = false;
                break;
            }
        }
    }
    matteSeen.pixels = flat;
    matteSeen.matte = matte;
    return matte;
}

vk::Error ScreenDirector::compositeXRay(std::span<const uint8_t> palette) {
    if (!Hub.XRay || !Hub.XRay->Aimed) return {};
    if (Screen->HD) Screen->HD->Valid = false;
    FlatImageRef hidden = Hub.StageCtrl->FlatImage(Hub.XRay->Hidden);
    PropRef mask = Hub.Dispatch.Props->Get(vk::ToLower(Hub.XRay->Mask));
    if (!hidden || !mask) return {};
    const vk::PropState* state = mask->State();
    if (state == nullptr || state->Frames.empty()) return {};
    auto [sprite, err] = mask->frame(*state, mask->CurrentFrameIdx(*state));
    if (err) return err;
    if (!sprite) return {};
    const int64_t w = std::min(Screen->Width, hidden->Width);
    const int64_t h = std::min(Screen->Height, hidden->Height);
    if (static_cast<int64_t>(hidden->Pixels.size()) < hidden->Width * hidden->Height) return {};
    const auto ox = static_cast<int64_t>(std::floor(Hub.XRay->X)) - sprite->PosXraw;
    const auto oy = static_cast<int64_t>(std::floor(Hub.XRay->Y)) - sprite->PosYraw;
    const size_t pixels = std::min(sprite->Opaque.size(), sprite->Indexed.size());
    for (int64_t r = 0; r < sprite->Height; ++r) {
        for (int64_t c = 0; c < sprite->Width; ++c) {
            const auto at = static_cast<size_t>(r * sprite->Width + c);
            if (at >= pixels || sprite->Opaque[at] == 0) continue;
            const int64_t sx = c + ox, sy = r + oy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const size_t e = 4 * static_cast<size_t>(hidden->Pixels[static_cast<size_t>(sy * hidden->Width + sx)]);
            if (e + 2 >= palette.size()) continue;
            uint8_t* out = Screen->Frame.data() + 4 * (sy * Screen->Width + sx);
            out[0] = palette[e];
            out[1] = palette[e + 1];
            out[2] = palette[e + 2];
        }
    }
    return {};
}

vk::Error ScreenDirector::compositeWorld(std::span<const uint8_t> palette, const std::optional<WorldCamera>& camera) {
    const RGBATarget target = frameTarget();
    const std::optional<Occlusion> mask = room ? room->RoomOcclusion() : std::nullopt;
    const Occlusion* occ = mask ? &*mask : nullptr;
    HDSurface* hd = Screen->HD;
    const bool persistentOnly = roomAnimates() || setShowing();
    constexpr double kNoDepthLimit = -std::numeric_limits<double>::infinity();
    ActorRuntime& actors = *Hub.Dispatch.Actors;
    PropRuntime& props = *Hub.Dispatch.Props;
    if (camera && room && room->RoomVersion() == 1) {
        const std::vector<ActorDrawEntry> a = actors.DrawList(*camera);
        const std::vector<PropDrawEntry> p = props.WorldDrawList(*camera);
        std::vector<renderJob> jobs;
        jobs.reserve(a.size() + p.size());
        for (size_t i = 0; i < a.size(); ++i) jobs.push_back({true, i, a[i].Proj.Depth});
        for (size_t i = 0; i < p.size(); ++i) jobs.push_back({false, i, p[i].Proj.Depth});
        std::stable_sort(jobs.begin(), jobs.end(), [](const renderJob& l, const renderJob& r) { return l.depth > r.depth; });
        for (const renderJob& j : jobs) {
            vk::Error err = j.actor ? actors.CompositeOne(*a[j.index].A, target, a[j.index].Proj, *camera, palette, occ, hd)
                                    : props.CompositeWorldOne(*p[j.index].P, target, p[j.index].Proj, *camera, palette,
                                                              occ, hd);
            if (err) return err;
        }
        if (vk::Error err = actors.CompositeScreen(target, palette, hd)) return err;
        return props.Composite(target, palette, kNoDepthLimit, nullptr, persistentOnly, occ, hd);
    }
    if (camera) {
        if (vk::Error err = actors.Composite(target, palette, *camera, occ, hd)) return err;
    }
    if (vk::Error err = actors.CompositeScreen(target, palette, hd)) return err;
    return props.Composite(target, palette, kNoDepthLimit, camera ? &*camera : nullptr, persistentOnly, occ, hd);
}

FlatImageRef ScreenDirector::roomBackdrop() {
    FramePtr frame = room ? room->RoomFrame() : nullptr;
    if (!frame) return nullptr;
    const Palette& palette = room->RoomPalette();
    if (backdrop.image && backdrop.frame == frame && backdrop.palette == palette) return backdrop.image;
    auto image = std::make_shared<FlatImage>();
    image->Pixels = frame->Pixels;
    image->Palette = palette;
    image->Width = frame->Width;
    image->Height = frame->Height;
    backdrop.frame = frame;
    backdrop.palette = palette;
    backdrop.image = std::move(image);
    return backdrop.image;
}

vk::Error ScreenDirector::CompositePuppetScreen() {
    Screen->ClearFrame();
    if (FlatImageRef flat = Hub.StageCtrl->FlatImage(Hub.StageCtrl->CurrentFlat)) {
        std::shared_ptr<const Palette> p = FlatPalette(flat->Palette);
        if (vk::Error err = blitIndexed(flat->Pixels, flat->Width, flat->Height, *p, 0, 0)) return err;
        if (vk::Error err = compositeWorld(*p, std::nullopt)) return err;
    }
    if (vk::Error err = PuppetView->Composite(Screen->Frame, roomBackdrop())) return err;
    Screen->FrameValid = true;
    PuppetView->CompositeHD(Screen->HD, Screen->Frame);
    return {};
}

} // namespace engine
