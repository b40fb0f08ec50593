#pragma once
// An open HD art pack: finds the replacement for a piece of 8-bit art, loads
// and checks image files synchronously or on background tasks, keeps a
// bounded image cache, and falls back to a second pack. Missing, late,
// damaged or wrong-sized art is never an error for the caller, who then
// draws the original 8-bit art.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/hdpack/image.h"
#include "game/hdpack/load_job.h"
#include "game/hdpack/manifest.h"

namespace hdpack {

// Reads a file of the pack (the host's file reading).
using ReadFunc = std::function<vk::Result<std::vector<uint8_t>>(const std::string& path)>;
// Receives warnings.
using LogFunc = std::function<void(const std::string& text)>;

// What Lookup found.
enum Status : int64_t {
    kAbsent = 0,     // no pack holds the key at this size
    kFound = 1,      // the image is given
    kLoading = 2,    // a background load is under way
    kNotStarted = 3, // no background load was allowed for this call
    kFailed = 4,     // the image failed; the failure was logged and is remembered
};

struct LookupResult {
    ImagePtr image;
    int64_t status = kAbsent;
};

// Owned by its creator and used on one thread; only the background loads
// run elsewhere, each on its own job.
class Reader {
public:
    SVGRenderer SVG;                  // wired by the player after Open
    std::shared_ptr<Reader> Fallback; // asked when this pack has no answer
    hdpack::Manifest Manifest;
    std::string Root; // without trailing "/" and "\"
    ReadFunc Read;
    LogFunc Log;
    bool Async = false; // load images other than SVG on background tasks

    // The replacement for `key`, art of w × h, at twice that size. `start`
    // allows a background load to begin.
    LookupResult Lookup(const std::string& key, int64_t w, int64_t h, bool start);
    // Adopts the finished background loads of the fallback chain and of this
    // pack, without waiting. True when any had finished.
    bool Collect();
    // Whether the replacement's alpha replaces the sprite's transparency.
    // May start a background load.
    bool SpriteAlpha(const std::string& key, int64_t w, int64_t h);
    // Whether any entry of this pack or its fallbacks replaces art of w × h.
    bool HasSize(int64_t w, int64_t h);

    // Checks the cache's invariants (byte count, bounds); for tests.
    bool valid() const;
    size_t cached_count() const { return cache_.size(); }
    int64_t cached_bytes() const { return bytes_; }

private:
    struct Cached {
        ImagePtr image;
        uint64_t used = 0;
        bool pending = false;
    };

    const Entry* match(const std::string& key, int64_t w, int64_t h) const;
    LookupResult lookup(const std::string& key, int64_t w, int64_t h, bool start, int depth);
    LookupResult fallback(const std::string& key, int64_t w, int64_t h, bool start, int depth);
    LookupResult load_now(const std::string& key, const Entry& entry, int64_t w, int64_t h, bool start,
                          int depth);
    LookupResult load_later(const std::string& key, const Entry& entry, int64_t w, int64_t h, bool start,
                            int depth);
    bool collect(int depth);
    bool sprite_alpha(const std::string& key, int64_t w, int64_t h, int depth);
    bool has_size(int64_t w, int64_t h, int depth);
    void store(const std::string& key, ImagePtr image, uint64_t used, const vk::Error& err);
    void evict(const std::string& kept);
    bool local();
    std::string image_path(const std::string& key, const Entry& entry) const;
    vk::Result<std::vector<uint8_t>> read_file(const std::string& path) const;

    std::unordered_map<std::string, Cached> cache_;
    std::set<std::pair<int64_t, int64_t>> sizes_;
    bool sizes_built_ = false;
    uint64_t clock_ = 0;
    int64_t bytes_ = 0;
    std::vector<std::shared_ptr<LoadJob>> jobs_;
    int8_t local_ = 0; // 0 unknown, 1 a local directory, -1 not
};

// Opens the pack at `root`: reads and parses Root + "/manifest.json" through
// `read`. The reader starts with an empty cache, no SVG hook, no fallback
// and background loads off.
vk::Result<std::shared_ptr<Reader>> Open(std::string root, ReadFunc read, LogFunc log);

} // namespace hdpack
