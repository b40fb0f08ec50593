#pragma once

// A file over a byte buffer in memory: a buffer the caller owns
// (open_custom) or one of a process-wide table of named in-memory files
// (register_file, then open by path). Reads and writes stay inside the
// buffer; the file never grows and never frees the buffer.

#include "core/map.h"
#include "core/os/file_access.h"

class FileAccessMemory : public FileAccess {
    uint8_t* data = nullptr;
    uint64_t length = 0;
    mutable uint64_t pos = 0; // may lie beyond the length

    typedef Map<String, Vector<uint8_t>> FileTable;
    static FileTable* files;

    static String _registry_key(const String& p_name);

public:
    static void register_file(const String& p_name, const Vector<uint8_t>& p_data);
    static void cleanup();
    static FileAccess* create();

    virtual Error open_custom(const uint8_t* p_data, uint64_t p_len);

    uint32_t _get_unix_permissions(const String&) override { return 0; }
    Error _set_unix_permissions(const String&, uint32_t) override { return FAILED; }

protected:
    Error _open(const String& p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String&) override { return 0; }

public:
    void close() override { data = nullptr; }
    bool is_open() const override { return data != nullptr; }

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override;
    uint64_t get_len() const override;
    bool eof_reached() const override { return pos > length; }

    uint8_t get_8() const override;
    uint64_t get_buffer(uint8_t* p_dst, uint64_t p_length) const override;

    Error get_error() const override { return pos >= length ? ERR_FILE_EOF : OK; }

    void flush() override;
    void store_8(uint8_t p_byte) override;
    void store_buffer(const uint8_t* p_src, uint64_t p_length) override;

    bool file_exists(const String& p_name) override;

    FileAccessMemory() = default;
};
