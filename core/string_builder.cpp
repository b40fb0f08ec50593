#include "core/string_builder.h"

#include "core/error_macros.h"
#include "core/os/memory.h"

#include <climits>
#include <cstring>

// Each append records its piece and its kind together or not at all, so a
// failed append leaves the builder as it was.

StringBuilder& StringBuilder::append(const String& p_string) {
    if (p_string.empty()) return *this;
    const uint32_t len = uint32_t(p_string.length());
    ERR_FAIL_COND_V_MSG(uint64_t(string_length) + len > uint64_t(INT_MAX), *this, "Text too long.");
    if (strings.push_back(p_string)) return *this;
    if (appended_strings.push_back(-1)) {
        strings.resize(strings.size() - 1);
        return *this;
    }
    string_length += len;
    return *this;
}

StringBuilder& StringBuilder::append(const char* p_cstring) {
    ERR_FAIL_NULL_V(p_cstring, *this);
    const size_t len = strlen(p_cstring);
    ERR_FAIL_COND_V_MSG(uint64_t(string_length) + len > uint64_t(INT_MAX), *this, "Text too long.");
    if (c_strings.push_back(p_cstring)) return *this;
    if (appended_strings.push_back(int32_t(len))) {
        c_strings.resize(c_strings.size() - 1);
        return *this;
    }
    string_length += uint32_t(len);
    return *this;
}

String StringBuilder::as_string() const {
    if (string_length == 0) return String();

    CharType* buffer = memnew_arr_template<CharType>(string_length);
    ERR_FAIL_NULL_V(buffer, String());

    int current_position = 0;
    int string_elem = 0;
    int c_string_elem = 0;
    for (int i = 0; i < appended_strings.size(); i++) {
        if (appended_strings[i] == -1) {
            const String& s = strings[string_elem++];
            memcpy(buffer + current_position, s.ptr(), s.length() * sizeof(CharType));
            current_position += s.length();
        } else {
            const char* s = c_strings[c_string_elem++];
            // Bytes widen as signed values, as String's 8-bit conversion does.
            for (int32_t j = 0; j < appended_strings[i]; j++) buffer[current_position + j] = CharType(s[j]);
            current_position += appended_strings[i];
        }
    }

    // Stops early at a zero character inside a piece.
    String final_string = String(buffer, int(string_length));
    memdelete_arr(buffer);
    return final_string;
}
