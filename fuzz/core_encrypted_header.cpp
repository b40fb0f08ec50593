// Encrypted files from outside: a hostile plain length is refused before
// anything is allocated, and nothing is read beyond the file.

#include <cstddef>
#include <cstdint>

#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileAccessMemory* base = memnew(FileAccessMemory);
    base->open_custom(data, size);
    Vector<uint8_t> key;
    for (int i = 0; i < 32; i++) key.push_back(uint8_t(i));
    FileAccessEncrypted fae;
    if (fae.open_and_parse(base, key, FileAccessEncrypted::MODE_READ) != OK) {
        memdelete(base);
        return 0;
    }
    if (fae.get_len() + 32 > size) __builtin_trap();
    uint8_t buf[64];
    while (!fae.eof_reached()) fae.get_buffer(buf, sizeof(buf));
    return 0;
}
