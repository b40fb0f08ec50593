#pragma once
// The screen presenter owns the frame the host shows: a 512 × 384 RGBA
// picture that every composing path blits into, mirrored on the HD surface
// when one is attached. Text, fades and overlays go to the draw context as
// commands. It remembers the draw signature of the last painted frame so an
// unchanged frame is not composed again (except every 60th).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/engine/drawing.h"
#include "game/engine/rgba_frame.h"
#include "game/engine/signature.h"

namespace engine {

class HDSurface;
struct TextOverlay;

// The overlay font of a size: "<size>px " and a monospace family list.
std::string OverlayFont(double size);

class ScreenPresenter {
public:
    // A frame of that size, or 512 × 384 when either side is not positive.
    ScreenPresenter(int64_t width = 512, int64_t height = 384);

    HDSurface* HD = nullptr;
    int64_t Width = 512, Height = 384;
    std::vector<uint8_t> Frame;
    bool FrameValid = false;

    void ClearFrame();
    void BlitAt(std::span<const uint8_t> rgba, int64_t w, int64_t h, int64_t x, int64_t y);
    void BlitIndexed(std::span<const uint8_t> rgba, std::span<const uint8_t> indexed, int64_t w, int64_t h,
                     std::span<const uint8_t> palette, int64_t x, int64_t y);
    void BlitTop(const RGBAFrame& frame) { BlitAt(frame.RGBA, frame.Width, frame.Height, 0, 0); }
    void DrawTextOverlay(DrawContext& dc, const std::vector<TextOverlay>& overlays);
    void ApplyFade(DrawContext& dc, double level);
    void ApplyFadeExcept(DrawContext& dc, double level, double x, double y, double w, double h);
    // Starts the overlay of the frame being presented.
    void Blit(DrawContext& dc);
    // A copy of the frame when one has been composed.
    std::shared_ptr<RGBAFrame> Capture() const;
    void Invalidate() { haveSignature = false; }
    std::span<uint8_t> ScratchFor(size_t bytes);
    // False when the frame would look the same as the last painted one
    // (for at most 59 frames in a row).
    bool ShouldPaint(const DrawSignature& signature);

    bool Presented() const { return presented; }

private:
    // An unchanged frame is still repainted this often.
    static constexpr int64_t kRepaintEvery = 60;

    bool presented = false;
    std::vector<uint8_t> scratch;
    uint32_t lastLo = 0, lastHi = 0;
    bool haveSignature = false;
    int64_t skippedFrames = 0;
};

} // namespace engine
