// Inflating a stream whose decompressed size the caller does not know.

#include <climits>
#include <cstring>

#include <zlib.h>

#include "core/error_macros.h"
#include "core/io/compression.h"
#include "core/io/zip_io.h"

namespace {

// Ends the stream and leaves the output empty: every failure after set-up.
int compression_dynamic_fail(z_stream& r_strm, PoolVector<uint8_t>* r_dst, int p_code) {
    inflateEnd(&r_strm);
    r_dst->resize(0);
    return p_code;
}

// The next size of the output's storage: doubled, so growing to n bytes
// copies O(n) bytes in all, but never less than one growth step.
int compression_dynamic_next_capacity(int p_capacity) {
    int64_t next = int64_t(p_capacity) * 2;
    if (next < Compression::gzip_chunk) next = Compression::gzip_chunk;
    if (next > INT_MAX) next = INT_MAX;
    return int(next);
}

} // namespace

int Compression::decompress_dynamic(PoolVector<uint8_t>* p_dst, int p_max_dst_size, const uint8_t* p_src,
                                    int p_src_size, Mode p_mode) {
    ERR_FAIL_NULL_V(p_dst, -1);
    ERR_FAIL_COND_V(p_src_size <= 0 || !p_src, Z_DATA_ERROR);
    ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, -1);
    ERR_FAIL_COND_V(gzip_chunk <= 0, -1);

    z_stream strm;
    std::memset(&strm, 0, sizeof(strm));
    strm.zalloc = zipio_alloc;
    strm.zfree = zipio_free;
    int err = inflateInit2(&strm, p_mode == MODE_GZIP ? 15 + 16 : 15);
    ERR_FAIL_COND_V(err != Z_OK, -1);
    strm.avail_in = uInt(p_src_size);
    strm.next_in = const_cast<Bytef*>(p_src);

    if (p_dst->resize(0) != OK) return compression_dynamic_fail(strm, p_dst, Z_MEM_ERROR);
    int capacity = 0;
    int mark = 0;

    // Output beyond the maximum is detected once one byte more than allowed
    // has come out, so a bounded call never decompresses much past its limit.
    int64_t limit = p_max_dst_size >= 0 ? int64_t(p_max_dst_size) + 1 : int64_t(INT_MAX);

    while (err != Z_STREAM_END) {
        if (mark == capacity) {
            if (capacity == INT_MAX) return compression_dynamic_fail(strm, p_dst, Z_BUF_ERROR);
            capacity = compression_dynamic_next_capacity(capacity);
            if (p_dst->resize(capacity) != OK) return compression_dynamic_fail(strm, p_dst, Z_MEM_ERROR);
        }
        int64_t room = capacity - mark;
        if (room > limit - mark) room = limit - mark;
        {
            PoolVector<uint8_t>::Write w = p_dst->write();
            if (!w.ptr()) return compression_dynamic_fail(strm, p_dst, Z_MEM_ERROR);
            strm.next_out = w.ptr() + mark;
            strm.avail_out = uInt(room);
            do {
                err = inflate(&strm, Z_SYNC_FLUSH);
            } while (err == Z_OK && strm.avail_out > 0 && strm.avail_in > 0);
        }
        if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
        // zlib's stream, data, memory and buffer errors; no other negative
        // status can come from inflate, but none may loop either.
        if (err < 0) {
            if (strm.msg) WARN_PRINT(strm.msg);
            return compression_dynamic_fail(strm, p_dst, err);
        }
        mark = int(strm.total_out);
        if (p_max_dst_size >= 0 && strm.total_out > uLong(p_max_dst_size)) {
            return compression_dynamic_fail(strm, p_dst, Z_BUF_ERROR);
        }
    }

    if (capacity > mark) p_dst->resize(mark);
    inflateEnd(&strm);
    return OK;
}
