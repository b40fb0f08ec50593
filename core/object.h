#pragma once

// The object model as far as values need it: objects with instance IDs,
// the tracker record that values share with a plain object so they see its
// deletion, reference-counted objects, dynamic calls and property access.
// The class database, scripts, signals and property lists grow on this.

#include <atomic>
#include <cstdint>

#include "core/ref_ptr.h"
#include "core/string_name.h"
#include "core/variant.h"

class Object;

// Shared between an Object and every Variant holding it. The object clears
// `instance` when it dies; whoever drops `users` to zero frees the record.
struct ObjectTracker {
    std::atomic<Object*> instance{nullptr};
    std::atomic<uint32_t> users{0};
    uint64_t instance_id = 0;

    // Lowers the count and frees the record at zero.
    static void release(ObjectTracker* p_tracker);
};

class Object {
    std::atomic<ObjectTracker*> _tracker{nullptr};
    uint64_t _instance_id = 0;

protected:
    // The class's own property hooks, tried before getvar/setvar. They answer
    // whether they handled the name.
    virtual bool _get(const StringName& p_name, Variant& r_ret) const;
    virtual bool _set(const StringName& p_name, const Variant& p_value);

public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t get_instance_id() const { return _instance_id; }

    // The tracker record, made on first use without a lock; every caller
    // counts as one more user.
    ObjectTracker* _use_rc();

    virtual Variant call(const StringName& p_method, const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant get(const StringName& p_name, bool* r_valid = nullptr) const;
    void set(const StringName& p_name, const Variant& p_value, bool* r_valid = nullptr);
    virtual Variant getvar(const Variant& p_key, bool* r_valid = nullptr) const;
    virtual void setvar(const Variant& p_key, const Variant& p_value, bool* r_valid = nullptr);

    virtual String get_class() const { return "Object"; }
    virtual String to_string();
};

class Reference : public Object {
    std::atomic<uint32_t> refcount{1};
    // 1 until the first holder takes over the reference the object was born with.
    std::atomic<uint32_t> refcount_init{1};

public:
    Reference() = default;

    // Raises the count unless it is already 0; true when it was raised.
    bool reference();
    // Lowers the count; true when it reached 0 and the object should go.
    bool unreference();
    // A new holder's reference: the first holder of a new object ends with a count of exactly one.
    bool init_ref();
    uint32_t reference_get_count() const { return refcount.load(); }

    String get_class() const override { return "Reference"; }
};
