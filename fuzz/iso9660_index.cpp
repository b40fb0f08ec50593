// Indexes arbitrary bytes as a disc image. The input starts at sector 16:
// the 32 KiB system area before it is never read by the index, so it is
// supplied as zeros, which keeps seeds small and mutations on the fields
// that matter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/iso9660/index.h"

namespace {

constexpr int64_t kSystemArea = 16 * 2048;

class AfterSystemArea final : public iso9660::ReaderAt {
public:
    AfterSystemArea(const uint8_t* data, size_t size) : image_({data, size}) {}
    vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const override {
        if (offset >= kSystemArea) return image_.ReadAt(offset - kSystemArea, dst);
        const size_t zeros = std::min(dst.size(), size_t(kSystemArea - offset));
        std::memset(dst.data(), 0, zeros);
        return image_.ReadAt(0, dst.subspan(zeros));
    }

private:
    iso9660::BytesReaderAt image_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AfterSystemArea image(data, size);
    (void)iso9660::Index(image, kSystemArea + int64_t(size));
    return 0;
}
