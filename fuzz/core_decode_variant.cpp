// Encoded values from files and the network: decoding must never crash or
// reserve memory that the input does not back, and whatever decodes must
// encode again into bytes that decode to a value of the same encoded length
// (objects come back as stand-ins for their ids, so only lengths compare).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/class_db.h"
#include "core/io/marshalls.h"
#include "core/pool_vector.h"
#include "core/resource.h"
#include "core/string_name.h"

namespace {

bool encode_to(const Variant& p_value, std::vector<uint8_t>& r_bytes) {
    int len = 0;
    if (encode_variant(p_value, nullptr, len) != OK) return false;
    r_bytes.assign(size_t(len), 0);
    int written = 0;
    if (encode_variant(p_value, r_bytes.data(), written) != OK || written != len) __builtin_trap();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        // A counted class, so that full objects the input makes are freed with their values.
        ClassDB::register_class<Resource>();
        return true;
    }();
    (void)ready;
    if (size > (1u << 24)) return 0;

    for (bool allow_objects : {false, true}) {
        Variant value;
        int used = 0;
        if (decode_variant(value, data, int(size), &used, allow_objects) != OK) continue;
        if (used < 4) __builtin_trap();

        std::vector<uint8_t> first, second;
        if (!encode_to(value, first)) __builtin_trap();
        Variant again;
        if (decode_variant(again, first.data(), int(first.size()), nullptr) != OK) __builtin_trap();
        if (!encode_to(again, second) || first.size() != second.size()) __builtin_trap();
    }
    return 0;
}
