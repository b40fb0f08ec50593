// String storage, construction, concatenation, comparison, case, hashing and
// the conversions to and from 8-bit text.

#include "core/ustring.h"

#include <cstring>

#include "core/print_string.h"
#include "core/ucaps.h"

const char CharString::_null = 0;
const CharType String::_null = 0;

// The longest text a String or CharString can hold: its elements (with the
// terminator) must stay below the 2^31 bytes of one block.
static constexpr size_t MAX_TEXT_LENGTH = (0x7FFFFFFFu / sizeof(CharType)) - 1;

static _FORCE_INLINE_ bool is_digit(CharType c) { return c >= '0' && c <= '9'; }

// --- CharString -------------------------------------------------------------

bool CharString::operator<(const CharString& p_right) const {
    if (length() == 0) return p_right.length() != 0;
    const char* this_str = get_data();
    const char* that_str = p_right.get_data();
    while (true) {
        if (*that_str == 0 && *this_str == 0) return false;
        if (*this_str == 0) return true;
        if (*that_str == 0) return false;
        if (*this_str < *that_str) return true;
        if (*this_str > *that_str) return false;
        this_str++;
        that_str++;
    }
}

CharString& CharString::operator+=(char p_char) {
    const int lhs_len = length();
    if (resize(lhs_len + 2) != OK) return *this;
    char* dst = ptrw();
    dst[lhs_len] = p_char;
    dst[lhs_len + 1] = 0;
    return *this;
}

const char* CharString::get_data() const { return size() ? ptr() : &_null; }

CharString& CharString::operator=(const char* p_cstr) {
    copy_from(p_cstr);
    return *this;
}

void CharString::copy_from(const char* p_cstr) {
    size_t len = p_cstr ? strlen(p_cstr) : 0;
    if (len == 0) {
        resize(0);
        return;
    }
    ERR_FAIL_COND_MSG(len >= 0x7FFFFFFF, "Text too long.");
    if (resize(int(len) + 1) != OK) return;
    memcpy(ptrw(), p_cstr, len + 1);
}

// --- Construction and assignment ---------------------------------------------

void String::copy_from(const char* p_cstr) {
    size_t len = p_cstr ? strlen(p_cstr) : 0;
    if (len == 0) {
        resize(0);
        return;
    }
    ERR_FAIL_COND_MSG(len > MAX_TEXT_LENGTH, "Text too long.");
    if (resize(int(len) + 1) != OK) return;
    CharType* dst = ptrw();
    for (size_t i = 0; i <= len; i++) dst[i] = static_cast<signed char>(p_cstr[i]);
}

void String::copy_from(const CharType* p_cstr, int p_clip_to) {
    if (!p_cstr) {
        resize(0);
        return;
    }
    int len = 0;
    while ((p_clip_to < 0 || len < p_clip_to) && p_cstr[len] != 0) len++;
    if (len == 0) {
        resize(0);
        return;
    }
    copy_from_unchecked(p_cstr, len);
}

void String::copy_from(const CharType& p_char) {
    if (resize(2) != OK) return;
    CharType* dst = ptrw();
    dst[0] = p_char;
    dst[1] = 0;
}

void String::copy_from_unchecked(const CharType* p_char, int p_length) {
    if (resize(p_length + 1) != OK) return;
    CharType* dst = ptrw();
    memcpy(dst, p_char, size_t(p_length) * sizeof(CharType));
    dst[p_length] = 0;
}

String::String(const char* p_str) { copy_from(p_str); }
String::String(const CharType* p_str, int p_clip_to_len) { copy_from(p_str, p_clip_to_len); }
String::String(const StrRange& p_range) { copy_from(p_range.c_str, p_range.len); }

String& String::operator=(const char* p_str) {
    copy_from(p_str);
    return *this;
}

String& String::operator=(const CharType* p_str) {
    copy_from(p_str, -1);
    return *this;
}

String String::chr(CharType p_char) {
    CharType c[2] = {p_char, 0};
    return String(c);
}

const CharType* String::c_str() const { return size() ? _cowdata.ptr() : &_null; }

// --- Concatenation --------------------------------------------------------------

String String::operator+(const String& p_str) const {
    String res = *this;
    res += p_str;
    return res;
}

String String::operator+(CharType p_char) const {
    String res = *this;
    res += p_char;
    return res;
}

String& String::operator+=(const String& p_str) {
    if (empty()) {
        *this = p_str;
        return *this;
    }
    if (p_str.empty()) return *this;
    const int lhs_len = length();
    if (resize(lhs_len + p_str.size()) != OK) return *this;
    memcpy(ptrw() + lhs_len, p_str.c_str(), size_t(p_str.size()) * sizeof(CharType));
    return *this;
}

String& String::operator+=(const char* p_str) {
    size_t rhs_len = p_str ? strlen(p_str) : 0;
    if (rhs_len == 0) return *this;
    const int lhs_len = length();
    ERR_FAIL_COND_V_MSG(rhs_len > MAX_TEXT_LENGTH - size_t(lhs_len), *this, "Text too long.");
    if (resize(lhs_len + int(rhs_len) + 1) != OK) return *this;
    CharType* dst = ptrw() + lhs_len;
    for (size_t i = 0; i <= rhs_len; i++) dst[i] = static_cast<signed char>(p_str[i]);
    return *this;
}

String& String::operator+=(const CharType* p_str) {
    *this += String(p_str);
    return *this;
}

String& String::operator+=(CharType p_char) {
    const int lhs_len = length();
    if (resize(size() ? size() + 1 : 2) != OK) return *this;
    CharType* dst = ptrw();
    dst[lhs_len] = p_char;
    dst[lhs_len + 1] = 0;
    return *this;
}

String operator+(const char* p_chr, const String& p_str) {
    String tmp = p_chr;
    tmp += p_str;
    return tmp;
}

String operator+(CharType p_chr, const String& p_str) { return (String::chr(p_chr) + p_str); }

// --- Comparison -------------------------------------------------------------------

bool String::operator==(const String& p_str) const {
    if (length() != p_str.length()) return false;
    if (empty()) return true;
    return memcmp(c_str(), p_str.c_str(), size_t(length()) * sizeof(CharType)) == 0;
}

bool String::operator!=(const String& p_str) const { return !(*this == p_str); }

bool String::operator==(const char* p_str) const {
    size_t len = p_str ? strlen(p_str) : 0;
    if (len != size_t(length())) return false;
    const CharType* l = c_str();
    for (size_t i = 0; i < len; i++) {
        if (l[i] != static_cast<signed char>(p_str[i])) return false;
    }
    return true;
}

bool String::operator==(const CharType* p_str) const {
    int len = 0;
    if (p_str) {
        while (p_str[len]) len++;
    }
    if (len != length()) return false;
    return len == 0 || memcmp(c_str(), p_str, size_t(len) * sizeof(CharType)) == 0;
}

bool String::operator==(const StrRange& p_str_range) const {
    int len = p_str_range.len;
    if (len < 0) {
        len = 0;
        if (p_str_range.c_str) {
            while (p_str_range.c_str[len]) len++;
        }
    }
    if (len != length()) return false;
    return len == 0 || memcmp(c_str(), p_str_range.c_str, size_t(len) * sizeof(CharType)) == 0;
}

bool String::operator!=(const char* p_str) const { return !(*this == p_str); }
bool String::operator!=(const CharType* p_str) const { return !(*this == p_str); }

bool operator==(const char* p_chr, const String& p_str) { return p_str == p_chr; }

// The ordering walk shared by the three forms of <: the characters up to the
// first 0 of each side, the shorter prefix first.
template <class C>
static bool ordered_before(const CharType* p_this, const C* p_that) {
    while (true) {
        CharType that_c = static_cast<CharType>(p_that ? *p_that : 0);
        if (that_c == 0 && *p_this == 0) return false;
        if (*p_this == 0) return true;
        if (that_c == 0) return false;
        if (*p_this < that_c) return true;
        if (*p_this > that_c) return false;
        p_this++;
        p_that++;
    }
}

bool String::operator<(const CharType* p_str) const {
    if (empty()) return p_str && p_str[0] != 0;
    return ordered_before(c_str(), p_str);
}

bool String::operator<(const char* p_str) const {
    if (empty()) return p_str && p_str[0] != 0;
    return ordered_before(c_str(), reinterpret_cast<const signed char*>(p_str));
}

bool String::operator<(const String& p_str) const { return operator<(p_str.c_str()); }

bool String::operator<=(const String& p_str) const { return (*this < p_str) || (*this == p_str); }

template <bool NOCASE>
static signed char compare_walk(const CharType* p_this, const CharType* p_that) {
    while (true) {
        if (*p_that == 0 && *p_this == 0) return 0;
        if (*p_this == 0) return -1;
        if (*p_that == 0) return 1;
        CharType a = NOCASE ? String::char_uppercase(*p_this) : *p_this;
        CharType b = NOCASE ? String::char_uppercase(*p_that) : *p_that;
        if (a < b) return -1;
        if (a > b) return 1;
        p_this++;
        p_that++;
    }
}

signed char String::casecmp_to(const String& p_str) const {
    if (empty() && p_str.empty()) return 0;
    if (empty()) return -1;
    if (p_str.empty()) return 1;
    return compare_walk<false>(c_str(), p_str.c_str());
}

signed char String::nocasecmp_to(const String& p_str) const {
    if (empty() && p_str.empty()) return 0;
    if (empty()) return -1;
    if (p_str.empty()) return 1;
    return compare_walk<true>(c_str(), p_str.c_str());
}

signed char String::naturalnocasecmp_to(const String& p_str) const {
    const CharType* this_str = c_str();
    const CharType* that_str = p_str.c_str();

    // Names that start with a dot come first.
    while (*this_str == '.' || *that_str == '.') {
        if (*this_str++ != '.') return 1;
        if (*that_str++ != '.') return -1;
        if (!*that_str) return 1;
        if (!*this_str) return -1;
    }

    while (*this_str) {
        if (!*that_str) return 1;
        if (is_digit(*this_str)) {
            if (!is_digit(*that_str)) return -1;

            // Compare the numbers' values: digit runs without their leading zeros,
            // the longer run being the larger number.
            const CharType* this_end = this_str;
            const CharType* that_end = that_str;
            while (is_digit(*this_end)) this_end++;
            while (is_digit(*that_end)) that_end++;
            while (this_str < this_end && *this_str == '0') this_str++;
            while (that_str < that_end && *that_str == '0') that_str++;
            if (this_end - this_str < that_end - that_str) return -1;
            if (this_end - this_str > that_end - that_str) return 1;
            for (; this_str < this_end; this_str++, that_str++) {
                if (*this_str < *that_str) return -1;
                if (*this_str > *that_str) return 1;
            }
            continue;
        }
        if (is_digit(*that_str)) return 1;
        CharType a = char_uppercase(*this_str);
        CharType b = char_uppercase(*that_str);
        if (a < b) return -1;
        if (a > b) return 1;
        this_str++;
        that_str++;
    }
    return *that_str ? -1 : 0;
}

// --- Case ---------------------------------------------------------------------------

static CharType find_in_table(const CharType (*p_table)[2], int p_rows, CharType p_char) {
    int low = 0;
    int high = p_rows - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        if (p_char < p_table[middle][0]) {
            high = middle - 1;
        } else if (p_char > p_table[middle][0]) {
            low = middle + 1;
        } else {
            return p_table[middle][1];
        }
    }
    return p_char;
}

CharType String::char_uppercase(CharType p_char) {
    return find_in_table(caps_table, int(ARRAY_SIZE(caps_table)), p_char);
}

CharType String::char_lowercase(CharType p_char) {
    return find_in_table(reverse_caps_table, int(ARRAY_SIZE(reverse_caps_table)), p_char);
}

// A share of the receiver, made private only once a character changes.
template <CharType (*MAP)(CharType)>
static String map_case(const String& p_str) {
    String result = p_str;
    const int n = p_str.size();
    const CharType* src = p_str.ptr();
    for (int i = 0; i < n; i++) {
        CharType mapped = MAP(src[i]);
        if (mapped != src[i]) result.ptrw()[i] = mapped;
    }
    return result;
}

String String::to_upper() const { return map_case<String::char_uppercase>(*this); }
String String::to_lower() const { return map_case<String::char_lowercase>(*this); }

// --- Hashing ----------------------------------------------------------------------------

static constexpr uint32_t DJB2_SEED = 5381;

uint32_t String::hash(const CharType* p_cstr) {
    uint32_t hashv = DJB2_SEED;
    if (!p_cstr) return hashv;
    for (uint32_t c; (c = uint32_t(*p_cstr++)) != 0;) hashv = ((hashv << 5) + hashv) + c;
    return hashv;
}

uint32_t String::hash(const CharType* p_cstr, int p_len) {
    uint32_t hashv = DJB2_SEED;
    for (int i = 0; i < p_len; i++) hashv = ((hashv << 5) + hashv) + uint32_t(p_cstr[i]);
    return hashv;
}

uint32_t String::hash(const char* p_cstr) {
    uint32_t hashv = DJB2_SEED;
    if (!p_cstr) return hashv;
    for (int32_t c; (c = static_cast<signed char>(*p_cstr++)) != 0;) hashv = ((hashv << 5) + hashv) + uint32_t(c);
    return hashv;
}

uint32_t String::hash(const char* p_cstr, int p_len) {
    uint32_t hashv = DJB2_SEED;
    for (int i = 0; i < p_len; i++) hashv = ((hashv << 5) + hashv) + uint32_t(int32_t(static_cast<signed char>(p_cstr[i])));
    return hashv;
}

uint32_t String::hash() const { return hash(c_str()); }

uint64_t String::hash64() const {
    uint64_t hashv = DJB2_SEED;
    for (const CharType* chr = c_str(); *chr; chr++) hashv = ((hashv << 5) + hashv) + uint64_t(int64_t(*chr));
    return hashv;
}

// --- 8-bit conversions ----------------------------------------------------------------------

CharString String::ascii(bool p_allow_extended) const {
    (void)p_allow_extended; // every character is cut to its low 8 bits either way
    CharString cs;
    if (empty()) return cs;
    if (cs.resize(size()) != OK) return cs;
    char* dst = cs.ptrw();
    const CharType* src = ptr();
    for (int i = 0; i < size(); i++) dst[i] = static_cast<char>(src[i]);
    return cs;
}
