#pragma once

// The engine's abstract open file. Paths sort into three access types by
// their prefix ("res://", "user://", anything else); each type has one
// registered implementation. The base gives every implementation the same
// typed, endian-aware, text, CSV and length-prefixed reads and writes over a
// few primitives.

#include <cstdint>

#include "core/error_list.h"
#include "core/math/math_defs.h"
#include "core/os/memory.h"
#include "core/ustring.h"
#include "core/vector.h"

class FileAccess {
public:
    enum AccessType { ACCESS_RESOURCES, ACCESS_USERDATA, ACCESS_FILESYSTEM, ACCESS_MAX };

    enum ModeFlags {
        READ = 1,
        WRITE = 2,
        READ_WRITE = 3,
        WRITE_READ = 7,
        // Write under a sibling temporary file that replaces the target only
        // when every write and the close succeeded; get_error after close
        // tells whether it did. With backup_save set, WRITE behaves so too.
        WRITE_SAFE = WRITE | 16,
    };

    typedef void (*FileCloseFailNotify)(const String&);
    typedef FileAccess* (*CreateFunc)();

    // Longest length-prefixed string read accepts, in bytes: the length is a
    // signed 32-bit count in the file.
    static constexpr int64_t PASCAL_STRING_MAX = 0x7FFFFFFE;

    bool endian_swap = false;
    bool reals_as_double = false;

    static FileCloseFailNotify close_fail_notify;
    static bool backup_save;

    virtual uint32_t _get_unix_permissions(const String& p_file) = 0;
    virtual Error _set_unix_permissions(const String& p_file, uint32_t p_permissions) = 0;

protected:
    String fix_path(const String& p_path) const;
    virtual Error _open(const String& p_path, int p_mode_flags) = 0;
    virtual uint64_t _get_modified_time(const String& p_file) = 0;

    static FileAccess* create_for_path(const String& p_path);

private:
    AccessType _access_type = ACCESS_FILESYSTEM;
    static CreateFunc create_func[ACCESS_MAX];

    template <class T> static FileAccess* _create_builtin() { return memnew(T); }

public:
    virtual void _set_access_type(AccessType p_access);
    AccessType get_access_type() const { return _access_type; }

    virtual void close() = 0;
    virtual bool is_open() const = 0;

    virtual String get_path() const { return ""; }
    virtual String get_path_absolute() const { return ""; }

    virtual void seek(uint64_t p_position) = 0;
    virtual void seek_end(int64_t p_position = 0) = 0;
    virtual uint64_t get_position() const = 0;
    virtual uint64_t get_len() const = 0;

    virtual bool eof_reached() const = 0;

    virtual uint8_t get_8() const = 0;
    virtual uint16_t get_16() const;
    virtual uint32_t get_32() const;
    virtual uint64_t get_64() const;

    virtual float get_float() const;
    virtual double get_double() const;
    virtual real_t get_real() const;

    virtual uint64_t get_buffer(uint8_t* p_dst, uint64_t p_length) const;
    virtual String get_line() const;
    virtual String get_token() const;
    virtual Vector<String> get_csv_line(const String& p_delim = ",") const;
    virtual String get_as_utf8_string(bool p_skip_cr = true) const;

    virtual void set_endian_swap(bool p_swap) { endian_swap = p_swap; }
    bool get_endian_swap() const { return endian_swap; }

    virtual Error get_error() const = 0;
    virtual void flush() = 0;

    virtual void store_8(uint8_t p_dest) = 0;
    virtual void store_16(uint16_t p_dest);
    virtual void store_32(uint32_t p_dest);
    virtual void store_64(uint64_t p_dest);

    virtual void store_float(float p_dest);
    virtual void store_double(double p_dest);
    virtual void store_real(real_t p_real);

    virtual void store_string(const String& p_string);
    virtual void store_line(const String& p_line);
    virtual void store_csv_line(const Vector<String>& p_values, const String& p_delim = ",");

    virtual void store_pascal_string(const String& p_string);
    virtual String get_pascal_string();

    virtual void store_buffer(const uint8_t* p_src, uint64_t p_length);

    virtual bool file_exists(const String& p_name) = 0;

    virtual Error reopen(const String& p_path, int p_mode_flags);

    static FileAccess* create(AccessType p_access);
    static bool exists(const String& p_name);
    static uint64_t get_modified_time(const String& p_file);
    static uint32_t get_unix_permissions(const String& p_file);
    static Error set_unix_permissions(const String& p_file, uint32_t p_permissions);

    static FileAccess* open(const String& p_path, int p_mode_flags, Error* r_error = nullptr);
    static CreateFunc get_create_func(AccessType p_access);

    static String get_md5(const String& p_file);
    static String get_sha256(const String& p_file);
    static String get_multiple_md5(const Vector<String>& p_file);

    static Vector<uint8_t> get_file_as_array(const String& p_path, Error* r_error = nullptr);
    static String get_file_as_string(const String& p_path, Error* r_error = nullptr);

    template <class T> static void make_default(AccessType p_access) {
        create_func[p_access] = _create_builtin<T>;
    }

    FileAccess() = default;
    virtual ~FileAccess() = default;
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;
};

// Owns one FileAccess (or none) and deletes it, which closes the file.
struct FileAccessRef {
    FileAccess* f;

    FileAccess* operator->() { return f; }
    operator bool() const { return f != nullptr; }
    operator FileAccess*() { return f; }

    explicit FileAccessRef(FileAccess* fa) : f(fa) {}
    ~FileAccessRef() {
        if (f) memdelete(f);
    }
    FileAccessRef(const FileAccessRef&) = delete;
    FileAccessRef& operator=(const FileAccessRef&) = delete;
};
