#pragma once

// RID: an opaque handle to a record owned by a server. Only what values need
// is here so far: the record with its 32-bit id, identity equality and the
// address order. The servers that hand handles out build on it.

#include <cstdint>

class RID_Data {
    uint32_t _id = 0;

public:
    RID_Data() = default;
    explicit RID_Data(uint32_t p_id) : _id(p_id) {}
    uint32_t get_id() const { return _id; }
};

class RID {
    RID_Data* _data = nullptr;

public:
    RID() = default;
    explicit RID(RID_Data* p_data) : _data(p_data) {}

    RID_Data* get_data() const { return _data; }
    bool is_valid() const { return _data != nullptr; }
    uint32_t get_id() const { return _data ? _data->get_id() : 0; }

    bool operator==(const RID& p_rid) const { return _data == p_rid._data; }
    bool operator!=(const RID& p_rid) const { return _data != p_rid._data; }
    // Handles order by the address of their records, compared unsigned.
    bool operator<(const RID& p_rid) const { return uintptr_t(_data) < uintptr_t(p_rid._data); }
    bool operator<=(const RID& p_rid) const { return uintptr_t(_data) <= uintptr_t(p_rid._data); }
    bool operator>(const RID& p_rid) const { return uintptr_t(_data) > uintptr_t(p_rid._data); }
    bool operator>=(const RID& p_rid) const { return uintptr_t(_data) >= uintptr_t(p_rid._data); }
};
