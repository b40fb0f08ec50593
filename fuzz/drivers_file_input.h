#pragma once

// Fuzz inputs reach the file readers through a real file: the bytes are
// written to one scratch file of this process and opened with the Unix file
// access, as the engine opens any file from outside.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/os/file_access.h"
#include "drivers/unix/file_access_unix.h"

inline FileAccess* open_fuzz_input(const uint8_t* p_data, size_t p_size) {
    static const std::string path = [] {
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        std::string made = "/tmp/orvik-fuzz-input-" + std::to_string(getpid());
        atexit([] { unlink(path.c_str()); });
        return made;
    }();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    if (p_size) fwrite(p_data, 1, p_size, f);
    fclose(f);
    return FileAccess::open(String::utf8(path.c_str()), FileAccess::READ);
}
