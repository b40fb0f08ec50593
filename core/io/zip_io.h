#pragma once

// minizip input and output routed through the engine's file layer, so an
// archive may lie anywhere a FileAccess can open, packs included, and
// zlib's allocations made through the engine's allocator.
//
// The table made by zipio_create_io_from_file works on a caller-held slot
// (the opaque value): zipio_open stores the opened file there and the other
// functions use the slot's file.

#include <cstdint>

#include <minizip/ioapi.h>

class FileAccess;

voidpf zipio_open(voidpf p_opaque, const void* p_fname, int p_mode);
uLong zipio_read(voidpf p_opaque, voidpf p_stream, void* p_buf, uLong p_size);
uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void* p_buf, uLong p_size);
ZPOS64_T zipio_tell(voidpf p_opaque, voidpf p_stream);
long zipio_seek(voidpf p_opaque, voidpf p_stream, ZPOS64_T p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_stream);
int zipio_testerror(voidpf p_opaque, voidpf p_stream);

// zlib allocation hooks: count × size bytes, zero-filled; null when the
// product overflows or the allocator fails.
voidpf zipio_alloc(voidpf p_opaque, uInt p_items, uInt p_size);
void zipio_free(voidpf p_opaque, voidpf p_address);

// A table over p_slot, which must outlive every archive opened with it.
zlib_filefunc64_def zipio_create_io_from_file(FileAccess** p_slot);

// Where a seek with minizip's origin lands in a file of p_length bytes.
uint64_t zipio_seek_target(FileAccess* p_file, ZPOS64_T p_offset, int p_origin);
