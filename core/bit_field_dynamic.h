#pragma once

// An owning array of bits sized at run time: one heap block plus the number
// of bits asked for. Not shared; a copy is made only by copy_from. Users
// clear it with blank() and then test and set one bit per item.

#include <cstdint>

class BitFieldDynamic {
    uint8_t* _data = nullptr;
    uint32_t _num_bytes = 0;
    uint32_t _num_bits = 0;

public:
    BitFieldDynamic() = default;
    ~BitFieldDynamic() { destroy(); }
    BitFieldDynamic(const BitFieldDynamic&) = delete;
    BitFieldDynamic& operator=(const BitFieldDynamic&) = delete;

    // Bits / 8 + 1 bytes for a non-zero count. When the block cannot be
    // allocated the field is left empty (no storage, both counts 0).
    void create(uint32_t p_num_bits, bool p_blank = true);
    void destroy();
    void blank(bool p_set_or_zero = false);
    void invert();
    void copy_from(const BitFieldDynamic& p_source);

    // Unchecked: the caller keeps the bit below get_num_bits().
    bool get_bit(uint32_t p_bit) const { return (_data[p_bit / 8] & (1u << (p_bit % 8))) != 0; }
    void set_bit(uint32_t p_bit) { _data[p_bit / 8] |= uint8_t(1u << (p_bit % 8)); }

    uint32_t get_num_bits() const { return _num_bits; }
    uint32_t get_num_bytes() const { return _num_bytes; }
    const uint8_t* get_data() const { return _data; }
};
