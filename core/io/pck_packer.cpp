#include "core/io/pck_packer.h"

#include <cstdio>
#include <cstring>

#include "core/class_db.h"
#include "core/io/file_access_pack.h"
#include "core/os/file_access.h"
#include "core/print_string.h"

namespace {

constexpr int PACKER_COPY_BUFFER = 65536;
constexpr int PACKER_RESERVED_WORDS = 16;
// The version this engine writes into its packs.
constexpr uint32_t PACKER_VERSION_MAJOR = 3;
constexpr uint32_t PACKER_VERSION_MINOR = 5;
constexpr uint32_t PACKER_VERSION_PATCH = 2;

} // namespace

void PCKPacker::_bind_methods() {
    ClassDB::bind_method("pck_start", &PCKPacker::pck_start, 0);
    ClassDB::bind_method("add_file", &PCKPacker::add_file);
    ClassDB::bind_method("flush", &PCKPacker::flush, false);
}

PCKPacker::~PCKPacker() {
    if (file) memdelete(file);
}

uint64_t PCKPacker::_align(uint64_t p_position) const {
    if (alignment <= 0) return p_position;
    uint64_t a = uint64_t(alignment);
    uint64_t rest = p_position % a;
    return rest == 0 ? p_position : p_position + a - rest;
}

void PCKPacker::_pad_to(uint64_t p_from, uint64_t p_to) {
    static const uint8_t zeros[256] = {};
    while (p_from < p_to) {
        uint64_t n = p_to - p_from < sizeof(zeros) ? p_to - p_from : sizeof(zeros);
        file->store_buffer(zeros, n);
        p_from += n;
    }
}

Error PCKPacker::pck_start(const String& p_file, int p_alignment) {
    if (file) {
        memdelete(file); // the unfinished pack keeps what was written
        file = nullptr;
    }
    ERR_FAIL_COND_V_MSG(p_alignment < 0, ERR_INVALID_PARAMETER, "A pack's alignment cannot be negative.");

    file = FileAccess::open(p_file, FileAccess::WRITE);
    ERR_FAIL_COND_V_MSG(!file, ERR_CANT_CREATE, "Can't open file to write: " + p_file + ".");

    alignment = p_alignment;
    file->store_32(PackedSourcePCK::PACK_HEADER_MAGIC);
    file->store_32(PackedSourcePCK::PACK_FORMAT_VERSION);
    file->store_32(PACKER_VERSION_MAJOR);
    file->store_32(PACKER_VERSION_MINOR);
    file->store_32(PACKER_VERSION_PATCH);
    for (int i = 0; i < PACKER_RESERVED_WORDS; i++) file->store_32(0);

    entries.clear();
    return OK;
}

Error PCKPacker::add_file(const String& p_file, const String& p_src) {
    ERR_FAIL_COND_V_MSG(!file, ERR_INVALID_PARAMETER, "File must be opened before use.");
    FileAccess* f = FileAccess::open(p_src, FileAccess::READ);
    if (!f) return ERR_FILE_CANT_OPEN;

    File pf;
    pf.path = p_file;
    pf.source_path = p_src;
    pf.size = f->get_len();
    entries.push_back(pf);
    memdelete(f);
    return OK;
}

// Copies one source into the pack. A source that is gone or shorter than
// when it was added cannot fill its recorded size: that ends the pack.
Error PCKPacker::_copy_entry(const File& p_entry, uint8_t* p_buffer) {
    FileAccess* src = FileAccess::open(p_entry.source_path, FileAccess::READ);
    ERR_FAIL_COND_V_MSG(!src, ERR_FILE_CANT_OPEN, "Can't open '" + p_entry.source_path + "' to pack it.");
    uint64_t to_write = p_entry.size;
    while (to_write > 0) {
        uint64_t want = to_write < PACKER_COPY_BUFFER ? to_write : PACKER_COPY_BUFFER;
        uint64_t got = src->get_buffer(p_buffer, want);
        if (got == 0 || got > want) break;
        file->store_buffer(p_buffer, got);
        to_write -= got;
    }
    memdelete(src);
    ERR_FAIL_COND_V_MSG(to_write > 0, ERR_FILE_CANT_READ,
                        "'" + p_entry.source_path + "' became shorter after it was added to the pack.");
    ERR_FAIL_COND_V(file->get_error() != OK, ERR_FILE_CANT_WRITE);
    return OK;
}

// Closes the pack whatever happened; no pack is open afterwards.
Error PCKPacker::_finish_with(Error p_error) {
    if (p_error == OK) {
        file->flush();
        if (file->get_error() != OK) p_error = ERR_FILE_CANT_WRITE;
    }
    memdelete(file);
    file = nullptr;
    return p_error;
}

Error PCKPacker::flush(bool p_verbose) {
    ERR_FAIL_COND_V_MSG(!file, ERR_INVALID_PARAMETER, "File must be opened before use.");

    file->store_32(uint32_t(entries.size()));
    File* pf = entries.ptrw();
    for (int i = 0; i < entries.size(); i++) {
        CharString utf8 = pf[i].path.utf8();
        file->store_32(uint32_t(utf8.length()));
        file->store_buffer(reinterpret_cast<const uint8_t*>(utf8.get_data()), uint64_t(utf8.length()));
        pf[i].offset_field_position = file->get_position();
        file->store_64(0); // filled in once the data lie in place
        file->store_64(pf[i].size);
        for (int j = 0; j < 4; j++) file->store_32(0); // MD5 field
    }
    uint64_t here = file->get_position();
    uint64_t ofs = _align(here);
    _pad_to(here, ofs);
    if (file->get_error() != OK) return _finish_with(ERR_FILE_CANT_WRITE);

    uint8_t* buf = static_cast<uint8_t*>(Memory::alloc_static(PACKER_COPY_BUFFER));
    if (!buf) return _finish_with(ERR_OUT_OF_MEMORY);
    int count = entries.size();
    Error err = OK;
    for (int i = 0; i < count && err == OK; i++) {
        err = _copy_entry(pf[i], buf);
        if (err != OK) break;

        uint64_t end = file->get_position();
        file->seek(pf[i].offset_field_position);
        file->store_64(ofs);
        if (file->get_error() != OK) err = ERR_FILE_CANT_WRITE;
        file->seek(end);

        ofs = _align(ofs + pf[i].size);
        _pad_to(end, ofs);
        if (file->get_error() != OK) err = ERR_FILE_CANT_WRITE;

        if (p_verbose) {
            int done = i + 1;
            int percent = int(float(done) / float(count) * 100.0f);
            print_line("[" + itos(done) + "/" + itos(count) + " - " + itos(percent) + "%] PCKPacker flush: " +
                       pf[i].source_path + " -> " + pf[i].path);
        }
    }
    if (p_verbose && err == OK) {
        std::printf("\n");
        std::fflush(stdout);
    }
    Memory::free_static(buf);
    return _finish_with(err);
}
