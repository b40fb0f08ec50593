#pragma once

// A block-compressed file over another, ordinary file. Written data stay in
// memory until close, which splits them into blocks of a fixed size and
// compresses each on its own; reading decompresses one block at a time, so
// any position is reached by decompressing a single block.
//
// Layout, unsigned 32-bit little-endian words: magic (four characters),
// compression mode, block size B, total length T, the compressed size of
// each of the T / B + 1 blocks, the blocks back to back, the magic again.
// The last block holds T mod B bytes, so it is empty when B divides T.

#include "core/io/compression.h"
#include "core/os/file_access.h"

class FileAccessCompressed : public FileAccess {
    struct ReadBlock {
        int csize = 0;
        uint64_t offset = 0;
    };

    Compression::Mode cmode = Compression::MODE_ZSTD;
    bool writing = false;
    uint64_t write_pos = 0;
    uint8_t* write_ptr = nullptr; // owned while writing
    uint64_t write_buffer_size = 0;
    uint64_t write_max = 0;
    uint32_t block_size = 4096; // never 0: the writer divides by it

    mutable bool read_eof = false;
    mutable bool at_end = false;

    mutable Vector<uint8_t> comp_buffer;
    mutable Vector<uint8_t> read_buffer;
    mutable int read_block = 0;
    int read_block_count = 0;
    mutable int read_block_size = 0;
    mutable uint64_t read_pos = 0;
    Vector<ReadBlock> read_blocks;
    uint64_t read_total = 0;

    String magic = "OCMP";
    FileAccess* f = nullptr;

    uint32_t _expected_block_length(int p_block) const;
    bool _load_block(int p_block) const;
    uint64_t _read_position() const { return uint64_t(read_block) * block_size + read_pos; }
    Error _read_header();
    void _write_blocks();
    void _release_write_buffer();

public:
    // Takes effect at the next open for writing. A mode outside the four or
    // a block size of 0 is refused and changes nothing.
    Error configure(const String& p_magic, Compression::Mode p_mode = Compression::MODE_ZSTD,
                    uint32_t p_block_size = 4096);

    // p_base is open and positioned right after the magic. On success the
    // wrapper owns it; on failure the caller keeps it.
    Error open_after_magic(FileAccess* p_base);

    uint32_t _get_unix_permissions(const String& p_file) override;
    Error _set_unix_permissions(const String& p_file, uint32_t p_permissions) override;

protected:
    Error _open(const String& p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String& p_file) override;

public:
    void close() override;
    bool is_open() const override { return f != nullptr; }

    String get_path() const override;
    String get_path_absolute() const override;

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override;
    uint64_t get_len() const override;
    bool eof_reached() const override;

    uint8_t get_8() const override;
    uint64_t get_buffer(uint8_t* p_dst, uint64_t p_length) const override;

    Error get_error() const override { return read_eof ? ERR_FILE_EOF : OK; }

    void flush() override;
    void store_8(uint8_t p_dest) override;
    void store_buffer(const uint8_t* p_src, uint64_t p_length) override;

    bool file_exists(const String& p_name) override;

    FileAccessCompressed() = default;
    ~FileAccessCompressed() override;
};
