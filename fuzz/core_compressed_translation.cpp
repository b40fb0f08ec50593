// Compressed translation tables from a resource: a lookup must read only
// inside the hash table, the buckets and the strings, whatever they hold.
// The input is split into the three tables by its first two bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/compressed_translation.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

namespace {

PoolVector<int> phash_fuzz_words(const uint8_t* p_data, size_t p_count) {
    PoolVector<int> out;
    out.resize(int(p_count));
    if (p_count) {
        PoolVector<int>::Write w = out.write();
        memcpy(w.ptr(), p_data, p_count * 4);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > (1u << 20)) return 0;

    const size_t hash_words = data[0] % 16;
    const size_t bucket_words = data[1];
    const uint8_t* rest = data + 2;
    size_t left = size - 2;
    if (left < 4 * (hash_words + bucket_words)) return 0;

    Ref<PHashTranslation> t;
    t.instance();
    t->set("hash_table", phash_fuzz_words(rest, hash_words));
    t->set("bucket_table", phash_fuzz_words(rest + 4 * hash_words, bucket_words));
    rest += 4 * (hash_words + bucket_words);
    left -= 4 * (hash_words + bucket_words);
    PoolVector<uint8_t> strings;
    strings.resize(int(left));
    if (left) {
        PoolVector<uint8_t>::Write w = strings.write();
        memcpy(w.ptr(), rest, left);
    }
    t->set("strings", strings);

    for (const char* src : {"", "Open", "Save", "Quit", "h\xC3\xA9llo", "a", "b", "c", "d"}) {
        (void)t->get_message(StringName(String::utf8(src)));
    }
    return 0;
}
