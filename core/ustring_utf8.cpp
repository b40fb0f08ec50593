// UTF-8 encoding and decoding of String.
//
// The decoder is deliberately permissive: it accepts five- and six-byte
// sequences, values up to 0x7FFFFFFF and surrogate code points, and its
// overlong test is limited to the lead bytes 0xC0 and 0xC1 and to a zero
// value after the first continuation byte. Stored texts rely on that.

#include <cstring>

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

CharString String::utf8() const {
    const int l = length();
    if (!l) return CharString();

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
static _FORCE_INLINE_ bool ascii_word(const uint8_t* p, bool p_skip_cr) {
    uint64_t w;
    memcpy(&w, p, sizeof(w));
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    if (w & highs) return false;
    if ((w - ones) & ~w & highs) return false; // a zero byte
    if (p_skip_cr) {
        uint64_t x = w ^ (ones * 0x0D);
        if ((x - ones) & ~x & highs) return false;
    }
    return true;
}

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

bool String::parse_utf8(const char* p_utf8, int p_len, bool p_skip_cr) {
    if (!p_utf8) return true;

    const uint8_t* ptrtmp = reinterpret_cast<const uint8_t*>(p_utf8);

    // A byte order mark says nothing about the text itself.
    if ((p_len < 0 || p_len >= 3) && ptrtmp[0] == 0xEF && ptrtmp[1] == 0xBB && ptrtmp[2] == 0xBF) {
        ptrtmp += 3;
        if (p_len >= 0) p_len -= 3;
    }

    if (p_len == 0) {
        resize(0);
        return false;
    }

    // First pass: validate the lead bytes and count characters. The bytes
    // after a lead are taken as its continuation without being examined;
    // they must only exist before the end and before a zero byte.
    const uint8_t* const start = ptrtmp;
    int64_t skip = 0;
    int64_t bytes = 0;
    int64_t str_size = 0;
    {
        const uint8_t* p = start;
        const uint8_t* const end = p_len < 0 ? nullptr : start + p_len;
        while ((end == nullptr || p < end) && *p) {
            // A run of plain ASCII: eight bytes at a time while they last (an
            // unbounded text only byte by byte, never past its terminator),
            // then byte by byte up to the next sequence.
            if (end != nullptr) {
                while (end - p >= 8 && ascii_word(p, p_skip_cr)) {
                    p += 8;
                    str_size += 8;
                    bytes += 8;
                }
            }
            uint8_t b;
            while ((end == nullptr || p < end) && (b = *p) != 0 && b < 0x80) {
                p++;
                if (p_skip_cr && b == 0x0D) continue;
                str_size++;
                bytes++;
            }
            if ((end != nullptr && p >= end) || *p == 0) break;
            b = *p;
            int n = sequence_length(b);
            if (n == 0) {
                report_unicode_error("invalid skip");
                return true;
            }
            if (n == 2 && (b & 0x1E) == 0) {
                report_unicode_error("overlong rejected");
                return true;
            }
            for (int k = 1; k < n; k++) {
                if ((end != nullptr && p + k >= end) || p[k] == 0) {
                    skip = n - k; // the text ends inside the sequence
                    break;
                }
            }
            if (skip > 0) break;
            p += n;
            bytes += n;
            str_size++;
        }
    }
    if (skip > 0) {
        report_unicode_error("no space left");
        return true;
    }
    if (str_size == 0) {
        resize(0);
        return false;
    }
    ERR_FAIL_COND_V_MSG(str_size >= 0x1FFFFFFF, true, "Text too long.");
    if (resize(int(str_size) + 1) != OK) return true;

    CharType* dst = ptrw();
    dst[str_size] = 0;

    // Second pass: decode. The first pass has accepted every lead byte met
    // here and made sure that each sequence is complete.
    const uint8_t* p = start;
    int64_t written = 0;
    while (bytes > 0) {
        // The first pass has seen these bytes: ASCII words hold no terminator.
        while (bytes >= 8 && ascii_word(p, p_skip_cr)) {
            for (int k = 0; k < 8; k++) dst[written + k] = p[k];
            written += 8;
            p += 8;
            bytes -= 8;
        }
        uint8_t lead;
        while (bytes > 0 && (lead = *p) < 0x80) {
            p++;
            if (p_skip_cr && lead == 0x0D) continue;
            dst[written++] = lead;
            bytes--;
        }
        if (bytes == 0) break;
        lead = *p;
        int n = sequence_length(lead);
        uint32_t unichar;
        if (n == 2 && (p[1] & 0xC0) == 0x80) {
            unichar = (uint32_t(lead & 0x1F) << 6) | (p[1] & 0x3F); // the common case, the lead checked already
        } else {
            unichar = lead & (0xFF >> (n + 1));
            for (int i = 1; i < n; i++) {
                uint8_t c = p[i];
                if ((c & 0xC0) != 0x80) {
                    memset(static_cast<void*>(dst + written), 0, size_t(str_size - written) * sizeof(CharType));
                    report_unicode_error("invalid utf8");
                    return true;
                }
                if (i == 2 && unichar == 0 && ((c & 0x7F) >> (7 - n)) == 0) {
                    memset(static_cast<void*>(dst + written), 0, size_t(str_size - written) * sizeof(CharType));
                    report_unicode_error("invalid utf8 overlong");
                    return true;
                }
                unichar = (unichar << 6) | (c & 0x3F);
            }
        }
        dst[written++] = CharType(unichar);
        p += n;
        bytes -= n;
    }
    return false;
}

String String::utf8(const char* p_utf8, int p_len) {
    String ret;
    ret.parse_utf8(p_utf8, p_len);
    return ret;
}
