// Assisted pointing: a press with an assist radius moves to the nearest
// point that hits something clickable, when everything clickable at that
// distance is one and the same target.
#include <algorithm>

#include "game/engine/player.h"

namespace engine {

namespace {

constexpr int64_t kOffsetReach = 14;

std::vector<TargetOffset> buildTargetOffsets() {
    std::vector<TargetOffset> out;
    for (int64_t dy = -kOffsetReach; dy <= kOffsetReach; ++dy) {
        for (int64_t dx = -kOffsetReach; dx <= kOffsetReach; ++dx) {
            const int64_t d2 = dx * dx + dy * dy;
            if (d2 > 0 && d2 <= kOffsetReach * kOffsetReach) out.push_back({dx, dy, d2});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TargetOffset& a, const TargetOffset& b) { return a.D2 < b.D2; });
    return out;
}

bool onScreen(double x, double y) {
    return x >= 0 && y >= 0 && x < 512 && y < 384;
}

} // namespace

const std::vector<TargetOffset>& targetOffsets() {
    static const std::vector<TargetOffset> offsets = buildTargetOffsets();
    return offsets;
}

std::string Player::targetLabel(double x, double y) {
    if (!onScreen(x, y)) return {};
    ScreenDirector& d = *Host->Director;
    if (d.Movies->Playing()) {
        if (!d.Movies->ClickableAt(x, y)) return {};
        const vk::MovieSegment* seg = d.Movies->CurrentSegment();
        const int64_t pos = d.Movies->FramePos();
        if (seg == nullptr || pos < 0 || pos >= static_cast<int64_t>(seg->Frames.size())) return {};
        const auto& regions = seg->Frames[static_cast<size_t>(pos)].Regions;
        for (size_t i = 0; i < regions.size(); ++i) {
            const vk::MovieRegion& r = regions[i];
            const double x0 = static_cast<double>(std::min(r.X0, r.X1) + seg->OriginX);
            const double x1 = static_cast<double>(std::max(r.X0, r.X1) + seg->OriginX);
            const double y0 = static_cast<double>(std::min(r.Y0, r.Y1) + seg->OriginY);
            const double y1 = static_cast<double>(std::max(r.Y0, r.Y1) + seg->OriginY);
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) return "movie:" + std::to_string(i);
        }
        return {};
    }
    const PuppetStateRef& puppet = Host->Session->PuppetCtrl->Puppet;
    if (puppet && puppet->EventWaiter) {
        const int64_t bevel = d.PuppetView->BevelAt(x, y);
        return bevel >= 0 ? "choice:" + std::to_string(bevel) : std::string();
    }
    auto [hit, err] = d.HitTestAt(x, y);
    if (err || hit.Type == "none" || hit.Type == "flat" || hit.Type == "scene" || hit.Type.empty()) return {};
    return hit.Type + ":" + hit.Name;
}

std::pair<double, double> Player::assistedPoint(double x, double y, double radius) {
    if (!(radius > 0) || !Host || !Ready || Paused || !onScreen(x, y)) return {x, y};
    Session& s = *Host->Session;
    ScreenDirector& d = *Host->Director;
    const bool movie = d.Movies->Playing();
    const bool choosing = s.PuppetCtrl->Puppet && s.PuppetCtrl->Puppet->EventWaiter;
    const bool setShowing = s.SetVisible && s.SetName != "none";
    if (!movie && !choosing && (d.InputLocked() || !setShowing)) return {x, y};
    if (!targetLabel(x, y).empty()) return {x, y};
    const double r = std::min(radius, kAssistRadius);
    std::string hitLabel;
    int64_t hitD2 = 0;
    std::pair<double, double> hitPoint{x, y};
    bool ambiguous = false;
    for (const TargetOffset& o : targetOffsets()) {
        const double d2 = static_cast<double>(o.D2);
        if (d2 > r * r || (!hitLabel.empty() && o.D2 > hitD2)) break;
        const double cx = x + static_cast<double>(o.DX), cy = y + static_cast<double>(o.DY);
        const std::string label = targetLabel(cx, cy);
        if (label.empty()) continue;
        if (hitLabel.empty()) {
            hitLabel = label;
            hitD2 = o.D2;
            hitPoint = {cx, cy};
        } else if (label != hitLabel) {
            ambiguous = true;
        }
    }
    if (hitLabel.empty() || ambiguous) return {x, y};
    return hitPoint;
}

} // namespace engine
