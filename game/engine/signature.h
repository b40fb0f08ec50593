#pragma once
// The draw signature: a 64-bit fingerprint of everything a frame will show,
// fed in a fixed order by every drawing part. An unchanged signature lets
// the presenter skip composing the frame.
#include <cstdint>
#include <string_view>

#include "game/script/value.h"

namespace engine {

struct DrawSignature {
    uint32_t Lo = 0;
    uint32_t Hi = 0;

    // Seeds the halves: the 32-bit FNV-1a offset basis and the golden ratio.
    void Reset() {
        Lo = 0x811c9dc5u;
        Hi = 0x9e3779b9u;
    }
    // Mixes one 32-bit word; every other operation is built on it.
    void word(uint32_t v) {
        Lo = (Lo ^ v) * 16777619u;
        uint32_t h = (Hi + v) * 0x85ebca6bu;
        Hi = h ^ (h >> 15);
    }
    // A number that is exactly a 32-bit integer mixes as that integer;
    // anything else mixes the low then the high half of its IEEE-754 bits.
    DrawSignature& Num(double x);
    DrawSignature& Bool(bool b) { return Num(b ? 1 : 2); }
    // The text's UTF-16 length (XOR 0x5bf03fd7), then each UTF-16 unit.
    DrawSignature& Str(std::string_view text);
    DrawSignature& ID(uint64_t id) { return Num(static_cast<double>(id)); }
    // A script value: text as text, anything else as a number.
    DrawSignature& Value(const script::Value& v) { return v.IsString ? Str(v.Text) : Num(v.Number); }

    friend bool operator==(const DrawSignature&, const DrawSignature&) = default;
};

} // namespace engine
