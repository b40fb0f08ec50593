#pragma once

// PackedDataContainer: a tree of arrays, dictionaries and values packed
// into one flat byte buffer that is read in place. Every record starts with
// a little-endian 32-bit type word: an array record (count, then one record
// offset per element), a dictionary record (count, then hash, key offset and
// value offset per entry, ascending by key hash) or any other word, which
// starts one value in the binary value encoding. The root record is at 0.
//
// The bytes may come from a file, so every count, table and offset a reader
// follows is checked against the buffer before it is read: a record that
// reaches outside is a failed lookup, never a read past the end.
//
// PackedDataContainerRef: a nested array or dictionary of a container,
// handed out by lookups; it holds its container, so the bytes outlive it.

#include "core/map.h"
#include "core/pool_vector.h"
#include "core/reference.h"
#include "core/resource.h"
#include "core/vector.h"

class PackedDataContainer : public Resource {
    ORVCLASS(PackedDataContainer, Resource);

    friend class PackedDataContainerRef;

public:
    static constexpr uint32_t CONTAINER_ARRAY = 0xfffffffe;
    static constexpr uint32_t CONTAINER_DICTIONARY = 0xffffffff;
    // Deeper trees are refused: a tree that holds itself would never end.
    static constexpr int MAX_PACK_DEPTH = 1024;

private:
    PoolVector<uint8_t> data;
    int data_length = 0;

    // --- Packing (packed_data_container_pack.cpp) ---
    struct PackState;
    uint32_t _pack(const Variant& p_data, PackState& r_state, int p_depth);
    uint32_t _pack_plain(const Variant& p_value, PackState& r_state);
    uint32_t _pack_array(const Array& p_array, PackState& r_state, int p_depth);
    uint32_t _pack_dictionary(const Dictionary& p_dict, PackState& r_state, int p_depth);

    // --- Reading (packed_data_container_read.cpp) ---
    Variant _get_at_ofs(uint32_t p_ofs, const uint8_t* p_buf, bool& r_err) const;
    Variant _key_at_ofs(uint32_t p_ofs, const Variant& p_key, bool& r_err) const;
    Variant _iter_init_ofs(const Array& p_iter, uint32_t p_offset);
    Variant _iter_next_ofs(const Array& p_iter, uint32_t p_offset);
    Variant _iter_get_ofs(const Variant& p_iter, uint32_t p_offset);

protected:
    static void _bind_methods();

public:
    uint32_t _type_at_ofs(uint32_t p_ofs) const;
    int _size(uint32_t p_ofs) const;

    // Replaces the bytes with the packed form of the value; on failure the
    // old bytes stay: ERR_INVALID_DATA for a tree deeper than
    // MAX_PACK_DEPTH, ERR_OUT_OF_MEMORY when a buffer cannot grow.
    Error pack(const Variant& p_data);
    // Shares the bytes as given; they are only looked at when read.
    void _set_data(const PoolVector<uint8_t>& p_data);
    PoolVector<uint8_t> _get_data() const { return data; }

    Variant getvar(const Variant& p_key, bool* r_valid = nullptr) const override;
    int size() const { return _size(0); }

    Variant _iter_init(const Array& p_iter) { return _iter_init_ofs(p_iter, 0); }
    Variant _iter_next(const Array& p_iter) { return _iter_next_ofs(p_iter, 0); }
    Variant _iter_get(const Variant& p_iter) { return _iter_get_ofs(p_iter, 0); }

    PackedDataContainer() = default;
};

class PackedDataContainerRef : public Reference {
    ORVCLASS(PackedDataContainerRef, Reference);

    friend class PackedDataContainer;

    uint32_t offset = 0;
    Ref<PackedDataContainer> container;

protected:
    static void _bind_methods();

public:
    Variant getvar(const Variant& p_key, bool* r_valid = nullptr) const override;
    int size() const { return container->_size(offset); }
    bool _is_dictionary() const { return container->_type_at_ofs(offset) == PackedDataContainer::CONTAINER_DICTIONARY; }

    Variant _iter_init(const Array& p_iter) { return container->_iter_init_ofs(p_iter, offset); }
    Variant _iter_next(const Array& p_iter) { return container->_iter_next_ofs(p_iter, offset); }
    Variant _iter_get(const Variant& p_iter) { return container->_iter_get_ofs(p_iter, offset); }

    PackedDataContainerRef() = default;
};
