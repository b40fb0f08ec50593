#include "game/vk/text.h"

#include <unicode/uchar.h>

namespace vk {

namespace {

// Bytes 0x80..0xFF of Mac OS Roman in the older form of the mapping, the one
// the game's texts were written with: 0xDB is the currency sign (not the
// euro sign) and 0xF0 the private-use code point of the Apple logo.
constexpr char32_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

DecodedRune DecodeRune(std::string_view text, size_t at) {
    if (at >= text.size()) return {kReplacementChar, 0};
    const size_t left = text.size() - at;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char c0 = b(0);
    if (c0 < 0x80) return {c0, 1};
    const DecodedRune bad{kReplacementChar, 1};
    if (c0 < 0xC2) return bad; // continuation byte or overlong two-byte lead
    if (c0 < 0xE0) {
        if (left < 2 || !continuation(b(1))) return bad;
        return {char32_t(c0 & 0x1F) << 6 | (b(1) & 0x3F), 2};
    }
    if (c0 < 0xF0) {
        if (left < 3 || !continuation(b(1)) || !continuation(b(2))) return bad;
        char32_t r = char32_t(c0 & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        if (r < 0x800 || (r >= 0xD800 && r <= 0xDFFF)) return bad;
        return {r, 3};
    }
    if (c0 < 0xF5) {
        if (left < 4 || !continuation(b(1)) || !continuation(b(2)) || !continuation(b(3))) return bad;
        char32_t r = char32_t(c0 & 0x07) << 18 | char32_t(b(1) & 0x3F) << 12 | char32_t(b(2) & 0x3F) << 6 |
                     (b(3) & 0x3F);
        if (r < 0x10000 || r > 0x10FFFF) return bad;
        return {r, 4};
    }
    return bad;
}

std::u32string DecodeUTF8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        DecodedRune r = DecodeRune(text, i);
        out.push_back(r.rune);
        i += r.width;
    }
    return out;
}

void AppendUTF8(std::string& out, char32_t r) {
    if ((r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF) r = kReplacementChar;
    if (r < 0x80) {
        out.push_back(static_cast<char>(r));
    } else if (r < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (r >> 6)));
        out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
    } else if (r < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (r >> 12)));
        out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (r >> 18)));
        out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
    }
}

std::string EncodeUTF8(std::u32string_view runes) {
    std::string out;
    out.reserve(runes.size());
    for (char32_t r : runes) AppendUTF8(out, r);
    return out;
}

std::string BytesToUTF8(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) AppendUTF8(out, c);
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) { // the common case: plain ASCII
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c));
            ++i;
            continue;
        }
        DecodedRune r = DecodeRune(text, i);
        AppendUTF8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(r.rune))));
        i += r.width;
    }
    return out;
}

char32_t MacRomanChar(unsigned char byte) { return byte < 0x80 ? byte : kMacRoman[byte - 0x80]; }

std::string DecodeMacRoman(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size();) {
        DecodedRune r = DecodeRune(text, i);
        char32_t c = r.rune;
        if (c >= 0x80 && c <= 0xFF) c = kMacRoman[c - 0x80];
        AppendUTF8(out, c);
        i += r.width;
    }
    return out;
}

} // namespace vk
