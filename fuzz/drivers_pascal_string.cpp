// Length-prefixed strings and typed values from outside: a length taken
// from the file never makes the reader allocate or read past what is there.

#include <cstddef>
#include <cstdint>

#include "drivers_file_input.h"

// Strings read at most from one input; each consumes at least four bytes.
static constexpr int MAX_STRINGS = 1 << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileAccess* f = open_fuzz_input(data, size);
    if (!f) return 0;
    f->set_endian_swap(size > 0 && (data[0] & 1));
    int strings = 0;
    while (!f->eof_reached() && strings < MAX_STRINGS) {
        uint64_t before = f->get_position();
        String s = f->get_pascal_string();
        if (s.utf8().length() > int64_t(size)) __builtin_trap();
        if (!f->eof_reached() && f->get_position() <= before) break; // a refused length stops the walk
        strings++;
    }
    memdelete(f);
    return 0;
}
