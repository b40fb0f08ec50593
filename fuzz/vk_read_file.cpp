// Container files from outside: ReadFile, the asset decoder and the readers
// over every slot must fail cleanly on any bytes.
#include <cstddef>
#include <cstdint>

#include "game/vk/asset_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vk::Bytes bytes = vk::Bytes::Borrow({data, size});
    auto [dec, err] = vk::openAsset(bytes);
    if (err) return 0;
    (void)vk::VersionWord(*dec.file);
    for (size_t i = 0; i < dec.file->Containers.size(); ++i) {
        vk::Reader& r = dec.containerReader(static_cast<int64_t>(i), dec.file->Order);
        int64_t count = r.table(r.I32(), 4, 16);
        for (int64_t k = 0; k < count; ++k) (void)r.PString(15);
        (void)r.F64();
    }
    (void)dec.err();
    return 0;
}
