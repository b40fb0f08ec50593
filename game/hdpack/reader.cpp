#include "game/hdpack/reader.h"

#include <sys/stat.h>

namespace hdpack {

namespace {

// Background loads per pack at one time: enough to hide decoding, few
// enough to leave the machine to the game.
constexpr size_t kMaxJobs = 2;
// The cache's bounds: pixel bytes of all cached images, and entries.
constexpr int64_t kMaxCacheBytes = 24 << 20;
constexpr size_t kMaxCacheEntries = 128;
// Packs asked in turn through fallbacks. A pack set up as its own fallback,
// directly or not, must not recurse without end.
constexpr int kMaxFallbackDepth = 8;

constexpr int64_t kMaxArtWidth = 512;
constexpr int64_t kMaxArtHeight = 384;

int64_t pixel_bytes(const ImagePtr& image) {
    return image ? image->Width * image->Height * 4 : 0;
}

} // namespace

const Entry* Reader::match(const std::string& key, int64_t w, int64_t h) const {
    // Art larger than the screen has no replacement; the bound also keeps
    // 2w and 2h from overflowing.
    if (w < 1 || h < 1 || w > kMaxArtWidth || h > kMaxArtHeight) return nullptr;
    const auto it = Manifest.Images.find(key);
    if (it == Manifest.Images.end() || it->second.Width != 2 * w || it->second.Height != 2 * h)
        return nullptr;
    return &it->second;
}

LookupResult Reader::Lookup(const std::string& key, int64_t w, int64_t h, bool start) {
    return lookup(key, w, h, start, 0);
}

LookupResult Reader::fallback(const std::string& key, int64_t w, int64_t h, bool start, int depth) {
    if (!Fallback || depth >= kMaxFallbackDepth) return {};
    return Fallback->lookup(key, w, h, start, depth + 1);
}

LookupResult Reader::lookup(const std::string& key, int64_t w, int64_t h, bool start, int depth) {
    const Entry* entry = match(key, w, h);
    if (!entry) return fallback(key, w, h, start, depth);
    ++clock_;

    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.used = clock_;
        if (it->second.image) return {it->second.image, kFound};
        const bool pending = it->second.pending;
        LookupResult fb = fallback(key, w, h, start, depth);
        if (fb.image) return fb;
        return {nullptr, pending ? kLoading : kFailed};
    }
    if (!Async || entry->Format == "svg") return load_now(key, *entry, w, h, start, depth);
    return load_later(key, *entry, w, h, start, depth);
}

LookupResult Reader::load_now(const std::string& key, const Entry& entry, int64_t w, int64_t h, bool start,
                              int depth) {
    const std::string path = image_path(key, entry);
    vk::Result<ImagePtr> decoded;
    if (auto [bytes, err] = read_file(path); err) {
        decoded.err = err;
    } else {
        decoded = entry.Format == "svg" ? decode_svg(entry, path, bytes, SVG) : decode_entry(entry, bytes);
    }
    store(key, decoded.value, clock_, decoded.err);
    if (decoded.value) return {decoded.value, kFound};
    LookupResult fb = fallback(key, w, h, start, depth);
    return fb.image ? fb : LookupResult{nullptr, kFailed};
}

LookupResult Reader::load_later(const std::string& key, const Entry& entry, int64_t w, int64_t h, bool start,
                                int depth) {
    if (!start || jobs_.size() >= kMaxJobs) {
        LookupResult fb = fallback(key, w, h, start, depth);
        return fb.image ? fb : LookupResult{nullptr, kNotStarted};
    }
    auto job = std::make_shared<LoadJob>();
    job->key = key;
    job->entry = entry;
    job->path = image_path(key, entry);
    const bool is_local = local();
    if (!is_local) {
        // Only a local pack can be read off this thread; others go through
        // the host's reading now.
        auto [bytes, err] = read_file(job->path);
        if (err) {
            store(key, nullptr, clock_, err);
            LookupResult fb = fallback(key, w, h, start, depth);
            return fb.image ? fb : LookupResult{nullptr, kFailed};
        }
        job->data = std::move(bytes);
    }
    cache_[key] = Cached{nullptr, clock_, true};
    jobs_.push_back(job);
    start_load(job, is_local);
    LookupResult fb = fallback(key, w, h, true, depth);
    return fb.image ? fb : LookupResult{nullptr, kLoading};
}

bool Reader::Collect() {
    return collect(0);
}

bool Reader::collect(int depth) {
    bool any = Fallback && depth < kMaxFallbackDepth && Fallback->collect(depth + 1);
    for (size_t i = 0; i < jobs_.size();) {
        const std::shared_ptr<LoadJob> job = jobs_[i];
        if (!job->finished()) {
            ++i;
            continue;
        }
        const auto it = cache_.find(job->key);
        store(job->key, job->image, it != cache_.end() ? it->second.used : clock_, job->err);
        jobs_.erase(jobs_.begin() + std::ptrdiff_t(i));
        any = true;
    }
    return any;
}

bool Reader::SpriteAlpha(const std::string& key, int64_t w, int64_t h) {
    return sprite_alpha(key, w, h, 0);
}

bool Reader::sprite_alpha(const std::string& key, int64_t w, int64_t h, int depth) {
    if (const Entry* entry = match(key, w, h)) {
        if (lookup(key, w, h, true, depth).image) {
            const auto it = cache_.find(key);
            if (it != cache_.end() && it->second.image) return Manifest.Version == 2 && entry->SpriteAlpha;
        }
    }
    return Fallback && depth < kMaxFallbackDepth && Fallback->sprite_alpha(key, w, h, depth + 1);
}

bool Reader::HasSize(int64_t w, int64_t h) {
    return has_size(w, h, 0);
}

bool Reader::has_size(int64_t w, int64_t h, int depth) {
    if (!sizes_built_) {
        for (const auto& [key, entry] : Manifest.Images) sizes_.emplace(entry.Width, entry.Height);
        sizes_built_ = true;
    }
    if (w >= 1 && h >= 1 && w <= kMaxArtWidth && h <= kMaxArtHeight && sizes_.count({2 * w, 2 * h}))
        return true;
    return Fallback && depth < kMaxFallbackDepth && Fallback->has_size(w, h, depth + 1);
}

void Reader::store(const std::string& key, ImagePtr image, uint64_t used, const vk::Error& err) {
    if (err) {
        if (Log) Log(vk::format("HD image %s: %v; using original", key, err));
        image.reset();
    }
    Cached& c = cache_[key];
    bytes_ += pixel_bytes(image) - pixel_bytes(c.image);
    c = Cached{std::move(image), used, false};
    evict(key);
}

void Reader::evict(const std::string& kept) {
    while (bytes_ > kMaxCacheBytes || cache_.size() > kMaxCacheEntries) {
        // The least recently used entry that is neither loading nor used by
        // the lookup under way.
        auto victim = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (it->first == kept || it->second.pending || it->second.used >= clock_) continue;
            if (victim == cache_.end() || it->second.used < victim->second.used) victim = it;
        }
        if (victim == cache_.end()) return;
        bytes_ -= pixel_bytes(victim->second.image);
        cache_.erase(victim);
    }
}

bool Reader::local() {
    if (local_ == 0) {
        struct stat st;
        const std::string manifest = Root + "/manifest.json";
        const bool is_local = Root.starts_with("/") && Root.find("://") == std::string::npos &&
                              stat(manifest.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        local_ = is_local ? 1 : -1;
    }
    return local_ == 1;
}

vk::Result<std::vector<uint8_t>> Reader::read_file(const std::string& path) const {
    if (!Read) return {{}, vk::Error::New("HD pack has no file reader")};
    return Read(path);
}

std::string Reader::image_path(const std::string& key, const Entry& entry) const {
    return Root + "/images/" + image_file_name(key, entry);
}

bool Reader::valid() const {
    int64_t total = 0;
    for (const auto& [key, c] : cache_) total += pixel_bytes(c.image);
    return total == bytes_ && bytes_ >= 0;
}

vk::Result<std::shared_ptr<Reader>> Open(std::string root, ReadFunc read, LogFunc log) {
    while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    if (!read) return {{}, vk::Error::New("HD pack has no file reader")};
    auto [bytes, read_err] = read(root + "/manifest.json");
    if (read_err) return {{}, read_err};
    auto [manifest, err] = Parse(bytes);
    if (err) return {{}, err};
    auto reader = std::make_shared<Reader>();
    reader->Manifest = std::move(manifest);
    reader->Root = std::move(root);
    reader->Read = std::move(read);
    reader->Log = std::move(log);
    return {std::move(reader), {}};
}

} // namespace hdpack
