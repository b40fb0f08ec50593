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

#include "core/dictionary.h"
#include "core/hash_map.h"
#include "core/list.h"
#include "core/node_path.h"
#include "core/object_id.h"
#include "core/pool_vector.h"
#include "core/os/memory.h"
#include "core/property_info.h"
#include "core/ref_ptr.h"
#include "core/set.h"
#include "core/string_name.h"
#include "core/variant.h"
#include "core/vmap.h"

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
        static std::atomic<int> setup_state{0};                                                              \
        if (setup_state.load(std::memory_order_acquire) == Object::CLASS_SET_UP) return;                     \
        Object::_set_up_class_once(setup_state, [] {                                                         \
            m_inherits::initialize_class();                                                                  \
            Object::_add_class_to_db(get_class_static(), get_parent_class_static());                         \
            if (&m_class::_bind_methods != m_inherits::_get_bind_methods()) m_class::_bind_methods();        \
        });                                                                                                  \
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

    enum ConnectFlags {
        CONNECT_DEFERRED = 1,  // queued on the message queue instead of called at once
        CONNECT_PERSIST = 2,   // kept when scenes are saved; emission ignores it
        CONNECT_ONESHOT = 4,   // removed at the end of the first emission that reaches it
        CONNECT_REFERENCE_COUNTED = 8, // repeated connects count; the last disconnect removes it
    };

    // One link from a signal of `source` to a method of `target`. Its
    // Dictionary form is what scripts and the scene format see.
    struct Connection {
        Object* source = nullptr;
        StringName signal;
        Object* target = nullptr;
        StringName method;
        uint32_t flags = 0;
        Vector<Variant> binds;

        Connection() = default;
        // Missing keys keep the defaults above.
        Connection(const Variant& p_variant);
        operator Variant() const;
        // By source id, signal name identity, target id, method name identity.
        bool operator<(const Connection& p_other) const;
    };

    // One slot per script language index that may keep a binding.
    static constexpr int MAX_SCRIPT_INSTANCE_BINDINGS = 8;

private:
    struct Signal {
        // Slots sort by target id, then by the identity of the method name,
        // so their order among one target's methods holds within a run only.
        struct Target {
            ObjectID target_id = 0;
            StringName method;

            Target() = default;
            Target(ObjectID p_id, const StringName& p_method) : target_id(p_id), method(p_method) {}
            bool operator<(const Target& p_other) const {
                return target_id == p_other.target_id ? method < p_other.method : target_id < p_other.target_id;
            }
        };
        struct Slot {
            int32_t reference_count = 0;
            Connection connection;
            // The target's copy of this link, removed with the slot.
            List<Connection>::Element* incoming_element = nullptr;
        };

        // Named only for a user signal; empty for an entry that only holds
        // connections of a class or script signal.
        MethodInfo user_info;
        VMap<Target, Slot> slot_map;
    };

    HashMap<StringName, Signal, StringName::Hasher> _signal_map;
    List<Connection> _incoming_connections;
    bool _block_signals = false;
    int _predelete_state = 0; // 1 while deletion may go ahead, 0 once vetoed, 2 once destroyed
    Set<Object*> _receptors;
    bool _translate_messages = true;
    bool _emitting = false; // true around each direct handler call of an emission
    // One per emission from this object still running, innermost first. The
    // destructor marks them all, so an emission whose handler freed this
    // object learns it without looking the object up.
    struct EmissionGuard {
        EmissionGuard* outer = nullptr;
        bool source_alive = true;
    };
    EmissionGuard* _emission_guards = nullptr;
    RefPtr _script;
    Dictionary _metadata;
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
    // Runs a class's one-time set-up once, however many threads make its
    // first objects at the same moment, under a lock of its own that class
    // registration goes through too. A nested call for the class being set
    // up, on the thread setting it up, returns at once.
    static constexpr int CLASS_SET_UP = 2;
    static void _set_up_class_once(std::atomic<int>& p_state, void (*p_set_up)());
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
    const StringName& get_class_name() const { return _class_name_ptr ? *_class_name_ptr : *_get_class_namev(); }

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

    // --- Properties by name ------------------------------------------------------------
    // The script instance first, then the class's setters and getters, the
    // names "script" and "__meta__", the class chain and last setvar/getvar.
    void set(const StringName& p_name, const Variant& p_value, bool* r_valid = nullptr);
    Variant get(const StringName& p_name, bool* r_valid = nullptr) const;
    // The first name is a property, each further one a member of the value before it.
    void set_indexed(const Vector<StringName>& p_names, const Variant& p_value, bool* r_valid = nullptr);
    Variant get_indexed(const Vector<StringName>& p_names, bool* r_valid = nullptr) const;
    void get_property_list(List<PropertyInfo>* p_list, bool p_reversed = false) const;
    Variant::Type get_static_property_type(const StringName& p_property, bool* r_valid = nullptr) const;
    Variant::Type get_static_property_type_indexed(const Vector<StringName>& p_path,
                                                   bool* r_valid = nullptr) const;
    // Keyed access a class may take over; Object's refuse every key.
    virtual Variant getvar(const Variant& p_key, bool* r_valid = nullptr) const;
    virtual void setvar(const Variant& p_key, const Variant& p_value, bool* r_valid = nullptr);
    void property_list_changed_notify() {}

    // --- Metadata ---------------------------------------------------------------------
    // Storing Nil removes the entry.
    void set_meta(const String& p_name, const Variant& p_value);
    void remove_meta(const String& p_name);
    bool has_meta(const String& p_name) const;
    Variant get_meta(const String& p_name, const Variant& p_default = Variant()) const;
    void get_meta_list(List<String>* p_list) const;

    // --- Calls by name ----------------------------------------------------------------
    // "free" frees the object, then the script instance is asked, then the
    // class's bound method.
    virtual Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                         Variant::CallError& r_error);
    // The arguments end at the first Nil; call errors are dropped.
    Variant call(const StringName& p_method, const Variant& p_arg1 = Variant(), const Variant& p_arg2 = Variant(),
                 const Variant& p_arg3 = Variant(), const Variant& p_arg4 = Variant(),
                 const Variant& p_arg5 = Variant(), const Variant& p_arg6 = Variant(),
                 const Variant& p_arg7 = Variant(), const Variant& p_arg8 = Variant());
    Variant callv(const StringName& p_method, const Array& p_args);
    // The script instance first, then the class's method; results and errors are dropped.
    virtual void call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount);
    // The class's method first, then the script instance.
    virtual void call_multilevel_reversed(const StringName& p_method, const Variant** p_args, int p_argcount);
    void call_multilevel(const StringName& p_name, const Variant& p_arg1 = Variant(),
                         const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                         const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                         const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                         const Variant& p_arg8 = Variant());
    bool has_method(const StringName& p_method) const;
    void get_method_list(List<MethodInfo>* p_list) const;
    // Queued on the message queue, addressed by instance id: they run at the
    // next flush, and not at all if the object is gone by then.
    void call_deferred(const StringName& p_method, const Variant& p_arg1 = Variant(),
                       const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                       const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                       const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                       const Variant& p_arg8 = Variant());
    void set_deferred(const StringName& p_property, const Variant& p_value);

    // --- Script -----------------------------------------------------------------------
    void set_script(const RefPtr& p_script);
    RefPtr get_script() const { return _script; }
    // Sets both without a signal; for a caller that made both itself.
    void set_script_and_instance(const RefPtr& p_script, ScriptInstance* p_instance);

    // --- Signals ----------------------------------------------------------------------
    Error connect(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method,
                  const Vector<Variant>& p_binds = Vector<Variant>(), uint32_t p_flags = 0);
    void disconnect(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method);
    // With p_force the reference count is ignored and the link always goes.
    void _disconnect(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method,
                     bool p_force = false);
    bool is_connected(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method) const;
    Error emit_signal(const StringName& p_name, const Variant** p_args, int p_argcount);
    // The arguments end at the first Nil.
    Error emit_signal(const StringName& p_name, const Variant& p_arg1 = Variant(),
                      const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                      const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                      const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                      const Variant& p_arg8 = Variant());
    void add_user_signal(const MethodInfo& p_signal);
    bool has_signal(const StringName& p_name) const;
    void get_signal_list(List<MethodInfo>* p_signals) const;
    void get_signal_connection_list(const StringName& p_signal, List<Connection>* p_connections) const;
    void get_all_signal_connections(List<Connection>* p_connections) const;
    void get_signals_connected_to_this(List<Connection>* p_connections) const;
    int get_persistent_signal_connection_count() const;
    void set_block_signals(bool p_block) { _block_signals = p_block; }
    bool is_blocking_signals() const { return _block_signals; }

    // --- Translation, text form and the rest -------------------------------------------
    void set_message_translation(bool p_enable) { _translate_messages = p_enable; }
    bool can_translate_messages() const { return _translate_messages; }
    StringName tr(const StringName& p_message) const;
    virtual String to_string();
    virtual void get_translatable_strings(List<String>* p_strings) const;
    // Nothing notifies the receptors; the set lives as long as the object.
    void add_change_receptor(Object* p_receptor) { _receptors.insert(p_receptor); }
    void remove_change_receptor(Object* p_receptor) { _receptors.erase(p_receptor); }
    // Forgets the paths of resources stored inside other files, in every property.
    void clear_internal_resource_paths();

    // --- Script-visible forms -----------------------------------------------------------
    void _set_bind(const String& p_set, const Variant& p_value);
    Variant _get_bind(const String& p_name) const;
    void _set_indexed_bind(const NodePath& p_name, const Variant& p_value);
    Variant _get_indexed_bind(const NodePath& p_name) const;
    Array _get_property_list_bind() const;
    Array _get_method_list_bind() const;
    PoolVector<String> _get_meta_list_bind() const;
    Variant _call_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant _call_deferred_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant _emit_signal(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    void _add_user_signal(const String& p_name, const Array& p_args = Array());
    bool _has_user_signal(const StringName& p_name) const;
    Array _get_signal_list() const;
    Array _get_signal_connection_list(const String& p_signal) const;
    Array _get_incoming_connections() const;
    void _clear_internal_resource_paths(const Variant& p_var);

private:
    // Frees this object for a "free" call; refused for reference-counted objects.
    bool _free_by_call();
    // The script's side of signals; nothing without a script.
    bool _script_has_signal(const StringName& p_signal) const;
    void _script_signal_list(List<MethodInfo>* p_signals) const;
    // Queues a call of the object with that id on the message queue.
    static void _push_deferred_call(ObjectID p_id, const StringName& p_method, const Variant** p_args,
                                    int p_argcount, bool p_show_error);
    // Whether the class database or the script knows the signal.
    bool _is_class_or_script_signal(const StringName& p_signal) const;
    // Removes both ends of every outgoing and incoming connection.
    void _tear_down_connections();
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
