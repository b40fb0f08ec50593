// Packed data bytes from a file or a script's _set_data: every lookup, count
// and walk over them must stay inside the buffer, however the counts, tables
// and offsets point.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/packed_data_container.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

namespace {

// Nested references are followed this deep; enough to reach every record
// kind from the root without looping on a buffer whose slots point back.
constexpr int PACKED_FUZZ_DEPTH = 4;

template <class C> void packed_fuzz_walk(C& p_reader, int p_depth);

void packed_fuzz_visit(const Variant& p_value, int p_depth) {
    if (p_depth >= PACKED_FUZZ_DEPTH) return;
    Ref<PackedDataContainerRef> nested = p_value;
    if (nested.is_valid()) packed_fuzz_walk(*nested.ptr(), p_depth + 1);
}

template <class C> void packed_fuzz_walk(C& p_reader, int p_depth) {
    const int n = p_reader.size();
    for (const Variant& key : {Variant(0), Variant(1), Variant(n - 1), Variant("a"), Variant()}) {
        bool valid = false;
        packed_fuzz_visit(p_reader.getvar(key, &valid), p_depth);
    }
    Array iter;
    iter.push_back(Variant());
    int steps = 0;
    // Counts come from the bytes: walk at most a few entries of each record.
    for (bool more = p_reader._iter_init(iter); more && steps < 64; more = p_reader._iter_next(iter), steps++) {
        Variant element = p_reader._iter_get(iter[0]);
        packed_fuzz_visit(element, p_depth);
        bool valid = false;
        (void)p_reader.getvar(element, &valid);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;

    PoolVector<uint8_t> bytes;
    bytes.resize(int(size));
    if (size) {
        PoolVector<uint8_t>::Write w = bytes.write();
        memcpy(w.ptr(), data, size);
    }
    Ref<PackedDataContainer> container;
    container.instance();
    container->_set_data(bytes);
    packed_fuzz_walk(*container.ptr(), 0);
    return 0;
}
