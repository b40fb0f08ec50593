// String: replacement, stripping, padding, repetition, insertion and erasure,
// joining, identifier-to-words conversion, line transforms and identifier
// checks. All but erase() return a new String; a result equal to the
// receiver shares its buffer.

#include "core/error_macros.h"
#include "core/ustring.h"

namespace {

bool is_ascii_upper(CharType c) {
    return c >= 'A' && c <= 'Z';
}
bool is_ascii_lower(CharType c) {
    return c >= 'a' && c <= 'z';
}
bool is_ascii_digit(CharType c) {
    return c >= '0' && c <= '9';
}
bool is_identifier_char(CharType c) {
    return is_ascii_upper(c) || is_ascii_lower(c) || is_ascii_digit(c) || c == '_';
}

// Occurrences do not overlap, and replaced text is never searched again.
String replace_all(const String& p_text, const String& p_key, const String& p_with, bool p_nocase) {
    if (p_key.empty()) return p_text;
    String result;
    int search_from = 0;
    int found;
    const int key_len = p_key.length();
    while ((found = p_nocase ? p_text.findn(p_key, search_from) : p_text.find(p_key, search_from)) >= 0) {
        result += p_text.substr(search_from, found - search_from);
        result += p_with;
        search_from = found + key_len;
    }
    if (search_from == 0) return p_text;
    result += p_text.substr(search_from, p_text.length() - search_from);
    return result;
}

} // namespace

String String::replace(const String& p_key, const String& p_with) const {
    return replace_all(*this, p_key, p_with, false);
}

String String::replace(const char* p_key, const char* p_with) const {
    // The 8-bit search reports an empty key as found, so test it first.
    if (!p_key || !p_key[0]) return *this;
    return replace_all(*this, String(p_key), String(p_with), false);
}

String String::replacen(const String& p_key, const String& p_with) const {
    return replace_all(*this, p_key, p_with, true);
}

String String::replace_first(const String& p_key, const String& p_with) const {
    if (p_key.empty()) return *this;
    int pos = find(p_key);
    if (pos < 0) return *this;
    return substr(0, pos) + p_with + substr(pos + p_key.length(), length());
}

String String::strip_edges(bool p_left, bool p_right) const {
    const int len = length();
    const CharType* s = ptr();
    int beg = 0;
    int end = len;
    if (p_left) {
        while (beg < len && s[beg] <= 32) beg++;
    }
    if (p_right) {
        while (end > 0 && s[end - 1] <= 32) end--;
    }
    if (beg == 0 && end == len) return *this;
    if (beg >= end) return String();
    return substr(beg, end - beg);
}

String String::lstrip(const String& p_chars) const {
    const int len = length();
    int beg = 0;
    while (beg < len && p_chars.find_char(ptr()[beg]) != -1) beg++;
    if (beg == 0) return *this;
    return substr(beg, len - beg);
}

String String::rstrip(const String& p_chars) const {
    const int len = length();
    int end = len;
    while (end > 0 && p_chars.find_char(ptr()[end - 1]) != -1) end--;
    if (end == len) return *this;
    return substr(0, end);
}

String String::trim_prefix(const String& p_prefix) const {
    if (!p_prefix.empty() && begins_with(p_prefix)) return substr(p_prefix.length(), length() - p_prefix.length());
    return *this;
}

String String::trim_suffix(const String& p_suffix) const {
    if (!p_suffix.empty() && ends_with(p_suffix)) return substr(0, length() - p_suffix.length());
    return *this;
}

// One whole copy of the pad per missing character, so a longer pad makes the
// result longer than the minimum.
// Compared before subtracting: a width near INT_MIN would wrap the difference.
String String::lpad(int p_min_length, const String& p_character) const {
    if (p_min_length <= length()) return *this;
    return p_character.repeat(p_min_length - length()) + *this;
}

String String::rpad(int p_min_length, const String& p_character) const {
    if (p_min_length <= length()) return *this;
    return *this + p_character.repeat(p_min_length - length());
}

String String::repeat(int p_count) const {
    ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
    const int len = length();
    if (p_count == 0 || len == 0) return String();
    // The product must stay within the 32-bit size of the character block;
    // refuse before allocating anything.
    const int64_t total = int64_t(len) * int64_t(p_count);
    ERR_FAIL_COND_V_MSG(total >= (int64_t(1) << 31) - 1, "", "Repeated text would be too long.");
    String result;
    if (result.resize(int(total) + 1) != OK) return String();
    CharType* w = result.writable_ptr();
    const CharType* src = ptr();
    for (int c = 0; c < p_count; c++) {
        for (int i = 0; i < len; i++) w[int64_t(c) * len + i] = src[i];
    }
    w[total] = 0;
    return result;
}

String String::insert(int p_at_pos, const String& p_string) const {
    if (p_at_pos < 0) return *this;
    if (p_at_pos > length()) p_at_pos = length();
    String pre = p_at_pos > 0 ? substr(0, p_at_pos) : String();
    String post = p_at_pos < length() ? substr(p_at_pos, length() - p_at_pos) : String();
    return pre + p_string + post;
}

void String::erase(int p_pos, int p_chars) {
    // A negative count erases nothing; it must not repeat text.
    if (p_chars < 0) p_chars = 0;
    const int len = length();
    String head = p_pos <= 0 ? String() : (p_pos >= len ? *this : substr(0, p_pos));
    const int64_t tail_from = int64_t(p_pos) + p_chars;
    String tail = (tail_from >= 0 && tail_from < len) ? substr(int(tail_from), len - int(tail_from)) : String();
    *this = head + tail;
}

String String::join(const Vector<String>& parts) const {
    String ret;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) ret += *this;
        ret += parts[i];
    }
    return ret;
}

String String::camelcase_to_underscore(bool lowercase) const {
    const CharType* cstr = ptr();
    const int len = length();
    // Characters past the text (the terminator included) are neither
    // letters nor digits.
    auto at = [&](int i) -> CharType { return i < len ? cstr[i] : 0; };

    String new_string;
    int start_index = 0;
    for (int i = 1; i <= len; i++) {
        const CharType cur = at(i);
        const CharType prev = at(i - 1);
        const CharType next = at(i + 1);
        const CharType next2 = at(i + 2);

        const bool acronym_start = is_ascii_upper(cur) && !is_ascii_upper(prev) && !is_ascii_digit(prev);
        const bool acronym_end =
                is_ascii_upper(prev) && is_ascii_upper(cur) && is_ascii_lower(next) && is_ascii_lower(next2);
        const bool number_start = is_ascii_digit(cur) && !is_ascii_digit(prev);
        const bool number_end =
                !is_ascii_digit(cur) && is_ascii_digit(prev) && (is_ascii_lower(next) || is_ascii_digit(next));

        if (acronym_start || acronym_end || number_start || number_end) {
            new_string += substr(start_index, i - start_index) + "_";
            start_index = i;
        }
    }
    new_string += substr(start_index, len - start_index);
    return lowercase ? new_string.to_lower() : new_string;
}

String String::capitalize() const {
    String aux = camelcase_to_underscore(true).replace("_", " ").strip_edges();
    if (aux.empty()) return String();
    String cap;
    const int words = aux.get_slice_count(" ");
    for (int i = 0; i < words; i++) {
        String slice = aux.get_slicec(' ', i);
        if (slice.length() == 0) continue;
        slice.set(0, char_uppercase(slice[0]));
        if (i > 0) cap += " ";
        cap += slice;
    }
    return cap;
}

String String::indent(const String& p_prefix) const {
    String new_string;
    int line_start = 0;
    const int len = length();
    for (int i = 0; i < len; i++) {
        if (ptr()[i] != '\n') continue;
        if (i == line_start) {
            new_string += "\n"; // empty lines stay unprefixed
        } else {
            new_string += p_prefix + substr(line_start, i - line_start + 1);
        }
        line_start = i + 1;
    }
    if (line_start != len) new_string += p_prefix + substr(line_start, len - line_start);
    return new_string;
}

String String::dedent() const {
    String new_string;
    String indent;
    bool has_indent = false;
    bool has_text = false;
    int line_start = 0;
    int indent_stop = -1;
    const int len = length();

    for (int i = 0; i < len; i++) {
        const CharType c = ptr()[i];
        if (c == '\n') {
            if (has_text) new_string += substr(indent_stop, i - indent_stop);
            new_string += "\n";
            has_text = false;
            line_start = i + 1;
            indent_stop = -1;
        } else if (!has_text) {
            if (c > 32) {
                has_text = true;
                if (!has_indent) {
                    // The indentation is the first text line's leading blanks.
                    has_indent = true;
                    indent = substr(line_start, i - line_start);
                    indent_stop = i;
                }
            }
            if (has_indent && indent_stop < 0) {
                const int column = i - line_start;
                if (column >= indent.length() || c != indent[column]) indent_stop = i;
            }
        }
    }
    if (has_text) new_string += substr(indent_stop, len - indent_stop);
    return new_string;
}

String String::word_wrap(int p_chars_per_line) const {
    String ret;
    int line_start = 0;
    int line_end = 0; // last character of the last complete word on the line
    int word_start = 0; // -1 after a blank until the next word begins
    int word_length = 0;
    const int len = length();

    for (int i = 0; i < len; i++) {
        const CharType c = ptr()[i];
        if (c == '\n') {
            ret += substr(line_start, i - line_start + 1);
            line_start = i + 1;
            line_end = line_start;
            word_start = line_start;
            word_length = 0;
        } else if (c == ' ' || c == '\t') {
            if (word_length > 0) {
                line_end = i - 1;
                word_start = -1;
                word_length = 0;
            }
        } else {
            if (word_start == -1) word_start = i;
            word_length += 1;
            if (word_length > p_chars_per_line) {
                // The word alone is too long: break inside it.
                ret += substr(line_start, i - line_start);
                ret += "\n";
                line_start = i;
                line_end = i;
                word_start = i;
                word_length = 1;
            } else if (i - line_start + 1 > p_chars_per_line) {
                ret += substr(line_start, line_end - line_start + 1);
                ret += "\n";
                line_start = word_start;
                line_end = line_start;
            }
        }
    }
    if (line_start < len) ret += substr(line_start, len - line_start);
    return ret;
}

bool String::is_valid_identifier() const {
    const int len = length();
    if (len == 0) return false;
    const CharType* str = ptr();
    if (is_ascii_digit(str[0])) return false;
    for (int i = 0; i < len; i++) {
        if (!is_identifier_char(str[i])) return false;
    }
    return true;
}

String String::validate_identifier() const {
    if (empty()) return "_";
    String result = *this;
    CharType* w = result.writable_ptr();
    const int len = result.length();
    if (is_ascii_digit(w[0])) w[0] = '_';
    for (int i = 0; i < len; i++) {
        if (!is_identifier_char(w[i])) w[i] = '_';
    }
    return result;
}
