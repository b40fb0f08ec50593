#pragma once

// RefPtr: an untyped holder of one counted reference to a Reference. It is
// what a Variant keeps for a reference-counted object, so it stays one
// pointer wide and needs only a declaration of the class it points to.

#include "core/rid.h"

class Reference;

class RefPtr {
    Reference* _ref = nullptr;

public:
    RefPtr() = default;
    RefPtr(const RefPtr& p_other);
    // Takes one reference on p_ref (none when the object is being released).
    explicit RefPtr(Reference* p_ref);
    RefPtr& operator=(const RefPtr& p_other);
    ~RefPtr() { unref(); }

    bool is_null() const { return _ref == nullptr; }
    Reference* get() const { return _ref; }
    bool operator==(const RefPtr& p_other) const { return _ref == p_other._ref; }
    bool operator!=(const RefPtr& p_other) const { return _ref != p_other._ref; }

    // Lets go of the reference (deleting the object when it was the last
    // one) and leaves the holder empty.
    void unref();
    // The resource handle of the referenced object; the null handle for now,
    // as no reference-counted class carries one yet.
    RID get_rid() const;
};
