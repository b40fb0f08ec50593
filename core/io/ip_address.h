#pragma once

// A network address: 16 bytes in IPv6 order, a valid flag and a wildcard
// flag. An IPv4 address a.b.c.d is held in its IPv4-mapped form
// ::ffff:a.b.c.d, so one byte layout serves both families.

#include <cstdint>

#include "core/ustring.h"

class IP_Address {
    uint8_t field8[16] = {};
    bool valid = false;
    bool wildcard = false;

    bool _parse_ipv4(const String& p_text, int p_from, uint8_t* r_bytes) const;
    bool _parse_ipv6(const String& p_text);

public:
    IP_Address() = default;
    // With p_is_v6 off, the IPv4 address made of the low byte of each
    // argument; with it on, the four 32-bit words of an IPv6 address, each
    // most significant byte first.
    IP_Address(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
    // "*" is the wildcard (which is not a valid address); a text with ":"
    // is read as IPv6, any other as four "."-separated decimal bytes. A text
    // that is neither is reported and leaves the address invalid.
    IP_Address(const String& p_string);

    void clear();
    bool is_valid() const { return valid; }
    bool is_wildcard() const { return wildcard; }
    bool is_ipv4() const;
    const uint8_t* get_ipv6() const { return field8; }

    // Two addresses are equal when both are valid and hold the same bytes.
    bool operator==(const IP_Address& p_other) const;
    bool operator!=(const IP_Address& p_other) const { return !(*this == p_other); }

    // "a.b.c.d" for IPv4; the canonical IPv6 text otherwise (lower-case
    // hex, no leading zeros, the longest run of two or more zero groups
    // written "::"); "*" for the wildcard and "" for an invalid address.
    operator String() const;
};
