#include "core/io/zip_reader_ops.h"

#include "core/map.h"
#include "core/os/mutex.h"

namespace {

// The skip buffer of a forward seek in compressed data.
constexpr int ZIP_SEEK_STEP = 512;
constexpr uLong ZIP_METHOD_BZIP2 = 12;

Mutex& zip_opaque_lock() {
    static Mutex lock;
    return lock;
}

// Handles are opened and closed on any thread, each used by one at a time.
Map<unzFile, voidpf>& zip_opaque_table() {
    static Map<unzFile, voidpf> table;
    return table;
}

} // namespace

unzFile zip_reader_open(const char* p_path, zlib_filefunc64_def* p_io) {
    unzFile file = unzOpen2_64(p_path, p_io);
    if (file) {
        MutexGuard<Mutex> guard(zip_opaque_lock());
        zip_opaque_table()[file] = p_io->opaque;
    }
    return file;
}

int zip_reader_close(unzFile p_file) {
    if (!p_file) return UNZ_PARAMERROR;
    {
        MutexGuard<Mutex> guard(zip_opaque_lock());
        zip_opaque_table().erase(p_file);
    }
    unzCloseCurrentFile(p_file);
    return unzClose(p_file);
}

voidpf unzGetOpaque(unzFile p_file) {
    if (!p_file) return nullptr;
    MutexGuard<Mutex> guard(zip_opaque_lock());
    Map<unzFile, voidpf>::Element* E = zip_opaque_table().find(p_file);
    return E ? E->get() : nullptr;
}

int unzSeekCurrentFile(unzFile p_file, int p_pos) {
    if (!p_file || unzeof(p_file) < 0) return UNZ_PARAMERROR;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(p_file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return UNZ_PARAMERROR;
    if (info.compression_method == ZIP_METHOD_BZIP2) return UNZ_INTERNALERROR;
    if (p_pos < 0) return UNZ_PARAMERROR;

    ZPOS64_T delivered = unztell64(p_file);
    if (uint64_t(p_pos) < delivered) {
        unzCloseCurrentFile(p_file);
        int err = unzOpenCurrentFile(p_file);
        if (err != UNZ_OK) return err;
        delivered = 0;
    }
    uint32_t rest = uint32_t(uint64_t(p_pos) - delivered);
    char scratch[ZIP_SEEK_STEP];
    while (rest > 0) {
        unsigned n = rest < uint32_t(ZIP_SEEK_STEP) ? rest : uint32_t(ZIP_SEEK_STEP);
        int got = unzReadCurrentFile(p_file, scratch, n);
        if (got < 0) return got;
        if (got == 0) break;
        rest -= uint32_t(got);
    }
    return p_pos;
}
