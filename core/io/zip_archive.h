#pragma once

// ZIP archives ("zip", "pcz") mounted as resource packs through minizip.
// Every read of an archive goes through the engine's file layer, so an
// archive may itself lie inside a mounted pack. Each open file has an
// archive handle and an archive file of its own.

#include <minizip/unzip.h>

#include "core/io/file_access_pack.h"
#include "core/map.h"

class ZipArchive : public PackSource {
public:
    struct File {
        int package = -1;
        unz64_file_pos file_pos = {0, 0};
    };

private:
    struct Package {
        String filename;
        unzFile zfile = nullptr;
    };

    Vector<Package> packages;
    Map<String, File> files;

    inline static ZipArchive* instance = nullptr;

public:
    // Creates the source on first use; the pack registry owns it once added.
    static ZipArchive* get_singleton();

    bool try_open_pack(const String& p_path, bool p_replace_files, uint64_t p_offset) override;
    FileAccess* get_file(const String& p_path, PackedData::PackedFile* p_file) override;

    bool file_exists(const String& p_name) const;
    // A new handle positioned on the entry with the entry open, or null.
    unzFile get_file_handle(const String& p_file) const;
    // Closes a handle from get_file_handle; needs no instance.
    static void close_handle(unzFile p_file);

    ZipArchive();
    ~ZipArchive() override;
};

// One ZIP entry, read decompressed. Read-only.
class FileAccessZip : public FileAccess {
    unzFile zfile = nullptr;
    unz_file_info64 file_info = {};
    mutable bool at_end = false;

public:
    uint32_t _get_unix_permissions(const String&) override { return 0; }
    Error _set_unix_permissions(const String&, uint32_t) override { return FAILED; }

protected:
    Error _open(const String& p_path, int p_mode_flags) override;
    uint64_t _get_modified_time(const String&) override { return 0; }

public:
    void close() override;
    bool is_open() const override { return zfile != nullptr; }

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

    bool file_exists(const String&) override { return false; }

    FileAccessZip(const String& p_path, const PackedData::PackedFile& p_file);
    ~FileAccessZip() override;
};
