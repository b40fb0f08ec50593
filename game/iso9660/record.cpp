#include "game/iso9660/record.h"

namespace iso9660 {

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

} // namespace

bool both_order_u32(std::span<const uint8_t> bytes, size_t at, uint32_t& out) {
    const uint8_t* p = bytes.data() + at;
    out = le32(p);
    return out == be32(p + 4);
}

void both_order_u16(std::span<const uint8_t> bytes, size_t at, uint16_t& little, uint16_t& big) {
    const uint8_t* p = bytes.data() + at;
    little = uint16_t(p[0] | p[1] << 8);
    big = uint16_t(p[3] | p[2] << 8);
}

vk::Error read_record(std::span<const uint8_t> bytes, int64_t limit, DirRecord& out) {
    if (bytes.size() < kRecordMinSize || bytes[0] != bytes.size() ||
        bytes.size() < kRecordFixedSize + bytes[32])
        return vk::Error::New("invalid ISO directory record");

    uint32_t extent = 0, length = 0;
    if (!both_order_u32(bytes, 2, extent) || !both_order_u32(bytes, 10, length))
        return vk::Error::New("inconsistent ISO byte orders");

    // The data follow the extended attribute record, which takes whole blocks.
    const int64_t offset = (int64_t(extent) + bytes[1]) * kBlockSize;
    if (offset > limit || int64_t(length) > limit - offset)
        return vk::Error::New("ISO file extends beyond image");

    const uint8_t flags = bytes[25];
    if (bytes[26] != 0 || bytes[27] != 0 || (flags & kFlagMultiExtent))
        return vk::Error::New("interleaved or multi-extent ISO files are unsupported");

    out.data = Entry{offset, int64_t(length)};
    out.flags = flags;
    out.identifier =
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + kRecordFixedSize, bytes[32]);
    return {};
}

} // namespace iso9660
