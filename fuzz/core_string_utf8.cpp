// Decodes outside bytes as UTF-8 (with and without carriage-return skipping)
// and checks that whatever decodes cleanly encodes back to a text that
// decodes to the same characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/print_output.h"
#include "core/print_string.h"
#include "core/ustring.h"

static void silent(const char*) {}
static void silent_error(const char*, const char*, int, const char*, const char*, ErrorHandlerType) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);

    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool skip_cr : {false, true}) {
        String s;
        if (s.parse_utf8(bytes.data(), int(bytes.size()), skip_cr)) continue;
        // Surrogates are let through when decoding but have no UTF-8 form of their own.
        bool has_surrogate = false;
        for (int i = 0; i < s.length(); i++) has_surrogate |= (s[i] >= 0xD800 && s[i] <= 0xDFFF);
        if (has_surrogate) continue;
        CharString encoded = s.utf8();
        String again;
        if (again.parse_utf8(encoded.get_data(), encoded.length()) || !(again == s)) abort();
    }
    String::utf8(bytes.c_str()).ascii();
    _set_print_output(nullptr);
    return 0;
}
