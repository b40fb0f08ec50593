// XPM text from outside: the input's lines (split at newlines) go to the
// reader with their count; it must never read past them or write past the
// image, whatever the header announces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size > 65536) return 0;
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i])
            lines.back() += char(data[i]);
    }
    std::vector<const char*> ptrs;
    for (const std::string& l : lines) ptrs.push_back(l.c_str());
    Image img(ptrs.data(), int(ptrs.size()));
    if (!img.empty() && img.get_data().size() != img.get_width() * img.get_height() *
                                                     Image::get_format_pixel_size(img.get_format()))
        __builtin_trap();
    return 0;
}
