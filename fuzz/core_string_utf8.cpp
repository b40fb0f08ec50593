// Decodes outside bytes as UTF-8 (with and without carriage-return skipping)
// and compares the result with a plain byte-by-byte reading of the decoding
// rules: the same success, the same reason on failure, the same characters.
// Whatever decodes cleanly must also encode back to the same characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/print_output.h"
#include "core/print_string.h"
#include "core/ustring.h"
#include "silent_output.h"

static std::string last_line;
static void keep_line(const char* p_text) { last_line = p_text; }

// The decoding rules, one byte at a time. Gives the reason of a failure ("" on
// success) and the characters (on a failure in the second pass, the counted
// length with the characters decoded before the failure).
static std::string reference_decode(const uint8_t* p, int64_t len, bool skip_cr, bool& r_unchanged,
                                    std::vector<int32_t>& r_chars) {
    r_unchanged = false;
    r_chars.clear();
    if (len >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        p += 3;
        len -= 3;
    }
    int64_t skip = 0, bytes = 0, chars = 0;
    for (int64_t i = 0; i < len && p[i]; i++) {
        uint8_t b = p[i];
        if (skip > 0) {
            skip--;
            bytes++;
            continue;
        }
        if (skip_cr && b == 0x0D) continue;
        int n;
        if (b < 0x80) n = 1;
        else if ((b & 0xE0) == 0xC0) {
            if ((b & 0x1E) == 0) return r_unchanged = true, "overlong rejected";
            n = 2;
        } else if ((b & 0xF0) == 0xE0) n = 3;
        else if ((b & 0xF8) == 0xF0) n = 4;
        else if ((b & 0xFC) == 0xF8) n = 5;
        else if ((b & 0xFE) == 0xFC) n = 6;
        else return r_unchanged = true, "invalid skip";
        skip = n - 1;
        chars++;
        bytes++;
    }
    if (skip > 0) return r_unchanged = true, "no space left";
    r_chars.assign(size_t(chars), 0);
    int64_t w = 0;
    for (int64_t i = 0; bytes > 0;) {
        uint8_t lead = p[i];
        if (skip_cr && lead == 0x0D) {
            i++;
            continue;
        }
        int n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4
              : (lead & 0xFC) == 0xF8 ? 5 : 6;
        uint32_t v = n == 1 ? lead : lead & (0xFF >> (n + 1));
        for (int k = 1; k < n; k++) {
            uint8_t c = p[i + k];
            if ((c & 0xC0) != 0x80) return "invalid utf8";
            if (k == 2 && v == 0 && ((c & 0x7F) >> (7 - n)) == 0) return "invalid utf8 overlong";
            v = (v << 6) | (c & 0x3F);
        }
        r_chars[size_t(w++)] = int32_t(v);
        i += n;
        bytes -= n;
    }
    return "";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PrintOutput capture{keep_line, keep_line, silent_error, nullptr};
    _set_print_output(&capture);

    std::string bytes(reinterpret_cast<const char*>(data), size);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    for (bool skip_cr : {false, true}) {
        String s = "previous";
        last_line.clear();
        bool failed = s.parse_utf8(bytes.data(), int(bytes.size()), skip_cr);

        bool unchanged = false;
        std::vector<int32_t> want;
        std::string reason = reference_decode(raw, int64_t(bytes.size()), skip_cr, unchanged, want);
        if (failed != !reason.empty()) abort();
        if (failed && last_line != "Unicode error: " + reason + "\n") abort();
        if (unchanged) {
            if (!(s == "previous")) abort();
            continue;
        }
        if (s.length() != int(want.size())) abort();
        if (!failed && !want.empty() && memcmp(s.c_str(), want.data(), want.size() * sizeof(int32_t)) != 0) abort();
        if (failed) continue;

        // Surrogates are let through when decoding but have no UTF-8 form of
        // their own, and a leading U+FEFF comes back as a byte order mark.
        bool has_surrogate = false;
        for (int i = 0; i < s.length(); i++) has_surrogate |= (s[i] >= 0xD800 && s[i] <= 0xDFFF);
        if (has_surrogate || s[0] == 0xFEFF) continue;
        CharString encoded = s.utf8();
        String again;
        if (again.parse_utf8(encoded.get_data(), encoded.length()) || !(again == s)) abort();
    }
    String::utf8(bytes.c_str()).ascii();
    _set_print_output(nullptr);
    return 0;
}
