#pragma once
// A byte source that counts what it delivers and reports it after every
// read; it delivers nothing once its operation is cancelled.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "game/patches/context.h"
#include "game/patches/install.h"

namespace patches {

// Reads into a buffer: the count read (0 at the end) and an error.
using Source = std::function<vk::Result<size_t>(std::span<uint8_t>)>;

struct reader {
    const Context* ctx = nullptr;
    Source source;
    int64_t n = 0;
    int64_t total = 0;
    std::string phase;
    Progress progress;

    vk::Result<size_t> Read(std::span<uint8_t> buffer);
};

// A source over an open descriptor, read with positioned reads from `offset`.
Source DescriptorSource(int fd, int64_t offset = 0);

// The platform's text of `errno` for an operation on a path ("open /x: ...").
vk::Error PathError(std::string_view op, const std::string& path, int errnum);

} // namespace patches
