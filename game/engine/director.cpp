#include "game/engine/director.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/vk/palette.h"
#include "game/vk/text.h"

namespace engine {

ScreenDirector::ScreenDirector(Session& hub, int64_t width, int64_t height, ScreenGamma* gamma)
    : Hub(hub), Gamma(gamma) {
    if (Gamma == nullptr) {
        ownGamma = std::make_unique<ScreenGamma>();
        Gamma = ownGamma.get();
    }
    Screen = std::make_unique<ScreenPresenter>(width > 0 ? width : 512, height > 0 ? height : 384);
    Log = [](const std::string&) {};
    Movies = NewMoviePlayer(Hub, Gamma, [this] {
        if (OnRoomReveal) OnRoomReveal();
    });
    Movies->Log = [this](const std::string& text) { log(text); };
    PuppetView = NewPuppetView(Hub, Gamma);
    wireHub();
}

std::unique_ptr<ScreenDirector> NewScreenDirector(Session& hub, int64_t width, int64_t height, ScreenGamma* gamma) {
    return std::make_unique<ScreenDirector>(hub, width, height, gamma);
}

void ScreenDirector::wireHub() {
    Hub.OnClut = [this](const std::string& target, std::optional<ClutDim> dim) { SetClut(target, dim); };
    Hub.RepaintNow = [this] { report(PaintWorldInto().err); };
    Hub.GrabPhoto = [this](double x, double y) { return GrabPhoto(x, y); };
    Hub.CaptureFrame = [this]() -> std::shared_ptr<RGBAFrame> {
        auto [frame, err] = CaptureFrame();
        report(err);
        return err ? nullptr : frame;
    };
    Hub.OnPlayMovie = [this](const std::string& name, std::optional<double> start) {
        const double s = start.value_or(0);
        const int64_t frame = std::isfinite(s) ? static_cast<int64_t>(std::clamp(s, -1e9, 1e9)) : 0;
        return Movies->Play(Hub.Exec.Current(), name, frame);
    };
    Hub.OnAbandonMovie = [this] { Movies->Abandon(); };
    Hub.HitTestAt = [this](double x, double y) {
        auto [target, err] = HitTestAt(x, y);
        report(err);
        return err ? HitTarget{} : target;
    };
    Hub.PointInSet = [this](double x, double y) { return room && room->PointInRoomImage(x, y); };
    Hub.PointInStage = [this](double, double) {
        return Hub.StageCtrl->Name != "none" && Hub.StageCtrl->CurrentFlat != "none";
    };
}

void ScreenDirector::SetRoom(std::shared_ptr<RoomLayer> r) {
    room = std::move(r);
}

void ScreenDirector::report(const vk::Error& err) const {
    if (err) log(err.message());
}

bool ScreenDirector::conversationVisible() const {
    const PuppetStateRef& p = Hub.PuppetCtrl->Puppet;
    return p && p->Visible;
}

vk::Result<FramePtr> ScreenDirector::Tick(double now) {
    Hub.Clock.SetNow(now);
    const double t = Hub.Clock.GameTime(now);
    if (room) room->RefreshRoomGamma();
    Hub.Dispatch.Props->Tick(t, 50);
    Hub.Fade.Tick(Hub.ScriptBusy(), t);
    Hub.Wipe.Tick(t);
    if (vk::Error err = Hub.TickTime(t)) return {nullptr, err};
    Hub.Scheduler->ServiceFrameLoops();
    serviceCursor();
    if (movieActive()) {
        auto [image, err] = Movies->Tick(t);
        if (err) return {nullptr, err};
        if (!image) return {room ? room->RoomFrame() : nullptr, {}};
        if (movieFrame.id != image->ID || !movieFrame.frame) {
            auto f = std::make_shared<CachedFrame>();
            f->Pixels = *image->Pixels;
            f->Width = image->Width;
            f->Height = image->Height;
            f->ID = image->ID;
            movieFrame.id = image->ID;
            movieFrame.frame = std::move(f);
        }
        return {movieFrame.frame, {}};
    }
    if (room) return room->AdvanceRoom(t);
    return {};
}

bool ScreenDirector::Busy() {
    return roomAnimates() || movieActive() || conversationVisible() || !Hub.Fade.Queue.empty();
}

bool ScreenDirector::InputLocked() {
    return Busy() || Hub.ScriptBusy();
}

bool ScreenDirector::MovingCamera() {
    return roomAnimates() || Hub.ScriptBusy();
}

std::vector<ScreenRect> ScreenDirector::ChoiceRects() const {
    std::vector<ScreenRect> out;
    const PuppetStateRef& p = Hub.PuppetCtrl->Puppet;
    if (!p || !p->EventWaiter) return out;
    const size_t n = std::min<size_t>(p->Bevels.size(), kPuppetMaxChoices);
    for (size_t i = 0; i < n; ++i) {
        out.push_back({0, static_cast<double>(kPuppetChoiceTop + kPuppetChoiceHeight * static_cast<int64_t>(i)),
                       static_cast<double>(kPuppetWidth), static_cast<double>(kPuppetChoiceHeight)});
    }
    return out;
}

void ScreenDirector::SetClut(const std::string& target, std::optional<ClutDim> dim) {
    std::string t = vk::ToLower(target);
    if (t == "current") t = setShowing() ? "set" : "stage";
    if (t == "set") {
        if (room) room->ApplyRoomClut(dim);
    } else if (t == "stage") {
        stageDim = dim ? std::make_shared<const ClutDim>(*dim) : nullptr;
    }
    const std::string visible = setShowing() ? "set" : Hub.StageCtrl->CurrentFlat != "none" ? "stage" : "";
    if (t == visible && !conversationVisible()) {
        Hub.Fade.Level = 0;
        Hub.Fade.Queue.clear();
        Hub.Fade.Snapshot.reset();
        Hub.Fade.PendingReveal = false;
        Hub.Fade.Blanked = false;
    }
}

std::shared_ptr<const Palette> ScreenDirector::FlatPalette(std::span<const uint8_t> palette) {
    // Compared by contents: a palette in new storage with the same bytes
    // gives the same colours, and no freed buffer can pass for a live one.
    if (flatPal.out && flatPal.dim == stageDim && flatPal.generation == Gamma->Generation &&
        std::equal(palette.begin(), palette.end(), flatPal.base.begin(), flatPal.base.end())) {
        return flatPal.out;
    }
    Palette dimmed(palette.begin(), palette.end());
    if (stageDim) dimmed = DimPalette(dimmed, stageDim->Lo, stageDim->Hi, stageDim->Amt);
    flatPal.base.assign(palette.begin(), palette.end());
    flatPal.dim = stageDim;
    flatPal.generation = Gamma->Generation;
    flatPal.out = std::make_shared<const Palette>(Gamma->DisplayPalette(dimmed));
    return flatPal.out;
}

std::shared_ptr<RGBAFrame> ScreenDirector::GrabPhoto(double x, double y) const {
    const int64_t w = Screen->Width, h = Screen->Height;
    if (!Screen->FrameValid || w < kPhotoWidth || h < kPhotoHeight) return nullptr;
    const auto left = static_cast<int64_t>(std::max(0.0, std::min<double>(w - kPhotoWidth, std::floor(x + 0.5) - 160)));
    const auto top = static_cast<int64_t>(std::max(0.0, std::min<double>(h - kPhotoHeight, std::floor(y + 0.5) - 120)));
    auto photo = std::make_shared<RGBAFrame>();
    photo->Width = kPhotoWidth;
    photo->Height = kPhotoHeight;
    photo->RGBA.resize(4 * kPhotoWidth * kPhotoHeight);
    for (int64_t r = 0; r < kPhotoHeight; ++r) {
        std::memcpy(photo->RGBA.data() + 4 * r * kPhotoWidth, Screen->Frame.data() + 4 * ((top + r) * w + left),
                    4 * kPhotoWidth);
    }
    return photo;
}

vk::Result<std::shared_ptr<RGBAFrame>> ScreenDirector::CaptureFrame() {
    if (conversationVisible() && !Hub.Fade.Snapshot) {
        if (vk::Error err = CompositePuppetScreen()) return {nullptr, err};
    }
    if (Screen->FrameValid) return {Screen->Capture(), {}};
    FramePtr frame = room ? room->RoomFrame() : nullptr;
    if (!frame) return {};
    auto out = std::make_shared<RGBAFrame>();
    out->Width = frame->Width;
    out->Height = frame->Height;
    out->RGBA.resize(static_cast<size_t>(4 * frame->Width * frame->Height));
    if (static_cast<int64_t>(frame->Pixels.size()) != frame->Width * frame->Height) {
        return {nullptr, vk::Error::New("room frame pixels do not match its size")};
    }
    if (vk::Error err = vk::IndexedRGBA(frame->Pixels, room->RoomPalette(), out->RGBA)) return {nullptr, err};
    return {out, {}};
}

} // namespace engine
