#pragma once
// The draw signature: a 64-bit fingerprint of everything a frame will show,
// fed in a fixed order by every drawing part. An unchanged signature lets
// the presenter skip composing the frame.
#include <bit>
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
    // Only a number inside the 32-bit range can equal its int32JS value,
    // and there that value is a plain truncation; NaN fails both tests.
    // Inline, like Str's ASCII path: a frame mixes thousands of words.
    DrawSignature& Num(double x) {
        if (x >= -2147483648.0 && x <= 2147483647.0 && static_cast<double>(static_cast<int32_t>(x)) == x) {
            word(static_cast<uint32_t>(static_cast<int32_t>(x)));
        } else {
            const auto bits = std::bit_cast<uint64_t>(x);
            word(static_cast<uint32_t>(bits));
            word(static_cast<uint32_t>(bits >> 32));
        }
        return *this;
    }
    DrawSignature& Bool(bool b) { return Num(b ? 1 : 2); }
    // The text's UTF-16 length (XOR 0x5bf03fd7), then each UTF-16 unit.
    // Names and labels are nearly always ASCII: one unit per byte.
    DrawSignature& Str(std::string_view text) {
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) return strUnicode(text);
        }
        word(static_cast<uint32_t>(text.size()) ^ 0x5bf03fd7u);
        for (char c : text) word(static_cast<unsigned char>(c));
        return *this;
    }
    DrawSignature& ID(uint64_t id) { return Num(static_cast<double>(id)); }
    // A script value: text as text, anything else as a number.
    DrawSignature& Value(const script::Value& v) { return v.IsString ? Str(v.Text) : Num(v.Number); }

    friend bool operator==(const DrawSignature&, const DrawSignature&) = default;

private:
    DrawSignature& strUnicode(std::string_view text);
};

} // namespace engine
