#pragma once

// Small images for the image tests, built from and read back as plain bytes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/image.h"
#include "tests/core/object/object_names_setup.h"

namespace orvik::test {

using Bytes = std::vector<uint8_t>;

inline PoolVector<uint8_t> pool_bytes(const Bytes& p_bytes) {
    PoolVector<uint8_t> out;
    out.resize(int(p_bytes.size()));
    PoolVector<uint8_t>::Write w = out.write();
    if (!p_bytes.empty()) memcpy(w.ptr(), p_bytes.data(), p_bytes.size());
    return out;
}

inline Bytes bytes_of(const PoolVector<uint8_t>& p_pool) {
    PoolVector<uint8_t>::Read r = p_pool.read();
    return p_pool.size() ? Bytes(r.ptr(), r.ptr() + p_pool.size()) : Bytes();
}

inline Ref<Image> image_of(int p_w, int p_h, Image::Format p_format, const Bytes& p_bytes, bool p_mipmaps = false) {
    Ref<Image> img;
    img.instance();
    img->create(p_w, p_h, p_mipmaps, p_format, pool_bytes(p_bytes));
    return img;
}

inline Bytes bytes_of(const Ref<Image>& p_image) { return bytes_of(p_image->get_data()); }

// Level 0 alone.
inline Bytes level0_of(const Ref<Image>& p_image) {
    Bytes all = bytes_of(p_image);
    all.resize(size_t(Image::get_image_data_size(p_image->get_width(), p_image->get_height(), p_image->get_format())));
    return all;
}

class ImageTestBase : public ObjectNamesTestBase {};

} // namespace orvik::test
