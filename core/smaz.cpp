#include "core/smaz.h"

#include <cstring>

namespace {

// The codebook is shared with the compressor that wrote the stream: code n
// is entry n.
constexpr const char* smaz_codebook[254] = {
#include "core/smaz_codebook.inc"
};

struct SmazEntry {
    const char* text;
    uint8_t length;
};

struct SmazTable {
    SmazEntry entries[254];
    constexpr SmazTable() : entries() {
        for (int i = 0; i < 254; i++) {
            uint8_t n = 0;
            while (smaz_codebook[i][n]) n++;
            entries[i] = {smaz_codebook[i], n};
        }
    }
};

constexpr SmazTable smaz_table;

constexpr uint8_t SMAZ_LITERAL_BYTE = 254;
constexpr uint8_t SMAZ_LITERAL_RUN = 255;

} // namespace

int smaz_decompress(const uint8_t* p_in, int p_in_len, uint8_t* p_out, int p_out_capacity) {
    if (p_in_len < 0 || p_out_capacity < 0) return SMAZ_TRUNCATED;
    int in = 0;
    int out = 0;
    while (in < p_in_len) {
        const uint8_t code = p_in[in];
        const uint8_t* piece;
        int length;
        int record;
        if (code == SMAZ_LITERAL_BYTE) {
            if (p_in_len - in < 2) return SMAZ_TRUNCATED;
            piece = p_in + in + 1;
            length = 1;
            record = 2;
        } else if (code == SMAZ_LITERAL_RUN) {
            if (p_in_len - in < 2) return SMAZ_TRUNCATED;
            length = int(p_in[in + 1]) + 1;
            if (p_in_len - in - 2 < length) return SMAZ_TRUNCATED;
            piece = p_in + in + 2;
            record = 2 + length;
        } else {
            piece = reinterpret_cast<const uint8_t*>(smaz_table.entries[code].text);
            length = smaz_table.entries[code].length;
            record = 1;
        }
        if (p_out_capacity - out < length) return p_out_capacity + 1;
        memcpy(p_out + out, piece, size_t(length));
        out += length;
        in += record;
    }
    return out;
}
