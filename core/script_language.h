#pragma once

// The script interfaces as far as objects need them so far: an object's
// script instance hears its notifications and is freed with it, and each
// registered language may keep one binding per object in the slot of its
// language index. The full interfaces of scripts and languages grow on this.

#include "core/error_list.h"
#include "core/list.h"
#include "core/property_info.h"
#include "core/resource.h"
#include "core/string_name.h"
#include "core/variant.h"

class Object;
class ScriptInstance;

// One script of one language, a resource that makes one instance per object
// that carries it. These are the operations objects need of it; each
// language supplies them.
class Script : public Resource {
    ORVCLASS(Script, Resource)

public:
    // Whether instances can be made now; without, an object keeps the
    // script and has no instance.
    virtual bool can_instance() const = 0;
    // A new instance for p_this, owned by that object.
    virtual ScriptInstance* instance_create(Object* p_this) = 0;
    virtual bool has_script_signal(const StringName& p_signal) const = 0;
    // Appends the script's signals.
    virtual void get_script_signal_list(List<MethodInfo>* r_signals) const = 0;
};

// The state of one script attached to one object, which owns it. Objects
// reach their script through these operations only: property reads and
// writes, calls, notifications and the listings of properties and methods.
class ScriptInstance {
public:
    virtual ~ScriptInstance() = default;

    // Every language supplies these; the bodies here handle nothing, so an
    // instance that only listens (to notifications, to count changes) stays small.

    // True when the script handled the property.
    virtual bool set(const StringName&, const Variant&) { return false; }
    virtual bool get(const StringName&, Variant&) const { return false; }
    virtual void get_property_list(List<PropertyInfo>*) const {}
    virtual Variant::Type get_property_type(const StringName&, bool* r_is_valid = nullptr) const {
        if (r_is_valid) *r_is_valid = false;
        return Variant::NIL;
    }
    virtual Object* get_owner() { return nullptr; }
    // The script this is an instance of; none for an instance that only listens.
    virtual Ref<Script> get_script() const { return Ref<Script>(); }

    virtual void get_method_list(List<MethodInfo>*) const {}
    virtual bool has_method(const StringName&) const { return false; }
    // An invalid-method error lets the object try its class's method.
    virtual Variant call(const StringName&, const Variant**, int, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
    virtual void call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount) {
        Variant::CallError ce;
        call(p_method, p_args, p_argcount, ce);
    }
    virtual void call_multilevel_reversed(const StringName& p_method, const Variant** p_args, int p_argcount) {
        Variant::CallError ce;
        call(p_method, p_args, p_argcount, ce);
    }
    virtual void notification(int) {}
    // Only a valid answer replaces the object's own text form.
    virtual String to_string(bool* r_valid) {
        if (r_valid) *r_valid = false;
        return String();
    }
    // Told when the engine side of a counted object gains its second holder
    // or drops back to one or none; answering false at none keeps it alive.
    virtual void refcount_incremented() {}
    virtual bool refcount_decremented() { return true; }
};

class ScriptLanguage {
public:
    virtual ~ScriptLanguage() = default;
    // A language that keeps no per-object bindings answers null.
    virtual void* alloc_instance_binding_data(Object*) { return nullptr; }
    virtual void free_instance_binding_data(void*) {}
    // Told on the new thread itself, before and after the thread's function runs.
    virtual void thread_enter() {}
    virtual void thread_exit() {}
    // The same count changes as a script instance hears, for a language's binding.
    virtual void refcount_incremented_instance_binding(Object*) {}
    virtual bool refcount_decremented_instance_binding(Object*) { return true; }
};

// The registry of script languages; a language's index is also the index
// of its binding slot on every object.
class ScriptServer {
public:
    static constexpr int MAX_LANGUAGES = 16;

private:
    static ScriptLanguage* _languages[MAX_LANGUAGES];
    static int _language_count;
    static bool _languages_finished;

public:
    static int get_language_count() { return _language_count; }
    // Null (with a report) for an index outside the registered languages.
    static ScriptLanguage* get_language(int p_idx);
    static Error register_language(ScriptLanguage* p_language);
    static Error unregister_language(ScriptLanguage* p_language);
    // Once set, objects no longer call the languages' binding hooks.
    static void finish_languages() { _languages_finished = true; }
    static bool are_languages_finished() { return _languages_finished; }
    // Tell every language, in registration order, that the calling thread
    // begins or ends its work. No lock: languages are registered before
    // threads start and unregistered after they end.
    static void thread_enter();
    static void thread_exit();
};
