#pragma once

// Fuzz inputs of the core's file readers, served from memory: the bytes are
// registered as an in-memory file under a fixed name and plain paths are
// opened through the memory file access, so no real file is touched.

#include <cstdint>

#include "core/io/file_access_memory.h"
#include "core/pool_vector.h"

inline String fuzz_memory_file(const char* p_name, const uint8_t* p_data, size_t p_size) {
    static bool ready = [] {
        FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM);
        MemoryPool::setup(4096);
        return true;
    }();
    (void)ready;
    Vector<uint8_t> bytes;
    bytes.resize(int(size_t(p_size) > 0x7FFFFFFF ? 0 : p_size));
    for (int i = 0; i < bytes.size(); i++) bytes.writer[i] = p_data[i];
    FileAccessMemory::register_file(p_name, bytes);
    return String(p_name);
}
