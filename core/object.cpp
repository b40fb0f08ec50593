#include "core/object.h"

#include "core/os/memory.h"

namespace {

// Instance IDs count from 1; 0 means "no object".
std::atomic<uint64_t> next_instance_id{1};

// Marks the tracker slot while one thread makes the record.
ObjectTracker* const TRACKER_BUSY = reinterpret_cast<ObjectTracker*>(uintptr_t(1));

} // namespace

void postinitialize_handler(Object*) {}

bool predelete_handler(Object*) { return true; }

void ObjectTracker::release(ObjectTracker* p_tracker) {
    if (p_tracker->users.fetch_sub(1) == 1) memdelete(p_tracker);
}

Object::Object() : _instance_id(next_instance_id.fetch_add(1)) {}

Object::~Object() {
    ObjectTracker* tracker = _tracker.load();
    while (tracker == TRACKER_BUSY) tracker = _tracker.load(); // another thread is publishing it
    if (tracker) {
        tracker->instance.store(nullptr);
        ObjectTracker::release(tracker);
    }
}

ObjectTracker* Object::_use_rc() {
    ObjectTracker* expected = nullptr;
    if (_tracker.compare_exchange_strong(expected, TRACKER_BUSY)) {
        ObjectTracker* tracker = memnew(ObjectTracker);
        tracker->instance.store(this);
        tracker->users.store(2); // the object and this caller
        tracker->instance_id = _instance_id;
        _tracker.store(tracker);
        return tracker;
    }
    while (expected == TRACKER_BUSY) expected = _tracker.load();
    expected->users.fetch_add(1);
    return expected;
}

bool Object::_get(const StringName&, Variant&) const { return false; }

bool Object::_set(const StringName&, const Variant&) { return false; }

Variant Object::call(const StringName&, const Variant**, int, Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
    return Variant();
}

Variant Object::get(const StringName& p_name, bool* r_valid) const {
    Variant ret;
    if (_get(p_name, ret)) {
        if (r_valid) *r_valid = true;
        return ret;
    }
    return getvar(Variant(p_name), r_valid);
}

void Object::set(const StringName& p_name, const Variant& p_value, bool* r_valid) {
    if (_set(p_name, p_value)) {
        if (r_valid) *r_valid = true;
        return;
    }
    setvar(Variant(p_name), p_value, r_valid);
}

Variant Object::getvar(const Variant&, bool* r_valid) const {
    if (r_valid) *r_valid = false;
    return Variant();
}

void Object::setvar(const Variant&, const Variant&, bool* r_valid) {
    if (r_valid) *r_valid = false;
}

String Object::to_string() { return "[" + get_class() + ":" + itos(int64_t(_instance_id)) + "]"; }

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
