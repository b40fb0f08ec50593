#pragma once

// Files over the C library's buffered streams with 64-bit offsets. A safe
// save (WRITE_SAFE, or WRITE with the safe-save switch on) is written under a
// ".tmp" sibling that is renamed over the target at close only when every
// write, the flush and the close succeeded; otherwise the sibling is removed,
// the target keeps its old content and get_error reports the failure.

#include <cstdio>

#include "core/os/file_access.h"

class FileAccessUnix : public FileAccess {
    FILE* f = nullptr;
    int flags = 0;
    mutable Error last_error = OK;
    // Sticky: a failed write is remembered even when a later seek clears last_error.
    bool write_failed = false;
    String save_path;
    String path;
    String path_src;

    void check_errors() const;
    void finish_safe_save(bool p_written);

public:
    typedef void (*CloseNotificationFunc)(const String& p_file, int p_flags);
    static CloseNotificationFunc close_notification_func;

    Error _open(const String& p_path, int p_mode_flags) override;
    void close() override;
    bool is_open() const override;

    String get_path() const override;
    String get_path_absolute() const override;

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override;
    uint64_t get_len() const override;

    bool eof_reached() const override;

    uint8_t get_8() const override;
    uint64_t get_buffer(uint8_t* p_dst, uint64_t p_length) const override;

    Error get_error() const override;

    void flush() override;
    void store_8(uint8_t p_dest) override;
    void store_buffer(const uint8_t* p_src, uint64_t p_length) override;

    bool file_exists(const String& p_path) override;

    uint64_t _get_modified_time(const String& p_file) override;
    uint32_t _get_unix_permissions(const String& p_file) override;
    Error _set_unix_permissions(const String& p_file, uint32_t p_permissions) override;

    FileAccessUnix() = default;
    ~FileAccessUnix() override;
};
