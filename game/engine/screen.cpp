#include "game/engine/screen.h"

#include <algorithm>
#include <cstring>

#include "game/engine/hd_surface.h"
#include "game/engine/session.h"
#include "game/script/text.h"

namespace engine {

namespace {

// Restores the draw context's style on every way out of a scope.
struct SavedStyle {
    explicit SavedStyle(DrawContext& dc) : dc(dc) { dc.Save(); }
    ~SavedStyle() { dc.Restore(); }
    DrawContext& dc;
};

// Fills `bytes` with opaque black by doubling the filled prefix.
void fillOpaqueBlack(std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4) return;
    const uint8_t black[4] = {0, 0, 0, 255};
    std::memcpy(bytes.data(), black, 4);
    for (size_t filled = 4; filled < bytes.size(); filled *= 2)
        std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, bytes.size() - filled));
}

// x + w limited to [lo, hi] without overflowing.
int64_t clampedEnd(int64_t x, int64_t w, int64_t hi) {
    if (x > hi - w) return hi;
    return x + w;
}

} // namespace

std::string OverlayFont(double size) {
    return script::NumberText(size) +
           "px \"Courier New\", \"MS PGothic\", \"Hiragino Kaku Gothic ProN\", \"Yu Gothic\", "
           "\"Noto Sans CJK JP\", \"Noto Sans JP\", monospace";
}

ScreenPresenter::ScreenPresenter(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) width = 512, height = 384;
    Width = width, Height = height;
    Frame.assign(static_cast<size_t>(Width * Height * 4), 0);
}

void ScreenPresenter::ClearFrame() {
    if (HD) HD->Clear();
    fillOpaqueBlack(Frame);
}

void ScreenPresenter::BlitAt(std::span<const uint8_t> rgba, int64_t w, int64_t h, int64_t x, int64_t y) {
    if (HD) HD->blit(rgba, rgba, nullptr, w, h, x, y);
    if (w <= 0 || h <= 0 || rgba.size() / 4 < static_cast<uint64_t>(w) * static_cast<uint64_t>(h)) return;
    const int64_t left = std::max<int64_t>(x, 0), right = clampedEnd(x, w, Width);
    if (left >= right) return;
    const int64_t top = std::max<int64_t>(y, 0), bottom = clampedEnd(y, h, Height);
    if (top >= bottom) return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int64_t r = top; r < bottom; ++r) {
        const uint8_t* src = rgba.data() + static_cast<size_t>((r - y) * w + (left - x)) * 4;
        std::memcpy(Frame.data() + static_cast<size_t>(r * Width + left) * 4, src, bytes);
    }
}

void ScreenPresenter::BlitIndexed(std::span<const uint8_t> rgba, std::span<const uint8_t> indexed, int64_t w,
                                  int64_t h, std::span<const uint8_t> palette, int64_t x, int64_t y) {
    HDSurface* hd = HD;
    if (hd) hd->BlitIndexed(rgba, indexed, w, h, palette, x, y);
    // The HD surface has the indexed form already: detach it so the RGBA
    // copy is not mirrored twice, and attach it again however the copy ends.
    struct Reattach {
        ScreenPresenter& p;
        HDSurface* hd;
        ~Reattach() { p.HD = hd; }
    } reattach{*this, hd};
    HD = nullptr;
    BlitAt(rgba, w, h, x, y);
}

void ScreenPresenter::DrawTextOverlay(DrawContext& dc, const std::vector<TextOverlay>& overlays) {
    if (overlays.empty()) return;
    SavedStyle saved(dc);
    for (const TextOverlay& o : overlays) {
        dc.style.Font = OverlayFont(o.Size);
        dc.style.Fill = o.Color == 0 ? "#000" : "#e8e8e8";
        dc.FillText(o.Text, o.X, o.Y);
    }
}

void ScreenPresenter::ApplyFade(DrawContext& dc, double level) {
    if (!(level > 0)) return;
    SavedStyle saved(dc);
    dc.style.Fill = fadeColor(level);
    dc.FillRect(0, 0, static_cast<double>(dc.Width), static_cast<double>(dc.Height));
}

void ScreenPresenter::ApplyFadeExcept(DrawContext& dc, double level, double x, double y, double w, double h) {
    if (!(level > 0)) return;
    const double W = static_cast<double>(dc.Width), H = static_cast<double>(dc.Height);
    const double x0 = std::clamp(x, 0.0, W), y0 = std::clamp(y, 0.0, H);
    const double x1 = std::clamp(x + w, 0.0, W), y1 = std::clamp(y + h, 0.0, H);
    SavedStyle saved(dc);
    dc.style.Fill = fadeColor(level);
    if (!(x1 > x0) || !(y1 > y0)) {
        dc.FillRect(0, 0, W, H);
        return;
    }
    if (y0 > 0) dc.FillRect(0, 0, W, y0);
    if (H - y1 > 0) dc.FillRect(0, y1, W, H - y1);
    if (x0 > 0) dc.FillRect(0, y0, x0, y1 - y0);
    if (W - x1 > 0) dc.FillRect(x1, y0, W - x1, y1 - y0);
}

void ScreenPresenter::Blit(DrawContext& dc) {
    dc.Width = Width;
    dc.Height = Height;
    dc.Commands.clear();
    ++dc.Version;
    presented = true;
}

std::shared_ptr<RGBAFrame> ScreenPresenter::Capture() const {
    if (!FrameValid) return nullptr;
    return std::make_shared<RGBAFrame>(RGBAFrame{Frame, Width, Height});
}

std::span<uint8_t> ScreenPresenter::ScratchFor(size_t bytes) {
    if (scratch.size() < bytes) scratch = std::vector<uint8_t>(bytes);
    return scratch;
}

bool ScreenPresenter::ShouldPaint(const DrawSignature& signature) {
    if (FrameValid && presented && haveSignature && signature.Lo == lastLo && signature.Hi == lastHi) {
        if (++skippedFrames < kRepaintEvery) return false;
    }
    skippedFrames = 0;
    lastLo = signature.Lo, lastHi = signature.Hi;
    haveSignature = true;
    return true;
}

} // namespace engine
