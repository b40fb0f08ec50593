// Block-compressed files from outside: the header's counts and sizes are
// bounded by the file before anything is allocated, and damaged blocks fail
// the read instead of serving stale bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/file_access_compressed.h"
#include "core/io/file_access_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileAccessMemory* base = memnew(FileAccessMemory);
    base->open_custom(data, size);
    FileAccessCompressed fac;
    if (fac.open_after_magic(base) != OK) {
        memdelete(base);
        return 0;
    }
    uint64_t len = fac.get_len();
    std::vector<uint8_t> chunk(4096);
    for (int i = 0; i < 64 && !fac.eof_reached(); i++) {
        uint64_t got = fac.get_buffer(chunk.data(), chunk.size());
        if (got == uint64_t(-1)) break;
        if (got > chunk.size()) __builtin_trap();
    }
    if (len > 0) {
        fac.seek(len / 2);
        fac.get_8();
        fac.seek(len - 1);
        fac.get_8();
    }
    return 0;
}
