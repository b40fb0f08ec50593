#include "scene/resources/bit_map.h"

#include "core/class_db.h"
#include "core/math/math_funcs.h"

void BitMap::create_from_image_alpha(const Ref<Image>& p_image, float p_threshold) {
    ERR_FAIL_COND(p_image.is_null() || p_image->empty());
    Ref<Image> img = p_image->duplicate();
    img->convert(Image::FORMAT_LA8);
    ERR_FAIL_COND(img->get_format() != Image::FORMAT_LA8);

    const int w = img->get_width();
    const int h = img->get_height();
    Vector<uint8_t> bits;
    // 64-bit count: the product of two image sides passes 32 bits.
    const int64_t bit_count = int64_t(w) * int64_t(h);
    ERR_FAIL_COND(bits.resize(int((bit_count + 7) / 8)) != OK);
    uint8_t* out = bits.ptrw();
    memset(out, 0, size_t(bits.size()));

    const PoolVector<uint8_t> data = img->get_data();
    PoolVector<uint8_t>::Read read = data.read();
    const uint8_t* pixels = read.ptr();
    for (int64_t i = 0; i < bit_count; i++) {
        if (pixels[i * 2 + 1] / 255.0 > p_threshold) out[i >> 3] |= uint8_t(1u << (i & 7));
    }
    bitmask = bits;
    width = w;
    height = h;
}

bool BitMap::get_bit(const Point2& p_pos) const {
    const int x = int(Math::round(p_pos.x));
    const int y = int(Math::round(p_pos.y));
    ERR_FAIL_INDEX_V(x, width, false);
    ERR_FAIL_INDEX_V(y, height, false);
    const int64_t index = int64_t(y) * width + x;
    return (bitmask[int(index >> 3)] >> (index & 7)) & 1;
}

void BitMap::_bind_methods() {
    ClassDB::bind_method("create_from_image_alpha", &BitMap::create_from_image_alpha, 0.1f);
    ClassDB::bind_method("get_bit", &BitMap::get_bit);
    ClassDB::bind_method("get_size", &BitMap::get_size);
}
