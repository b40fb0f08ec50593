#pragma once

// Collects the pieces of a long text (Strings and 8-bit C strings) and joins
// them once, with a single allocation, when the text is asked for. C-string
// pieces are kept by pointer: they must stay valid and unchanged until the
// last as_string().

#include "core/ustring.h"
#include "core/vector.h"

#include <cstdint>

class StringBuilder {
    uint32_t string_length = 0;
    Vector<String> strings;
    Vector<const char*> c_strings;
    // One entry per piece in append order: -1 for a String piece, otherwise
    // the byte length of a C-string piece as measured when it was appended.
    Vector<int32_t> appended_strings;

public:
    StringBuilder& append(const String& p_string);
    StringBuilder& append(const char* p_cstring);

    StringBuilder& operator+(const String& p_string) { return append(p_string); }
    StringBuilder& operator+(const char* p_cstring) { return append(p_cstring); }
    void operator+=(const String& p_string) { append(p_string); }
    void operator+=(const char* p_cstring) { append(p_cstring); }

    int num_strings_appended() const { return appended_strings.size(); }
    uint32_t get_string_length() const { return string_length; }
    // The kind entries in append order (see appended_strings).
    const Vector<int32_t>& get_part_kinds() const { return appended_strings; }

    String as_string() const;
    operator String() const { return as_string(); }

    StringBuilder() = default;
};
