#include "game/vk/asset_decoder.h"

namespace vk {

Reader& assetDecoder::containerReader(int64_t slot, ByteOrder order) {
    Bytes data;
    if (file) {
        const Container* c = file->slot(slot);
        if (c && !c->Gap) data = c->Data;
    }
    readers_.push_back(std::make_unique<Reader>(std::move(data), order));
    return *readers_.back();
}

Error assetDecoder::err() const {
    for (const auto& r : readers_)
        if (r->Err) return r->Err;
    return {};
}

Result<assetDecoder> openAsset(Bytes bytes) {
    auto [file, err] = ReadFile(std::move(bytes));
    if (err) return {{}, err};
    if (file.Containers.empty()) return {{}, Error::New("asset has no header")};
    return {assetDecoder(std::make_shared<const File>(std::move(file))), {}};
}

} // namespace vk
