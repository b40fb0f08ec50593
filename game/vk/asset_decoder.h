#pragma once
// The state of one format reader (set, stage, shop, cast, puppet, movie)
// while it reads one container file: it hands out readers over single
// containers and, at the end, reports the first failure among them.
//
// A format reader reads every container straight through, taking zero values
// where a reader has failed, and returns its object together with err():
//
//     auto [dec, err] = vk::openAsset(bytes);
//     if (err) return {{}, err};
//     vk::Reader& head = dec.containerReader(0);
//     ...
//     return {std::move(object), dec.err()};
#include <memory>
#include <vector>

#include "game/vk/container.h"
#include "game/vk/reader.h"

namespace vk {

class assetDecoder {
public:
    std::shared_ptr<const File> file;

    assetDecoder() = default;
    explicit assetDecoder(std::shared_ptr<const File> f) : file(std::move(f)) {}

    // A new reader over one slot's data, in `order` (little-endian unless
    // the format says otherwise). Its data is empty for a slot number out of
    // range or a gap slot, so its first read fails with the truncation error.
    // The reader lives as long as this decoder.
    Reader& containerReader(int64_t slot, ByteOrder order = ByteOrder::Little);

    // The Err of the first reader (in the order they were made) that failed.
    Error err() const;

    // Every reader handed out, in the order made.
    const std::vector<std::unique_ptr<Reader>>& readers() const { return readers_; }

private:
    std::vector<std::unique_ptr<Reader>> readers_;
};

// ReadFile, then a decoder over the File; fails with "asset has no header"
// when the file has no slot at all.
Result<assetDecoder> openAsset(Bytes bytes);

} // namespace vk
