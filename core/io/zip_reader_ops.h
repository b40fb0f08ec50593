#pragma once

// Two reader operations minizip 1.1 lacks, built on its public calls.

#include <minizip/unzip.h>

// Moves the open entry's reading position to p_pos uncompressed bytes.
// Going back reopens the entry; going forward reads and drops the bytes in
// between. Returns p_pos, UNZ_PARAMERROR (-102) without a handle or open
// entry, UNZ_INTERNALERROR (-104) for bzip2 entries, or a read error.
int unzSeekCurrentFile(unzFile p_file, int p_pos);

// The opaque value of the function table an archive was opened with
// through zip_reader_open; null for a null or unknown handle.
voidpf unzGetOpaque(unzFile p_file);

// unzOpen2_64, remembering the table's opaque value for unzGetOpaque.
unzFile zip_reader_open(const char* p_path, zlib_filefunc64_def* p_io);
// Closes the open entry and the archive, forgetting its opaque value.
int zip_reader_close(unzFile p_file);
