// The puppet's layered art: painting sprites into a 512-wide RGBA buffer,
// the layer test shared by the frame and the HD character, and the cut-out
// character artwork.
#include <algorithm>

#include "game/engine/puppet_view.h"
#include "game/vk/format.h"

namespace engine {

namespace {

// Whether a layer 0 sprite shows more than one colour: some pixel after
// the first is opaque with another index than the first pixel's.
bool puppetLayerVaries(const vk::Sprite& s) {
    const size_t n = std::min(s.Indexed.size(), s.Opaque.size());
    if (n == 0) return false;
    for (size_t i = 1; i < n; ++i) {
        if (s.Opaque[i] != 0 && s.Indexed[i] != s.Indexed[0]) return true;
    }
    return false;
}

} // namespace

void compositePuppetSprite(std::span<uint8_t> dst, const vk::Sprite& sprite, std::span<const uint8_t> palette,
                           int64_t x, int64_t y, int64_t rowLimit) {
    const int64_t rows = std::min<int64_t>(rowLimit, static_cast<int64_t>(dst.size()) / (4 * kPuppetWidth));
    const size_t pixels = std::min(sprite.Indexed.size(), sprite.Opaque.size());
    if (palette.size() < 1024) return;
    for (int64_t r = 0; r < sprite.Height; ++r) {
        const int64_t dy = y + r;
        if (dy < 0 || dy >= rows) continue;
        for (int64_t c = 0; c < sprite.Width; ++c) {
            const int64_t dx = x + c;
            if (dx < 0 || dx >= kPuppetWidth) continue;
            const auto at = static_cast<size_t>(r * sprite.Width + c);
            if (at >= pixels || sprite.Opaque[at] == 0) continue;
            const size_t p = 4 * static_cast<size_t>(sprite.Indexed[at]);
            uint8_t* out = dst.data() + 4 * (dy * kPuppetWidth + dx);
            out[0] = palette[p];
            out[1] = palette[p + 1];
            out[2] = palette[p + 2];
            out[3] = 255;
        }
    }
}

vk::Error PaintPuppetLayers(std::span<uint8_t> canvas, const vk::Puppet& pup, int64_t stance,
                            const vk::PuppetAnimFrame& pose, std::span<const uint8_t> palette, int64_t rowLimit,
                            const LayerFrameFn& layerFrame, bool strict) {
    if (pup.Stances.empty()) return {};
    if (stance < 0 || stance >= static_cast<int64_t>(pup.Stances.size())) stance = 0;
    const vk::PuppetStance& st = pup.Stances[static_cast<size_t>(stance)];
    for (size_t i = 0; i < static_cast<size_t>(vk::kPuppetLayers); ++i) {
        const vk::PuppetAnimLayer& layer = pose.Layers[i];
        if (layer.Frame < 0) continue;
        const std::vector<int64_t>& frames = st.Layers[i].Frames;
        if (frames.empty()) continue;
        const int64_t slot = frames[static_cast<size_t>(std::min<int64_t>(layer.Frame, static_cast<int64_t>(frames.size()) - 1))];
        auto [sprite, err] = layerFrame(slot);
        if (err) {
            if (strict) return err;
            continue;
        }
        if (!sprite || sprite->Width == 0 || sprite->Height == 0) continue;
        if (i == 0 && !puppetLayerVaries(*sprite)) continue;
        compositePuppetSprite(canvas, *sprite, palette, layer.X - sprite->PosXraw, layer.Y - sprite->PosYraw, rowLimit);
    }
    return {};
}

vk::Result<std::optional<MaskedImage>> PuppetArtwork(const vk::Puppet& pup, int64_t stance, const vk::PuppetAnimFrame* pose,
                                                     std::span<const uint8_t> palette, const LayerFrameFn& layerFrame) {
    if (pose == nullptr || pup.Stances.empty()) return {};
    std::vector<uint8_t> canvas(4 * kPuppetWidth * kPuppetCanvasRows);
    if (vk::Error err = PaintPuppetLayers(canvas, pup, stance, *pose, palette, kPuppetCanvasRows, layerFrame, true)) {
        return {std::nullopt, err};
    }
    int64_t left = kPuppetWidth, top = kPuppetCanvasRows, right = -1, bottom = -1;
    for (int64_t y = 0; y < kPuppetCanvasRows; ++y) {
        for (int64_t x = 0; x < kPuppetWidth; ++x) {
            if (canvas[static_cast<size_t>(4 * (y * kPuppetWidth + x) + 3)] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    MaskedImage art;
    art.Left = left;
    art.Top = top;
    art.Right = right + 1;
    art.Bottom = bottom + 1;
    const int64_t w = art.Right - left;
    art.RGBA.resize(static_cast<size_t>(4 * w * (art.Bottom - top)));
    for (int64_t y = top; y < art.Bottom; ++y) {
        const auto from = canvas.begin() + 4 * (y * kPuppetWidth + left);
        std::copy(from, from + 4 * w, art.RGBA.begin() + 4 * (y - top) * w);
    }
    return {std::move(art), {}};
}

std::string PuppetPoseKey(int64_t stance, const vk::PuppetAnimFrame* pose) {
    std::string key = vk::format("%d:", stance);
    if (pose == nullptr) return key;
    for (const vk::PuppetAnimLayer& l : pose->Layers) key += vk::format("%d,%d,%d;", l.Frame, l.X, l.Y);
    return key;
}

} // namespace engine
