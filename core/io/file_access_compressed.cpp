#include "core/io/file_access_compressed.h"

#include <climits>
#include <cstring>

#include "core/error_macros.h"

namespace {

// The header's four words before the block table.
constexpr uint64_t COMPRESSED_HEADER_SIZE = 16;
// The length is stored in 32 bits.
constexpr uint64_t COMPRESSED_MAX_LENGTH = 0xFFFFFFFFull;
constexpr int COMPRESSED_INITIAL_BUFFER = 256;

uint64_t compressed_next_power_of_2(uint64_t p_value) {
    uint64_t p = 1;
    while (p < p_value) p <<= 1;
    return p;
}

} // namespace

// --- Configuration and opening ------------------------------------------------

Error FileAccessCompressed::configure(const String& p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
    ERR_FAIL_COND_V(uint32_t(p_mode) > uint32_t(Compression::MODE_GZIP), ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(p_block_size == 0, ERR_INVALID_PARAMETER);
    String m = String(p_magic.ascii().get_data());
    if (m.length() > 4) m = m.substr(0, 4);
    while (m.length() < 4) m += " ";
    magic = m;
    cmode = p_mode;
    block_size = p_block_size;
    return OK;
}

Error FileAccessCompressed::_open(const String& p_path, int p_mode_flags) {
    ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
    if (f) close();

    Error err;
    FileAccess* base = FileAccess::open(p_path, p_mode_flags, &err);
    if (err != OK) {
        if (base) memdelete(base);
        return err;
    }

    if (p_mode_flags & WRITE) {
        f = base;
        writing = true;
        write_pos = 0;
        write_max = 0;
        write_buffer_size = COMPRESSED_INITIAL_BUFFER;
        write_ptr = static_cast<uint8_t*>(Memory::alloc_static(size_t(write_buffer_size)));
        if (!write_ptr) {
            memdelete(base);
            f = nullptr;
            writing = false;
            return ERR_OUT_OF_MEMORY;
        }
        return OK;
    }

    char rmagic[5] = {};
    base->get_buffer(reinterpret_cast<uint8_t*>(rmagic), 4);
    CharString want = magic.ascii();
    if (std::memcmp(rmagic, want.get_data(), 4) != 0) {
        memdelete(base);
        return ERR_FILE_UNRECOGNIZED;
    }
    err = open_after_magic(base);
    if (err != OK) {
        memdelete(base);
        return err;
    }
    return OK;
}

Error FileAccessCompressed::open_after_magic(FileAccess* p_base) {
    ERR_FAIL_NULL_V(p_base, ERR_INVALID_PARAMETER);
    if (f) close();
    f = p_base;
    writing = false;
    Error err = _read_header();
    if (err != OK) {
        // The caller keeps its file.
        f = nullptr;
        read_blocks.clear();
        comp_buffer.clear();
        read_buffer.clear();
    }
    return err;
}

// Reads the header and table after the magic and loads the first block.
// Every count and size is bounded by what the file can hold before a
// buffer is sized from it.
Error FileAccessCompressed::_read_header() {
    uint32_t mode = f->get_32();
    uint32_t bs = f->get_32();
    if (bs == 0) {
        ERR_PRINT("Can't open compressed file '" + f->get_path() + "' with block size 0, it is corrupted.");
        return ERR_FILE_CORRUPT;
    }
    ERR_FAIL_COND_V_MSG(mode > uint32_t(Compression::MODE_GZIP), ERR_FILE_CORRUPT,
                        "Compressed file '" + f->get_path() + "' names an unknown compression mode.");
    cmode = Compression::Mode(mode);
    block_size = bs;
    read_total = f->get_32();

    uint64_t count = read_total / bs + 1;
    uint64_t table_pos = f->get_position();
    uint64_t file_len = f->get_len();
    uint64_t left = file_len > table_pos ? file_len - table_pos : 0;
    // Each block takes a 4-byte size and at least one compressed byte.
    ERR_FAIL_COND_V_MSG(count > left / 5 || count > uint64_t(INT_MAX), ERR_FILE_CORRUPT,
                        "Compressed file '" + f->get_path() + "' has a block table longer than the file.");
    // A block must fit the 32-bit sizes of the decompressor.
    uint64_t widest = count == 1 ? read_total : bs;
    ERR_FAIL_COND_V_MSG(widest > uint64_t(INT_MAX), ERR_FILE_CORRUPT,
                        "Compressed file '" + f->get_path() + "' has blocks too large to read.");

    read_block_count = int(count);
    if (read_blocks.resize(read_block_count) != OK) return ERR_OUT_OF_MEMORY;
    uint64_t data_left = left - 4 * count;
    uint64_t offset = table_pos + 4 * count;
    uint64_t max_csize = 0;
    ReadBlock* rb = read_blocks.ptrw();
    for (int i = 0; i < read_block_count; i++) {
        uint32_t csize = f->get_32();
        ERR_FAIL_COND_V_MSG(csize > data_left || csize > uint32_t(INT_MAX), ERR_FILE_CORRUPT,
                            "Compressed file '" + f->get_path() + "' has blocks beyond its end.");
        data_left -= csize;
        rb[i].csize = int(csize);
        rb[i].offset = offset;
        offset += csize;
        if (csize > max_csize) max_csize = csize;
    }

    if (comp_buffer.resize(int(max_csize)) != OK) return ERR_OUT_OF_MEMORY;
    if (read_buffer.resize(int(widest)) != OK) return ERR_OUT_OF_MEMORY;
    read_eof = false;
    at_end = false;
    read_block = -1;
    if (!_load_block(0)) return ERR_FILE_CORRUPT;
    return OK;
}

uint32_t FileAccessCompressed::_expected_block_length(int p_block) const {
    return p_block == read_block_count - 1 ? uint32_t(read_total % block_size) : block_size;
}

// Makes p_block the current block. Any decoding result other than the
// block's exact length is damage, whatever the codec reported.
bool FileAccessCompressed::_load_block(int p_block) const {
    const ReadBlock& rb = read_blocks[p_block];
    if (f->get_position() != rb.offset) f->seek(rb.offset);
    uint8_t* cbuf = comp_buffer.ptrw();
    bool ok = f->get_buffer(cbuf, uint64_t(rb.csize)) == uint64_t(rb.csize);
    int expected = int(_expected_block_length(p_block));
    int capacity = read_block_count == 1 ? int(read_total) : int(block_size);
    if (ok) {
        int ret = Compression::decompress(read_buffer.ptrw(), capacity, cbuf, rb.csize, cmode);
        ok = ret == expected;
    }
    read_block = p_block;
    read_pos = 0;
    if (!ok) {
        read_block_size = 0;
        ERR_PRINT("Compressed file is corrupt.");
        return false;
    }
    read_block_size = expected;
    return true;
}

// --- Closing ---------------------------------------------------------------------

void FileAccessCompressed::_release_write_buffer() {
    if (write_ptr) Memory::free_static(write_ptr);
    write_ptr = nullptr;
    write_buffer_size = 0;
}

void FileAccessCompressed::_write_blocks() {
    CharString mg = magic.ascii();
    f->store_buffer(reinterpret_cast<const uint8_t*>(mg.get_data()), 4);
    f->store_32(uint32_t(cmode));
    f->store_32(block_size);
    uint32_t total = uint32_t(write_max);
    f->store_32(total);

    uint32_t count = total / block_size + 1;
    for (uint32_t i = 0; i < count; i++) f->store_32(0);

    Vector<uint32_t> sizes;
    sizes.resize(int(count));
    Vector<uint8_t> scratch;
    bool failed = false;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t len = i == count - 1 ? total % block_size : block_size;
        int bound = Compression::get_max_compressed_buffer_size(int(len), cmode);
        int written = -1;
        if (bound >= 0 && scratch.resize(bound) == OK) {
            written = Compression::compress(scratch.ptrw(), write_ptr + uint64_t(i) * block_size, int(len), cmode);
        }
        if (written < 0) {
            failed = true;
            written = 0;
        }
        f->store_buffer(scratch.ptr(), uint64_t(written));
        sizes.writer[int(i)] = uint32_t(written);
    }
    // The file is finished all the same, so its header stays readable.
    if (failed) ERR_PRINT("A block of compressed file '" + f->get_path() + "' failed to compress.");

    f->seek(COMPRESSED_HEADER_SIZE);
    for (uint32_t i = 0; i < count; i++) f->store_32(sizes[int(i)]);
    f->seek_end();
    f->store_buffer(reinterpret_cast<const uint8_t*>(mg.get_data()), 4);
}

void FileAccessCompressed::close() {
    if (!f) return;
    if (writing) {
        _write_blocks();
        _release_write_buffer();
        writing = false;
    } else {
        comp_buffer.clear();
        read_buffer.clear();
        read_blocks.clear();
    }
    memdelete(f);
    f = nullptr;
}

FileAccessCompressed::~FileAccessCompressed() {
    if (f) close();
    _release_write_buffer();
}

// --- Reading ---------------------------------------------------------------------

uint8_t FileAccessCompressed::get_8() const {
    ERR_FAIL_COND_V_MSG(!f, 0, "File must be opened before use.");
    ERR_FAIL_COND_V_MSG(writing, 0, "File has not been opened in read mode.");
    if (at_end || _read_position() >= read_total || read_pos >= uint64_t(read_block_size)) {
        read_eof = true;
        return 0;
    }
    uint8_t ret = read_buffer.ptr()[read_pos++];
    if (read_pos >= uint64_t(read_block_size)) {
        if (_read_position() >= read_total) {
            at_end = true;
        } else if (!_load_block(read_block + 1)) {
            return 0;
        }
    }
    return ret;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    ERR_FAIL_COND_V_MSG(!f, uint64_t(-1), "File must be opened before use.");
    ERR_FAIL_COND_V_MSG(writing, uint64_t(-1), "File has not been opened in read mode.");

    uint64_t copied = 0;
    while (copied < p_length) {
        // A block that failed to load leaves no bytes to serve.
        if (at_end || _read_position() >= read_total || read_pos >= uint64_t(read_block_size)) {
            read_eof = true;
            break;
        }
        uint64_t avail = uint64_t(read_block_size) - read_pos;
        uint64_t n = p_length - copied < avail ? p_length - copied : avail;
        std::memcpy(p_dst + copied, read_buffer.ptr() + read_pos, size_t(n));
        read_pos += n;
        copied += n;
        if (read_pos >= uint64_t(read_block_size)) {
            if (_read_position() >= read_total) {
                at_end = true;
                if (copied < p_length) read_eof = true;
                break;
            }
            if (!_load_block(read_block + 1)) return uint64_t(-1);
        }
    }
    return copied;
}

// --- Positions ---------------------------------------------------------------------

void FileAccessCompressed::seek(uint64_t p_position) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    if (writing) {
        ERR_FAIL_COND(p_position > write_max);
        write_pos = p_position;
        return;
    }
    ERR_FAIL_COND(p_position > read_total);
    read_eof = false;
    if (p_position == read_total) {
        at_end = true;
        return;
    }
    at_end = false;
    int block = int(p_position / block_size);
    if (block != read_block || read_block_size == 0) {
        if (!_load_block(block)) return;
    }
    read_pos = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    seek((writing ? write_max : read_total) + uint64_t(p_position));
}

uint64_t FileAccessCompressed::get_position() const {
    ERR_FAIL_COND_V_MSG(!f, 0, "File must be opened before use.");
    if (writing) return write_pos;
    if (at_end) return read_total;
    return _read_position();
}

uint64_t FileAccessCompressed::get_len() const {
    ERR_FAIL_COND_V_MSG(!f, 0, "File must be opened before use.");
    return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
    ERR_FAIL_COND_V_MSG(!f, false, "File must be opened before use.");
    return writing ? false : read_eof;
}

// --- Writing -------------------------------------------------------------------------

void FileAccessCompressed::flush() {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
    // The data are written at close.
}

void FileAccessCompressed::store_8(uint8_t p_dest) {
    store_buffer(&p_dest, 1);
}

void FileAccessCompressed::store_buffer(const uint8_t* p_src, uint64_t p_length) {
    ERR_FAIL_COND_MSG(!f, "File must be opened before use.");
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
    ERR_FAIL_COND(!p_src && p_length > 0);
    if (p_length == 0) return;
    ERR_FAIL_COND_MSG(p_length > COMPRESSED_MAX_LENGTH || write_pos > COMPRESSED_MAX_LENGTH - p_length,
                      "A compressed file holds at most 4294967295 bytes.");
    uint64_t end = write_pos + p_length;
    if (end > write_buffer_size) {
        uint64_t grown = compressed_next_power_of_2(end);
        void* mem = Memory::realloc_static(write_ptr, size_t(grown));
        ERR_FAIL_NULL_MSG(mem, "Out of memory for the compressed file's data.");
        write_ptr = static_cast<uint8_t*>(mem);
        write_buffer_size = grown;
    }
    std::memcpy(write_ptr + write_pos, p_src, size_t(p_length));
    write_pos = end;
    if (end > write_max) write_max = end;
}

// --- Queries ---------------------------------------------------------------------------

String FileAccessCompressed::get_path() const {
    return f ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
    return f ? f->get_path_absolute() : String();
}

bool FileAccessCompressed::file_exists(const String& p_name) {
    FileAccess* fa = FileAccess::open(p_name, FileAccess::READ);
    if (!fa) return false;
    memdelete(fa);
    return true;
}

uint64_t FileAccessCompressed::_get_modified_time(const String& p_file) {
    return f ? FileAccess::get_modified_time(p_file) : 0;
}

uint32_t FileAccessCompressed::_get_unix_permissions(const String& p_file) {
    return f ? f->_get_unix_permissions(p_file) : 0;
}

Error FileAccessCompressed::_set_unix_permissions(const String& p_file, uint32_t p_permissions) {
    return f ? f->_set_unix_permissions(p_file, p_permissions) : FAILED;
}
