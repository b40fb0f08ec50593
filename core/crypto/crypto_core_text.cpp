#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"
#include "core/ustring.h"

#include <mbedtls/base64.h>

#include <climits>

String CryptoCore::b64_encode_str(const uint8_t* p_src, int p_src_len) {
    if (p_src_len < 0) return String();
    // Four characters per complete group, four for a final partial one and
    // one for the terminating zero; the count must fit a signed 32-bit size.
    int64_t capacity = int64_t(p_src_len / 3) * 4 + 5;
    if (capacity > INT_MAX) return String();

    uint8_t* buffer = static_cast<uint8_t*>(Memory::alloc_static(size_t(capacity), false));
    if (!buffer) return String();
    size_t written = 0;
    int ret = mbedtls_base64_encode(buffer, size_t(capacity), &written, p_src, size_t(p_src_len));
    // The library writes nothing for an empty source, so terminate here too.
    buffer[ret == 0 ? written : 0] = 0;
    String text = ret == 0 ? String(reinterpret_cast<const char*>(buffer)) : String();
    Memory::free_static(buffer, false);
    return text;
}
