#pragma once

// Object: the root of the engine's class tree. Every object carries an
// instance id from ObjectDB, a cached class name, per-language binding slots
// and, once a Variant holds it, a tracker record shared with those values.
// Objects are made with memnew (construction, then postinitialize_handler)
// and freed with memdelete (predelete_handler first, which may veto).
//
// Each engine class declares itself with ORVCLASS(Class, Parent) at the top
// of its body; the macro gives it its name, identity and one-time class
// initialisation and chains its own _set, _get, _get_property_list and
// _notification (only those it defines) behind its parent's.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "core/list.h"
#include "core/object_id.h"
#include "core/os/memory.h"
#include "core/property_info.h"
#include "core/ref_ptr.h"
#include "core/string_name.h"
#include "core/variant.h"

class Object;
class ScriptInstance;

// Shared between an Object and every Variant holding it. The object clears
// `instance` when it dies; whoever drops `users` to zero frees the record.
struct ObjectTracker {
    std::atomic<Object*> instance{nullptr};
    std::atomic<uint32_t> users{0};
    ObjectID instance_id = 0;

    // Lowers the count and frees the record at zero.
    static void release(ObjectTracker* p_tracker);
};

// The glue of one class. A class's own hook takes part in a chain only when
// the class declares it: its member pointer then has a type of its own,
// different from the one its parent inherited.
#define ORVCLASS(m_class, m_inherits)                                                                        \
private:                                                                                                     \
    mutable StringName _class_name_cache;                                                                    \
                                                                                                             \
public:                                                                                                      \
    static String get_class_static() {                                                                       \
        return String(#m_class);                                                                             \
    }                                                                                                        \
    static String get_parent_class_static() {                                                                \
        return m_inherits::get_class_static();                                                               \
    }                                                                                                        \
    static void* get_class_ptr_static() {                                                                    \
        static int ptr;                                                                                      \
        return &ptr;                                                                                         \
    }                                                                                                        \
    static void get_valid_parents_static(List<String>* p_parents) {                                          \
        m_inherits::get_valid_parents_static(p_parents);                                                     \
    }                                                                                                        \
    String get_class() const override {                                                                      \
        return String(#m_class);                                                                             \
    }                                                                                                        \
    bool is_class(const String& p_class) const override {                                                    \
        return p_class == #m_class || m_inherits::is_class(p_class);                                         \
    }                                                                                                        \
    bool is_class_ptr(void* p_ptr) const override {                                                          \
        return p_ptr == get_class_ptr_static() || m_inherits::is_class_ptr(p_ptr);                           \
    }                                                                                                        \
    static void initialize_class() {                                                                         \
        static bool initialized = false;                                                                     \
        if (initialized) return;                                                                             \
        m_inherits::initialize_class();                                                                      \
        Object::_add_class_to_db(get_class_static(), get_parent_class_static());                             \
        if (&m_class::_bind_methods != m_inherits::_get_bind_methods()) m_class::_bind_methods();            \
        initialized = true;                                                                                  \
    }                                                                                                        \
                                                                                                             \
protected:                                                                                                   \
    static constexpr auto _get_bind_methods() {                                                              \
        return &m_class::_bind_methods;                                                                      \
    }                                                                                                        \
    static constexpr auto _get_notification() {                                                              \
        return &m_class::_notification;                                                                      \
    }                                                                                                        \
    static constexpr auto _get_set() {                                                                       \
        return &m_class::_set;                                                                               \
    }                                                                                                        \
    static constexpr auto _get_get() {                                                                       \
        return &m_class::_get;                                                                               \
    }                                                                                                        \
    static constexpr auto _get_get_property_list() {                                                         \
        return &m_class::_get_property_list;                                                                 \
    }                                                                                                        \
    const StringName* _get_class_namev() const override {                                                    \
        if (_class_name_cache.empty()) _class_name_cache = StringName(get_class_static());                   \
        return &_class_name_cache;                                                                           \
    }                                                                                                        \
    void _initialize_classv() override {                                                                     \
        initialize_class();                                                                                  \
    }                                                                                                        \
    bool _setv(const StringName& p_name, const Variant& p_value) override {                                  \
        if (m_inherits::_setv(p_name, p_value)) return true;                                                 \
        if constexpr (!std::is_same_v<decltype(&m_class::_set), decltype(m_inherits::_get_set())>) {         \
            return m_class::_set(p_name, p_value);                                                           \
        }                                                                                                    \
        return false;                                                                                        \
    }                                                                                                        \
    bool _getv(const StringName& p_name, Variant& r_ret) const override {                                    \
        if constexpr (!std::is_same_v<decltype(&m_class::_get), decltype(m_inherits::_get_get())>) {         \
            if (m_class::_get(p_name, r_ret)) return true;                                                   \
        }                                                                                                    \
        return m_inherits::_getv(p_name, r_ret);                                                             \
    }                                                                                                        \
    void _get_property_listv(List<PropertyInfo>* p_list, bool p_reversed = false) const override {           \
        if (!p_reversed) m_inherits::_get_property_listv(p_list, p_reversed);                                \
        _add_class_property_list(get_class_static(), p_list);                                                \
        if constexpr (!std::is_same_v<decltype(&m_class::_get_property_list),                                \
                                      decltype(m_inherits::_get_get_property_list())>) {                     \
            m_class::_get_property_list(p_list);                                                             \
        }                                                                                                    \
        if (p_reversed) m_inherits::_get_property_listv(p_list, p_reversed);                                 \
    }                                                                                                        \
    void _notificationv(int p_what, bool p_reversed = false) override {                                      \
        constexpr bool own =                                                                                 \
            !std::is_same_v<decltype(&m_class::_notification), decltype(m_inherits::_get_notification())>;   \
        if (!p_reversed) m_inherits::_notificationv(p_what, p_reversed);                                     \
        if constexpr (own) m_class::_notification(p_what);                                                   \
        if (p_reversed) m_inherits::_notificationv(p_what, p_reversed);                                      \
    }                                                                                                        \
                                                                                                             \
private:

class Object {
public:
    enum {
        NOTIFICATION_POSTINITIALIZE = 0,
        NOTIFICATION_PREDELETE = 1,
    };

    // One slot per script language index that may keep a binding.
    static constexpr int MAX_SCRIPT_INSTANCE_BINDINGS = 8;

private:
    int _predelete_state = 0; // 1 while deletion may go ahead, 0 once vetoed, 2 once destroyed
    ObjectID _instance_id = 0;
    std::atomic<ObjectTracker*> _tracker{nullptr};
    ScriptInstance* _script_instance = nullptr;
    mutable StringName _class_name_cache;
    const StringName* _class_name_ptr = nullptr;
    std::atomic<uint32_t> _binding_count{0};
    std::atomic<void*> _instance_bindings[MAX_SCRIPT_INSTANCE_BINDINGS] = {};
    bool _queued_for_deletion = false;

    friend class ClassDB;
    friend void postinitialize_handler(Object*);
    friend bool predelete_handler(Object*);

protected:
    // The class's own hooks; the class glue calls a class's versions only when
    // the class declares them. Object's are the empty ends of the chains.
    static void _bind_methods();
    void _notification(int) {}
    bool _set(const StringName&, const Variant&) { return false; }
    bool _get(const StringName&, Variant&) const { return false; }
    void _get_property_list(List<PropertyInfo>*) const {}

    static constexpr auto _get_bind_methods() { return &Object::_bind_methods; }
    static constexpr auto _get_notification() { return &Object::_notification; }
    static constexpr auto _get_set() { return &Object::_set; }
    static constexpr auto _get_get() { return &Object::_get; }
    static constexpr auto _get_get_property_list() { return &Object::_get_property_list; }

    virtual void _initialize_classv() { initialize_class(); }
    virtual bool _setv(const StringName&, const Variant&) { return false; }
    virtual bool _getv(const StringName&, Variant&) const { return false; }
    virtual void _get_property_listv(List<PropertyInfo>*, bool = false) const {}
    virtual void _notificationv(int, bool = false) {}
    virtual const StringName* _get_class_namev() const;

    // Helpers of the class glue, kept out of line so that declaring a class
    // does not pull the class database into every header.
    static void _add_class_to_db(const String& p_class, const String& p_inherits);
    void _add_class_property_list(const String& p_class, List<PropertyInfo>* p_list) const;

    void _postinitialize();
    bool _predelete();

public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static String get_class_static() { return String("Object"); }
    static String get_parent_class_static() { return String(); }
    static void* get_class_ptr_static() {
        static int ptr;
        return &ptr;
    }
    static void get_valid_parents_static(List<String>*) {}
    static void _get_valid_parents_static(List<String>*) {}
    // Called when a class is registered; resources enter their file extension.
    static void register_custom_data_to_otdb() {}
    static void initialize_class();

    virtual String get_class() const { return "Object"; }
    virtual String get_save_class() const { return get_class(); }
    virtual bool is_class(const String& p_class) const { return p_class == "Object"; }
    virtual bool is_class_ptr(void* p_ptr) const { return p_ptr == get_class_ptr_static(); }
    virtual void _validate_property(PropertyInfo&) const {}
    virtual void _changed_callback(Object*, const char*) {}
    virtual void notification_callback(int) {}
    virtual void get_argument_options(const StringName&, int, List<String>*) const {}

    // A checked downcast: null for a null pointer and for an object that is
    // neither a T nor derived from T.
    template <class T> static T* cast_to(Object* p_object) {
        return p_object ? dynamic_cast<T*>(p_object) : nullptr;
    }
    template <class T> static const T* cast_to(const Object* p_object) {
        return p_object ? dynamic_cast<const T*>(p_object) : nullptr;
    }

    ObjectID get_instance_id() const { return _instance_id; }
    bool is_queued_for_deletion() const { return _queued_for_deletion; }
    void _set_queued_for_deletion(bool p_queued) { _queued_for_deletion = p_queued; }
    ScriptInstance* get_script_instance() const { return _script_instance; }
    // Takes ownership of the instance; the object frees it when it dies.
    void set_script_instance(ScriptInstance* p_instance);

    // The cached name of the most derived class once post-initialised; the
    // running class's name during construction and destruction.
    StringName get_class_name() const { return _class_name_ptr ? *_class_name_ptr : *_get_class_namev(); }

    // Sends a notification through the class chain (root first, or most
    // derived first when reversed), then to the script instance.
    void notification(int p_what, bool p_reversed = false);
    // Vetoes the deletion in progress (from a NOTIFICATION_PREDELETE handler).
    void cancel_delete() { _predelete_state = 0; }

    // The tracker record, made on first use without a lock; every caller
    // counts as one more user.
    ObjectTracker* _use_rc();

    // The binding of the script language with that index (0 to 7), made by
    // the language on first use; other indices are reported and give null.
    void* get_script_instance_binding(int p_script_language_index);
    bool has_script_instance_binding(int p_script_language_index) const;
    // Stores the data unchanged: no counts change and nothing is freed.
    void set_script_instance_binding(int p_script_language_index, void* p_data);
    uint32_t get_binding_count() const { return _binding_count.load(); }

    // Calls a bound method of the object's class by name.
    virtual Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                         Variant::CallError& r_error);
    // Properties through the class's setters and getters, then the class chain.
    Variant get(const StringName& p_name, bool* r_valid = nullptr) const;
    void set(const StringName& p_name, const Variant& p_value, bool* r_valid = nullptr);
    void get_property_list(List<PropertyInfo>* p_list, bool p_reversed = false) const;
    virtual Variant getvar(const Variant& p_key, bool* r_valid = nullptr) const;
    virtual void setvar(const Variant& p_key, const Variant& p_value, bool* r_valid = nullptr);

    virtual String to_string();
};

// The static table of live objects, by id and by address, under one
// read-write lock.
class ObjectDB {
    friend class Object;
    // Only the Object constructor and destructor register and remove.
    static ObjectID add_instance(Object* p_object);
    static void remove_instance(Object* p_object);

public:
    typedef void (*DebugFunc)(Object* p_obj);

    static Object* get_instance(ObjectID p_instance_id);
    static bool has_instance_pointer(Object* p_object);
    static int get_object_count();
    // Holds the shared lock for the whole walk: the function must not make or
    // free objects.
    static void debug_objects(DebugFunc p_func);
    // The leak report and final clearing at exit; the leaked objects are not destroyed.
    static void cleanup();
};

// Counted objects belong to the object model: whoever sees Object sees
// Reference and Ref too.
#include "core/reference.h"
