#include "core/bit_field_dynamic.h"

#include <cstring>

#include "core/os/memory.h"

void BitFieldDynamic::destroy() {
    if (_data) Memory::free_static(_data, false);
    _data = nullptr;
    _num_bytes = 0;
    _num_bits = 0;
}

void BitFieldDynamic::create(uint32_t p_num_bits, bool p_blank) {
    destroy();
    if (p_num_bits == 0) return;
    const uint32_t bytes = p_num_bits / 8 + 1;
    _data = static_cast<uint8_t*>(Memory::alloc_static(bytes, false));
    if (!_data) return;
    _num_bits = p_num_bits;
    _num_bytes = bytes;
    if (p_blank) blank(false);
}

void BitFieldDynamic::blank(bool p_set_or_zero) {
    if (_data) memset(_data, p_set_or_zero ? 0xFF : 0, _num_bytes);
}

void BitFieldDynamic::invert() {
    for (uint32_t i = 0; i < _num_bytes; i++) _data[i] = uint8_t(~_data[i]);
}

void BitFieldDynamic::copy_from(const BitFieldDynamic& p_source) {
    if (&p_source == this) return;
    create(p_source._num_bits, false);
    if (_data && p_source._num_bytes) memcpy(_data, p_source._data, _num_bytes);
}
