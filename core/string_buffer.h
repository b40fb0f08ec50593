#pragma once

// A text builder that keeps its first SHORT_LEN characters inside itself
// and spills into a heap String beyond that, so short tokens cost no
// allocation until they become a String.

#include "core/ustring.h"

template <int SHORT_LEN = 64> class StringBuffer {
    CharType short_buffer[SHORT_LEN + 1];
    String buffer;
    int string_length = 0;

    bool spilled() const { return string_length > SHORT_LEN; }

public:
    StringBuffer() { short_buffer[0] = 0; }

    StringBuffer& append(CharType p_char) {
        if (string_length < SHORT_LEN) {
            short_buffer[string_length] = p_char;
        } else {
            if (string_length == SHORT_LEN) {
                buffer = String();
                buffer.resize(SHORT_LEN * 2 + 1);
                CharType* w = buffer.ptrw();
                for (int i = 0; i < SHORT_LEN; i++) w[i] = short_buffer[i];
            } else if (string_length + 1 >= buffer.size()) {
                // Doubling keeps appends amortised constant.
                buffer.resize(buffer.size() * 2);
            }
            buffer.ptrw()[string_length] = p_char;
        }
        string_length++;
        return *this;
    }

    StringBuffer& operator+=(CharType p_char) { return append(p_char); }

    int length() const { return string_length; }
    void clear() { string_length = 0; }

    CharType operator[](int p_index) const { return spilled() ? buffer[p_index] : short_buffer[p_index]; }

    // The text so far; a character 0 inside it is kept.
    String as_string() const {
        String out;
        if (string_length == 0) return out;
        out.resize(string_length + 1);
        CharType* w = out.ptrw();
        const CharType* src = spilled() ? buffer.c_str() : short_buffer;
        for (int i = 0; i < string_length; i++) w[i] = src[i];
        w[string_length] = 0;
        return out;
    }

    operator String() const { return as_string(); }
};
