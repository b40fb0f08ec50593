#pragma once
// Directory records and the fields the standard stores in both byte orders.
#include <cstdint>
#include <span>
#include <string_view>

#include "game/iso9660/index.h"

namespace iso9660 {

// The only logical block size accepted; also the size of a descriptor sector.
inline constexpr int64_t kBlockSize = 2048;
// A directory record's fixed part, up to and including the identifier length.
inline constexpr size_t kRecordFixedSize = 33;
// The shortest record: the fixed part and a one-byte identifier.
inline constexpr size_t kRecordMinSize = 34;

inline constexpr uint8_t kFlagDirectory = 0x02;
inline constexpr uint8_t kFlagAssociated = 0x04;
inline constexpr uint8_t kFlagMultiExtent = 0x80;

// A 32-bit number stored little-endian and then big-endian at `at`. False
// when the two copies differ.
bool both_order_u32(std::span<const uint8_t> bytes, size_t at, uint32_t& out);

// A 16-bit number stored little-endian and then big-endian, halves returned apart.
void both_order_u16(std::span<const uint8_t> bytes, size_t at, uint16_t& little, uint16_t& big);

struct DirRecord {
    Entry data; // where the file's or directory's data lie
    uint8_t flags = 0;
    std::string_view identifier; // as recorded, version suffix included
};

// Reads the record that fills `bytes` exactly (its length byte must match),
// checking that its data lie within the first `limit` bytes of the image.
vk::Error read_record(std::span<const uint8_t> bytes, int64_t limit, DirRecord& out);

} // namespace iso9660
