#pragma once

// Compresses and decompresses byte buffers in one of four modes. Every
// operation is a static function; the tuning values are process-wide
// settings that start-up copies in from the project settings.

#include <cstdint>

#include "core/pool_vector.h"

class Compression {
public:
    // Stored in compressed-file headers and passed by scripts: the numbers are fixed.
    enum Mode : int32_t {
        MODE_FASTLZ = 0,
        MODE_DEFLATE = 1,
        MODE_ZSTD = 2,
        MODE_GZIP = 3,
    };

    static int zlib_level;                   // -1: zlib's default level
    static int gzip_level;                   // -1: zlib's default level
    static int zstd_level;                   // 3
    static bool zstd_long_distance_matching; // false
    static int zstd_window_log_size;         // 27
    static int gzip_chunk;                   // 16384: growth step of decompress_dynamic

    // Bytes written into p_dst (sized by get_max_compressed_buffer_size),
    // or a negative value: -1, or zstd's negated error code in Zstd mode.
    static int compress(uint8_t* p_dst, const uint8_t* p_src, int p_src_size, Mode p_mode = MODE_ZSTD);
    // Worst-case compressed size, or -1 for an unknown mode.
    static int get_max_compressed_buffer_size(int p_src_size, Mode p_mode = MODE_ZSTD);
    // Bytes produced into p_dst, or a negative value (0 for a damaged FastLZ block).
    static int decompress(uint8_t* p_dst, int p_dst_max_size, const uint8_t* p_src, int p_src_size,
                          Mode p_mode = MODE_ZSTD);
    // Deflate and Gzip streams of unknown decompressed size, into a growing
    // array of at most p_max_dst_size bytes (negative: unbounded). Returns 0,
    // or a negative zlib status with the array left empty.
    static int decompress_dynamic(PoolVector<uint8_t>* p_dst, int p_max_dst_size, const uint8_t* p_src,
                                  int p_src_size, Mode p_mode);
};
