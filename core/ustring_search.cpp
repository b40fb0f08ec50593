// The read-only text operations of String that locate, test, cut and split.
// Out-of-range positions and empty arguments are answered by rule (-1, false,
// an empty String, an empty list), never reported, and never read past the text.

#include "core/ustring.h"

// Whether p_what matches p_src at its start, each character passed through MAP.
template <class MAP>
static _FORCE_INLINE_ bool matches_at(const CharType* p_src, const CharType* p_what, int p_len, MAP p_map) {
    for (int j = 0; j < p_len; j++) {
        if (p_map(p_src[j]) != p_map(p_what[j])) return false;
    }
    return true;
}

static _FORCE_INLINE_ CharType same(CharType c) { return c; }
static _FORCE_INLINE_ CharType lowered(CharType c) { return String::char_lowercase(c); }

template <class MAP>
static int find_forward(const String& p_text, const String& p_what, int p_from, MAP p_map) {
    if (p_from < 0) return -1;
    const int src_len = p_text.length();
    const int len = p_what.length();
    if (src_len == 0 || len == 0) return -1;
    const CharType* src = p_text.c_str();
    const CharType* what = p_what.c_str();
    for (int i = p_from; i <= src_len - len; i++) {
        if (matches_at(src + i, what, len, p_map)) return i;
    }
    return -1;
}

template <class MAP>
static int find_backward(const String& p_text, const String& p_what, int p_from, MAP p_map) {
    const int len = p_text.length();
    const int search_len = p_what.length();
    const int limit = len - search_len;
    if (limit < 0) return -1;
    const int start = (p_from < 0 || p_from > limit) ? limit : p_from;
    if (search_len == 0 || len == 0) return -1;
    const CharType* src = p_text.c_str();
    const CharType* what = p_what.c_str();
    for (int i = start; i >= 0; i--) {
        if (matches_at(src + i, what, search_len, p_map)) return i;
    }
    return -1;
}

int String::find(const String& p_str, int p_from) const { return find_forward(*this, p_str, p_from, same); }

int String::findn(const String& p_str, int p_from) const { return find_forward(*this, p_str, p_from, lowered); }

int String::find(const char* p_str, int p_from) const {
    if (p_from < 0 || !p_str) return -1;
    const int len = length();
    if (len == 0) return -1;
    const CharType* src = c_str();
    if (p_str[0] == 0) return p_from <= len ? p_from : -1;

    if (p_str[1] == 0) {
        const CharType needle = static_cast<signed char>(p_str[0]);
        for (int i = p_from; i < len; i++) {
            if (src[i] == needle) return i;
        }
        return -1;
    }

    int src_len = 0;
    while (p_str[src_len] != 0) src_len++;
    for (int i = p_from; i <= len - src_len; i++) {
        bool found = true;
        for (int j = 0; j < src_len; j++) {
            if (src[i + j] != static_cast<signed char>(p_str[j])) {
                found = false;
                break;
            }
        }
        if (found) return i;
    }
    return -1;
}

int String::find_char(const CharType& p_char, int p_from) const {
    if (p_from < 0) return -1;
    const int len = length();
    if (len == 0) return -1;
    const CharType* src = c_str();
    for (int i = p_from; i <= len; i++) { // the terminator too: searching for 0 finds the length
        if (src[i] == p_char) return i;
    }
    return -1;
}

int String::rfind(const String& p_str, int p_from) const { return find_backward(*this, p_str, p_from, same); }

int String::rfindn(const String& p_str, int p_from) const { return find_backward(*this, p_str, p_from, lowered); }

int String::find_last(const String& p_str) const { return rfind(p_str); }

int String::findmk(const Vector<String>& p_keys, int p_from, int* r_key) const {
    if (p_from < 0) return -1;
    const int key_count = p_keys.size();
    const int len = length();
    if (key_count == 0 || len == 0) return -1;
    const String* keys = p_keys.ptr();
    const CharType* src = c_str();
    for (int i = p_from; i < len; i++) {
        for (int k = 0; k < key_count; k++) {
            if (r_key) *r_key = k;
            const int l = keys[k].length();
            // A key that would run past the end does not match; an empty key matches at once.
            if (i + l <= len && matches_at(src + i, keys[k].c_str(), l, same)) return i;
        }
    }
    return -1;
}

bool String::begins_with(const String& p_string) const {
    const int l = p_string.length();
    if (l == 0) return true;
    if (l > length()) return false;
    return matches_at(c_str(), p_string.c_str(), l, same);
}

bool String::begins_with(const char* p_string) const {
    const int l = length();
    if (l == 0 || !p_string) return false;
    const CharType* str = c_str();
    int i = 0;
    while (*p_string && i < l) {
        if (static_cast<signed char>(*p_string) != str[i]) return false;
        i++;
        p_string++;
    }
    return *p_string == 0;
}

bool String::ends_with(const String& p_string) const {
    const int l = p_string.length();
    if (l == 0) return true;
    const int pos = length() - l;
    if (pos < 0) return false;
    return matches_at(c_str() + pos, p_string.c_str(), l, same);
}

bool String::is_enclosed_in(const String& p_string) const { return begins_with(p_string) && ends_with(p_string); }

bool String::is_subsequence_of(const String& p_string) const { return _base_is_subsequence_of(p_string, false); }

bool String::is_subsequence_ofi(const String& p_string) const { return _base_is_subsequence_of(p_string, true); }

bool String::_base_is_subsequence_of(const String& p_string, bool p_case_insensitive) const {
    const int len = length();
    if (len == 0) return true;
    if (len > p_string.length()) return false;
    const CharType* src = c_str();
    const CharType* tgt = p_string.c_str();
    for (; *src && *tgt; tgt++) {
        bool match = p_case_insensitive ? char_lowercase(*src) == char_lowercase(*tgt) : *src == *tgt;
        if (match) {
            src++;
            if (!*src) return true;
        }
    }
    return false;
}

// Wildcard matching: "*" matches any run (the empty run too), "?" one
// character other than ".". Written as a loop that returns to the most recent
// "*" on a mismatch: a later "*" can absorb whatever an earlier one would, so
// nothing before it needs retrying, which keeps long texts off the stack and
// the cost polynomial.
static bool _wildcard_match(const CharType* p_pattern, const CharType* p_string, bool p_case_sensitive) {
    const CharType* star = nullptr;
    const CharType* star_string = nullptr;
    while (true) {
        if (*p_pattern == '*') {
            star = ++p_pattern;
            star_string = p_string;
            continue;
        }
        if (*p_pattern == 0 && *p_string == 0) return true;
        bool step = false;
        if (*p_string != 0 && *p_pattern != 0) {
            if (*p_pattern == '?') {
                step = *p_string != '.';
            } else if (p_case_sensitive) {
                step = *p_string == *p_pattern;
            } else {
                step = String::char_uppercase(*p_string) == String::char_uppercase(*p_pattern);
            }
        }
        if (step) {
            p_pattern++;
            p_string++;
            continue;
        }
        if (!star || *star_string == 0) return false;
        p_pattern = star;
        p_string = ++star_string;
    }
}

bool String::match(const String& p_wildcard) const {
    if (!p_wildcard.length() || !length()) return false;
    return _wildcard_match(p_wildcard.c_str(), c_str(), true);
}

bool String::matchn(const String& p_wildcard) const {
    if (!p_wildcard.length() || !length()) return false;
    return _wildcard_match(p_wildcard.c_str(), c_str(), false);
}

int String::_count(const String& p_string, int p_from, int p_to, bool p_case_insensitive) const {
    if (p_string.empty()) return 0;
    const int len = length();
    const int slen = p_string.length();
    if (len < slen) return 0;
    String str;
    if (p_from >= 0 && p_to >= 0) {
        if (p_to == 0) {
            p_to = len;
        } else if (p_from >= p_to) {
            return 0;
        }
        if (p_from == 0 && p_to == len) {
            str = *this;
        } else {
            str = substr(p_from, p_to - p_from);
        }
    } else {
        return 0;
    }
    int c = 0;
    int idx;
    do {
        idx = p_case_insensitive ? str.findn(p_string) : str.find(p_string);
        if (idx != -1) {
            str = str.substr(idx + slen, str.length() - slen);
            ++c;
        }
    } while (idx != -1);
    return c;
}

int String::count(const String& p_string, int p_from, int p_to) const { return _count(p_string, p_from, p_to, false); }

int String::countn(const String& p_string, int p_from, int p_to) const { return _count(p_string, p_from, p_to, true); }

String String::substr(int p_from, int p_chars) const {
    const int len = length();
    // The start is checked first: "to the end" is only measured from inside the text.
    if (empty() || p_from < 0 || p_from >= len) return String();
    if (p_chars == -1) p_chars = len - p_from;
    if (p_chars <= 0) return String();
    // p_from is inside the text here, so the difference cannot overflow.
    if (p_chars > len - p_from) p_chars = len - p_from;
    if (p_from == 0 && p_chars >= len) return *this;
    String s;
    s.copy_from_unchecked(&c_str()[p_from], p_chars);
    return s;
}

String String::left(int p_pos) const {
    if (p_pos <= 0) return String();
    if (p_pos >= length()) return *this;
    return substr(0, p_pos);
}

String String::right(int p_pos) const {
    if (p_pos >= length()) return String();
    if (p_pos <= 0) return *this;
    return substr(p_pos, length() - p_pos);
}

String String::get_slice(const String& p_splitter, int p_slice) const {
    if (empty() || p_splitter.empty() || p_slice < 0) return String();
    if (find(p_splitter) == -1) return *this;
    const int len = length();
    int prev = 0;
    for (int count = 0;; count++) {
        int pos = find(p_splitter, prev);
        if (pos == -1) pos = len;
        if (count == p_slice) return substr(prev, pos - prev);
        if (pos == len) return String();
        prev = pos + p_splitter.length();
    }
}

String String::get_slicec(CharType p_splitter, int p_slice) const {
    if (empty() || p_slice < 0) return String();
    const CharType* c = c_str();
    int i = 0;
    int prev = 0;
    int count = 0;
    while (true) {
        if (c[i] == 0 || c[i] == p_splitter) {
            if (p_slice == count) return substr(prev, i - prev);
            if (c[i] == 0) return String();
            count++;
            prev = i + 1;
        }
        i++;
    }
}

int String::get_slice_count(const String& p_splitter) const {
    if (empty() || p_splitter.empty()) return 0;
    int pos = 0;
    int slices = 1;
    while ((pos = find(p_splitter, pos)) >= 0) {
        slices++;
        pos += p_splitter.length();
    }
    return slices;
}

Vector<String> String::split(const String& p_splitter, bool p_allow_empty, int p_maxsplit) const {
    Vector<String> ret;
    const int len = length();
    int from = 0;
    while (true) {
        int end = find(p_splitter, from);
        if (end < 0) end = len;
        if (p_allow_empty || end > from) {
            if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
                // The last piece takes the rest of the text, separators included.
                ret.push_back(substr(from, len));
                break;
            }
            ret.push_back(substr(from, end - from));
        }
        if (end == len) break;
        from = end + p_splitter.length();
    }
    return ret;
}

Vector<String> String::rsplit(const String& p_splitter, bool p_allow_empty, int p_maxsplit) const {
    Vector<String> parts;
    const int splitter_len = p_splitter.length();
    int remaining_len = length();
    while (true) {
        if (remaining_len < splitter_len || (p_maxsplit > 0 && p_maxsplit == parts.size())) {
            if (p_allow_empty || remaining_len > 0) parts.push_back(substr(0, remaining_len));
            break;
        }
        int left_edge = rfind(p_splitter, remaining_len - splitter_len);
        if (left_edge < 0) {
            parts.push_back(substr(0, remaining_len));
            break;
        }
        int substr_start = left_edge + splitter_len;
        if (p_allow_empty || substr_start < remaining_len) {
            parts.push_back(substr(substr_start, remaining_len - substr_start));
        }
        remaining_len = left_edge;
    }
    parts.invert();
    return parts;
}

Vector<String> String::split_spaces() const {
    Vector<String> ret;
    const int len = length();
    if (len == 0) return ret;
    const CharType* c = c_str();
    int from = 0;
    bool inside = false;
    for (int i = 0; i <= len; i++) { // the terminator closes the last word
        bool blank = c[i] < 33;
        if (!blank && !inside) {
            inside = true;
            from = i;
        } else if (blank && inside) {
            ret.push_back(substr(from, i - from));
            inside = false;
        }
    }
    return ret;
}

Vector<String> String::bigrams() const {
    const int n_pairs = length() - 1;
    Vector<String> b;
    if (n_pairs <= 0) return b;
    if (b.resize(n_pairs) != OK) return b;
    String* dst = b.ptrw();
    for (int i = 0; i < n_pairs; i++) dst[i] = substr(i, 2);
    return b;
}

float String::similarity(const String& p_string) const {
    if (operator==(p_string)) return 1.0f;
    if (length() < 2 || p_string.length() < 2) return 0.0f;
    Vector<String> src_bigrams = bigrams();
    Vector<String> tgt_bigrams = p_string.bigrams();
    const int src_size = src_bigrams.size();
    const int tgt_size = tgt_bigrams.size();
    // Entries of B are not used up by a match, so a bigram repeated in A counts every time.
    int inter = 0;
    for (int i = 0; i < src_size; i++) {
        for (int j = 0; j < tgt_size; j++) {
            if (src_bigrams[i] == tgt_bigrams[j]) {
                inter++;
                break;
            }
        }
    }
    return (2.0f * float(inter)) / float(src_size + tgt_size);
}

CharType String::ord_at(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, length(), 0);
    return operator[](p_idx);
}

bool is_symbol(CharType c) {
    return c != '_' && ((c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                        (c >= '{' && c <= '~') || c == '\t' || c == ' ');
}

bool select_word(const String& p_s, int p_col, int& r_beg, int& r_end) {
    const String& s = p_s;
    const int len = s.length();
    int beg = CLAMP(p_col, 0, len);
    int end = beg;
    if (beg < len && s[beg] <= 32) return false;
    const bool symbol = beg < len && is_symbol(s[beg]);
    while (beg > 0 && s[beg - 1] > 32 && (symbol == is_symbol(s[beg - 1]))) beg--;
    while (end < len && s[end + 1] > 32 && (symbol == is_symbol(s[end + 1]))) end++;
    if (end < len) end += 1;
    r_beg = beg;
    r_end = end;
    return true;
}
