#pragma once
// Drawing the 8-bit sprites of casts and shops into an RGBA frame: a cache
// that decodes each sprite container once, a placed rectangle that answers
// which sprite pixel lies under a point, and the compositor that copies
// opaque pixels through a palette, hidden where the room's depth mask is
// nearer.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "game/engine/geometry.h"
#include "game/script/value.h"
#include "game/vk/container.h"
#include "game/vk/sprite.h"

namespace engine {

class HDSurface;

// The decoded sprites of one open cast or shop file, by container number.
struct spriteCache {
    std::shared_ptr<const vk::File> file;
    std::unordered_map<int64_t, std::shared_ptr<const vk::Sprite>> frames;

    // A failure is not remembered: a later call tries again.
    vk::Result<std::shared_ptr<const vk::Sprite>> Frame(int64_t n);
};

// A decoded sprite placed for drawing.
struct SpriteRect {
    std::shared_ptr<const vk::Sprite> F;
    double K = 0;      // destination pixels per sprite pixel; 0 or less is empty
    double X = 0, Y = 0;  // top-left corner in frame pixels
    int64_t W = 0, H = 0;
    bool screen = false;  // drawn 1:1 at its place rather than scaled in the world

    // The sprite pixel index under a point, or -1 (outside or transparent).
    int64_t sample(double px, double py) const;
    bool intersects(double w, double h) const;
};

// A world sprite anchored at (ax, ay) at scale k; none without a sprite.
std::optional<SpriteRect> worldSprite(std::shared_ptr<const vk::Sprite> sprite, double ax, double ay, double unused,
                                      double k);

// A destination frame of RGBA bytes.
struct RGBATarget {
    std::span<uint8_t> pixels;
    int64_t width = 0, height = 0;
};

// Copies the rectangle's opaque, unoccluded pixels into the frame through
// the palette (red, green and blue; the frame's alpha stays). Draws nothing
// that lies outside the destination or the palette. An HD surface, when
// given, gets the same sprite first so that the doubled picture matches.
void compositeSprite(const SpriteRect* rect, RGBATarget dst, std::span<const uint8_t> palette, double depth,
                     int64_t clipW, int64_t clipH, const Occlusion* occlusion, HDSurface* hd = nullptr);
void compositeFractionalSprite(const SpriteRect& rect, RGBATarget dst, std::span<const uint8_t> palette,
                               double depth, int64_t clipW, int64_t clipH, const Occlusion* occlusion);

// Whether the room's depth mask hides a pixel at (x, y) for an object at `depth`.
bool SceneryOccludesPoint(const Occlusion* occlusion, int64_t x, int64_t y, double depth);

// A script property read as a number: numbers as they are; text trimmed,
// empty giving 0, "0b", "0o" and "0x" prefixes in base 2, 8 and 16, any
// other text as a decimal float; NaN when it cannot be read.
double propertyNumber(const script::Value& v);

} // namespace engine
