#pragma once

// The script interfaces as far as objects need them so far: an object's
// script instance hears its notifications and is freed with it, and each
// registered language may keep one binding per object in the slot of its
// language index. The full interfaces of scripts and languages grow on this.

#include "core/error_list.h"

class Object;

class ScriptInstance {
public:
    virtual ~ScriptInstance() = default;
    virtual void notification(int) {}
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
