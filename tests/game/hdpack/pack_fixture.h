#pragma once
// HD packs written at test time: images by Pillow, manifests by Python's
// json (make_pack.py), with the RGBA Pillow reads back as the reference.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/hdpack/reader.h"

namespace hdtest {

struct ImagePlan {
    std::string key;
    int64_t width = 0; // of the image file (twice the 8-bit art)
    int64_t height = 0;
    std::string format;         // "", "png", "webp" or "svg"
    std::string mode = "RGBA";  // Pillow mode: RGBA, RGB, LA, L, 1, P, I;16
    bool lossless = true;       // WebP only
    bool bad_sha = false;       // the manifest's digest is of other bytes
    int truncate = 0;           // bytes cut from the file's end (digest of the cut file)
    int64_t manifest_width = 0; // the manifest's size when not 0
    int64_t manifest_height = 0;
    bool sprite_alpha = false;
    bool no_file = false;
    std::string svg;         // the file's text for format "svg"
    bool solid = false;      // one colour instead of the pattern (fast for large images)
    bool interlaced = false; // an Adam7 PNG (RGBA only)
};

// An image file of w × h pixels.
inline ImagePlan image(std::string key, int64_t w, int64_t h, std::string format) {
    ImagePlan s;
    s.key = std::move(key);
    s.width = w;
    s.height = h;
    s.format = std::move(format);
    return s;
}

struct PackPlan {
    int version = 2;
    bool upper_keys = false; // manifest keys written in upper case
    std::vector<ImagePlan> images;
};

// Whether /usr/bin/python3 with Pillow can make packs.
bool have_pillow();

// Writes the pack at `root` (created). False when the tool failed.
bool make_pack(const std::filesystem::path& root, const PackPlan& pack_layout);

// A distinct valid key for test number n.
std::string key_of(int n);

// The RGBA bytes Pillow read back from the image of `key`.
std::vector<uint8_t> expected_rgba(const std::filesystem::path& root, const std::string& key);

// Reads local files, counting the calls, as the player's hook would.
struct FileReader {
    int calls = 0;
    hdpack::ReadFunc func();
};

} // namespace hdtest
