#pragma once
// Indexes ISO 9660 disc images: where each file's data lies inside the
// image, so the host can read the game's files straight out of it. Only the
// primary volume is used; long-name extensions and path tables are ignored.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "game/vk/result.h"

namespace iso9660 {

// One file of the index: where its data start in the image and how long they are.
struct Entry {
    int64_t Offset = 0;
    int64_t Size = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// Lower-cased path ("disc1/readme.txt", no leading slash, no version
// suffix) to the file's data. Directories are not listed.
using FileIndex = std::unordered_map<std::string, Entry>;

// Random access to an image. ReadAt fills all of `dst` from `offset` or
// fails; it keeps no shared position, so one reader can serve many callers.
class ReaderAt {
public:
    virtual ~ReaderAt() = default;
    virtual vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const = 0;
};

// An image held in memory.
class BytesReaderAt final : public ReaderAt {
public:
    explicit BytesReaderAt(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const override;

private:
    std::span<const uint8_t> bytes_;
};

// Checks the image of `size` bytes and walks its directory tree once. A
// failure gives no index.
vk::Result<FileIndex> Index(const ReaderAt& image, int64_t size);

// Indexes the image file at `path`. The file is opened read-only, must be a
// regular file, and is closed again on every way out.
vk::Result<FileIndex> Open(const std::string& path);

} // namespace iso9660
