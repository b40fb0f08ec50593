#pragma once

// Decompression of smaz streams, the short-text compression of compressed
// translations. A stream is a run of records: a code below 254 stands for
// one codebook entry, 254 is followed by one literal byte, and 255 by a
// count byte c and then c + 1 literal bytes.

#include <cstdint>

// Writes the text of the stream p_in (p_in_len bytes) into p_out, at most
// p_out_capacity bytes. Returns the number of bytes written, or
// p_out_capacity + 1 when the text does not fit; then the records that fit
// have been written and nothing past them. A record cut short by the end of
// the input returns SMAZ_TRUNCATED, with the records before it written. No
// byte outside the two buffers is read or written.
int smaz_decompress(const uint8_t* p_in, int p_in_len, uint8_t* p_out, int p_out_capacity);

constexpr int SMAZ_TRUNCATED = -1;
