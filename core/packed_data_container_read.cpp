#include "core/io/marshalls.h"
#include "core/packed_data_container.h"

namespace {

constexpr uint64_t PACKED_ARRAY_SLOT = 4;
constexpr uint64_t PACKED_DICTIONARY_ENTRY = 12;
constexpr uint64_t PACKED_HEADER = 8;

// The count of the container record at p_ofs when its whole slot or entry
// table lies inside the p_size bytes; false when any of it lies outside.
// (The table fitting also keeps the count below 2^31.)
bool packed_table_count(const uint8_t* p_buf, uint64_t p_size, uint64_t p_ofs, uint32_t p_type, uint32_t& r_count) {
    if (p_ofs + PACKED_HEADER > p_size) return false;
    const uint32_t count = decode_uint32(p_buf + p_ofs + 4);
    const uint64_t stride = p_type == PackedDataContainer::CONTAINER_ARRAY ? PACKED_ARRAY_SLOT : PACKED_DICTIONARY_ENTRY;
    if (p_ofs + PACKED_HEADER + stride * count > p_size) return false;
    r_count = count;
    return true;
}

bool packed_is_container(uint32_t p_type) {
    return p_type == PackedDataContainer::CONTAINER_ARRAY || p_type == PackedDataContainer::CONTAINER_DICTIONARY;
}

} // namespace

// In the readers below the offset is widened to 64 bits under the name the
// bounds reports quote, so that an offset near 2^32 cannot wrap past the test.

Variant PackedDataContainer::_get_at_ofs(uint32_t p_offset, const uint8_t* p_buf, bool& r_err) const {
    const uint64_t p_ofs = p_offset;
    ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
    const uint32_t type = decode_uint32(p_buf + p_ofs);
    if (packed_is_container(type)) {
        Ref<PackedDataContainerRef> ref;
        ref.instance();
        ref->offset = p_offset;
        ref->container = Ref<PackedDataContainer>(const_cast<PackedDataContainer*>(this));
        return ref;
    }
    Variant value;
    const int available = int(uint64_t(data.size()) - p_ofs);
    Error err = decode_variant(value, p_buf + p_ofs, available, nullptr, false, 0);
    if (err != OK) r_err = true;
    ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
    return value;
}

uint32_t PackedDataContainer::_type_at_ofs(uint32_t p_offset) const {
    const uint64_t p_ofs = p_offset;
    ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
    PoolVector<uint8_t>::Read rd = data.read();
    return decode_uint32(rd.ptr() + p_ofs);
}

int PackedDataContainer::_size(uint32_t p_offset) const {
    const uint64_t p_ofs = p_offset;
    ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
    PoolVector<uint8_t>::Read rd = data.read();
    const uint32_t type = decode_uint32(rd.ptr() + p_ofs);
    if (!packed_is_container(type)) return -1;
    uint32_t count = 0;
    if (!packed_table_count(rd.ptr(), uint64_t(data.size()), p_ofs, type, count)) return 0;
    return int(count);
}

Variant PackedDataContainer::_key_at_ofs(uint32_t p_offset, const Variant& p_key, bool& r_err) const {
    const uint64_t p_ofs = p_offset;
    ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
    PoolVector<uint8_t>::Read rd = data.read();
    const uint8_t* buf = rd.ptr();
    const uint64_t size = uint64_t(data.size());
    const uint32_t type = decode_uint32(buf + p_ofs);
    uint32_t count = 0;
    if (!packed_is_container(type) || !packed_table_count(buf, size, p_ofs, type, count)) {
        r_err = true;
        return Variant();
    }

    if (type == CONTAINER_ARRAY) {
        if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::REAL) {
            r_err = true;
            return Variant();
        }
        const int index = p_key;
        if (index < 0 || index >= int(count)) {
            r_err = true;
            return Variant();
        }
        return _get_at_ofs(decode_uint32(buf + p_ofs + PACKED_HEADER + PACKED_ARRAY_SLOT * uint64_t(index)), buf, r_err);
    }

    // Entries stand in ascending hash order: the walk stops once it has
    // passed the run of entries with the wanted hash.
    const uint32_t hash = p_key.hash();
    bool in_run = false;
    const uint8_t* entry = buf + p_ofs + PACKED_HEADER;
    for (uint32_t e = 0; e < count; e++, entry += PACKED_DICTIONARY_ENTRY) {
        if (decode_uint32(entry) != hash) {
            if (in_run) break;
            continue;
        }
        Variant key = _get_at_ofs(decode_uint32(entry + 4), buf, r_err);
        if (r_err) return Variant();
        if (key == p_key) return _get_at_ofs(decode_uint32(entry + 8), buf, r_err);
        in_run = true;
    }
    r_err = true;
    return Variant();
}

Variant PackedDataContainer::_iter_init_ofs(const Array& p_iter, uint32_t p_offset) {
    const int n = _size(p_offset);
    if (n == 0 || p_iter.size() != 1) return false;
    Array iter = p_iter;
    iter[0] = 0;
    return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array& p_iter, uint32_t p_offset) {
    const int n = _size(p_offset);
    if (p_iter.size() != 1) return false;
    Array iter = p_iter;
    const int pos = iter[0];
    if (pos < 0 || pos >= n) return false;
    iter[0] = pos + 1;
    return pos + 1 != n;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant& p_iter, uint32_t p_offset) {
    const int n = _size(p_offset);
    const int pos = p_iter;
    if (pos < 0 || pos >= n) return Variant();
    PoolVector<uint8_t>::Read rd = data.read();
    const uint8_t* buf = rd.ptr();
    // _size answered a count, so the record is a container whose whole table fits.
    const bool array = decode_uint32(buf + p_offset) == CONTAINER_ARRAY;
    const uint64_t slot = uint64_t(p_offset) + PACKED_HEADER +
                          (array ? PACKED_ARRAY_SLOT * uint64_t(pos) : PACKED_DICTIONARY_ENTRY * uint64_t(pos) + 4);
    bool err = false;
    return _get_at_ofs(decode_uint32(buf + slot), buf, err);
}
