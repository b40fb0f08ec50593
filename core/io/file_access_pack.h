#pragma once

// The packed-file table: the read-only virtual file system behind "res://"
// paths once resource packs are mounted. Every file of every mounted pack
// is kept under the MD5 digest of its full path, with a tree of the
// directories those paths name. Pack sources read the pack formats and
// fill the table; FileAccess consults it before the real file system, and
// DirAccessPack lists and walks its directory tree.

#include <cstdint>

#include "core/error_list.h"
#include "core/map.h"
#include "core/os/dir_access.h"
#include "core/os/file_access.h"
#include "core/set.h"
#include "core/ustring.h"
#include "core/vector.h"

class PackSource;

class PackedData {
    friend class DirAccessPack;

public:
    struct PackedFile {
        String pack_path;
        uint64_t offset = 0; // 0 marks an erased entry
        uint64_t size = 0;
        uint8_t md5[16] = {};
        PackSource* source = nullptr; // not owned
    };

    // The key of a path: the MD5 digest of its UTF-8 bytes, exactly as
    // spelled, as two little-endian 64-bit halves.
    struct PathMD5 {
        uint64_t first_half = 0;
        uint64_t second_half = 0;

        bool operator<(const PathMD5& p_other) const {
            if (first_half != p_other.first_half) return first_half < p_other.first_half;
            return second_half < p_other.second_half;
        }
        bool operator==(const PathMD5& p_other) const {
            return first_half == p_other.first_half && second_half == p_other.second_half;
        }

        PathMD5() = default;
        explicit PathMD5(const String& p_path);
    };

private:
    struct PackedDir {
        PackedDir* parent = nullptr;
        String name;
        Map<String, PackedDir*> subdirectories; // owned
        Set<String> file_names;
    };

    inline static PackedData* singleton = nullptr;

    Map<PathMD5, PackedFile> file_table;
    Vector<PackSource*> pack_sources; // owned
    PackedDir* root_dir = nullptr;    // owned, with the whole tree
    bool lookups_disabled = false;

    static void _free_packed_dirs(PackedDir* p_root);

public:
    static PackedData* get_singleton() { return singleton; }

    // Takes ownership; null is ignored. Sources are tried in the order added.
    void add_pack_source(PackSource* p_source);
    // OK once a source mounts the pack; ERR_FILE_UNRECOGNIZED when none can.
    Error add_pack(const String& p_path, bool p_replace_files, uint64_t p_offset);
    // Adds or (with p_replace_files) replaces one entry; a new path also
    // extends the directory tree. p_md5 holds 16 bytes.
    void add_path(const String& p_pack_path, const String& p_path, uint64_t p_offset, uint64_t p_size,
                  const uint8_t* p_md5, PackSource* p_source, bool p_replace_files);

    void set_lookups_disabled(bool p_disabled) { lookups_disabled = p_disabled; }
    bool are_lookups_disabled() const { return lookups_disabled; }

    // A new file owned by the caller, or null for a path not in the table,
    // an erased entry, or an entry its source cannot open.
    FileAccess* open_packed_file(const String& p_path);
    // True for every key in the table, erased entries included.
    bool has_packed_path(const String& p_path) const;
    bool has_packed_directory(const String& p_path) const;

    PackedData();
    ~PackedData();
    PackedData(const PackedData&) = delete;
    PackedData& operator=(const PackedData&) = delete;
};

// A reader of one pack format.
class PackSource {
public:
    // True when the pack is of this format and every entry went to add_path.
    virtual bool try_open_pack(const String& p_path, bool p_replace_files, uint64_t p_offset) = 0;
    // A new file (owned by the caller) reading one entry of this source.
    virtual FileAccess* get_file(const String& p_path, PackedData::PackedFile* p_file) = 0;
    virtual ~PackSource() = default;
};

// The engine's own pack format ("OVPC"): an 88-byte header, a table of
// entries (path, offset, size, MD5 field) and the files' data. A pack may
// stand alone, sit at an offset inside a larger file, follow an executable
// with a 12-byte trailer (length, "OVPC") or fill its ELF section "pck".
class PackedSourcePCK : public PackSource {
public:
    static constexpr uint32_t PACK_HEADER_MAGIC = 0x4350564f; // "OVPC"
    static constexpr uint32_t PACK_FORMAT_VERSION = 1;

    bool try_open_pack(const String& p_path, bool p_replace_files, uint64_t p_offset) override;
    FileAccess* get_file(const String& p_path, PackedData::PackedFile* p_file) override;
};

// One packed file read as a byte range of its pack file. Read-only: every
// write fails.
class FileAccessPack : public FileAccess {
    PackedData::PackedFile pf;
    mutable uint64_t pos = 0; // may lie beyond the size after a short read
    mutable bool eof = false;
    FileAccess* f = nullptr; // the pack file, owned; null when it could not be opened

public:
    // Packs opened through packs nest at most this deep: a pack that holds
    // its own path would otherwise open itself without end.
    static constexpr int MAX_PACK_NESTING = 16;

    uint32_t _get_unix_permissions(const String&) override { return 0; }
    Error _set_unix_permissions(const String&, uint32_t) override { return FAILED; }

protected:
    Error _open(const String& p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String&) override { return 0; }

public:
    void close() override;
    bool is_open() const override;

    void seek(uint64_t p_position) override;
    void seek_end(int64_t p_position = 0) override;
    uint64_t get_position() const override { return pos; }
    uint64_t get_len() const override { return pf.size; }
    bool eof_reached() const override { return eof; }

    uint8_t get_8() const override;
    uint64_t get_buffer(uint8_t* p_dst, uint64_t p_length) const override;

    void set_endian_swap(bool p_swap) override;
    Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }

    void flush() override;
    void store_8(uint8_t p_dest) override;
    void store_buffer(const uint8_t* p_src, uint64_t p_length) override;

    bool file_exists(const String&) override { return false; }

    FileAccessPack(const String& p_path, const PackedData::PackedFile& p_file);
    ~FileAccessPack() override;
};

// A read-only directory accessor over the packed directory tree.
class DirAccessPack : public DirAccess {
    PackedData::PackedDir* current = nullptr; // not owned
    List<String> list_dirs;
    List<String> list_files;
    bool cdir = false;

    PackedData::PackedDir* _find_dir(String p_dir) const;

public:
    Error list_dir_begin() override;
    String get_next() override;
    bool current_is_dir() const override { return cdir; }
    bool current_is_hidden() const override { return false; }
    void list_dir_end() override;

    int get_drive_count() override { return 0; }
    String get_drive(int) override { return String(); }

    Error change_dir(String p_dir) override;
    String get_current_dir() override;

    bool file_exists(String p_file) override;
    bool dir_exists(String p_dir) override;

    Error make_dir(String) override { return ERR_UNAVAILABLE; }
    Error rename(String, String) override { return ERR_UNAVAILABLE; }
    Error remove(String) override { return ERR_UNAVAILABLE; }

    bool is_link(String) override { return false; }
    String read_link(String p_file) override { return p_file; }
    Error create_link(String, String) override { return FAILED; }

    uint64_t get_space_left() override { return 0; }
    String get_filesystem_type() const override { return "PCK"; }

    DirAccessPack();
};
