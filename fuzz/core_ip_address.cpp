// Network addresses read from outside text: the whole input is the text.
// A valid address must write a text that reads back to the same address
// and writes the same text again.

#include <cstddef>
#include <cstdint>

#include "core/io/ip_address.h"
#include "core/print_output.h"
#include "silent_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);

    const String text = String::utf8(reinterpret_cast<const char*>(data), int(size));
    const IP_Address address(text);
    if (address.is_valid()) {
        const String written = address;
        const IP_Address again(written);
        if (!(again == address) || String(again) != written) __builtin_trap();
    }
    _set_print_output(nullptr);
    return 0;
}
