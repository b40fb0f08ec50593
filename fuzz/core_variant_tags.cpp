// Files of tags and key-value lines from outside: reading them line by line
// must never crash or loop, in the full mode and in the simple mode that
// settings and configuration files use.

#include <cstddef>
#include <cstdint>

#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/variant_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;

    const bool simple = data[0] & 1;
    VariantParser::StreamString stream(String::utf8(reinterpret_cast<const char*>(data + 1), int(size - 1)));
    // Every successful read consumes at least one character, so the input's
    // length bounds the number of reads.
    const size_t max_reads = size + 1;
    for (size_t i = 0; i < max_reads; i++) {
        VariantParser::Tag tag;
        String key, err;
        Variant value;
        int line = 1;
        Error e = VariantParser::parse_tag_assign_eof(&stream, line, err, tag, key, value, nullptr, simple);
        if (e != OK) return 0;
    }
    __builtin_trap(); // more reads than characters: the reader stopped moving
}
