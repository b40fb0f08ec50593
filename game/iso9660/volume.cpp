#include "game/iso9660/volume.h"

#include <array>
#include <cstring>
#include <optional>

#include "game/iso9660/record.h"

namespace iso9660 {

namespace {

// The descriptor set starts after the 16 sectors of the system area.
constexpr int64_t kFirstDescriptor = 16;
// Sectors searched for the set terminator: a damaged image whose set never
// ends would otherwise be read to its last sector.
constexpr int64_t kDescriptorEnd = 80;
// A volume must hold the system area, a primary descriptor and a terminator.
constexpr int64_t kMinVolumeBlocks = 18;

constexpr uint8_t kTypePrimary = 1;
constexpr uint8_t kTypeTerminator = 255;

constexpr size_t kVolumeSpaceAt = 80;
constexpr size_t kBlockSizeAt = 128;
constexpr size_t kRootRecordAt = 156;

using Sector = std::array<uint8_t, kBlockSize>;

bool is_standard_descriptor(const Sector& s) {
    return std::memcmp(s.data() + 1, "CD001", 5) == 0 && s[6] == 1;
}

// Finds the primary descriptor; stops at the terminator.
vk::Error find_primary(const ReaderAt& image, int64_t image_size, Sector& primary) {
    bool have_primary = false, terminated = false;
    Sector s;
    for (int64_t n = kFirstDescriptor; n < kDescriptorEnd && !terminated; ++n) {
        if (image_size < (n + 1) * kBlockSize) return vk::Error::New("truncated ISO volume descriptors");
        if (vk::Error err = image.ReadAt(n * kBlockSize, s)) return err;
        if (!is_standard_descriptor(s)) return vk::Error::New("not a supported ISO9660 image");
        if (s[0] == kTypePrimary) {
            if (have_primary) return vk::Error::New("multiple primary ISO volumes");
            primary = s;
            have_primary = true;
        } else if (s[0] == kTypeTerminator) {
            terminated = true;
        }
    }
    if (!terminated || !have_primary) return vk::Error::New("missing ISO primary volume or terminator");
    return {};
}

} // namespace

vk::Error read_volume(const ReaderAt& image, int64_t image_size, Volume& out) {
    Sector pvd;
    if (vk::Error err = find_primary(image, image_size, pvd)) return err;

    uint16_t block_le = 0, block_be = 0;
    both_order_u16(pvd, kBlockSizeAt, block_le, block_be);
    if (block_le != kBlockSize || block_be != kBlockSize)
        return vk::Error::New("ISO requires 2048-byte logical blocks");

    uint32_t blocks = 0;
    if (!both_order_u32(pvd, kVolumeSpaceAt, blocks)) return vk::Error::New("inconsistent ISO byte orders");
    const int64_t volume_size = int64_t(blocks) * kBlockSize;
    if (image_size < volume_size || blocks < kMinVolumeBlocks) return vk::Error::New("truncated ISO volume");

    DirRecord root;
    const std::span<const uint8_t> root_bytes(pvd.data() + kRootRecordAt, kRecordMinSize);
    if (vk::Error err = read_record(root_bytes, volume_size, root)) return err;
    if (!(root.flags & kFlagDirectory)) return vk::Error::New("ISO root is not a directory");

    out = Volume{volume_size, root.data};
    return {};
}

} // namespace iso9660
