#include "game/vk/container.h"

#include "game/vk/reader.h"

namespace vk {

namespace {

// What a gap slot holds. Immutable, so every gap slot can share it.
constexpr uint8_t kGapBytes[8] = {};

bool isGap(const FileHeader& h, int64_t slot, uint32_t offset) {
    switch (h.Type) {
    case 1: return slot == h.GapWhere;
    case 2: return slot == h.GapWhere || slot == int64_t(h.GapWhere) - 1;
    default: return offset <= kHeadSize;
    }
}

} // namespace

ByteOrder DetectOrder(const Bytes& file) {
    if (file.size() < 8) return ByteOrder::Little;
    const uint32_t length = static_cast<uint32_t>(file.size()); // the low 32 bits
    if (LoadU32(file.data() + 4, ByteOrder::Little) == length) return ByteOrder::Little;
    if (LoadU32(file.data() + 4, ByteOrder::Big) == length) return ByteOrder::Big;
    return ByteOrder::Little; // a wrong size field is no error
}

Result<File> ReadFile(Bytes bytes) {
    File f;
    f.Order = DetectOrder(bytes);
    Reader r(bytes, f.Order);
    FileHeader& h = f.Header;
    h.FourCC = r.I32();
    h.FileSize = r.I32();
    r.Skip(12);
    h.ContainerCount = r.I32();
    h.Type = r.I32();
    h.GapWhere = r.I32();
    if (r.Err) return {{}, r.Err};

    const int64_t length = r.size();
    if (length < kHeadSize || h.ContainerCount < 0 || (length - kHeadSize) / 4 < h.ContainerCount)
        return {{}, Errorf("invalid container count %d for %d bytes", h.ContainerCount, length)};

    f.HeaderRaw.assign(bytes.data(), bytes.data() + kHeadSize);
    f.Containers.resize(static_cast<size_t>(h.ContainerCount));
    r.Seek(kHeadSize);
    // The count check above bounds this loop by the offset table's size.
    for (int64_t i = 0; i < h.ContainerCount; ++i) {
        const uint32_t offset = r.U32();
        Container& c = f.Containers[static_cast<size_t>(i)];
        if (isGap(h, i, offset)) {
            c = {static_cast<int32_t>(i), Bytes::Borrow(kGapBytes), true};
            continue;
        }
        if (offset > length) return {{}, Errorf("container %d position %d exceeds file", i, offset)};
        auto [container, err] = ReadContainer(bytes, offset, f.Order);
        if (err) return {{}, Errorf("container %d: %w", i, err)};
        c = std::move(container);
    }
    f.Source = std::move(bytes);
    return {std::move(f), {}};
}

Result<Container> ReadContainer(const Bytes& file, int64_t offset, ByteOrder order) {
    Reader r(file, order);
    r.Seek(offset);
    Container c;
    c.ID = r.I32();
    const uint32_t size = r.U32();
    // Checked against the whole file, not what is left after the record head.
    if (size > file.size()) return {{}, Errorf("container at %d: invalid size %d", offset, size)};
    c.Data = r.Take(size);
    return {std::move(c), r.Err};
}

int32_t VersionWord(const File& file) {
    const Container* c = file.slot(0);
    if (!c || c->Gap || c->Data.size() < 6) return 0;
    return static_cast<int32_t>(LoadU32(c->Data.data() + 2, ByteOrder::Little));
}

} // namespace vk
