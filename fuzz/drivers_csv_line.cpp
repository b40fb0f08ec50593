// CSV records from outside: reading never crashes, every record has at
// least one field, and reading always moves forward to the end of the file.

#include <cstddef>
#include <cstdint>

#include "drivers_file_input.h"

// Records read at most from one input; each consumes at least one line.
static constexpr int MAX_RECORDS = 1 << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileAccess* f = open_fuzz_input(data, size);
    if (!f) return 0;
    const String delim =
        size > 0 && data[0] != '"' && data[0] != 0 ? String::chr(CharType(data[0])) : String(",");
    int records = 0;
    while (!f->eof_reached() && records < MAX_RECORDS) {
        Vector<String> fields = f->get_csv_line(delim);
        if (fields.size() < 1 && delim.length() == 1) __builtin_trap();
        records++;
    }
    if (!f->eof_reached()) __builtin_trap();
    memdelete(f);
    return 0;
}
