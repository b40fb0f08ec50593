#pragma once
// The conversation screen. The view composes the character picture into
// the 512 × 384 frame (backdrop, the puppet's layered art for the current
// stance and pose, a black subtitle strip, the answer band), mirrors the
// character in HD art when the pack has it, adds subtitle and choices to
// the host-drawn overlay, answers which choice lies under a point, and
// mixes what it shows into the frame's draw signature.
//
// Caches follow the conversation by name: layer sprites per (name, slot),
// the band per name, the 512 × 264 character canvas per key and backdrop
// object, the HD art per key. Nothing is dropped on close.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/drawing.h"
#include "game/engine/gamma.h"
#include "game/engine/hd_surface.h"
#include "game/engine/puppet.h"
#include "game/engine/signature.h"
#include "game/engine/stage.h"
#include "game/vk/puppet.h"
#include "game/vk/result.h"
#include "game/vk/sprite.h"

namespace engine {

class Session;

using PuppetSprite = std::shared_ptr<const vk::Sprite>;
using LayerFrameFn = std::function<vk::Result<PuppetSprite>(int64_t location)>;

// Frame geometry of the conversation screen.
inline constexpr int64_t kPuppetWidth = 512;
inline constexpr int64_t kPuppetCanvasRows = 264;
inline constexpr int64_t kPuppetFrameRows = 384;
inline constexpr int64_t kPuppetStripRow = 224;
inline constexpr int64_t kPuppetChoiceTop = 264;
inline constexpr int64_t kPuppetChoiceHeight = 24;
inline constexpr int64_t kPuppetMaxChoices = 5;

// Paints a sprite's opaque pixels into a 512-pixel-wide RGBA buffer at
// (x, y) through the palette, opaque, above row `rowLimit` only.
void compositePuppetSprite(std::span<uint8_t> dst, const vk::Sprite& sprite, std::span<const uint8_t> palette,
                           int64_t x, int64_t y, int64_t rowLimit);

// Paints the layers of a stance in a pose: each pose layer names a frame
// of the stance layer, painted with its origin at the layer's position. A
// layer 0 that is empty or one flat colour is skipped. With `strict`, a
// sprite that fails stops the painting with its failure; otherwise the
// layer is skipped.
vk::Error PaintPuppetLayers(std::span<uint8_t> canvas, const vk::Puppet& pup, int64_t stance,
                            const vk::PuppetAnimFrame& pose, std::span<const uint8_t> palette, int64_t rowLimit,
                            const LayerFrameFn& layerFrame, bool strict);

// The character alone, cut to the box of its painted pixels; none without
// a pose, without stances or when nothing is painted.
vk::Result<std::optional<MaskedImage>> PuppetArtwork(const vk::Puppet& pup, int64_t stance, const vk::PuppetAnimFrame* pose,
                                                     std::span<const uint8_t> palette, const LayerFrameFn& layerFrame);

// "stance:" and "frame,x,y;" per pose layer.
std::string PuppetPoseKey(int64_t stance, const vk::PuppetAnimFrame* pose);

// At most two lines of at most 496 pixels for a subtitle.
std::vector<std::string> puppetSubtitleLines(const std::string& text,
                                             const std::function<double(std::string_view)>& measure);

class PuppetView {
public:
    PuppetView(Session& session, ScreenGamma* gamma);

    bool Wide = false;
    Session& Hub;
    ScreenGamma* Gamma;

    vk::Result<PuppetSprite> LayerFrame(int64_t location);
    int64_t BevelAt(double x, double y) const;
    // Draws the conversation screen into the frame over the backdrop.
    vk::Error Composite(std::span<uint8_t> frame, const FlatImageRef& backdrop);
    void CompositeHD(HDSurface* hd, std::span<const uint8_t> frame);
    void DrawOverlay(DrawContext& dc);
    void DrawSignature(engine::DrawSignature& sig);
    bool PressHeld(const PuppetPress& press) const;

    // The pose shown now: the running animation's frame, else the resting pose.
    const vk::PuppetAnimFrame* CurrentPose() const;
    // 224 while a subtitle strip is cut out of the picture, else 264.
    int64_t StripRow() const;
    // Layer decodes so far, for tests and benchmarks.
    int64_t LayerDecodes() const { return layerDecodes; }

private:
    PuppetStateRef conversation() const;
    const Palette& displayPalette();
    void compositeBand(std::span<uint8_t> frame);
    std::string clutColor(const vk::Bytes& raw, double entry) const;

    std::unique_ptr<ScreenGamma> ownGamma;
    std::map<std::pair<std::string, int64_t>, PuppetSprite> frames;
    struct {
        std::string key;
        std::optional<MaskedImage> art;
        bool made = false;
    } character;
    // What the character canvas shows; compared field by field.
    struct canvasKey {
        std::string name;
        int64_t stance = 0, strip = 0;
        uint64_t generation = 0;
        bool posed = false;
        std::array<vk::PuppetAnimLayer, vk::kPuppetLayers> layers{};
        bool operator==(const canvasKey& o) const;
    };
    struct {
        canvasKey key;
        std::vector<uint8_t> rgba;
        FlatImageRef backdrop; // held, so a new backdrop can never pass for it
        bool made = false;
    } image;
    struct {
        std::string name;
        PuppetSprite frame;
        // The band expanded through the display palette once: its opaque
        // runs of each row, ready to copy.
        const Palette* palette = nullptr;
        uint64_t generation = 0;
        std::shared_ptr<const vk::Puppet> pup;
        std::vector<uint8_t> rgba;
        struct run {
            int64_t y, x, n;
            size_t from;
        };
        std::vector<run> runs;
    } band;
    vk::Error rebuildCanvas(canvasKey key, const FlatImageRef& backdrop, const vk::PuppetAnimFrame* pose);
    void expandBand();
    struct {
        std::shared_ptr<const vk::Puppet> pup;
        uint64_t generation = 0;
        Palette out;
    } palette;
    int64_t layerDecodes = 0;
};

std::unique_ptr<PuppetView> NewPuppetView(Session& session, ScreenGamma* gamma);

} // namespace engine
