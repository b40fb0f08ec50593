#include "core/io/zip_archive.h"
#include <cstdint>

#include "core/error_macros.h"
#include "core/io/zip_io.h"
#include "core/io/zip_reader_ops.h"

namespace {

// Entry names are read into a buffer of this size; longer names are refused.
constexpr int ZIP_NAME_BUFFER = 256;
constexpr uLong ZIP_METHOD_STORED = 0;
constexpr uLong ZIP_METHOD_DEFLATED = 8;

// The input functions of the archives: the stream is the archive's FileAccess.
voidpf orvik_open(voidpf, const void* p_fname, int p_mode) {
    if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) return nullptr;
    String path;
    path.parse_utf8(static_cast<const char*>(p_fname));
    FileAccess* f = FileAccess::open(path, FileAccess::READ);
    ERR_FAIL_NULL_V(f, nullptr);
    return f;
}

uLong orvik_read(voidpf, voidpf p_stream, void* p_buf, uLong p_size) {
    FileAccess* f = static_cast<FileAccess*>(p_stream);
    uint64_t got = f->get_buffer(static_cast<uint8_t*>(p_buf), p_size);
    return got == uint64_t(-1) ? 0 : uLong(got);
}

uLong orvik_write(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T orvik_tell(voidpf, voidpf p_stream) {
    return static_cast<FileAccess*>(p_stream)->get_position();
}

long orvik_seek(voidpf, voidpf p_stream, ZPOS64_T p_offset, int p_origin) {
    FileAccess* f = static_cast<FileAccess*>(p_stream);
    f->seek(zipio_seek_target(f, p_offset, p_origin));
    return 0;
}

int orvik_close(voidpf, voidpf p_stream) {
    if (p_stream) memdelete(static_cast<FileAccess*>(p_stream));
    return 0;
}

int orvik_testerror(voidpf, voidpf p_stream) {
    return p_stream && static_cast<FileAccess*>(p_stream)->get_error() != OK ? 1 : 0;
}

zlib_filefunc64_def orvik_io() {
    zlib_filefunc64_def io = {};
    io.zopen64_file = orvik_open;
    io.zread_file = orvik_read;
    io.zwrite_file = orvik_write;
    io.ztell64_file = orvik_tell;
    io.zseek64_file = orvik_seek;
    io.zclose_file = orvik_close;
    io.zerror_file = orvik_testerror;
    io.opaque = nullptr;
    return io;
}

} // namespace

// --- The source ------------------------------------------------------------------

ZipArchive* ZipArchive::get_singleton() {
    if (!instance) memnew(ZipArchive);
    return instance;
}

ZipArchive::ZipArchive() {
    instance = this;
}

ZipArchive::~ZipArchive() {
    for (int i = 0; i < packages.size(); i++) zip_reader_close(packages[i].zfile);
    packages.clear();
    files.clear();
    if (instance == this) instance = nullptr;
}

bool ZipArchive::try_open_pack(const String& p_path, bool p_replace_files, uint64_t p_offset) {
    ERR_FAIL_COND_V_MSG(p_offset != 0, false,
                        "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP "
                        "archives.");
    String ext = p_path.get_extension().to_lower();
    if (ext != "zip" && ext != "pcz") return false;

    zlib_filefunc64_def io = orvik_io();
    unzFile zfile = zip_reader_open(p_path.utf8().get_data(), &io);
    ERR_FAIL_COND_V(!zfile, false);

    unz_global_info64 gi;
    if (unzGetGlobalInfo64(zfile, &gi) != UNZ_OK) {
        zip_reader_close(zfile);
        ERR_FAIL_V(false);
    }

    Package pkg;
    pkg.filename = p_path;
    pkg.zfile = zfile;
    packages.push_back(pkg);
    int pkg_num = packages.size() - 1;

    PackedData* pd = PackedData::get_singleton();
    ERR_FAIL_NULL_V(pd, false);
    uint8_t md5[16] = {};
    for (uint64_t i = 0; i < gi.number_entry; i++) {
        char filename_inzip[ZIP_NAME_BUFFER];
        unz_file_info64 info;
        int err = unzGetCurrentFileInfo64(zfile, &info, filename_inzip, sizeof(filename_inzip), nullptr, 0, nullptr,
                                          0);
        if (err != UNZ_OK) {
            ERR_PRINT("Can't read an entry of ZIP archive '" + p_path + "'.");
        } else if (info.size_filename >= uLong(ZIP_NAME_BUFFER)) {
            // The name did not fit: a cut name would stand for another file.
            ERR_PRINT("ZIP archive '" + p_path + "' holds an entry name of 256 bytes or more; it is skipped.");
        } else {
            File f;
            f.package = pkg_num;
            unzGetFilePos64(zfile, &f.file_pos);
            String name;
            name.parse_utf8(filename_inzip);
            String fname = "res://" + name;
            files[fname] = f;
            pd->add_path(p_path, fname, 1, 0, md5, this, p_replace_files);
        }
        // The central directory may claim more entries than it holds.
        if (i + 1 < gi.number_entry && unzGoToNextFile(zfile) != UNZ_OK) break;
    }
    return true;
}

FileAccess* ZipArchive::get_file(const String& p_path, PackedData::PackedFile* p_file) {
    return memnew(FileAccessZip(p_path, *p_file));
}

bool ZipArchive::file_exists(const String& p_name) const {
    return files.has(p_name);
}

unzFile ZipArchive::get_file_handle(const String& p_file) const {
    const Map<String, File>::Element* E = files.find(p_file);
    ERR_FAIL_COND_V_MSG(!E, nullptr, "File '" + p_file + " doesn't exist.");
    const File& file = E->get();
    const String& archive = packages[file.package].filename;

    zlib_filefunc64_def io = orvik_io();
    unzFile pkg = zip_reader_open(archive.utf8().get_data(), &io);
    ERR_FAIL_COND_V_MSG(!pkg, nullptr, "Cannot open file '" + archive + "'.");
    unz64_file_pos pos = file.file_pos;
    unz_file_info64 info;
    if (unzGoToFilePos64(pkg, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(pkg, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        zip_reader_close(pkg);
        ERR_FAIL_V(nullptr);
    }
    // minizip hands out entries of other methods (bzip2, ...) still
    // compressed, which would read as wrong content.
    if (info.compression_method != ZIP_METHOD_STORED && info.compression_method != ZIP_METHOD_DEFLATED) {
        zip_reader_close(pkg);
        ERR_FAIL_V_MSG(nullptr, "File '" + p_file + "' is compressed with a method that cannot be read.");
    }
    if (unzOpenCurrentFile(pkg) != UNZ_OK) {
        zip_reader_close(pkg);
        ERR_FAIL_V(nullptr);
    }
    return pkg;
}

void ZipArchive::close_handle(unzFile p_file) {
    ERR_FAIL_COND_MSG(!p_file, "Cannot close a file if none is open.");
    zip_reader_close(p_file);
}

// --- One entry -------------------------------------------------------------------

FileAccessZip::FileAccessZip(const String& p_path, const PackedData::PackedFile& p_file) {
    (void)p_file;
    ZipArchive* arch = ZipArchive::get_singleton();
    zfile = arch->get_file_handle(p_path);
    if (!zfile) return;
    if (unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        ZipArchive::close_handle(zfile);
        zfile = nullptr;
        ERR_FAIL();
    }
}

FileAccessZip::~FileAccessZip() {
    close();
}

Error FileAccessZip::_open(const String& p_path, int p_mode_flags) {
    close();
    ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
    ZipArchive* arch = ZipArchive::get_singleton();
    ERR_FAIL_NULL_V(arch, FAILED);
    zfile = arch->get_file_handle(p_path);
    ERR_FAIL_COND_V(!zfile, FAILED);
    if (unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        close();
        ERR_FAIL_V(FAILED);
    }
    at_end = false;
    return OK;
}

void FileAccessZip::close() {
    if (!zfile) return;
    ZipArchive::close_handle(zfile);
    zfile = nullptr;
}

void FileAccessZip::seek(uint64_t p_position) {
    ERR_FAIL_COND(!zfile);
    // Positions inside an entry are 32-bit signed for minizip.
    ERR_FAIL_COND(p_position > uint64_t(INT32_MAX));
    unzSeekCurrentFile(zfile, int(p_position));
}

void FileAccessZip::seek_end(int64_t p_position) {
    ERR_FAIL_COND(!zfile);
    seek(file_info.uncompressed_size + uint64_t(p_position));
}

uint64_t FileAccessZip::get_position() const {
    ERR_FAIL_COND_V(!zfile, 0);
    return unztell64(zfile);
}

uint64_t FileAccessZip::get_len() const {
    ERR_FAIL_COND_V(!zfile, 0);
    return file_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
    ERR_FAIL_COND_V(!zfile, true);
    return at_end;
}

uint8_t FileAccessZip::get_8() const {
    uint8_t ret = 0;
    get_buffer(&ret, 1);
    return ret;
}

uint64_t FileAccessZip::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    ERR_FAIL_COND_V(!zfile, uint64_t(-1));
    at_end = unzeof(zfile) != 0;
    if (at_end) return 0;
    uint64_t total = 0;
    // minizip takes 32-bit lengths: longer reads go in slices.
    while (total < p_length) {
        uint64_t want = p_length - total;
        if (want > 0x40000000u) want = 0x40000000u;
        int read = unzReadCurrentFile(zfile, p_dst + total, unsigned(want));
        ERR_FAIL_COND_V(read < 0, uint64_t(int64_t(read)));
        total += uint64_t(read);
        if (uint64_t(read) < want) break;
    }
    if (total < p_length) at_end = true;
    return total;
}

Error FileAccessZip::get_error() const {
    if (!zfile) return ERR_UNCONFIGURED;
    return eof_reached() ? ERR_FILE_EOF : OK;
}

void FileAccessZip::flush() {
    ERR_FAIL();
}

void FileAccessZip::store_8(uint8_t p_dest) {
    (void)p_dest;
    ERR_FAIL();
}
