#include "game/iso9660/index.h"

#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

#include "game/iso9660/record.h"
#include "game/iso9660/volume.h"

namespace iso9660 {

namespace {

// Bounds on the directory tree, so that a damaged or hostile image (a cycle,
// an enormous directory) costs bounded time and memory.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxDirectories = 4096;
constexpr int64_t kMaxDirectoryBytes = 16 << 20;
constexpr int64_t kMaxTotalDirectoryBytes = 32 << 20;
constexpr size_t kMaxPaths = 20000;

struct Directory {
    std::string path; // empty for the root
    Entry entry;
    int depth = 0;
};

struct Walk {
    const ReaderAt& image;
    int64_t volume_size;
    std::deque<Directory> queue;
    std::unordered_set<int64_t> visited;
    std::unordered_set<std::string> seen;
    int64_t total_bytes = 0;
    FileIndex index;
};

bool is_self_or_parent(std::string_view id) {
    return id.size() == 1 && (id[0] == 0 || id[0] == 1);
}

// The file name a record stands for: version suffix and one trailing dot
// dropped, lower-cased. Empty when the name cannot serve as a path component.
std::string file_name(std::string_view id) {
    std::string name(id.substr(0, id.find(';')));
    if (!name.empty() && name.back() == '.') name.pop_back();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (name == "." || name == ".." || name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos)
        return {};
    return name;
}

vk::Error add_record(Walk& w, const Directory& dir, const DirRecord& rec) {
    if (is_self_or_parent(rec.identifier) || (rec.flags & kFlagAssociated)) return {};
    const std::string name = file_name(rec.identifier);
    if (name.empty()) return vk::Error::New("invalid ISO filename");

    std::string path = dir.path.empty() ? name : dir.path + "/" + name;
    // Names that differ only in case or version collide here.
    if (w.seen.size() >= kMaxPaths || w.seen.count(path))
        return vk::Errorf("ambiguous or excessive ISO entries: %s", path);
    w.seen.insert(path);

    if (rec.flags & kFlagDirectory)
        w.queue.push_back(Directory{std::move(path), rec.data, dir.depth + 1});
    else
        w.index.emplace(std::move(path), rec.data);
    return {};
}

vk::Error walk_records(Walk& w, const Directory& dir, std::span<const uint8_t> extent) {
    const size_t end = extent.size();
    size_t p = 0;
    while (p < end) {
        const size_t len = extent[p];
        if (len == 0) {
            // The rest of this sector is unused. Always step forward, even at
            // a sector's first byte, or a zero there would stall the walk.
            p = (p / kBlockSize + 1) * kBlockSize;
            continue;
        }
        if (len > end - p || p % kBlockSize + len > size_t(kBlockSize))
            return vk::Error::New("truncated ISO directory record");
        DirRecord rec;
        if (vk::Error err = read_record(extent.subspan(p, len), w.volume_size, rec)) return err;
        if (vk::Error err = add_record(w, dir, rec)) return err;
        p += len;
    }
    return {};
}

vk::Error visit(Walk& w, const Directory& dir) {
    w.total_bytes += dir.entry.Size;
    if (w.visited.count(dir.entry.Offset) || dir.depth > kMaxDepth || w.visited.size() >= kMaxDirectories ||
        dir.entry.Size > kMaxDirectoryBytes || w.total_bytes > kMaxTotalDirectoryBytes)
        return vk::Error::New("cyclic or excessively large ISO directory tree");
    w.visited.insert(dir.entry.Offset);

    std::vector<uint8_t> extent(size_t(dir.entry.Size));
    if (vk::Error err = w.image.ReadAt(dir.entry.Offset, extent)) return err;
    return walk_records(w, dir, extent);
}

} // namespace

vk::Error BytesReaderAt::ReadAt(int64_t offset, std::span<uint8_t> dst) const {
    if (offset < 0 || uint64_t(offset) > bytes_.size() || dst.size() > bytes_.size() - size_t(offset))
        return vk::Error::New("unexpected EOF");
    if (!dst.empty()) std::memcpy(dst.data(), bytes_.data() + offset, dst.size());
    return {};
}

vk::Result<FileIndex> Index(const ReaderAt& image, int64_t size) {
    Volume volume;
    if (vk::Error err = read_volume(image, size, volume)) return {{}, err};

    Walk w{image, volume.size, {}, {}, {}, 0, {}};
    w.queue.push_back(Directory{"", volume.root, 0});
    while (!w.queue.empty()) {
        const Directory dir = std::move(w.queue.front());
        w.queue.pop_front();
        if (vk::Error err = visit(w, dir)) return {{}, err};
    }
    return {std::move(w.index), {}};
}

} // namespace iso9660
