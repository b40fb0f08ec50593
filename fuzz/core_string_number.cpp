// Runs every number parser and check over outside text (read as UTF-8, and
// as 8-bit text), and writes the parsed values back out as text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/print_output.h"
#include "core/print_string.h"
#include "core/ustring.h"
#include "silent_output.h"

static void exercise(const String& s) {
    // Summed in unsigned arithmetic: the parts may be any 64-bit values.
    uint64_t sum = uint64_t(s.to_int()) + uint64_t(s.to_int64()) + uint64_t(s.hex_to_int(true)) +
                   uint64_t(s.hex_to_int(false)) + uint64_t(s.hex_to_int64(true)) + uint64_t(s.hex_to_int64(false)) +
                   uint64_t(s.bin_to_int64(true)) + uint64_t(s.bin_to_int64(false)) +
                   uint64_t(String::to_int(s.c_str())) + uint64_t(String::to_int(s.c_str(), s.length() / 2));
    double d = s.to_double();
    const CharType* end = nullptr;
    d += built_in_strtod(s.c_str(), &end);
    if (end < s.c_str() || end > s.c_str() + s.length()) __builtin_trap();
    (void)(s.is_numeric() + s.is_valid_integer() + s.is_valid_float() + s.is_valid_hex_number(true) +
           s.is_valid_hex_number(false));
    s.split_ints(",");
    s.split_floats(",", false);
    s.split_ints_mk({",", "", ";"});
    s.split_floats_mk({"", "-"});
    String::num(d, int(sum % 20) - 2);
    String::num_scientific(d);
    String::num_real(d);
    String::num_int64(int64_t(sum), int(sum % 40), sum & 1);
    s.pad_decimals(int(sum % 8));
    s.pad_zeros(int(sum % 8));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    exercise(String::utf8(bytes.c_str()));
    exercise(String(bytes.c_str()));
    String::to_int(bytes.c_str());
    String::to_int(bytes.c_str(), int(size));
    String::to_double(bytes.c_str());
    _set_print_output(nullptr);
    return 0;
}
