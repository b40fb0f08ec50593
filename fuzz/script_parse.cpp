// Script containers from outside: decoding and parsing must fail cleanly
// on any bytes.
#include <cstddef>
#include <cstdint>

#include "game/script/parser.h"
#include "game/vk/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vk::DecodedScript decoded = vk::DecodeScript(vk::Bytes::Borrow({data, size}));
    if (decoded.err) return 0;
    (void)script::Parse(decoded.tokens);
    return 0;
}
