#pragma once

// The engine's fast block codec: a small LZ77 coder with a 64 KiB window,
// used for the FastLZ compression mode. A block is a run of sequences; each
// sequence is a token byte (high nibble: literal count, low nibble: match
// length minus 4; 15 means more length bytes follow, 255 each while the
// count goes on), the literals, a 16-bit little-endian back distance and
// the extra match length bytes. The last sequence holds literals only and
// ends where the block ends.

#include <cstdint>

// Compresses p_length bytes (at least 16) into p_out. The output never
// exceeds p_length + p_length / 255 + 2 bytes, within the mode's worst case
// of Compression::get_max_compressed_buffer_size. Returns the size written.
int fastlz_compress(const uint8_t* p_in, int p_length, uint8_t* p_out);

// Decodes a whole block into at most p_max_out bytes. Returns the number of
// bytes produced, or 0 when the block is damaged: a length or back distance
// that leaves either buffer is refused, never followed.
int fastlz_decompress(const uint8_t* p_in, int p_length, uint8_t* p_out, int p_max_out);
