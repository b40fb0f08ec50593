#include "core/ref_ptr.h"

#include "core/reference.h"
#include "core/resource.h"

RefPtr::RefPtr(const RefPtr& p_other) {
    if (p_other._ref && p_other._ref->reference()) _ref = p_other._ref;
}

RefPtr::RefPtr(Reference* p_ref) {
    if (p_ref && p_ref->init_ref()) _ref = p_ref;
}

RefPtr RefPtr::from_held(Reference* p_ref) {
    RefPtr held;
    if (p_ref && p_ref->reference()) held._ref = p_ref;
    return held;
}

RefPtr RefPtr::from_object(Object* p_object) {
    return RefPtr(Object::cast_to<Reference>(p_object));
}

RefPtr& RefPtr::operator=(const RefPtr& p_other) {
    if (_ref == p_other._ref) return *this;
    // Take the new object before letting go of the old one: the old one may
    // own the only other count of the new one.
    Reference* taken = (p_other._ref && p_other._ref->reference()) ? p_other._ref : nullptr;
    unref();
    _ref = taken;
    return *this;
}

void RefPtr::unref() {
    Reference* ref = _ref;
    _ref = nullptr;
    if (ref) release_reference(ref);
}

RID RefPtr::get_rid() const {
    const Resource* res = Object::cast_to<Resource>(static_cast<Object*>(_ref));
    return res ? res->get_rid() : RID();
}
