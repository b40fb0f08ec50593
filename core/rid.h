#pragma once

// RID: an opaque handle to a record that a server owns. The handle names its
// record by address and also carries a copy of the record's id, so reading
// the id (for hashing or printing) never touches a record that may already
// have been destroyed. Handles never own their record.

#include <cstdint>

class RID_OwnerBase;

// The polymorphic base of every server-side record: stamped with the owner
// that made its handle (null once released) and an id.
class RID_Data {
    friend class RID_OwnerBase;

    RID_OwnerBase* _owner = nullptr;
    uint32_t _id = 0;

public:
    RID_Data() = default;
    explicit RID_Data(uint32_t p_id) : _id(p_id) {}
    virtual ~RID_Data() = default;

    uint32_t get_id() const { return _id; }
    RID_OwnerBase* get_owner() const { return _owner; }
};

class RID {
    RID_Data* _data = nullptr;
    uint32_t _id = 0; // the record's id when the handle was made

public:
    RID() = default;
    explicit RID(RID_Data* p_data) : _data(p_data), _id(p_data ? p_data->get_id() : 0) {}

    RID_Data* get_data() const { return _data; }
    bool is_valid() const { return _data != nullptr; }
    uint32_t get_id() const { return _id; }

    bool operator==(const RID& p_rid) const { return _data == p_rid._data; }
    bool operator!=(const RID& p_rid) const { return _data != p_rid._data; }
    // Handles order by the address of their records, compared unsigned.
    bool operator<(const RID& p_rid) const { return uintptr_t(_data) < uintptr_t(p_rid._data); }
    bool operator<=(const RID& p_rid) const { return uintptr_t(_data) <= uintptr_t(p_rid._data); }
    bool operator>(const RID& p_rid) const { return uintptr_t(_data) > uintptr_t(p_rid._data); }
    bool operator>=(const RID& p_rid) const { return uintptr_t(_data) >= uintptr_t(p_rid._data); }
};
