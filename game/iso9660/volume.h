#pragma once
// The volume descriptor set: finds the primary volume and its root directory.
#include <cstdint>

#include "game/iso9660/index.h"

namespace iso9660 {

struct Volume {
    int64_t size = 0; // volume space in bytes; every extent must lie below it
    Entry root;       // the root directory's extent
};

// Reads the descriptors from sector 16 on, each with one positioned read.
vk::Error read_volume(const ReaderAt& image, int64_t image_size, Volume& out);

} // namespace iso9660
