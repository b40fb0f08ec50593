// UTF-8 encoding and decoding of String.
//
// The decoder is deliberately permissive: it accepts five- and six-byte
// sequences, values up to 0x7FFFFFFF and surrogate code points, and its
// overlong test is limited to the lead bytes 0xC0 and 0xC1 and to a zero
// value after the first continuation byte. Stored texts rely on that.

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/print_string.h"
#include "core/ustring.h"

static void report_unicode_error(const char* p_reason) { print_line(String("Unicode error: ") + p_reason); }

// Bytes of the UTF-8 form of one character that is not a surrogate; negative
// characters have none.
static _FORCE_INLINE_ int encoded_size(CharType p_c) {
    uint32_t c = uint32_t(p_c);
    if (c <= 0x7F) return 1;
    if (c <= 0x7FF) return 2;
    if (c <= 0xFFFF) return 3;
    if (c <= 0x1FFFFF) return 4;
    if (c <= 0x3FFFFFF) return 5;
    if (c <= 0x7FFFFFFF) return 6;
    return 0;
}

static _FORCE_INLINE_ bool is_lead_surrogate(CharType c) { return c >= 0xD800 && c <= 0xDBFF; }
static _FORCE_INLINE_ bool is_trail_surrogate(CharType c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The number of characters of the eight at d that are ASCII, before the
// first that is not.
static _FORCE_INLINE_ int ascii_prefix8(const CharType* d) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4));
    // As signed numbers, characters above 0x7F and negative ones are both outside 0..0x7F.
    const __m128i limit = _mm_set1_epi32(0x7F);
    const __m128i bad_a = _mm_or_si128(_mm_cmpgt_epi32(a, limit), _mm_srai_epi32(a, 31));
    const __m128i bad_b = _mm_or_si128(_mm_cmpgt_epi32(b, limit), _mm_srai_epi32(b, 31));
    const unsigned mask = unsigned(_mm_movemask_ps(_mm_castsi128_ps(bad_a))) |
                          (unsigned(_mm_movemask_ps(_mm_castsi128_ps(bad_b))) << 4);
    return mask ? __builtin_ctz(mask) : 8;
#else
    int k = 0;
    while (k < 8 && uint32_t(d[k]) <= 0x7F) k++;
    return k;
#endif
}

// Writes eight characters known to be below 0x80 only where they are as bytes;
// the rest of the eight bytes is scratch.
static _FORCE_INLINE_ void narrow8(const CharType* d, uint8_t* dst) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4));
    const __m128i words = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(words, words));
#else
    for (int k = 0; k < 8; k++) dst[k] = uint8_t(d[k]);
#endif
}

// One pass for text whose characters all have a UTF-8 form of at most four
// bytes (surrogates included) into p_dst, which has room for four bytes per
// character. Gives false at the first character beyond that (0x200000 and
// above, or negative); the caller then takes the careful way.
static bool encode_plain_utf8(const CharType* d, int l, uint8_t* p_dst, int64_t& r_bytes) {
    uint8_t* dst = p_dst;
    int i = 0;
    while (i < l) {
        if (i + 8 <= l) {
            const int ascii = ascii_prefix8(d + i);
            if (ascii) {
                narrow8(d + i, dst);
                dst += ascii;
                i += ascii;
                continue;
            }
        }
        uint32_t c = uint32_t(d[i]);
        if (c <= 0x7F) {
            *dst++ = uint8_t(c);
            i++;
            continue;
        }
        if (c > 0x1FFFFF) return false;
        if ((c & 0xFFFFF800) == 0xD800) {
            if (is_lead_surrogate(CharType(c)) && i + 1 < l && is_trail_surrogate(d[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(d[i + 1]) - 0xDC00);
                i++;
            } else {
                *dst++ = ' '; // a lone surrogate has no UTF-8 form
                i++;
                continue;
            }
        }
        // All three forms are built and the right one kept, without a branch
        // on the length; four bytes are stored, of which n are kept.
        const uint32_t t1 = 0x80 | (c & 0x3F);
        const uint32_t t2 = 0x80 | ((c >> 6) & 0x3F);
        const uint32_t t3 = 0x80 | ((c >> 12) & 0x3F);
        const uint32_t two = (0xC0 | (c >> 6)) | (t1 << 8);
        const uint32_t three = (0xE0 | (c >> 12)) | (t2 << 8) | (t1 << 16);
        const uint32_t four = (0xF0 | (c >> 18)) | (t3 << 8) | (t2 << 16) | (t1 << 24);
        const int n = 2 + (c > 0x7FF) + (c > 0xFFFF);
        const uint32_t bytes = n == 2 ? two : n == 3 ? three : four;
        memcpy(dst, &bytes, 4); // little-endian: the first byte first
        dst += n;
        i++;
    }
    r_bytes = dst - p_dst;
    return true;
}

CharString String::utf8() const {
    const int l = length();
    if (!l) return CharString();

    // Most texts are plain: encoded in one pass into room for four bytes per
    // character, then cut to length.
    if (int64_t(l) * 4 + 1 < 0x7FFFFFFF) {
        CharString plain;
        int64_t written = 0;
        if (plain.resize(l * 4 + 1) == OK &&
            encode_plain_utf8(ptr(), l, reinterpret_cast<uint8_t*>(plain.ptrw()), written) && written > 0) {
            plain.ptrw()[written] = 0;
            if (plain.resize(int(written) + 1) == OK) return plain;
        }
    }

    const CharType* d = ptr();
    int64_t fl = 0;
    for (int i = 0; i < l; i++) {
        // Runs of ASCII are counted four characters at a time.
        while (i + 4 <= l && (uint32_t(d[i]) | uint32_t(d[i + 1]) | uint32_t(d[i + 2]) | uint32_t(d[i + 3])) <= 0x7F) {
            fl += 4;
            i += 4;
        }
        if (i >= l) break;
        CharType c = d[i];
        if (uint32_t(c) <= 0x7F) {
            fl++;
        } else if (is_lead_surrogate(c)) {
            if (i + 1 < l && is_trail_surrogate(d[i + 1])) {
                fl += 4;
                i++;
            } else {
                fl += 1;
            }
        } else if (is_trail_surrogate(c)) {
            fl += 1;
        } else {
            fl += encoded_size(c);
        }
    }

    CharString utf8s;
    if (fl == 0) return utf8s;
    ERR_FAIL_COND_V_MSG(fl >= 0x7FFFFFFF, utf8s, "Text too long for UTF-8.");
    if (utf8s.resize(int(fl) + 1) != OK) return CharString();
    uint8_t* cdst = reinterpret_cast<uint8_t*>(utf8s.ptrw());

    for (int i = 0; i < l; i++) {
        while (i + 4 <= l && (uint32_t(d[i]) | uint32_t(d[i + 1]) | uint32_t(d[i + 2]) | uint32_t(d[i + 3])) <= 0x7F) {
            cdst[0] = uint8_t(d[i]);
            cdst[1] = uint8_t(d[i + 1]);
            cdst[2] = uint8_t(d[i + 2]);
            cdst[3] = uint8_t(d[i + 3]);
            cdst += 4;
            i += 4;
        }
        if (i >= l) break;
        uint32_t c = uint32_t(d[i]);
        if (c <= 0x7F) {
            *cdst++ = uint8_t(c);
            continue;
        }
        if (is_lead_surrogate(CharType(c))) {
            if (i + 1 < l && is_trail_surrogate(d[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(d[i + 1]) - 0xDC00);
                i++;
            } else {
                *cdst++ = ' '; // a lone surrogate has no UTF-8 form
                continue;
            }
        } else if (is_trail_surrogate(CharType(c))) {
            *cdst++ = ' ';
            continue;
        }
        int n = encoded_size(CharType(c));
        if (n == 0) continue; // negative characters are dropped
        static const uint8_t lead_marks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        *cdst++ = uint8_t(lead_marks[n] | (c >> (6 * (n - 1))));
        for (int k = n - 2; k >= 0; k--) *cdst++ = uint8_t(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    *cdst = 0;
    return utf8s;
}

// Whether the eight bytes at p are plain ASCII: no high bit, no zero byte
// (which ends the text) and, when carriage returns are skipped, no 0x0D.
template <bool SKIP_CR>
static _FORCE_INLINE_ bool ascii_word(const uint8_t* p) {
    uint64_t w;
    memcpy(&w, p, sizeof(w));
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    if (w & highs) return false;
    if ((w - ones) & ~w & highs) return false; // a zero byte
    if (SKIP_CR) {
        uint64_t x = w ^ (ones * 0x0D);
        if ((x - ones) & ~x & highs) return false;
    }
    return true;
}

// Per sequence length (0 to 6), for the four bytes from a lead byte: which
// bits of the lead carry the value, how far the gathered value is shifted
// down, which bytes must be continuation bytes, and which may not be zero.
struct SequenceShape {
    uint32_t lead_mask;
    int shift;
    uint32_t continuation_mask;
    uint32_t continuation_bits;
    uint32_t zero_mask;
};
static constexpr SequenceShape sequence_shapes[7] = {
    {0, 0, 0, 0, 0x80},
    {0x7F, 18, 0, 0, 0x80},
    {0x1F, 12, 0xC000, 0x8000, 0x8080},
    {0x0F, 6, 0xC0C000, 0x808000, 0x808080},
    {0x07, 0, 0xC0C0C000, 0x80808000, 0x80808080},
    {0, 0, 0, 0, 0x80808080},
    {0, 0, 0, 0, 0x80808080},
};

// Length of the sequence each byte starts as a lead, 0 for a byte that
// cannot lead (a continuation byte, 0xFE, 0xFF).
static constexpr struct SequenceLengths {
    uint8_t of[256];
    constexpr SequenceLengths() : of() {
        for (int b = 0; b < 256; b++) {
            of[b] = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4
                  : (b & 0xFC) == 0xF8 ? 5 : (b & 0xFE) == 0xFC ? 6 : 0;
        }
    }
} sequence_lengths;

static _FORCE_INLINE_ int sequence_length(uint8_t p_lead) { return sequence_lengths.of[p_lead]; }

static _FORCE_INLINE_ uint32_t load_u32(const uint8_t* p) {
    uint32_t w;
    memcpy(&w, p, sizeof(w));
    return w; // little-endian: the lead is the low byte
}

// First pass: validates the lead bytes and counts characters and bytes. The
// bytes after a lead are its continuation without being examined; they must
// only exist before the end and before a zero byte. The common case (at
// least eight bytes left, a sequence of up to four bytes, nothing unusual)
// takes no data-dependent branch; everything else goes the careful way.
template <bool SKIP_CR>
static bool count_utf8(const uint8_t* p, const uint8_t* const end, int64_t& r_chars, int64_t& r_bytes) {
    int64_t chars = 0;
    int64_t bytes = 0;
    while (p < end) {
        if (end - p >= 8) {
            if (ascii_word<SKIP_CR>(p)) {
                p += 8;
                chars += 8;
                bytes += 8;
                continue;
            }
            const uint8_t b = *p;
            const int n = sequence_length(b);
            const uint32_t w = load_u32(p);
            const uint32_t zeros = (w - 0x01010101u) & ~w & 0x80808080u;
            const bool unusual = (n == 0) | (n > 4) | ((n == 2) & ((b & 0x1E) == 0)) |
                                 ((zeros & sequence_shapes[n].zero_mask) != 0) | (SKIP_CR & (b == 0x0D));
            if (!unusual) {
                p += n;
                chars++;
                bytes += n;
                continue;
            }
        }
        const uint8_t b = *p;
        if (b == 0) break; // the text ends here
        if (b < 0x80) {
            p++;
            if (SKIP_CR && b == 0x0D) continue;
            chars++;
            bytes++;
            continue;
        }
        const int n = sequence_length(b);
        if (n == 0) {
            report_unicode_error("invalid skip");
            return false;
        }
        if (n == 2 && (b & 0x1E) == 0) {
            report_unicode_error("overlong rejected");
            return false;
        }
        for (int k = 1; k < n; k++) {
            if (p + k >= end || p[k] == 0) {
                report_unicode_error("no space left");
                return false;
            }
        }
        p += n;
        chars++;
        bytes += n;
    }
    r_chars = chars;
    r_bytes = bytes;
    return true;
}

// Second pass: decodes p_bytes counted bytes into p_dst. Gives false after
// reporting a malformed sequence; p_written then holds the characters decoded.
template <bool SKIP_CR>
static bool decode_utf8(const uint8_t* p, const uint8_t* const end, int64_t p_bytes, CharType* p_dst,
                        int64_t& r_written) {
    int64_t written = 0;
    int64_t bytes = p_bytes;
    while (bytes > 0) {
        if (end - p >= 8) {
            // Counted bytes hold no zero byte, so an ASCII word lies inside them.
            if (bytes >= 8 && ascii_word<SKIP_CR>(p)) {
                for (int k = 0; k < 8; k++) p_dst[written + k] = p[k];
                written += 8;
                p += 8;
                bytes -= 8;
                continue;
            }
            const uint32_t w = load_u32(p);
            const uint32_t b0 = w & 0xFF, b1 = (w >> 8) & 0xFF, b2 = (w >> 16) & 0xFF, b3 = w >> 24;
            const int n = sequence_length(uint8_t(b0));
            const SequenceShape& shape = sequence_shapes[n];
            const uint32_t lead_value = b0 & shape.lead_mask;
            const bool overlong = (n >= 3) & ((((lead_value << 6) | (b1 & 0x3F)) == 0)) &
                                  (((b2 & 0x7F) >> ((7 - n) & 7)) == 0);
            const bool unusual = (n == 0) | (n > 4) | ((w & shape.continuation_mask) != shape.continuation_bits) |
                                 overlong | (SKIP_CR & (b0 == 0x0D));
            if (!unusual) {
                const uint32_t value = (lead_value << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
                p_dst[written++] = CharType(value >> shape.shift);
                p += n;
                bytes -= n;
                continue;
            }
        }
        const uint8_t lead = *p;
        if (SKIP_CR && lead == 0x0D) {
            p++;
            continue;
        }
        if (lead < 0x80) {
            p_dst[written++] = lead;
            p++;
            bytes--;
            continue;
        }
        // The first pass has accepted this lead and seen that its sequence is complete.
        const int n = sequence_length(lead);
        uint32_t unichar = lead & (0xFF >> (n + 1));
        for (int i = 1; i < n; i++) {
            const uint8_t c = p[i];
            if ((c & 0xC0) != 0x80) {
                report_unicode_error("invalid utf8");
                r_written = written;
                return false;
            }
            if (i == 2 && unichar == 0 && ((c & 0x7F) >> (7 - n)) == 0) {
                report_unicode_error("invalid utf8 overlong");
                r_written = written;
                return false;
            }
            unichar = (unichar << 6) | (c & 0x3F);
        }
        p_dst[written++] = CharType(unichar);
        p += n;
        bytes -= n;
    }
    r_written = written;
    return true;
}

// Whether the eight bytes at p hold a byte that ends a plain ASCII run (a
// high bit, a zero byte or, when carriage returns are skipped, 0x0D): a
// mask whose lowest set bit is the high bit of the first such byte.
template <bool SKIP_CR>
static _FORCE_INLINE_ uint64_t run_stops(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    uint64_t stops = (w & highs) | ((w - ones) & ~w & highs);
    if (SKIP_CR) {
        const uint64_t x = w ^ (ones * 0x0D);
        stops |= (x - ones) & ~x & highs;
    }
    return stops;
}

// Writes eight bytes as eight characters.
static _FORCE_INLINE_ void widen8(const uint8_t* p, CharType* dst) {
    for (int k = 0; k < 8; k++) dst[k] = CharType(p[k]);
}

// One pass over text that both careful passes would accept as it is: ASCII
// without zero bytes (carriage returns dropped when they are skipped) and
// well-formed sequences of two to four bytes. Gives false at the first
// byte that is anything else; the caller then takes the careful way from the
// start. p_dst has room for one character per byte.
template <bool SKIP_CR>
static bool decode_plain_utf8(const uint8_t* p, const uint8_t* const end, CharType* p_dst, int64_t& r_written) {
    CharType* dst = p_dst;
    while (end - p >= 8) {
        uint64_t w;
        memcpy(&w, p, sizeof(w));
        const uint64_t stops = run_stops<SKIP_CR>(w);
        // The ASCII bytes before the first stop; all eight are written, as
        // the room for the bytes still to come allows.
        const int ascii = stops ? __builtin_ctzll(stops) >> 3 : 8;
        if (ascii) {
            widen8(p, dst);
            p += ascii;
            dst += ascii;
            continue;
        }
        const uint32_t b0 = uint32_t(w & 0xFF), b1 = uint32_t(w >> 8) & 0xFF, b2 = uint32_t(w >> 16) & 0xFF,
                       b3 = uint32_t(w >> 24) & 0xFF;
        if (SKIP_CR && b0 == 0x0D) {
            p++;
            continue;
        }
        const int n = sequence_length(uint8_t(b0));
        const SequenceShape& shape = sequence_shapes[n];
        const uint32_t lead_value = b0 & shape.lead_mask;
        const bool overlong = ((n == 2) & ((b0 & 0x1E) == 0)) |
                              ((n >= 3) & ((((lead_value << 6) | (b1 & 0x3F)) == 0)) &
                               (((b2 & 0x7F) >> ((7 - n) & 7)) == 0));
        // A lead that is not ASCII here is above 0x7F, so n == 1 means a zero byte.
        const bool unusual = (n <= 1) | (n > 4) | ((uint32_t(w) & shape.continuation_mask) != shape.continuation_bits) |
                             overlong;
        if (unusual) return false;
        const uint32_t value = (lead_value << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
        *dst++ = CharType(value >> shape.shift);
        p += n;
    }
    while (p < end) {
        const uint8_t lead = *p;
        if (SKIP_CR && lead == 0x0D) {
            p++;
            continue;
        }
        const int n = sequence_length(lead);
        if (n == 0 || n > 4 || lead == 0 || end - p < n) return false;
        if (n == 2 && (lead & 0x1E) == 0) return false;
        if (n == 1) {
            *dst++ = CharType(lead);
            p++;
            continue;
        }
        uint32_t unichar = lead & (0xFF >> (n + 1));
        for (int i = 1; i < n; i++) {
            const uint8_t c = p[i];
            if ((c & 0xC0) != 0x80) return false;
            if (i == 2 && unichar == 0 && ((c & 0x7F) >> (7 - n)) == 0) return false;
            unichar = (unichar << 6) | (c & 0x3F);
        }
        *dst++ = CharType(unichar);
        p += n;
    }
    r_written = dst - p_dst;
    return true;
}

template <bool SKIP_CR>
static bool parse_utf8_text(String& r_str, const char* p_utf8, int p_len) {
    if (!p_utf8) return true;
    const uint8_t* start = reinterpret_cast<const uint8_t*>(p_utf8);

    // A byte order mark says nothing about the text itself.
    if ((p_len < 0 || p_len >= 3) && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
        start += 3;
        if (p_len >= 0) p_len -= 3;
    }
    // Without a length the text ends at its terminator; with one, at a zero byte or the length.
    const size_t len = p_len < 0 ? strlen(reinterpret_cast<const char*>(start)) : size_t(p_len);
    if (len == 0) {
        r_str.resize(0);
        return false;
    }
    const uint8_t* const end = start + len;

    // Most texts are plain: decoded in one pass into a new String sized for
    // one character per byte, then cut to length. Anything unusual is left
    // to the two passes below, which leave r_str as it was when they refuse.
    if (len < 0x1FFFFFFF) {
        String plain;
        int64_t written = 0;
        if (plain.resize(int(len) + 1) == OK && decode_plain_utf8<SKIP_CR>(start, end, plain.ptrw(), written) &&
            written > 0) {
            plain.ptrw()[written] = 0;
            if (plain.resize(int(written) + 1) == OK) {
                r_str = plain;
                return false;
            }
        }
    }

    int64_t str_size = 0;
    int64_t bytes = 0;
    if (!count_utf8<SKIP_CR>(start, end, str_size, bytes)) return true;
    if (str_size == 0) {
        r_str.resize(0);
        return false;
    }
    ERR_FAIL_COND_V_MSG(str_size >= 0x1FFFFFFF, true, "Text too long.");
    if (r_str.resize(int(str_size) + 1) != OK) return true;
    CharType* dst = r_str.ptrw();
    dst[str_size] = 0;

    int64_t written = 0;
    if (!decode_utf8<SKIP_CR>(start, end, bytes, dst, written)) {
        memset(static_cast<void*>(dst + written), 0, size_t(str_size - written) * sizeof(CharType));
        return true;
    }
    return false;
}

bool String::parse_utf8(const char* p_utf8, int p_len, bool p_skip_cr) {
    return p_skip_cr ? parse_utf8_text<true>(*this, p_utf8, p_len) : parse_utf8_text<false>(*this, p_utf8, p_len);
}

String String::utf8(const char* p_utf8, int p_len) {
    String ret;
    ret.parse_utf8(p_utf8, p_len);
    return ret;
}
