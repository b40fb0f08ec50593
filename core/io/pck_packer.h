#pragma once

// Writes resource packs of the engine's own format from existing files, for
// scripts: start a pack, name the files to put in it, flush. Data are
// streamed through one buffer, so packs of any size are written without
// holding a whole file in memory.

#include "core/reference.h"

class FileAccess;

class PCKPacker : public Reference {
    ORVCLASS(PCKPacker, Reference);

    struct File {
        String path;
        String source_path;
        uint64_t size = 0;
        uint64_t offset_field_position = 0;
    };

    FileAccess* file = nullptr; // owned between pck_start and flush
    int alignment = 0;
    Vector<File> entries;

    void _pad_to(uint64_t p_from, uint64_t p_to);
    uint64_t _align(uint64_t p_position) const;
    Error _copy_entry(const File& p_entry, uint8_t* p_buffer);
    Error _finish_with(Error p_error);

protected:
    static void _bind_methods();

public:
    Error pck_start(const String& p_file, int p_alignment = 0);
    Error add_file(const String& p_file, const String& p_src);
    Error flush(bool p_verbose = false);

    PCKPacker() = default;
    ~PCKPacker() override;
};
