#include "core/io/fastlz_codec.h"

#include <cstring>

namespace {

constexpr int FASTLZ_MIN_MATCH = 4;
constexpr int FASTLZ_MAX_DISTANCE = 65535;
constexpr int FASTLZ_HASH_BITS = 13;
// The last bytes are always sent as literals, so a match search never reads
// a 4-byte word past the end of the input.
constexpr int FASTLZ_TAIL_LITERALS = 5;

inline uint32_t fastlz_read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t fastlz_hash(uint32_t p_word) {
    return (p_word * 2654435761u) >> (32 - FASTLZ_HASH_BITS);
}

// Writes the continuation bytes of a length whose nibble said 15.
inline uint8_t* fastlz_put_length(uint8_t* op, int p_rest) {
    while (p_rest >= 255) {
        *op++ = 255;
        p_rest -= 255;
    }
    *op++ = uint8_t(p_rest);
    return op;
}

uint8_t* fastlz_put_sequence(uint8_t* op, const uint8_t* p_lit, int p_lit_len, int p_match_len) {
    uint8_t* token = op++;
    int lit_nibble = p_lit_len < 15 ? p_lit_len : 15;
    if (p_lit_len >= 15) op = fastlz_put_length(op, p_lit_len - 15);
    std::memcpy(op, p_lit, size_t(p_lit_len));
    op += p_lit_len;
    int match_nibble = 0;
    if (p_match_len > 0) {
        int m = p_match_len - FASTLZ_MIN_MATCH;
        match_nibble = m < 15 ? m : 15;
    }
    *token = uint8_t((lit_nibble << 4) | match_nibble);
    return op;
}

// Reads the continuation bytes of a length; false when the block ends first
// or the length grows past any buffer.
inline bool fastlz_get_length(const uint8_t*& ip, const uint8_t* p_end, int& r_length) {
    uint8_t b;
    do {
        if (ip >= p_end) return false;
        b = *ip++;
        r_length += b;
        if (r_length > 0x7FFFFF00) return false;
    } while (b == 255);
    return true;
}

} // namespace

int fastlz_compress(const uint8_t* p_in, int p_length, uint8_t* p_out) {
    uint32_t table[1 << FASTLZ_HASH_BITS];
    std::memset(table, 0, sizeof(table));

    const uint8_t* ip = p_in;
    const uint8_t* anchor = p_in;
    const uint8_t* limit = p_in + (p_length > FASTLZ_TAIL_LITERALS ? p_length - FASTLZ_TAIL_LITERALS : 0);
    uint8_t* op = p_out;

    // Position 0 is never a candidate (the table starts zeroed), so start at 1.
    if (ip < limit) ip++;
    while (ip < limit) {
        uint32_t word = fastlz_read32(ip);
        uint32_t h = fastlz_hash(word);
        const uint8_t* ref = p_in + table[h];
        table[h] = uint32_t(ip - p_in);
        if (ref == p_in || ip - ref > FASTLZ_MAX_DISTANCE || fastlz_read32(ref) != word) {
            ip++;
            continue;
        }
        const uint8_t* end = p_in + p_length - FASTLZ_TAIL_LITERALS;
        const uint8_t* mp = ip + FASTLZ_MIN_MATCH;
        const uint8_t* rp = ref + FASTLZ_MIN_MATCH;
        while (mp < end && *mp == *rp) mp++, rp++;
        int match_len = int(mp - ip);

        op = fastlz_put_sequence(op, anchor, int(ip - anchor), match_len);
        uint16_t distance = uint16_t(ip - ref);
        *op++ = uint8_t(distance & 0xFF);
        *op++ = uint8_t(distance >> 8);
        if (match_len - FASTLZ_MIN_MATCH >= 15) op = fastlz_put_length(op, match_len - FASTLZ_MIN_MATCH - 15);

        ip = mp;
        anchor = ip;
        if (ip - 2 > p_in && ip - 2 + 4 <= p_in + p_length) {
            table[fastlz_hash(fastlz_read32(ip - 2))] = uint32_t(ip - 2 - p_in);
        }
    }
    op = fastlz_put_sequence(op, anchor, int(p_in + p_length - anchor), 0);
    return int(op - p_out);
}

int fastlz_decompress(const uint8_t* p_in, int p_length, uint8_t* p_out, int p_max_out) {
    if (!p_in || !p_out || p_length <= 0 || p_max_out <= 0) return 0;
    const uint8_t* ip = p_in;
    const uint8_t* iend = p_in + p_length;
    uint8_t* op = p_out;
    uint8_t* oend = p_out + p_max_out;

    while (ip < iend) {
        uint8_t token = *ip++;
        int lit = token >> 4;
        if (lit == 15 && !fastlz_get_length(ip, iend, lit)) return 0;
        if (lit > iend - ip || lit > oend - op) return 0;
        std::memcpy(op, ip, size_t(lit));
        ip += lit;
        op += lit;
        if (ip == iend) break; // the closing sequence carries literals only

        if (iend - ip < 2) return 0;
        int distance = ip[0] | (ip[1] << 8);
        ip += 2;
        if (distance == 0 || distance > op - p_out) return 0;
        int match = (token & 15) + FASTLZ_MIN_MATCH;
        if ((token & 15) == 15 && !fastlz_get_length(ip, iend, match)) return 0;
        if (match > oend - op) return 0;
        const uint8_t* ref = op - distance;
        if (distance >= match) {
            std::memcpy(op, ref, size_t(match));
            op += match;
        } else {
            for (int i = 0; i < match; i++) *op++ = *ref++;
        }
    }
    return int(op - p_out);
}
