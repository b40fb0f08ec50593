#include "game/engine/signature.h"

#include "game/vk/text.h"

namespace engine {

DrawSignature& DrawSignature::strUnicode(std::string_view text) {
    // Two passes over the text (count, then units) keep this free of
    // allocation; texts here are short labels and names.
    uint32_t units = 0;
    for (size_t at = 0; at < text.size();) {
        vk::DecodedRune r = vk::DecodeRune(text, at);
        units += r.rune >= 0x10000 ? 2 : 1;
        at += r.width;
    }
    word(units ^ 0x5bf03fd7u);
    for (size_t at = 0; at < text.size();) {
        vk::DecodedRune r = vk::DecodeRune(text, at);
        if (r.rune >= 0x10000) {
            uint32_t v = static_cast<uint32_t>(r.rune) - 0x10000;
            word(0xD800 + (v >> 10));
            word(0xDC00 + (v & 0x3FF));
        } else {
            word(static_cast<uint32_t>(r.rune));
        }
        at += r.width;
    }
    return *this;
}

} // namespace engine
