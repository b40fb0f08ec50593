// JSON text from scripts, saves and the network: reading must never crash,
// and whatever reads must print as text that reads back to the same print
// (except numbers beyond the float range, which print as inf, no JSON).

#include <cstddef>
#include <cstdint>

#include "core/io/json.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;

    String text = String::utf8(reinterpret_cast<const char*>(data), int(size));
    Variant value;
    String err;
    int line = 0;
    if (JSON::parse(text, value, err, line) != OK) return 0;
    String printed = JSON::print(value, (size & 1) ? "\t" : "", size & 2);
    Variant again;
    if (JSON::parse(printed, again, err, line) != OK) {
        if (printed.find("inf") < 0) __builtin_trap();
        return 0;
    }
    if (JSON::print(again, (size & 1) ? "\t" : "", size & 2) != printed) __builtin_trap();
    return 0;
}
