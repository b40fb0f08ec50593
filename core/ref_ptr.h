#pragma once

// RefPtr: an untyped holder of one counted reference to a Reference. It is
// what a Variant keeps for a reference-counted object, and what an object
// keeps for its script, so it stays one pointer wide and needs only a
// declaration of the class it points to.

#include "core/rid.h"

class Object;
class Reference;

class RefPtr {
    Reference* _ref = nullptr;

public:
    RefPtr() = default;
    RefPtr(const RefPtr& p_other);
    // A new holder of p_ref, as a Ref made from the raw pointer: the first
    // holder of a new object takes over the count it was born with. Empty
    // when the object is being released.
    explicit RefPtr(Reference* p_ref);
    RefPtr& operator=(const RefPtr& p_other);
    ~RefPtr() { unref(); }

    // One more count of an object that another holder already has.
    static RefPtr from_held(Reference* p_ref);
    // A new holder of p_object (as from the raw pointer) when it is a
    // Reference; empty otherwise.
    static RefPtr from_object(Object* p_object);

    bool is_null() const { return _ref == nullptr; }
    Reference* get() const { return _ref; }
    bool operator==(const RefPtr& p_other) const { return _ref == p_other._ref; }
    bool operator!=(const RefPtr& p_other) const { return _ref != p_other._ref; }

    // Lets go of the reference (freeing the object when it was the last
    // holder) and leaves the holder empty.
    void unref();
    // The resource handle of the held object when it is a Resource; the null
    // handle otherwise.
    RID get_rid() const;
};
