#pragma once

// The script-visible file object ("File"): at most one open engine file
// access, plain, encrypted or compressed, with typed reads and writes, the
// framing of byte arrays and values, and four queries by path.

#include "core/os/file_access.h"
#include "core/pool_vector.h"
#include "core/reference.h"
#include "core/type_info.h"

class _File : public Reference {
    ORVCLASS(_File, Reference);

    FileAccess* f = nullptr;
    bool eswap = false;

protected:
    static void _bind_methods();

public:
    enum ModeFlags {
        READ = 1,
        WRITE = 2,
        READ_WRITE = 3,
        WRITE_READ = 7,
    };

    enum CompressionMode {
        COMPRESSION_FASTLZ = 0,
        COMPRESSION_DEFLATE = 1,
        COMPRESSION_ZSTD = 2,
        COMPRESSION_GZIP = 3,
    };

    Error open(const String& p_path, ModeFlags p_mode_flags);
    Error open_encrypted(const String& p_path, ModeFlags p_mode_flags, const Vector<uint8_t>& p_key);
    Error open_encrypted_pass(const String& p_path, ModeFlags p_mode_flags, const String& p_pass);
    Error open_compressed(const String& p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode);

    void close();
    void flush();
    bool is_open() const { return f != nullptr; }
    Error get_error() const;
    String get_path() const;
    String get_path_absolute() const;

    void seek(int64_t p_position);
    void seek_end(int64_t p_position = 0);
    uint64_t get_position() const;
    uint64_t get_len() const;
    bool eof_reached() const;

    uint8_t get_8() const;
    uint16_t get_16() const;
    uint32_t get_32() const;
    uint64_t get_64() const;
    float get_float() const;
    double get_double() const;
    real_t get_real() const;

    PoolVector<uint8_t> get_buffer(int64_t p_length) const;
    String get_line() const;
    PoolVector<String> get_csv_line(const String& p_delim = ",") const;
    String get_as_text(bool p_skip_cr = true) const;
    // Null with a report when the stored length runs past the end of the
    // file, without reserving that length first.
    Variant get_var(bool p_allow_objects = false) const;

    void store_8(uint8_t p_dest);
    void store_16(uint16_t p_dest);
    void store_32(uint32_t p_dest);
    void store_64(uint64_t p_dest);
    void store_float(float p_dest);
    void store_double(double p_dest);
    void store_real(real_t p_real);
    void store_buffer(const PoolVector<uint8_t>& p_buffer);
    void store_line(const String& p_line);
    void store_csv_line(const PoolVector<String>& p_values, const String& p_delim = ",");
    void store_string(const String& p_string);
    void store_var(const Variant& p_var, bool p_full_objects = false);

    virtual void store_pascal_string(const String& p_string);
    virtual String get_pascal_string();

    bool file_exists(const String& p_name) const;
    String get_md5(const String& p_path) const;
    String get_sha256(const String& p_path) const;
    uint64_t get_modified_time(const String& p_file) const;

    void set_endian_swap(bool p_swap);
    bool get_endian_swap();

    _File() = default;
    ~_File() override;
};

VARIANT_ENUM_CAST(_File::ModeFlags)
VARIANT_ENUM_CAST(_File::CompressionMode)
