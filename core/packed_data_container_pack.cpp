#include <climits>
#include <cstring>

#include "core/io/marshalls.h"
#include "core/list.h"
#include "core/packed_data_container.h"

struct PackedDataContainer::PackState {
    Vector<uint8_t> out;
    // Each distinct string is written once; later ones point at its record.
    Map<String, uint32_t> strings;
    Error err = OK;
};

namespace {

// The working entry of a dictionary: ordered by the key's hash alone.
struct PackDictKey {
    uint32_t hash;
    Variant key;
    bool operator<(const PackDictKey& p_other) const { return hash < p_other.hash; }
};

// Grows the output by p_bytes and returns where they start, or -1 (with
// the error set) when it cannot: record offsets and the buffer's byte count
// are 32-bit signed, so it stays below 2^31 bytes.
int64_t pack_grow(Vector<uint8_t>& r_out, int64_t p_bytes, Error& r_err) {
    const int64_t at = r_out.size();
    if (p_bytes < 0 || at + p_bytes > INT_MAX || r_out.resize(int(at + p_bytes)) != OK) {
        r_err = ERR_OUT_OF_MEMORY;
        return -1;
    }
    return at;
}

void pack_put_u32(Vector<uint8_t>& r_out, int64_t p_at, uint32_t p_value) {
    encode_uint32(p_value, r_out.ptrw() + p_at);
}

} // namespace

uint32_t PackedDataContainer::_pack_plain(const Variant& p_value, PackState& r_state) {
    int len = 0;
    Error err = encode_variant(p_value, nullptr, len, false, 0);
    if (err != OK) {
        r_state.err = err;
        return 0;
    }
    const int64_t at = pack_grow(r_state.out, len, r_state.err);
    if (at < 0) return 0;
    int written = 0;
    err = encode_variant(p_value, r_state.out.ptrw() + at, written, false, 0);
    if (err != OK || written != len) r_state.err = err != OK ? err : ERR_BUG;
    return uint32_t(at);
}

uint32_t PackedDataContainer::_pack_array(const Array& p_array, PackState& r_state, int p_depth) {
    const int n = p_array.size();
    // The slot table is reserved before any child, then filled in place.
    const int64_t at = pack_grow(r_state.out, 8 + 4 * int64_t(n), r_state.err);
    if (at < 0) return 0;
    pack_put_u32(r_state.out, at, CONTAINER_ARRAY);
    pack_put_u32(r_state.out, at + 4, uint32_t(n));
    for (int i = 0; i < n; i++) {
        const uint32_t child = _pack(p_array[i], r_state, p_depth + 1);
        if (r_state.err != OK) return 0;
        pack_put_u32(r_state.out, at + 8 + 4 * int64_t(i), child);
    }
    return uint32_t(at);
}

uint32_t PackedDataContainer::_pack_dictionary(const Dictionary& p_dict, PackState& r_state, int p_depth) {
    const int n = p_dict.size();
    const int64_t at = pack_grow(r_state.out, 8 + 12 * int64_t(n), r_state.err);
    if (at < 0) return 0;
    pack_put_u32(r_state.out, at, CONTAINER_DICTIONARY);
    pack_put_u32(r_state.out, at + 4, uint32_t(n));

    List<Variant> keys;
    p_dict.get_key_list(&keys);
    List<PackDictKey> sorted;
    for (const List<Variant>::Element* e = keys.front(); e; e = e->next()) {
        sorted.push_back({e->get().hash(), e->get()});
    }
    sorted.sort();

    int64_t entry = at + 8;
    for (const List<PackDictKey>::Element* e = sorted.front(); e; e = e->next()) {
        const PackDictKey& dk = e->get();
        pack_put_u32(r_state.out, entry, dk.hash);
        const uint32_t key_ofs = _pack(dk.key, r_state, p_depth + 1);
        if (r_state.err != OK) return 0;
        pack_put_u32(r_state.out, entry + 4, key_ofs);
        const uint32_t value_ofs = _pack(p_dict[dk.key], r_state, p_depth + 1);
        if (r_state.err != OK) return 0;
        pack_put_u32(r_state.out, entry + 8, value_ofs);
        entry += 12;
    }
    return uint32_t(at);
}

uint32_t PackedDataContainer::_pack(const Variant& p_data, PackState& r_state, int p_depth) {
    if (p_depth > MAX_PACK_DEPTH) {
        if (r_state.err == OK) {
            r_state.err = ERR_INVALID_DATA;
            ERR_PRINT("Packed data is nested too deeply (it may contain itself); nothing was packed.");
        }
        return 0;
    }
    switch (p_data.get_type()) {
        case Variant::STRING: {
            const String s = p_data;
            if (const Map<String, uint32_t>::Element* e = r_state.strings.find(s)) return e->get();
            const uint32_t at = _pack_plain(p_data, r_state);
            if (r_state.err == OK) r_state.strings.insert(s, at);
            return at;
        }
        case Variant::OBJECT:
        case Variant::RID:
            return _pack_plain(Variant(), r_state);
        case Variant::ARRAY:
            return _pack_array(p_data, r_state, p_depth);
        case Variant::DICTIONARY:
            return _pack_dictionary(p_data, r_state, p_depth);
        default:
            return _pack_plain(p_data, r_state);
    }
}

Error PackedDataContainer::pack(const Variant& p_data) {
    PackState state;
    _pack(p_data, state, 0);
    if (state.err != OK) return state.err;

    // A new array, filled and then swapped in: the old bytes stay whole until
    // the new ones are complete, and a reader's guard keeps the old ones alive.
    PoolVector<uint8_t> packed;
    const int len = state.out.size();
    Error err = packed.resize(len);
    if (err != OK) return ERR_OUT_OF_MEMORY;
    if (len > 0) {
        PoolVector<uint8_t>::Write w = packed.write();
        if (!w.ptr()) return ERR_OUT_OF_MEMORY;
        memcpy(w.ptr(), state.out.ptr(), size_t(len));
    }
    data = packed;
    data_length = len;
    return OK;
}
