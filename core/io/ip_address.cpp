#include "core/io/ip_address.h"

#include <cstring>

#include "core/error_macros.h"

namespace {

// Eight 16-bit groups make an IPv6 address; a dotted IPv4 tail stands for two.
constexpr int IPV6_GROUPS = 8;
// At most three decimal digits per IPv4 byte, four hex digits per IPv6 group.
constexpr int IPV4_PART_DIGITS = 3;
constexpr int IPV6_GROUP_DIGITS = 4;

int hex_nibble_value(char32_t p_char) {
    if (p_char >= '0' && p_char <= '9') return int(p_char - '0');
    if (p_char >= 'a' && p_char <= 'f') return int(p_char - 'a') + 10;
    if (p_char >= 'A' && p_char <= 'F') return int(p_char - 'A') + 10;
    return -1;
}

bool has_char(const String& p_text, char32_t p_char, int p_from, int p_to) {
    for (int i = p_from; i < p_to; i++) {
        if (char32_t(p_text[i]) == p_char) return true;
    }
    return false;
}

// The end of the group that starts at p_from: the next ":" or the end of the text.
int group_end(const String& p_text, int p_from) {
    const int len = p_text.length();
    int i = p_from;
    while (i < len && char32_t(p_text[i]) != ':') i++;
    return i;
}

} // namespace

IP_Address::IP_Address(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
    valid = true;
    if (!p_is_v6) {
        field8[10] = 0xFF;
        field8[11] = 0xFF;
        field8[12] = uint8_t(p_a);
        field8[13] = uint8_t(p_b);
        field8[14] = uint8_t(p_c);
        field8[15] = uint8_t(p_d);
        return;
    }
    const uint32_t words[4] = {p_a, p_b, p_c, p_d};
    for (int w = 0; w < 4; w++) {
        for (int b = 0; b < 4; b++) field8[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
    }
}

IP_Address::IP_Address(const String& p_string) {
    if (p_string == "*") {
        wildcard = true;
        return;
    }
    if (p_string.find(":") >= 0) {
        if (_parse_ipv6(p_string)) {
            valid = true;
        } else {
            clear();
            ERR_PRINT("Invalid IP address.");
        }
        return;
    }
    if (p_string.get_slice_count(".") != 4) {
        ERR_PRINT("Invalid IP address.");
        return;
    }
    if (!_parse_ipv4(p_string, 0, &field8[12])) {
        field8[12] = field8[13] = field8[14] = field8[15] = 0;
        ERR_PRINT("Invalid IP address.");
        return;
    }
    field8[10] = 0xFF;
    field8[11] = 0xFF;
    valid = true;
}

// Four "."-separated decimal bytes from p_from to the end of the text.
bool IP_Address::_parse_ipv4(const String& p_text, int p_from, uint8_t* r_bytes) const {
    const int len = p_text.length();
    int i = p_from;
    for (int part = 0; part < 4; part++) {
        if (part > 0) {
            if (i >= len || char32_t(p_text[i]) != '.') return false;
            i++;
        }
        int value = 0;
        int digits = 0;
        while (i < len && digits <= IPV4_PART_DIGITS) {
            const char32_t c = char32_t(p_text[i]);
            if (c < '0' || c > '9') break;
            value = value * 10 + int(c - '0');
            digits++;
            i++;
        }
        if (digits == 0 || digits > IPV4_PART_DIGITS || value > 255) return false;
        r_bytes[part] = uint8_t(value);
    }
    return i == len;
}

// Hex groups separated by ":", at most one "::" standing for one or more
// zero groups, and optionally a dotted IPv4 address as the last two groups.
bool IP_Address::_parse_ipv6(const String& p_text) {
    const int len = p_text.length();
    uint8_t bytes[16] = {};
    int count = 0; // groups read, two bytes each
    int gap = -1;  // the group index where "::" stands
    int i = 0;
    if (len >= 2 && char32_t(p_text[0]) == ':' && char32_t(p_text[1]) == ':') {
        gap = 0;
        i = 2;
    } else if (len >= 1 && char32_t(p_text[0]) == ':') {
        return false;
    }
    while (i < len) {
        if (count >= IPV6_GROUPS) return false;
        const int end = group_end(p_text, i);
        if (has_char(p_text, '.', i, end)) {
            // The IPv4 tail ends the text and fills the last two groups.
            if (end != len || count + 2 > IPV6_GROUPS) return false;
            if (!_parse_ipv4(p_text, i, &bytes[count * 2])) return false;
            count += 2;
            break;
        }
        const int digits = end - i;
        if (digits < 1 || digits > IPV6_GROUP_DIGITS) return false;
        int value = 0;
        for (int k = i; k < end; k++) {
            const int h = hex_nibble_value(char32_t(p_text[k]));
            if (h < 0) return false;
            value = value * 16 + h;
        }
        bytes[count * 2] = uint8_t(value >> 8);
        bytes[count * 2 + 1] = uint8_t(value);
        count++;
        i = end;
        if (i == len) break;
        i++; // the ":"
        if (i < len && char32_t(p_text[i]) == ':') {
            if (gap >= 0) return false;
            gap = count;
            i++;
        } else if (i == len) {
            return false; // a single ":" cannot end the text
        }
    }
    if (gap < 0) {
        if (count != IPV6_GROUPS) return false;
        memcpy(field8, bytes, sizeof(field8));
        return true;
    }
    // "::" stands for at least one zero group.
    if (count >= IPV6_GROUPS) return false;
    memset(field8, 0, sizeof(field8));
    memcpy(field8, bytes, size_t(gap) * 2);
    const int tail = count - gap;
    memcpy(field8 + 16 - tail * 2, bytes + gap * 2, size_t(tail) * 2);
    return true;
}

void IP_Address::clear() {
    memset(field8, 0, sizeof(field8));
    valid = false;
    wildcard = false;
}

bool IP_Address::is_ipv4() const {
    for (int i = 0; i < 10; i++) {
        if (field8[i] != 0) return false;
    }
    return field8[10] == 0xFF && field8[11] == 0xFF;
}

bool IP_Address::operator==(const IP_Address& p_other) const {
    if (!valid || !p_other.valid) return false;
    return memcmp(field8, p_other.field8, sizeof(field8)) == 0;
}

IP_Address::operator String() const {
    if (wildcard) return "*";
    if (!valid) return "";
    if (is_ipv4()) {
        return itos(field8[12]) + "." + itos(field8[13]) + "." + itos(field8[14]) + "." + itos(field8[15]);
    }
    uint16_t groups[IPV6_GROUPS];
    for (int g = 0; g < IPV6_GROUPS; g++) groups[g] = uint16_t((field8[g * 2] << 8) | field8[g * 2 + 1]);

    // The longest run of zero groups (the first of equal runs), if two or more long.
    int best_start = -1;
    int best_len = 1;
    for (int g = 0; g < IPV6_GROUPS;) {
        if (groups[g] != 0) {
            g++;
            continue;
        }
        int run = g;
        while (run < IPV6_GROUPS && groups[run] == 0) run++;
        if (run - g > best_len) {
            best_start = g;
            best_len = run - g;
        }
        g = run;
    }

    String text;
    for (int g = 0; g < IPV6_GROUPS; g++) {
        if (g == best_start) {
            text += "::";
            g += best_len - 1;
            continue;
        }
        if (g > 0 && g != best_start + best_len) text += ":";
        text += String::num_int64(groups[g], 16);
    }
    return text;
}
