#pragma once

// Reference counting. A Reference is an Object whose lifetime is shared:
// every holder (a Ref, a RefPtr, a Variant, or an explicit `reference` not
// yet matched) owns one count, and the holder that drops the last count
// frees the object. A new object is born with a count of one that stands for
// its creation; the first holder takes that count over, so from then on the
// count is exactly the number of holders.
//
// Script languages that keep their own handle on an object hear the changes
// between none, one and two holders, and may keep the object alive at none.
//
// Counts are atomic and may change on any thread; a count that reached zero
// is never raised again, so an object being released cannot be revived by
// another thread finding it. A Ref or RefPtr variable itself belongs to one
// thread at a time.

#include <atomic>
#include <cstdint>

#include "core/error_macros.h"
#include "core/object.h"
#include "core/ref_ptr.h"

class Reference : public Object {
    ORVCLASS(Reference, Object);

    std::atomic<uint32_t> refcount{1};
    // 1 until the first holder takes over the count the object was born with.
    std::atomic<uint32_t> refcount_init{1};

    // Whether a script instance or a language binding may hear count
    // changes; the hooks themselves skip languages that have finished.
    bool _may_have_count_hooks() const { return get_script_instance() || get_binding_count() != 0; }
    // The script hooks of the changes between none, one and two holders.
    void _notify_incremented();
    bool _notify_decremented();

protected:
    static void _bind_methods();

public:
    Reference() = default;

    // The count cannot go past this: one more would wrap it to 0, which
    // means "being released".
    static constexpr uint32_t MAX_REFCOUNT = 0xFFFFFFFFu;

    // Raises the count unless it is 0 (the object is being released) or
    // full; true when it was raised. Inline: every Ref copy comes here.
    bool reference() {
        uint32_t seen = refcount.load(std::memory_order_relaxed);
        do {
            // A count of 0 is never raised: a thread that found the object
            // meanwhile must not revive it.
            if (seen == 0 || seen == MAX_REFCOUNT) return false;
        } while (!refcount.compare_exchange_weak(seen, seen + 1));
        if (seen == 1 && _may_have_count_hooks()) _notify_incremented();
        return true;
    }
    // Lowers the count; true when it reached 0, no script hook objected, and
    // the caller must now free the object.
    bool unreference() {
        // Whether any script may hear the change is read while this holder
        // still has its count: once the count is down, another holder may
        // free the object at any moment, so a plain counted object is not
        // touched again.
        const bool hooks = _may_have_count_hooks();
        const uint32_t now = refcount.fetch_sub(1) - 1u;
        const bool die = now == 0;
        // Only the drops to one and to none concern the scripts; a count
        // that was already 0 wraps and concerns nobody.
        if (!hooks || (now != 0 && now != 1)) return die;
        return _notify_decremented() && die;
    }
    // A new holder's count: the first holder of a new object takes over the
    // count it was born with. False as for `reference`.
    bool init_ref();
    int reference_get_count() const { return int(refcount.load()); }
};

// Drops one count of an object and frees it (through its pre-delete handler,
// which may keep it) when that was the last. Shared by Ref and RefPtr.
inline void release_reference(Reference* p_ref) {
    if (p_ref->unreference()) memdelete(static_cast<Object*>(p_ref));
}

// The owning pointer to a T (a Reference or one of its subclasses). Every
// Ref holds one count of its object; conversions between Refs of different
// classes hold the object only when it is of the target class.
template <class T> class Ref {
    T* reference = nullptr;

    // Takes p_ref for this holder; the caller has released any previous one.
    void ref_pointer(T* p_ref) {
        ERR_FAIL_COND(!p_ref);
        if (p_ref->init_ref()) reference = p_ref;
    }

    // A further count of an object another holder already has; null when it
    // is not a T or is being released.
    template <class U> static T* _take(U* p_object) {
        T* r = Object::cast_to<T>(static_cast<Object*>(p_object));
        return (r && r->reference()) ? r : nullptr;
    }

    // A further count of an object of this class: no class test needed.
    static T* _take_same(T* p_object) { return (p_object && p_object->reference()) ? p_object : nullptr; }

    // Takes the new object before letting go of the old, so that an old
    // object that owned the only other count of the new one cannot free it
    // between the two steps.
    void _replace(T* p_taken) {
        T* old = reference;
        reference = p_taken;
        if (old) release_reference(old);
    }

    static T* _from_variant(const Variant& p_variant) {
        return p_variant.is_ref() ? _take(p_variant.operator Object*()) : nullptr;
    }

public:
    Ref() = default;
    Ref(T* p_reference) {
        if (p_reference) ref_pointer(p_reference);
    }
    Ref(const Ref& p_from) : reference(_take_same(p_from.reference)) {}
    Ref(Ref&& p_from) noexcept : reference(p_from.reference) { p_from.reference = nullptr; }
    template <class U> Ref(const Ref<U>& p_from) : reference(_take(p_from.ptr())) {}
    Ref(const RefPtr& p_refptr) : reference(_take(p_refptr.get())) {}
    Ref(const Variant& p_variant) : reference(_from_variant(p_variant)) {}
    ~Ref() { unref(); }

    Ref& operator=(const Ref& p_from) {
        if (reference != p_from.reference) _replace(_take_same(p_from.reference));
        return *this;
    }
    Ref& operator=(Ref&& p_from) noexcept {
        if (this == &p_from) return *this;
        T* taken = p_from.reference;
        p_from.reference = nullptr;
        if (reference == taken) {
            if (taken) release_reference(taken); // two counts of one object: keep one
            return *this;
        }
        _replace(taken);
        return *this;
    }
    template <class U> Ref& operator=(const Ref<U>& p_from) {
        if (static_cast<Object*>(reference) != static_cast<Object*>(p_from.ptr()))
            _replace(_take(p_from.ptr()));
        return *this;
    }
    Ref& operator=(const RefPtr& p_refptr) {
        if (static_cast<Object*>(reference) != static_cast<Object*>(p_refptr.get()))
            _replace(_take(p_refptr.get()));
        return *this;
    }
    Ref& operator=(const Variant& p_variant) {
        Object* object = p_variant.is_ref() ? p_variant.operator Object*() : nullptr;
        if (static_cast<Object*>(reference) != object) _replace(_take(object));
        return *this;
    }

    // Holds p_ptr as a new holder (as from a T pointer) when it is a T.
    template <class U> void reference_ptr(U* p_ptr) {
        if (static_cast<Object*>(reference) == static_cast<Object*>(p_ptr)) return;
        unref();
        T* r = Object::cast_to<T>(static_cast<Object*>(p_ptr));
        if (r) ref_pointer(r);
    }

    bool operator==(const T* p_ptr) const { return reference == p_ptr; }
    bool operator!=(const T* p_ptr) const { return reference != p_ptr; }
    bool operator<(const Ref& p_r) const { return reference < p_r.reference; }
    bool operator==(const Ref& p_r) const { return reference == p_r.reference; }
    bool operator!=(const Ref& p_r) const { return reference != p_r.reference; }

    T* operator->() const { return reference; }
    T* operator*() const { return reference; }
    T* ptr() const { return reference; }
    bool is_valid() const { return reference != nullptr; }
    bool is_null() const { return reference == nullptr; }

    // The untyped holder of the same object (one more count).
    RefPtr get_ref_ptr() const { return RefPtr::from_held(reference); }
    // An Object value holding the same object (one more count).
    operator Variant() const { return Variant(get_ref_ptr()); }

    // Lets go of the object, freeing it when this was its last holder.
    void unref() {
        T* old = reference;
        reference = nullptr;
        if (old) release_reference(old);
    }

    // Makes a new T and holds it, letting go of any previous object.
    void instance() {
        T* made = memnew(T);
        unref();
        ref_pointer(made);
    }
};

// Names any object by instance id without keeping it alive.
class WeakRef : public Reference {
    ORVCLASS(WeakRef, Reference);

    ObjectID ref_id = 0;

protected:
    static void _bind_methods();

public:
    WeakRef() = default;

    // The referred object as a value: Nil once it is gone; a counted value
    // for a Reference.
    Variant get_ref() const;
    void set_obj(Object* p_object);
    void set_ref(const Ref<Reference>& p_ref);
};

// How bound methods take and give Refs: as Object values of the class. The
// general forms are declared again here, as the binding headers reach this
// one through the object header before they define them.
template <class T, class> struct GetTypeInfo;
template <class T> struct VariantCaster;
template <class T, class> struct PtrToArg;

template <class T> struct GetTypeInfo<Ref<T>, void> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, T::get_class_static());
    }
};

template <class T> struct VariantCaster<Ref<T>> {
    static Ref<T> cast(const Variant& p_variant) { return Ref<T>(p_variant); }
};
template <class T> struct VariantCaster<const Ref<T>&> {
    static Ref<T> cast(const Variant& p_variant) { return Ref<T>(p_variant); }
};
template <class T> struct VariantCaster<const Ref<T>> {
    static Ref<T> cast(const Variant& p_variant) { return Ref<T>(p_variant); }
};

// A pointer call passes the object itself and returns into a Ref<Reference>.
template <class T> struct PtrToArg<Ref<T>, void> {
    static Ref<T> convert(const void* p_ptr) {
        return Ref<T>(Object::cast_to<T>(static_cast<Object*>(const_cast<void*>(p_ptr))));
    }
    static void encode(const Ref<T>& p_val, void* p_ptr) { *static_cast<Ref<Reference>*>(p_ptr) = p_val; }
};
