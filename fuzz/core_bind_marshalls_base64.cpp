// Base64 text from scripts and the network: Marshalls must decode any text
// to a value, bytes or text, or fail with a report, and never crash.

#include <cstddef>
#include <cstdint>

#include "core/bind/core_bind.h"
#include "core/class_db.h"
#include "core/resource.h"
#include "core/string_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        ClassDB::register_class<Resource>();
        return true;
    }();
    (void)ready;
    if (size > (1u << 22)) return 0;

    // As UTF-8 when it is, and byte by byte either way.
    String latin;
    latin.resize(int(size) + 1);
    for (size_t i = 0; i < size; i++) latin.set(int(i), CharType(data[i] ? data[i] : 1));
    latin.set(int(size), 0);
    String utf8;
    utf8.parse_utf8(reinterpret_cast<const char*>(data), int(size));

    _Marshalls* marshalls = memnew(_Marshalls);
    for (const String& text : {latin, utf8}) {
        marshalls->base64_to_variant(text, false);
        marshalls->base64_to_variant(text, true);
        marshalls->base64_to_raw(text);
        marshalls->base64_to_utf8(marshalls->utf8_to_base64(marshalls->base64_to_utf8(text)));
    }
    memdelete(marshalls);
    return 0;
}
