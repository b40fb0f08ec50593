// The stored form of an image from outside: width, height, format name,
// mipmap flag and bytes. An image is built only when the bytes fit exactly;
// pixel reads then stay inside them.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/image.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size < 6 || size > (1u << 20)) return 0;
    const int width = int(int8_t(data[0])) * 3;
    const int height = int(int8_t(data[1])) * 3;
    const int format = data[2] % 40;
    const bool mipmaps = data[3] & 1;
    PoolVector<uint8_t> bytes;
    bytes.resize(int(size - 4));
    {
        PoolVector<uint8_t>::Write w = bytes.write();
        memcpy(w.ptr(), data + 4, size - 4);
    }
    Dictionary d;
    d["width"] = width;
    d["height"] = height;
    d["format"] = format < Image::FORMAT_MAX ? String(Image::format_names[format]) : String("none");
    d["mipmaps"] = mipmaps;
    d["data"] = bytes;
    Ref<Image> img;
    img.instance();
    img->_set_data(d);
    if (img->empty()) return 0;
    if (img->get_data().size() != Image::get_image_data_size(width, height, Image::Format(format), mipmaps))
        __builtin_trap();
    img->lock();
    Color c = img->get_pixel(img->get_width() - 1, img->get_height() - 1);
    img->set_pixel(0, 0, c);
    img->unlock();
    if (!img->is_compressed()) {
        img->convert(Image::FORMAT_RGBA8);
        img->resize(3, 2);
    }
    return 0;
}
