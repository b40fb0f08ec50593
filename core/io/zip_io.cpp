#include "core/io/zip_io.h"

#include <cstdint>
#include <cstring>

#include "core/os/file_access.h"
#include "core/os/memory.h"

uint64_t zipio_seek_target(FileAccess* p_file, ZPOS64_T p_offset, int p_origin) {
    switch (p_origin) {
    case ZLIB_FILEFUNC_SEEK_CUR:
        return p_file->get_position() + p_offset;
    case ZLIB_FILEFUNC_SEEK_END:
        return p_file->get_len() + p_offset;
    default:
        return p_offset;
    }
}

voidpf zipio_open(voidpf p_opaque, const void* p_fname, int p_mode) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    if (!slot || !p_fname) return nullptr;
    String path;
    path.parse_utf8(static_cast<const char*>(p_fname));
    bool write = (p_mode & ZLIB_FILEFUNC_MODE_WRITE) != 0;
    *slot = FileAccess::open(path, write ? FileAccess::WRITE : FileAccess::READ);
    return *slot ? slot : nullptr;
}

uLong zipio_read(voidpf p_opaque, voidpf, void* p_buf, uLong p_size) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    if (!slot || !*slot) return 0;
    return uLong((*slot)->get_buffer(static_cast<uint8_t*>(p_buf), p_size));
}

uLong zipio_write(voidpf p_opaque, voidpf, const void* p_buf, uLong p_size) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    if (!slot || !*slot) return 0;
    (*slot)->store_buffer(static_cast<const uint8_t*>(p_buf), p_size);
    return p_size;
}

ZPOS64_T zipio_tell(voidpf p_opaque, voidpf) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    if (!slot || !*slot) return 0;
    return (*slot)->get_position();
}

long zipio_seek(voidpf p_opaque, voidpf, ZPOS64_T p_offset, int p_origin) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    if (!slot || !*slot) return 0;
    (*slot)->seek(zipio_seek_target(*slot, p_offset, p_origin));
    return 0;
}

int zipio_close(voidpf p_opaque, voidpf) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    if (slot && *slot) {
        memdelete(*slot);
        *slot = nullptr;
    }
    return 0;
}

int zipio_testerror(voidpf p_opaque, voidpf) {
    FileAccess** slot = static_cast<FileAccess**>(p_opaque);
    return (slot && *slot && (*slot)->get_error() != OK) ? 1 : 0;
}

voidpf zipio_alloc(voidpf, uInt p_items, uInt p_size) {
    uint64_t bytes = uint64_t(p_items) * uint64_t(p_size);
    if (bytes > SIZE_MAX / 2) return nullptr;
    void* ptr = Memory::alloc_static(size_t(bytes), false);
    if (ptr) std::memset(ptr, 0, size_t(bytes));
    return ptr;
}

void zipio_free(voidpf, voidpf p_address) {
    if (p_address) Memory::free_static(p_address, false);
}

zlib_filefunc64_def zipio_create_io_from_file(FileAccess** p_slot) {
    zlib_filefunc64_def io;
    std::memset(&io, 0, sizeof(io));
    io.opaque = p_slot;
    io.zopen64_file = zipio_open;
    io.zread_file = zipio_read;
    io.zwrite_file = zipio_write;
    io.ztell64_file = zipio_tell;
    io.zseek64_file = zipio_seek;
    io.zclose_file = zipio_close;
    io.zerror_file = zipio_testerror;
    return io;
}
