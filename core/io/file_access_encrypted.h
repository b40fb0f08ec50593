#pragma once

// An AES-256 encrypted file over another, already open file. The whole
// plain content is kept in memory: opening for reading checks the header,
// decrypts everything and verifies the MD5 digest of the plain data;
// writing collects the data and close writes header and ciphertext.
//
// Layout, little-endian: "OVEC", mode (1), MD5 of the plain data (16
// bytes), plain length (64 bits), then the plain data padded with zeros to
// a multiple of 16 and encrypted block by block (ECB).

#include "core/os/file_access.h"

class FileAccessEncrypted : public FileAccess {
public:
    enum Mode {
        MODE_READ,
        MODE_WRITE_AES256,
        MODE_MAX
    };

    static constexpr uint32_t ENCRYPTED_HEADER_MAGIC = 0x4345564f; // "OVEC"
    // The plain content lives in one byte array of signed 32-bit size.
    static constexpr uint64_t MAX_PLAIN_LENGTH = 0x7FFFFFF0;

private:
    uint32_t mode = MODE_MAX;
    Vector<uint8_t> key;
    bool writing = false;
    FileAccess* file = nullptr;
    uint64_t base = 0;
    uint64_t length = 0;
    Vector<uint8_t> data;
    mutable uint64_t pos = 0;
    mutable bool eofed = false;

    Error _read_content(FileAccess* p_base);
    void _write_content();

public:
    // Takes over p_base (closing and freeing it on close) on success only.
    Error open_and_parse(FileAccess* p_base, const Vector<uint8_t>& p_key, Mode p_mode);
    // The key is the 32 characters of the password's lower-case MD5 text.
    Error open_and_parse_password(FileAccess* p_base, const String& p_key, Mode p_mode);

    uint32_t _get_unix_permissions(const String&) override { return 0; }
    Error _set_unix_permissions(const String& p_file, uint32_t p_permissions) override;

protected:
    // Opened only through open_and_parse.
    Error _open(const String&, int) override { return OK; }
    uint64_t _get_modified_time(const String&) override { return 0; }

public:
    void close() override;
    bool is_open() const override { return file != nullptr; }

    String get_path() const override;
    String get_path_absolute() const override;

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override { return pos; }
    uint64_t get_len() const override { return uint64_t(data.size()); }
    bool eof_reached() const override { return eofed; }

    uint8_t get_8() const override;
    uint64_t get_buffer(uint8_t* p_dst, uint64_t p_length) const override;

    Error get_error() const override { return eofed ? ERR_FILE_EOF : OK; }

    void flush() override;
    void store_8(uint8_t p_dest) override;
    void store_buffer(const uint8_t* p_src, uint64_t p_length) override;

    bool file_exists(const String& p_name) override;

    FileAccessEncrypted() = default;
    ~FileAccessEncrypted() override;
};
