#include "core/io/compression.h"

#include <climits>
#include <cstring>

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "core/error_macros.h"
#include "core/io/fastlz_codec.h"
#include "core/io/zip_io.h"

int Compression::zlib_level = Z_DEFAULT_COMPRESSION;
int Compression::gzip_level = Z_DEFAULT_COMPRESSION;
int Compression::zstd_level = 3;
bool Compression::zstd_long_distance_matching = false;
int Compression::zstd_window_log_size = 27;
int Compression::gzip_chunk = 16384;

namespace {

// FastLZ needs at least this many bytes; shorter buffers go through a
// zero-padded scratch block of this size.
constexpr int COMPRESSION_FASTLZ_MIN = 16;

int compression_window_bits(Compression::Mode p_mode) {
    // 16 more selects zlib's gzip wrapper.
    return p_mode == Compression::MODE_GZIP ? 15 + 16 : 15;
}

void compression_zlib_hooks(z_stream& r_strm) {
    std::memset(&r_strm, 0, sizeof(r_strm));
    r_strm.zalloc = zipio_alloc;
    r_strm.zfree = zipio_free;
    r_strm.opaque = Z_NULL;
}

bool compression_deflate_init(z_stream& r_strm, Compression::Mode p_mode, int p_level) {
    compression_zlib_hooks(r_strm);
    return deflateInit2(&r_strm, p_level, Z_DEFLATED, compression_window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

// One zstd context of each kind per thread, made on first use: a context
// costs far more to build than a small block costs to code.
struct CompressionZstdContexts {
    ZSTD_CCtx* cctx = nullptr;
    ZSTD_DCtx* dctx = nullptr;
    ~CompressionZstdContexts() {
        ZSTD_freeCCtx(cctx);
        ZSTD_freeDCtx(dctx);
    }
};

CompressionZstdContexts& compression_zstd_contexts() {
    static thread_local CompressionZstdContexts contexts;
    return contexts;
}

int compression_zstd_result(size_t p_result) {
    if (ZSTD_isError(p_result)) return -int(ZSTD_getErrorCode(p_result));
    return p_result > size_t(INT_MAX) ? -1 : int(p_result);
}

int compression_deflate(uint8_t* p_dst, const uint8_t* p_src, int p_src_size, Compression::Mode p_mode) {
    z_stream strm;
    int level = p_mode == Compression::MODE_DEFLATE ? Compression::zlib_level : Compression::gzip_level;
    if (!compression_deflate_init(strm, p_mode, level)) return -1;
    uLong bound = deflateBound(&strm, uLong(p_src_size));
    if (bound > uLong(INT_MAX)) {
        deflateEnd(&strm);
        return -1;
    }
    strm.avail_in = uInt(p_src_size);
    strm.next_in = const_cast<Bytef*>(p_src);
    strm.avail_out = uInt(bound);
    strm.next_out = p_dst;
    int ret = deflate(&strm, Z_FINISH);
    int written = int(bound - strm.avail_out);
    deflateEnd(&strm);
    // The bound guarantees one call finishes; anything else is no stream at all.
    return ret == Z_STREAM_END ? written : -1;
}

int compression_inflate(uint8_t* p_dst, int p_dst_max_size, const uint8_t* p_src, int p_src_size,
                        Compression::Mode p_mode) {
    z_stream strm;
    compression_zlib_hooks(strm);
    int err = inflateInit2(&strm, compression_window_bits(p_mode));
    ERR_FAIL_COND_V(err != Z_OK, -1);
    strm.avail_in = uInt(p_src_size);
    strm.next_in = const_cast<Bytef*>(p_src);
    // zlib refuses a null output even with no room; an empty stream still
    // decodes into an empty destination.
    uint8_t none = 0;
    strm.avail_out = uInt(p_dst_max_size);
    strm.next_out = p_dst ? p_dst : &none;
    err = inflate(&strm, Z_FINISH);
    int total = int(strm.total_out);
    inflateEnd(&strm);
    ERR_FAIL_COND_V(err != Z_STREAM_END, -1);
    return total;
}

int compression_zstd_compress(uint8_t* p_dst, const uint8_t* p_src, int p_src_size) {
    CompressionZstdContexts& z = compression_zstd_contexts();
    if (!z.cctx) z.cctx = ZSTD_createCCtx();
    if (!z.cctx) return -1;
    // The one-shot call takes its level's own parameters, window included;
    // the long-distance settings only matter when decoding.
    size_t bound = ZSTD_compressBound(size_t(p_src_size));
    return compression_zstd_result(
            ZSTD_compressCCtx(z.cctx, p_dst, bound, p_src, size_t(p_src_size), Compression::zstd_level));
}

int compression_zstd_decompress(uint8_t* p_dst, int p_dst_max_size, const uint8_t* p_src, int p_src_size) {
    CompressionZstdContexts& z = compression_zstd_contexts();
    if (!z.dctx) z.dctx = ZSTD_createDCtx();
    if (!z.dctx) return -1;
    ZSTD_DCtx_reset(z.dctx, ZSTD_reset_session_and_parameters);
    if (Compression::zstd_long_distance_matching) {
        ZSTD_DCtx_setParameter(z.dctx, ZSTD_d_windowLogMax, Compression::zstd_window_log_size);
    }
    return compression_zstd_result(
            ZSTD_decompressDCtx(z.dctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size)));
}

int compression_fastlz_compress(uint8_t* p_dst, const uint8_t* p_src, int p_src_size) {
    if (p_src_size >= COMPRESSION_FASTLZ_MIN) return fastlz_compress(p_src, p_src_size, p_dst);
    uint8_t scratch[COMPRESSION_FASTLZ_MIN] = {};
    if (p_src_size > 0) std::memcpy(scratch, p_src, size_t(p_src_size));
    return fastlz_compress(scratch, COMPRESSION_FASTLZ_MIN, p_dst);
}

int compression_fastlz_decompress(uint8_t* p_dst, int p_dst_max_size, const uint8_t* p_src, int p_src_size) {
    if (p_dst_max_size >= COMPRESSION_FASTLZ_MIN) return fastlz_decompress(p_src, p_src_size, p_dst, p_dst_max_size);
    // A short destination takes the front of a scratch block. A block that
    // does not decode yields 0, never the untouched scratch bytes.
    uint8_t scratch[COMPRESSION_FASTLZ_MIN] = {};
    int produced = fastlz_decompress(p_src, p_src_size, scratch, COMPRESSION_FASTLZ_MIN);
    if (produced <= 0) return 0;
    int n = produced < p_dst_max_size ? produced : p_dst_max_size;
    if (n > 0) std::memcpy(p_dst, scratch, size_t(n));
    return n;
}

} // namespace

int Compression::compress(uint8_t* p_dst, const uint8_t* p_src, int p_src_size, Mode p_mode) {
    ERR_FAIL_COND_V(p_src_size < 0, -1);
    ERR_FAIL_COND_V(!p_dst || (!p_src && p_src_size > 0), -1);
    switch (p_mode) {
    case MODE_FASTLZ:
        return compression_fastlz_compress(p_dst, p_src, p_src_size);
    case MODE_DEFLATE:
    case MODE_GZIP:
        return compression_deflate(p_dst, p_src, p_src_size, p_mode);
    case MODE_ZSTD:
        return compression_zstd_compress(p_dst, p_src, p_src_size);
    }
    ERR_FAIL_V(-1);
}

int Compression::get_max_compressed_buffer_size(int p_src_size, Mode p_mode) {
    ERR_FAIL_COND_V(p_src_size < 0, -1);
    int64_t bound = -1;
    switch (p_mode) {
    case MODE_FASTLZ: {
        bound = int64_t(p_src_size) + int64_t(p_src_size) * 6 / 100;
        if (bound < 66) bound = 66;
    } break;
    case MODE_DEFLATE:
    case MODE_GZIP: {
        z_stream strm;
        if (!compression_deflate_init(strm, p_mode, Z_DEFAULT_COMPRESSION)) return -1;
        bound = int64_t(deflateBound(&strm, uLong(p_src_size)));
        deflateEnd(&strm);
    } break;
    case MODE_ZSTD: {
        size_t b = ZSTD_compressBound(size_t(p_src_size));
        bound = ZSTD_isError(b) ? -1 : int64_t(b);
    } break;
    default:
        ERR_FAIL_V(-1);
    }
    // A bound no 32-bit size can hold is no bound a caller can use.
    ERR_FAIL_COND_V(bound > INT_MAX, -1);
    return int(bound);
}

int Compression::decompress(uint8_t* p_dst, int p_dst_max_size, const uint8_t* p_src, int p_src_size,
                            Mode p_mode) {
    ERR_FAIL_COND_V(p_src_size < 0 || p_dst_max_size < 0, -1);
    ERR_FAIL_COND_V((!p_dst && p_dst_max_size > 0) || (!p_src && p_src_size > 0), -1);
    switch (p_mode) {
    case MODE_FASTLZ:
        return compression_fastlz_decompress(p_dst, p_dst_max_size, p_src, p_src_size);
    case MODE_DEFLATE:
    case MODE_GZIP:
        return compression_inflate(p_dst, p_dst_max_size, p_src, p_src_size, p_mode);
    case MODE_ZSTD:
        return compression_zstd_decompress(p_dst, p_dst_max_size, p_src, p_src_size);
    }
    ERR_FAIL_V(-1);
}
