#pragma once
// A scratch folder and 4 MiB of half-repetitive bytes (compressible like
// game data) shared by the file-layer benchmarks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "drivers/unix/file_access_unix.h"

constexpr size_t BENCH_FILE_SIZE = 4 << 20;

inline std::string bench_files_dir() {
    static std::string dir = [] {
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        std::string d = "/tmp/orvik-bench-io-" + std::to_string(getpid());
        std::error_code ec;
        if (!std::filesystem::create_directories(d, ec) && ec) return std::string("/tmp");
        // The benchmarks leave megabytes of files here: take them away at exit
        // (from a copy of the name, since the string itself is gone by then).
        static char made[64];
        snprintf(made, sizeof(made), "%s", d.c_str());
        atexit([] { std::error_code ignored; std::filesystem::remove_all(made, ignored); });
        return d;
    }();
    return dir;
}

inline const std::vector<uint8_t>& bench_files_content() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> out(BENCH_FILE_SIZE);
        uint32_t x = 3;
        for (size_t i = 0; i < out.size(); i++) {
            x = x * 1103515245u + 12345u;
            out[i] = (i > 64 && (x >> 28) < 12) ? out[i - 1 - ((x >> 8) % 60)] : uint8_t(x >> 16);
        }
        return out;
    }();
    return data;
}
