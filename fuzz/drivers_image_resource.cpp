// ".image" resource files from outside: the header and the format name are
// checked against the file before the named decoder reads the rest.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/io/file_access_memory.h"
#include "core/io/image_loader.h"
#include "core/string_name.h"
#include "drivers/png/image_loader_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Ref<ResourceFormatLoaderImage> loader = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
        static ImageLoaderPNG png_loader;
        ImageLoader::add_image_format_loader(&png_loader);
        Ref<ResourceFormatLoaderImage> made;
        made.instance();
        return made;
    }();
    if (size > (1u << 20)) return 0;
    Vector<uint8_t> bytes;
    bytes.resize(int(size));
    if (size) memcpy(bytes.ptrw(), data, size);
    FileAccessMemory::register_file("/fuzz.image", bytes);
    Error err = OK;
    RES res = loader->load("/fuzz.image", "", &err);
    if (res.is_valid() != (err == OK)) __builtin_trap();
    return 0;
}
