// PNG streams from outside (built-in data, packed images, buffers from
// scripts): decoding must never crash, refuse what the engine cannot hold,
// and a decoded image must have exactly the bytes its size and format need.

#include <cstddef>
#include <cstdint>

#include "core/image.h"
#include "core/string_name.h"
#include "drivers/png/image_loader_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    Ref<Image> img = ImageLoaderPNG::load_mem_png(data, int(size));
    if (img.is_null()) return 0;
    if (img->empty()) __builtin_trap();
    if (img->get_data().size() != Image::get_image_data_size(img->get_width(), img->get_height(), img->get_format()))
        __builtin_trap();
    // Whatever decodes must encode again.
    if (ImageLoaderPNG::lossless_pack_png(img).size() < 12) __builtin_trap();
    return 0;
}
