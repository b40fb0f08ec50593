// Pointing a binary resource file's dependencies at new paths without
// loading it: everything is copied through a sibling file, the external
// table rewritten and the offsets behind it shifted, and the copy replaces
// the file only when every write and the close succeeded.

#include <cstring>

#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary.h"
#include "core/os/dir_access.h"
#include "core/project_settings.h"

namespace {

String rename_get_ustring(FileAccess* p_f, uint64_t p_remaining, bool& r_ok) {
    const uint32_t len = p_f->get_32();
    if (len == 0) return String();
    if (len > 0x7FFFFFFF || len > p_remaining) {
        r_ok = false;
        return String();
    }
    Vector<char> buf;
    buf.resize(int(len));
    p_f->get_buffer(reinterpret_cast<uint8_t*>(buf.ptrw()), len);
    String s;
    s.parse_utf8(buf.ptr(), int(strnlen(buf.ptr(), len)));
    return s;
}

uint64_t rename_remaining(FileAccess* p_f) {
    const uint64_t len = p_f->get_len();
    const uint64_t pos = p_f->get_position();
    return pos < len ? len - pos : 0;
}

// Resaves a file too old to copy: loaded with the renames applied, written anew.
Error rename_by_resaving(const String& p_path, const Map<String, String>& p_map) {
    WARN_PRINT("This file is old, so it can't refactor dependencies, opening and resaving '" + p_path + "'.");
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    ERR_FAIL_COND_V_MSG(!f, ERR_FILE_CANT_OPEN, "Cannot open file '" + p_path + "'.");
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    Ref<ResourceInteractiveLoaderBinary> staged;
    staged.instance();
    staged->set_paths(settings ? settings->localize_path(p_path) : p_path);
    staged->set_remaps(p_map);
    staged->open(f);
    Error err = staged->wait();
    ERR_FAIL_COND_V(err != ERR_FILE_EOF || staged->get_resource().is_null(), ERR_FILE_CORRUPT);
    ERR_FAIL_COND_V(!ResourceFormatSaverBinary::singleton, ERR_UNAVAILABLE);
    return ResourceFormatSaverBinary::singleton->save(p_path, staged->get_resource());
}

} // namespace

Error ResourceFormatLoaderBinary::rename_dependencies(const String& p_path, const Map<String, String>& p_map) {
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    ERR_FAIL_COND_V_MSG(!f, ERR_CANT_OPEN, "Cannot open file '" + p_path + "'.");
    const String base_dir = p_path.get_base_dir();
    const String temp_path = p_path + ".depren";

    uint8_t header[4];
    f->get_buffer(header, 4);
    FileAccess* fw = nullptr;
    Error err;
    if (memcmp(header, "RSCC", 4) == 0) {
        FileAccessCompressed* fac = memnew(FileAccessCompressed);
        err = fac->open_after_magic(f);
        if (err != OK) {
            memdelete(fac);
            memdelete(f);
            ERR_FAIL_V_MSG(err, "Cannot open file '" + p_path + "'.");
        }
        f = fac;
        FileAccessCompressed* facw = memnew(FileAccessCompressed);
        facw->configure("RSCC", Compression::MODE_ZSTD, 4096);
        if (facw->reopen(temp_path, FileAccess::WRITE) != OK) {
            memdelete(facw);
            memdelete(f);
            ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Cannot create file '" + temp_path + "'.");
        }
        fw = facw;
    } else if (memcmp(header, "RSRC", 4) == 0) {
        fw = FileAccess::open(temp_path, FileAccess::WRITE);
        if (!fw) {
            memdelete(f);
            ERR_FAIL_V_MSG(ERR_CANT_CREATE, "Cannot create file '" + temp_path + "'.");
        }
        fw->store_buffer(header, 4);
    } else {
        memdelete(f);
        ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, "Unrecognized binary resource file '" + p_path + "'.");
    }

    const uint32_t big_endian = f->get_32();
    const uint32_t use_real64 = f->get_32();
    f->set_endian_swap(big_endian != 0);
    fw->store_32(big_endian);
    fw->set_endian_swap(big_endian != 0);
    fw->store_32(use_real64);
    const uint32_t ver_major = f->get_32();
    const uint32_t ver_minor = f->get_32();
    const uint32_t ver_format = f->get_32();

    if (ver_format == 0) {
        memdelete(fw);
        memdelete(f);
        DirAccess* da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
        if (da) {
            da->remove(temp_path);
            memdelete(da);
        }
        return rename_by_resaving(p_path, p_map);
    }
    if (ver_format > BINARY_FORMAT_VERSION || ver_major > BINARY_ENGINE_MAJOR) {
        memdelete(fw);
        memdelete(f);
        ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED,
                       vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version "
                               "(%d.%d) which are not supported by your engine version (%s).",
                               p_path, ver_format, ver_major, ver_minor, String("3.5")));
    }

    bool ok = true;
    fw->store_32(ver_major);
    fw->store_32(ver_minor);
    fw->store_32(ver_format);
    ResourceFormatSaverBinaryInstance::save_unicode_string(fw, rename_get_ustring(f, rename_remaining(f), ok));
    const uint64_t md_at = fw->get_position();
    const uint64_t importmd_ofs = f->get_64();
    fw->store_64(0);
    for (int i = 0; i < 14; i++) {
        f->get_32();
        fw->store_32(0);
    }

    const uint32_t string_count = f->get_32();
    ok = ok && uint64_t(string_count) * 4 <= rename_remaining(f);
    fw->store_32(string_count);
    for (uint32_t i = 0; i < string_count && ok; i++) {
        ResourceFormatSaverBinaryInstance::save_unicode_string(fw, rename_get_ustring(f, rename_remaining(f), ok));
    }

    const uint32_t ext_count = ok ? f->get_32() : 0;
    ok = ok && uint64_t(ext_count) * 8 <= rename_remaining(f);
    fw->store_32(ext_count);
    for (uint32_t i = 0; i < ext_count && ok; i++) {
        const String type = rename_get_ustring(f, rename_remaining(f), ok);
        String path = rename_get_ustring(f, rename_remaining(f), ok);
        const bool relative = !path.begins_with("res://");
        if (relative) path = base_dir.plus_file(path).simplify_path();
        if (p_map.has(path)) path = p_map[path];
        if (relative) path = base_dir.path_to_file(path);
        ResourceFormatSaverBinaryInstance::save_unicode_string(fw, type);
        ResourceFormatSaverBinaryInstance::save_unicode_string(fw, path);
    }

    const int64_t size_diff = int64_t(fw->get_position()) - int64_t(f->get_position());

    const uint32_t int_count = ok ? f->get_32() : 0;
    ok = ok && uint64_t(int_count) * 12 <= rename_remaining(f);
    fw->store_32(int_count);
    for (uint32_t i = 0; i < int_count && ok; i++) {
        ResourceFormatSaverBinaryInstance::save_unicode_string(fw, rename_get_ustring(f, rename_remaining(f), ok));
        fw->store_64(uint64_t(int64_t(f->get_64()) + size_diff));
    }

    // The bodies as they are.
    uint8_t chunk[4096];
    while (ok) {
        const uint64_t got = f->get_buffer(chunk, sizeof(chunk));
        if (got == 0 || got == uint64_t(-1)) break;
        fw->store_buffer(chunk, got);
        if (got < sizeof(chunk)) break;
    }

    fw->seek(md_at);
    fw->store_64(importmd_ofs ? uint64_t(int64_t(importmd_ofs) + size_diff) : 0);
    bool write_ok = fw->get_error() == OK || fw->get_error() == ERR_FILE_EOF;
    fw->close();
    write_ok = write_ok && (fw->get_error() == OK || fw->get_error() == ERR_FILE_EOF);
    memdelete(fw);
    memdelete(f);

    if (!ok) {
        DirAccess* da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
        if (da) {
            da->remove(temp_path);
            memdelete(da);
        }
        ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Corrupt binary resource file '" + p_path + "'.");
    }
    if (!write_ok) return ERR_CANT_CREATE;

    // A rename over the old file replaces it in one step: nothing is removed first.
    DirAccess* da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
    ERR_FAIL_COND_V(!da, ERR_CANT_CREATE);
    err = da->rename(temp_path, p_path);
    memdelete(da);
    return err == OK ? OK : ERR_CANT_CREATE;
}
