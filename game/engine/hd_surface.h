#pragma once
// The HD surface: when an HD art pack is present, every blit and sprite of
// the 512 × 384 frame is composed again at twice the size, drawing the
// pack's replacement wherever one exists and the doubled 8-bit pixels
// elsewhere. It also warms the pack for the landing view and camera motion.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/engine/cached_frame.h"
#include "game/engine/gamma.h"
#include "game/engine/geometry.h"
#include "game/hdpack/reader.h"
#include "game/vk/sprite.h"

namespace engine {

struct SpriteRect;

// An RGBA image with the rectangle it covers on the screen.
struct MaskedImage {
    std::vector<uint8_t> RGBA;
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class HDSurface {
public:
    std::shared_ptr<hdpack::Reader> Pack;
    std::vector<uint8_t> Pixels;  // (2·Width) × (2·Height) RGBA
    int64_t Width = 0, Height = 0;
    bool Valid = false;
    uint64_t Hits = 0;
    uint64_t FrameStartHits = 0;
    ScreenGamma* Gamma = nullptr;

    void Moving() { moving = 2; }
    bool Service();
    void Clear();
    void BlitIndexed(std::span<const uint8_t> rgba, std::span<const uint8_t> indexed, int64_t w, int64_t h,
                     std::span<const uint8_t> palette, int64_t x, int64_t y);
    void blit(std::span<const uint8_t> rgba, std::span<const uint8_t> key, const GammaCurves* ramp, int64_t w,
              int64_t h, int64_t x, int64_t y);
    void Sprite(const SpriteRect* rect, std::span<const uint8_t> palette, int64_t clipW, int64_t clipH,
                const Occlusion* occlusion, double depth);
    void MaskedArtwork(const MaskedImage* image, int64_t rowLimit);
    bool WarmLanding(const CachedFrame* frame, std::span<const uint8_t> palette);
    bool WarmMotion(const CachedFrame* frame, std::span<const uint8_t> palette);

    bool MotionOff() const { return motionOff; }
    int64_t HashedCount() const { return hashed; }

private:
    friend std::unique_ptr<HDSurface> NewHDSurface(std::shared_ptr<hdpack::Reader>, int64_t, int64_t);

    // The key caches are emptied whole at these sizes.
    static constexpr size_t kMaxPixelKeys = 1024;
    static constexpr size_t kMaxFrameKeys = 1024;
    static constexpr size_t kMaxSpriteKeys = 4096;

    struct PixelID {
        int64_t w, h;
        uint64_t hash;
        bool operator==(const PixelID&) const = default;
    };
    struct PixelIDHash {
        size_t operator()(const PixelID& p) const {
            return p.hash ^ (static_cast<uint64_t>(p.w) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(p.h);
        }
    };
    // Sprites are held by the key: a freed sprite's address cannot be
    // mistaken for a new one while its entry lives.
    struct SpriteID {
        std::shared_ptr<const vk::Sprite> sprite;
        uint64_t palette;
        bool operator==(const SpriteID&) const = default;
    };
    struct SpriteIDHash {
        size_t operator()(const SpriteID& s) const {
            return std::hash<const void*>()(s.sprite.get()) ^ (s.palette * 0x9E3779B97F4A7C15ull);
        }
    };

    uint64_t fastHash(std::span<const uint8_t> bytes) const;
    std::string pixelKey(std::span<const uint8_t> pixels, int64_t w, int64_t h);
    bool frameKey(const CachedFrame* frame, std::span<const uint8_t> palette, std::string& key);
    std::string spriteKey(const std::shared_ptr<const vk::Sprite>& sprite, std::span<const uint8_t> palette);
    hdpack::ImagePtr lookup(std::span<const uint8_t> key, int64_t w, int64_t h);
    Palette defaultPalette(std::span<const uint8_t> palette) const;

    std::unordered_map<SpriteID, std::string, SpriteIDHash> spriteKeys;
    std::unordered_map<PixelID, std::string, PixelIDHash> pixelKeys;
    std::unordered_map<uint64_t, std::string> frameKeys;
    uint64_t seed = 1;
    int64_t moving = 0;
    int64_t hashed = 0;
    int64_t late = 0, shown = 0, slow = 0;
    bool motionOff = false;
    std::string keep;
    int64_t keepW = 0, keepH = 0;
    std::vector<uint8_t> convert, keyBuf;
};

// A surface for a width × height screen (512 × 384 for the player).
std::unique_ptr<HDSurface> NewHDSurface(std::shared_ptr<hdpack::Reader> pack, int64_t width, int64_t height);

} // namespace engine
