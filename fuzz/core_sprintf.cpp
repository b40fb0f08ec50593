// printf-style formatting of outside formats with outside values: the text
// up to the first zero byte is the format; each byte after it picks one
// value (its low bits the type, its high bits the content).

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/print_output.h"
#include "core/print_string.h"
#include "core/variant.h"
#include "silent_output.h"

static Variant value_from(uint8_t p_byte) {
    const int content = p_byte >> 3;
    switch (p_byte & 7) {
        case 0: return content - 16;
        case 1: return content * 1e100;
        case 2: return (content - 16) / 3.0;
        case 3: return String::chr(CharType(content + 'A'));
        case 4: return String("text") + itos(content);
        case 5: return bool(content & 1);
        case 6: return int64_t(content) << 58;
        default: return Vector2(float(content), 1);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setup = [] {
        MemoryPool::setup(65536);
        return true;
    }();
    (void)setup;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);

    size_t format_len = 0;
    while (format_len < size && data[format_len] != 0) format_len++;
    const String format = String::utf8(reinterpret_cast<const char*>(data), int(format_len));
    Array values;
    for (size_t i = format_len + 1; i < size; i++) values.push_back(value_from(data[i]));

    bool error = false;
    const String out = format.sprintf(values, &error);
    (void)out.length();
    _set_print_output(nullptr);
    return 0;
}
