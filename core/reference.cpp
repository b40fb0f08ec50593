#include "core/object.h"

bool Reference::reference() {
    uint32_t seen = refcount.load();
    while (seen != 0) {
        if (refcount.compare_exchange_weak(seen, seen + 1)) return true;
    }
    return false;
}

bool Reference::unreference() { return refcount.fetch_sub(1) == 1; }

bool Reference::init_ref() {
    if (!reference()) return false;
    // The first holder takes over the reference the object was born with.
    uint32_t init = 1;
    if (refcount_init.compare_exchange_strong(init, 0)) unreference();
    return true;
}

RefPtr::RefPtr(const RefPtr& p_other) {
    if (p_other._ref && p_other._ref->reference()) _ref = p_other._ref;
}

RefPtr::RefPtr(Reference* p_ref) {
    if (p_ref && p_ref->init_ref()) _ref = p_ref;
}

RefPtr& RefPtr::operator=(const RefPtr& p_other) {
    if (_ref == p_other._ref) return *this;
    Reference* taken = (p_other._ref && p_other._ref->reference()) ? p_other._ref : nullptr;
    unref();
    _ref = taken;
    return *this;
}

void RefPtr::unref() {
    Reference* ref = _ref;
    _ref = nullptr;
    if (ref && ref->unreference()) memdelete(static_cast<Object*>(ref));
}

RID RefPtr::get_rid() const { return RID(); }
