#pragma once

// String: the engine's text, a copy-on-write array of 32-bit characters with
// a terminating zero. CharString: 8-bit text, zero-terminated the same way,
// the form in which text goes to the operating system and the loggers.
//
// 8-bit text becomes String one byte per character with the byte taken as a
// signed value, so bytes 0x80 to 0xFF become the characters -128 to -1. Only
// parse_utf8 decodes UTF-8. Comparisons with 8-bit text and the 8-bit hashes
// read bytes the same signed way, so they agree with that conversion.

#include "core/cowdata.h"
#include "core/typedefs.h"
#include "core/vector.h"

class Array;
class Variant;

class CharString {
    CowData<char> _cowdata;
    static const char _null;

public:
    _FORCE_INLINE_ char* ptrw() { return _cowdata.writable_ptr(); }
    _FORCE_INLINE_ const char* ptr() const { return _cowdata.ptr(); }
    _FORCE_INLINE_ int size() const { return _cowdata.size(); }
    Error resize(int p_size) { return _cowdata.resize(p_size); }

    _FORCE_INLINE_ char get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, const char& p_elem) { _cowdata.set(p_index, p_elem); }
    _FORCE_INLINE_ const char& operator[](int p_index) const { return _cowdata.get(p_index); }

    _FORCE_INLINE_ CharString() {}
    _FORCE_INLINE_ CharString(const CharString& p_str) { _cowdata._ref(p_str._cowdata); }
    _FORCE_INLINE_ CharString(const char* p_cstr) { copy_from(p_cstr); }
    _FORCE_INLINE_ CharString& operator=(const CharString& p_str) {
        _cowdata._ref(p_str._cowdata);
        return *this;
    }
    CharString& operator=(const char* p_cstr);
    bool operator<(const CharString& p_right) const;
    CharString& operator+=(char p_char);

    // Bytes before the terminator.
    int length() const { return size() ? size() - 1 : 0; }
    // Never null: the empty text for an empty CharString.
    const char* get_data() const;
    operator const char*() const { return get_data(); }

protected:
    void copy_from(const char* p_cstr);
};

// A run of characters; a negative length means: up to the first 0.
struct StrRange {
    const CharType* c_str;
    int len;

    StrRange(const CharType* p_c_str = nullptr, int p_len = 0) : c_str(p_c_str), len(p_len) {}
};

class String {
    CowData<CharType> _cowdata;
    static const CharType _null;

    void copy_from(const char* p_cstr);
    void copy_from(const CharType* p_cstr, int p_clip_to);
    void copy_from(const CharType& p_char);
    void copy_from_unchecked(const CharType* p_char, int p_length);
    bool _base_is_subsequence_of(const String& p_string, bool p_case_insensitive) const;
    int _count(const String& p_string, int p_from, int p_to, bool p_case_insensitive) const;

public:
    enum { npos = -1 };

    // --- Storage -----------------------------------------------------------

    _FORCE_INLINE_ CharType* ptrw() { return _cowdata.writable_ptr(); }
    _FORCE_INLINE_ CharType* writable_ptr() { return _cowdata.writable_ptr(); }
    _FORCE_INLINE_ const CharType* ptr() const { return _cowdata.ptr(); }

    void remove(int p_index) { _cowdata.remove(p_index); }
    _FORCE_INLINE_ void clear() { resize(0); }

    _FORCE_INLINE_ CharType get(int p_index) const { return _cowdata.get(p_index); }
    _FORCE_INLINE_ void set(int p_index, const CharType& p_elem) { _cowdata.set(p_index, p_elem); }
    // Element count, the terminator included (0 when empty).
    _FORCE_INLINE_ int size() const { return _cowdata.size(); }
    Error resize(int p_size) { return _cowdata.resize(p_size); }

    _FORCE_INLINE_ const CharType& operator[](int p_index) const {
        if (unlikely(p_index == _cowdata.size())) return _null;
        return _cowdata.get(p_index);
    }

    // Characters before the terminator.
    _FORCE_INLINE_ int length() const {
        int s = size();
        return s ? (s - 1) : 0;
    }
    _FORCE_INLINE_ bool empty() const { return length() == 0; }

    // Never null: the empty text for an empty String.
    const CharType* c_str() const;

    // --- Comparison --------------------------------------------------------

    bool operator==(const String& p_str) const;
    bool operator!=(const String& p_str) const;
    bool operator==(const char* p_str) const;
    bool operator==(const CharType* p_str) const;
    bool operator==(const StrRange& p_str_range) const;
    bool operator!=(const char* p_str) const;
    bool operator!=(const CharType* p_str) const;

    bool operator<(const CharType* p_str) const;
    bool operator<(const char* p_str) const;
    bool operator<(const String& p_str) const;
    bool operator<=(const String& p_str) const;

    signed char casecmp_to(const String& p_str) const;
    signed char nocasecmp_to(const String& p_str) const;
    signed char naturalnocasecmp_to(const String& p_str) const;

    // --- Concatenation -----------------------------------------------------

    String operator+(const String& p_str) const;
    String operator+(CharType p_char) const;
    String& operator+=(const String& p_str);
    String& operator+=(CharType p_char);
    String& operator+=(const char* p_str);
    String& operator+=(const CharType* p_str);

    String& operator=(const char* p_str);
    String& operator=(const CharType* p_str);

    // --- Search, slicing and splitting ---------------------------------------

    int find(const String& p_str, int p_from = 0) const;
    int find(const char* p_str, int p_from = 0) const;
    int find_char(const CharType& p_char, int p_from = 0) const;
    int find_last(const String& p_str) const;
    int findn(const String& p_str, int p_from = 0) const;
    int rfind(const String& p_str, int p_from = -1) const;
    int rfindn(const String& p_str, int p_from = -1) const;
    int findmk(const Vector<String>& p_keys, int p_from = 0, int* r_key = nullptr) const;
    bool match(const String& p_wildcard) const;
    bool matchn(const String& p_wildcard) const;
    bool begins_with(const String& p_string) const;
    bool begins_with(const char* p_string) const;
    bool ends_with(const String& p_string) const;
    bool is_enclosed_in(const String& p_string) const;
    bool is_subsequence_of(const String& p_string) const;
    bool is_subsequence_ofi(const String& p_string) const;
    int count(const String& p_string, int p_from = 0, int p_to = 0) const;
    int countn(const String& p_string, int p_from = 0, int p_to = 0) const;

    String substr(int p_from, int p_chars = -1) const;
    String left(int p_pos) const;
    String right(int p_pos) const;

    String get_slice(const String& p_splitter, int p_slice) const;
    String get_slicec(CharType p_splitter, int p_slice) const;
    int get_slice_count(const String& p_splitter) const;

    Vector<String> split(const String& p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
    Vector<String> rsplit(const String& p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
    Vector<String> split_spaces() const;
    Vector<String> bigrams() const;
    float similarity(const String& p_string) const;

    // The character at p_idx; an index outside the text is reported and gives 0.
    CharType ord_at(int p_idx) const;

    // --- Numbers -------------------------------------------------------------

    Vector<float> split_floats(const String& p_splitter, bool p_allow_empty = true) const;
    Vector<float> split_floats_mk(const Vector<String>& p_splitters, bool p_allow_empty = true) const;
    Vector<int> split_ints(const String& p_splitter, bool p_allow_empty = true) const;
    Vector<int> split_ints_mk(const Vector<String>& p_splitters, bool p_allow_empty = true) const;

    static String num(double p_num, int p_decimals = -1);
    static String num_scientific(double p_num);
    static String num_real(double p_num);
    static String num_int64(int64_t p_num, int base = 10, bool capitalize_hex = false);
    static String num_uint64(uint64_t p_num, int base = 10, bool capitalize_hex = false);
    static String chr(CharType p_char);
    static String humanize_size(uint64_t p_size);

    String pad_decimals(int p_digits) const;
    String pad_zeros(int p_digits) const;

    bool is_numeric() const;
    bool is_valid_integer() const;
    bool is_valid_float() const;
    bool is_valid_hex_number(bool p_with_prefix) const;

    double to_double() const;
    float to_float() const;
    int to_int() const;
    int64_t to_int64() const;
    int hex_to_int(bool p_with_prefix = true) const;
    int64_t hex_to_int64(bool p_with_prefix = true) const;
    int64_t bin_to_int64(bool p_with_prefix = true) const;

    static int to_int(const char* p_str, int p_len = -1);
    static int64_t to_int(const CharType* p_str, int p_len = -1);
    static double to_double(const char* p_str);
    static double to_double(const CharType* p_str, const CharType** r_end = nullptr);

    // --- Case ------------------------------------------------------------------

    static CharType char_uppercase(CharType p_char);
    static CharType char_lowercase(CharType p_char);
    String to_upper() const;
    String to_lower() const;

    // --- Hashing (djb2, wrapping) ---------------------------------------------

    static uint32_t hash(const CharType* p_cstr, int p_len);
    static uint32_t hash(const CharType* p_cstr);
    static uint32_t hash(const char* p_cstr, int p_len);
    static uint32_t hash(const char* p_cstr);
    uint32_t hash() const;
    uint64_t hash64() const;

    // --- Conversion --------------------------------------------------------------

    CharString ascii(bool p_allow_extended = false) const;
    CharString utf8() const;
    // False on success, true on failure (after printing "Unicode error: " and the reason).
    bool parse_utf8(const char* p_utf8, int p_len = -1, bool p_skip_cr = false);
    static String utf8(const char* p_utf8, int p_len = -1);

    // --- Escaping, encoding and digests (ustring_escape.cpp) ------------------
    String c_escape() const;
    String c_escape_multiline() const;
    String c_unescape() const;
    String json_escape() const;
    String xml_escape(bool p_escape_quotes = false) const;
    String xml_unescape() const;
    String percent_encode() const;
    String percent_decode() const;
    String http_escape() const;
    String http_unescape() const;
    String strip_escapes() const;
    static String hex_encode_buffer(const uint8_t* p_buffer, int p_len);
    static String md5(const uint8_t* p_md5);
    String md5_text() const;
    String sha1_text() const;
    String sha256_text() const;
    Vector<uint8_t> md5_buffer() const;
    Vector<uint8_t> sha1_buffer() const;
    Vector<uint8_t> sha256_buffer() const;
    String property_name_encode() const;
    String quote(const String& p_quotechar = "\"") const;
    String unquote() const;
    bool is_quoted() const;

    // --- Formatting and text transforms (ustring_transform.cpp) ---------------
    String replace(const String& p_key, const String& p_with) const;
    String replace(const char* p_key, const char* p_with) const;
    String replace_first(const String& p_key, const String& p_with) const;
    String replacen(const String& p_key, const String& p_with) const;
    String strip_edges(bool p_left = true, bool p_right = true) const;
    String lstrip(const String& p_chars) const;
    String rstrip(const String& p_chars) const;
    String trim_prefix(const String& p_prefix) const;
    String trim_suffix(const String& p_suffix) const;
    String lpad(int p_min_length, const String& p_character = " ") const;
    String rpad(int p_min_length, const String& p_character = " ") const;
    String repeat(int p_count) const;
    String insert(int p_at_pos, const String& p_string) const;
    void erase(int p_pos, int p_chars);
    String join(const Vector<String>& p_parts) const;
    String camelcase_to_underscore(bool p_lowercase = true) const;
    String capitalize() const;
    String indent(const String& p_prefix) const;
    String dedent() const;
    String word_wrap(int p_chars_per_line) const;
    bool is_valid_identifier() const;
    String validate_identifier() const;

    // --- Path strings (ustring_path.cpp) --------------------------------------
    static const String invalid_node_name_characters;
    String get_base_dir() const;
    String get_file() const;
    String get_basename() const;
    String get_extension() const;
    String plus_file(const String& p_file) const;
    String simplify_path() const;
    String path_to(const String& p_path) const;
    String path_to_file(const String& p_path) const;
    bool is_abs_path() const;
    bool is_rel_path() const;
    bool is_resource_file() const;
    bool is_network_share_path() const;
    Error parse_url(String& r_scheme, String& r_host, int& r_port, String& r_path) const;
    String validate_node_name() const;
    bool is_valid_filename() const;
    bool is_valid_ip_address() const;

    // --- Placeholder formatting (ustring_format.cpp) --------------------------
    // Replaces placeholders by values: `p_values` is an Array (by index, or of
    // [key, value] pairs) or a Dictionary (by key); each "_" of the
    // placeholder stands for the key or index.
    String format(const Variant& p_values, const String& p_placeholder = "{_}") const;
    // Whether the text is an HTML colour code: an optional "#" and exactly 6
    // or 8 hexadecimal digits.
    bool is_valid_html_color() const;

    // --- Printf-style formatting (ustring_sprintf.cpp) -----------------------
    // Formats this string with the values in order. *r_error is true until
    // the whole format was used with every value; on a fault the result is
    // the fault's message instead of the text.
    String sprintf(const Array& p_values, bool* r_error) const;

    // --- Construction --------------------------------------------------------------

    _FORCE_INLINE_ String() {}
    _FORCE_INLINE_ String(const String& p_str) { _cowdata._ref(p_str._cowdata); }
    _FORCE_INLINE_ String(String&& p_str) noexcept : _cowdata(std::move(p_str._cowdata)) {}
    String& operator=(const String& p_str) {
        _cowdata._ref(p_str._cowdata);
        return *this;
    }
    String& operator=(String&& p_str) noexcept {
        _cowdata = std::move(p_str._cowdata);
        return *this;
    }

    String(const char* p_str);
    String(const CharType* p_str, int p_clip_to_len = -1);
    String(const StrRange& p_range);
};

bool operator==(const char* p_chr, const String& p_str);

String operator+(const char* p_chr, const String& p_str);
String operator+(CharType p_chr, const String& p_str);

String itos(int64_t p_val);
String uitos(uint64_t p_val);
String rtos(double p_val);
String rtoss(double p_val); // scientific form

double built_in_strtod(const CharType* p_string, const CharType** r_end = nullptr);
double built_in_strtod(const char* p_string, const char** r_end = nullptr);

// The word (a run of symbol or of non-symbol characters) around a column, for
// text editing; false when the column stands on a blank inside the text.
bool select_word(const String& p_s, int p_col, int& r_beg, int& r_end);
// Printable ASCII punctuation except "_", plus tab and space.
bool is_symbol(CharType c);

struct NoCaseComparator {
    bool operator()(const String& p_a, const String& p_b) const { return p_a.nocasecmp_to(p_b) < 0; }
};

struct NaturalNoCaseComparator {
    bool operator()(const String& p_a, const String& p_b) const { return p_a.naturalnocasecmp_to(p_b) < 0; }
};
