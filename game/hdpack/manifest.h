#pragma once
// The manifest of an HD art pack ("manifest.json" at the pack's root): which
// replacement images the pack holds, keyed by the HD key of the art each
// replaces.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "game/vk/result.h"

namespace hdpack {

// One replacement image.
struct Entry {
    bool SpriteAlpha = false; // the image's alpha replaces the sprite's own transparency
    std::string Format;       // "png" (also when empty), "webp" or "svg"
    int64_t Width = 0;        // twice the 8-bit art's width, 1..1024
    int64_t Height = 0;       // twice the 8-bit art's height, 1..768
    std::string SHA256;       // lower-case hex digest of the image file
};

struct Manifest {
    int64_t Version = 0;     // 1 or 2
    int64_t Scale = 0;       // must be 2
    bool Characters = false; // the pack also replaces the character screens
    std::string Model;       // free text
    std::unordered_map<std::string, Entry> Images;
};

// The largest manifest accepted, checked before decoding.
inline constexpr size_t kMaxManifestBytes = 16 << 20;

// Decodes and validates a manifest. Object keys are matched to fields
// without regard to letter case; unknown keys are ignored.
vk::Result<Manifest> Parse(std::span<const uint8_t> bytes);

// The file name an entry's image has below the pack's "images" folder.
std::string image_file_name(const std::string& key, const Entry& entry);

} // namespace hdpack
