#pragma once

// Owners of server-side records: one per record type of a server. An owner
// stamps a record with a process-wide id and hands out its handle, answers
// whether a handle is one of its own and looks it up, and releases handles
// before the server destroys the records.
//
// A handle is a bare record pointer, so an owner never trusts it: it keeps
// the records it made that are still live, keyed by address with their ids.
// A handle whose record was released (and perhaps destroyed) is rejected
// without reading the record; a new record that happens to reuse a freed
// address carries a different id, so the old handle is still rejected.
// Owners are not synchronised: each server guards its own.

#include <atomic>
#include <cstdint>

#include "core/hash_map.h"
#include "core/list.h"
#include "core/rid.h"

class RID_OwnerBase {
    // Ids come from here; 0 until init_rid, and once it wraps back to 0 it
    // stays there.
    inline static std::atomic<uint32_t> refcount{0};

    HashMap<uint64_t, uint32_t> live; // record address -> id stamped on it

    static uint64_t key_of(const RID_Data* p_data) { return uint64_t(uintptr_t(p_data)); }

    static uint32_t next_id() {
        uint32_t value = refcount.load();
        while (value != 0) {
            if (refcount.compare_exchange_weak(value, value + 1)) return value + 1;
        }
        return 0;
    }

protected:
    RID_Data* find(const RID& p_rid) const {
        if (!p_rid.is_valid()) return nullptr;
        const uint32_t* id = live.getptr(key_of(p_rid.get_data()));
        if (!id || *id != p_rid.get_id()) return nullptr;
        return p_rid.get_data();
    }

    RID make(RID_Data* p_data) {
        if (!p_data) return RID();
        p_data->_id = next_id();
        p_data->_owner = this;
        live.set(key_of(p_data), p_data->_id);
        return RID(p_data);
    }

public:
    static void init_rid() { refcount.store(1); }
    // The counter's current value, for inspection and for tests that wind it.
    static uint32_t get_rid_counter() { return refcount.load(); }
    static void set_rid_counter(uint32_t p_value) { refcount.store(p_value); }

    bool owns(const RID& p_rid) const { return find(p_rid) != nullptr; }

    // Detaches the record: from then on no owner claims the handle. A handle
    // this owner does not hold is left alone.
    void free(const RID& p_rid) {
        RID_Data* data = find(p_rid);
        if (!data) return;
        live.erase(key_of(data));
        data->_owner = nullptr;
    }

    // Owners do not list their handles.
    virtual void get_owned_list(List<RID>* p_owned) { (void)p_owned; }

    RID_OwnerBase() = default;
    RID_OwnerBase(const RID_OwnerBase&) = delete;
    RID_OwnerBase& operator=(const RID_OwnerBase&) = delete;
    virtual ~RID_OwnerBase() = default;
};

template <class T> class RID_Owner : public RID_OwnerBase {
public:
    RID make_rid(T* p_data) { return make(p_data); }

    // The record, or null for the empty handle, another owner's handle or a
    // handle that was released.
    T* getornull(const RID& p_rid) const { return static_cast<T*>(find(p_rid)); }
    T* get(const RID& p_rid) const { return getornull(p_rid); }
};
