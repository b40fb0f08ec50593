#pragma once
// Writing one archive entry to a new file while its digest is computed.
#include <cstdint>
#include <string>

#include <zip.h>

#include "game/patches/context.h"

namespace patches {

// Extracts entry `index` (named `name`) of `archive` to `dest`, a file that
// must not exist yet (made with mode 0600), reading at most `size` + 1
// bytes; the copy must be exactly `size` bytes with digest `sha256`.
vk::Error extract(const Context& ctx, zip_t* archive, zip_uint64_t index, const std::string& name,
                  const std::string& dest, int64_t size, const std::string& sha256);

} // namespace patches
