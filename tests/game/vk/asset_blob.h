#pragma once
// Helpers of the format tests; the field writer and the file builders are
// shared with the runtime tests in tests/support.
#include <cstdint>
#include <string>

#include "game/vk/bytes.h"
#include "tests/support/asset_files.h"
#include "tests/support/blob.h"
#include "tests/support/container_writer.h"

namespace vk::test {

using orvik::test::ByteOrder;
using orvik::test::ContainerWriter;

using orvik::test::Blob;
using orvik::test::TestPalette;

// An owned copy of built file bytes, as a host hands them to the readers.
inline Bytes FileBytes(const std::string& file) {
    return Bytes::Copy(file);
}

inline constexpr ByteOrder kBothOrders[] = {ByteOrder::Little, ByteOrder::Big};

inline const char* OrderName(ByteOrder o) {
    return o == ByteOrder::Little ? "little-endian" : "big-endian";
}

} // namespace vk::test
