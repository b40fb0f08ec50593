#include "game/script/utf16.h"

#include "game/vk/text.h"

namespace script {
namespace {

// UTF-8 of a code point, surrogate halves included (as their three-byte
// form, which strict UTF-8 forbids but these texts keep).
void AppendUnit(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::vector<uint16_t> UTF16Units(std::string_view text) {
    std::vector<uint16_t> units;
    units.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 == 0xED && text.size() - i >= 3) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            const auto b2 = static_cast<unsigned char>(text[i + 2]);
            if (b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF) {
                units.push_back(static_cast<uint16_t>(0xD000 + ((b1 & 0x3F) << 6) + (b2 & 0x3F)));
                i += 3;
                continue;
            }
        }
        const vk::DecodedRune r = vk::DecodeRune(text, i);
        i += r.width;
        char32_t c = r.rune;
        if (c > 0xFFFF) {
            c -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(c));
        }
    }
    return units;
}

size_t UTF16Length(std::string_view text) {
    size_t n = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++n, ++i;
            continue;
        }
        if (b0 == 0xED && text.size() - i >= 3) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            const auto b2 = static_cast<unsigned char>(text[i + 2]);
            if (b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF) {
                ++n, i += 3;
                continue;
            }
        }
        const vk::DecodedRune r = vk::DecodeRune(text, i);
        i += r.width;
        n += r.rune > 0xFFFF ? 2 : 1;
    }
    return n;
}

std::string StringFromUTF16(const std::vector<uint16_t>& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const uint16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUnit(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUnit(out, u); // a lone half gets its three-byte form here too
        }
    }
    return out;
}

} // namespace script
