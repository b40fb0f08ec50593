// Mounting packs of the engine's own format.

#include "core/error_macros.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"

namespace {

// Newest engine version whose packs this reader understands.
constexpr uint32_t PCK_MAX_MAJOR = 3;
constexpr uint32_t PCK_MAX_MINOR = 5;
constexpr int PCK_RESERVED_WORDS = 16;
// Path length word, offset, size and MD5 field: every entry has at least these.
constexpr uint64_t PCK_ENTRY_FIXED_SIZE = 4 + 8 + 8 + 16;
// The section's data may start a few bytes after the section's offset.
constexpr int PCK_SECTION_PROBE_BYTES = 8;
// Path lengths are signed 32-bit counts in the engine's strings.
constexpr uint32_t PCK_MAX_PATH_LENGTH = 0x7FFFFFFF;
constexpr uint64_t PCK_TRAILER_SIZE = 12;

struct PckEntry {
    String path;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint8_t md5[16] = {};
};

// Looks for the header in the executable's "pck" section, then behind a
// trailer at the end of the file. Leaves f just past the magic on success.
bool pck_find_embedded_header(FileAccess* f) {
    OS* os = OS::get_singleton();
    uint64_t section = os ? os->get_embedded_pck_offset() : 0;
    if (section != 0) {
        for (int i = 0; i < PCK_SECTION_PROBE_BYTES; i++) {
            f->seek(section + uint64_t(i));
            if (f->get_32() == PackedSourcePCK::PACK_HEADER_MAGIC) return true;
        }
    }

    uint64_t len = f->get_len();
    if (len < PCK_TRAILER_SIZE) return false;
    f->seek(len - 4);
    if (f->get_32() != PackedSourcePCK::PACK_HEADER_MAGIC) return false;
    f->seek(len - PCK_TRAILER_SIZE);
    uint64_t pack_len = f->get_64();
    // L counts from the header to the trailer; more than the file holds is no pack.
    if (pack_len > len - PCK_TRAILER_SIZE) return false;
    f->seek(len - PCK_TRAILER_SIZE - pack_len);
    return f->get_32() == PackedSourcePCK::PACK_HEADER_MAGIC;
}

// Reads the whole table before anything is mounted, so a damaged pack adds
// nothing. Every length is checked against the bytes the file still holds
// before a buffer is sized from it.
bool pck_read_table(FileAccess* f, const String& p_path, int32_t p_count, Vector<PckEntry>& r_entries) {
    uint64_t len = f->get_len();
    uint64_t pos = f->get_position();
    uint64_t left = len > pos ? len - pos : 0;
    ERR_FAIL_COND_V_MSG(uint64_t(p_count) > left / PCK_ENTRY_FIXED_SIZE, false,
                        "Pack '" + p_path + "' has a file table longer than the pack.");
    for (int32_t i = 0; i < p_count; i++) {
        pos = f->get_position();
        left = len > pos ? len - pos : 0;
        uint32_t sl = f->get_32();
        ERR_FAIL_COND_V_MSG(sl > PCK_MAX_PATH_LENGTH || left < PCK_ENTRY_FIXED_SIZE ||
                                    uint64_t(sl) > left - PCK_ENTRY_FIXED_SIZE,
                            false, "Pack '" + p_path + "' has a file table longer than the pack.");
        CharString cs;
        cs.resize(int(sl) + 1);
        char* buf = cs.ptrw();
        buf[sl] = 0;
        ERR_FAIL_COND_V_MSG(f->get_buffer(reinterpret_cast<uint8_t*>(buf), sl) != sl, false,
                            "Pack '" + p_path + "' has a file table longer than the pack.");
        PckEntry e;
        e.path.parse_utf8(buf);
        e.offset = f->get_64();
        e.size = f->get_64();
        ERR_FAIL_COND_V_MSG(f->get_buffer(e.md5, 16) != 16, false,
                            "Pack '" + p_path + "' has a file table longer than the pack.");
        r_entries.push_back(e);
    }
    return true;
}

} // namespace

bool PackedSourcePCK::try_open_pack(const String& p_path, bool p_replace_files, uint64_t p_offset) {
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    if (!f) return false;

    f->seek(p_offset);
    if (f->get_32() != PACK_HEADER_MAGIC) {
        if (p_offset != 0) {
            memdelete(f);
            ERR_FAIL_V_MSG(false, "Loading self-contained executable with offset not supported.");
        }
        if (!pck_find_embedded_header(f)) {
            memdelete(f);
            return false;
        }
    }

    uint32_t version = f->get_32();
    uint32_t ver_major = f->get_32();
    uint32_t ver_minor = f->get_32();
    f->get_32(); // patch: any

    if (version != PACK_FORMAT_VERSION) {
        memdelete(f);
        ERR_FAIL_V_MSG(false, "Pack version unsupported: " + itos(version) + ".");
    }
    if (ver_major > PCK_MAX_MAJOR || (ver_major == PCK_MAX_MAJOR && ver_minor > PCK_MAX_MINOR)) {
        memdelete(f);
        ERR_FAIL_V_MSG(false, "Pack created with a newer version of the engine: " + itos(ver_major) + "." +
                                      itos(ver_minor) + ".");
    }

    for (int i = 0; i < PCK_RESERVED_WORDS; i++) f->get_32();
    int32_t count = int32_t(f->get_32());

    Vector<PckEntry> entries;
    bool ok = count <= 0 || pck_read_table(f, p_path, count, entries);
    memdelete(f);
    if (!ok) return false;

    PackedData* pd = PackedData::get_singleton();
    ERR_FAIL_NULL_V(pd, false);
    for (int i = 0; i < entries.size(); i++) {
        const PckEntry& e = entries[i];
        pd->add_path(p_path, e.path, e.offset + p_offset, e.size, e.md5, this, p_replace_files);
    }
    return true;
}

FileAccess* PackedSourcePCK::get_file(const String& p_path, PackedData::PackedFile* p_file) {
    return memnew(FileAccessPack(p_path, *p_file));
}
