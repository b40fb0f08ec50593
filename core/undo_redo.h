#pragma once

// UndoRedo: a linear history of named actions. Each action holds a do list
// and an undo list of operations (a method call, a property write, or the
// ownership of an object the action created or removed). create_action opens
// an action, the add_* calls record into it and commit_action closes it and
// performs its do list; undo and redo then walk the history. An action
// with the same name as the last one, opened within 800 ms of it, may merge
// into it.
//
// Operations never keep a plain pointer to their target: a counted target
// is held (and so kept alive) by every operation naming it; any other target
// is named through its tracker record, which reads null once the object has
// gone, so its operations are then skipped. Both are read without a lock.

#include <functional>

#include "core/list.h"
#include "core/object.h"
#include "core/reference.h"
#include "core/type_info.h"
#include "core/vector.h"

class UndoRedo : public Object {
    ORVCLASS(UndoRedo, Object)

public:
    // A fixed 32-bit type: scripts may pass any number, and every value
    // other than the first two acts as MERGE_ALL.
    enum MergeMode : int32_t {
        MERGE_DISABLE, // always a new action
        MERGE_ENDS,    // the first pass's undo list and the last pass's do list
        MERGE_ALL,     // every pass's operations, in order
    };

    // Actions opened this many milliseconds or more after the last one never merge.
    static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

    typedef void (*CommitNotifyFn)(void* p_ud, const String& p_name);
    typedef void (*MethodNotifyFn)(void* p_ud, Object* p_base, const StringName& p_name, const Variant& p_arg1,
                                   const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                                   const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                                   const Variant& p_arg8);
    typedef void (*PropertyNotifyFn)(void* p_ud, Object* p_base, const StringName& p_property,
                                     const Variant& p_value);
    // The millisecond tick count that the merge window is measured in.
    typedef std::function<uint32_t()> TickSource;

    static constexpr int OPERATION_ARG_MAX = 8;

private:
    struct Operation {
        enum Type {
            TYPE_METHOD,
            TYPE_PROPERTY,
            TYPE_REFERENCE,
        };
        Type type = TYPE_METHOD;
        Ref<Reference> ref; // holds a counted target for as long as the operation exists
        Variant object;     // any other target, through its tracker: Nil once it has gone
        StringName name;
        Variant args[OPERATION_ARG_MAX];

        Object* get_target() const { return ref.is_valid() ? static_cast<Object*>(ref.ptr()) : object.operator Object*(); }
        // Frees what a reference operation owns; other kinds own nothing.
        void delete_reference();
    };

    struct Action {
        String name;
        List<Operation> do_ops;
        List<Operation> undo_ops;
        uint64_t last_tick = 0;
    };

    Vector<Action> actions;
    int current_action = -1;
    int action_level = 0;
    MergeMode merge_mode = MERGE_DISABLE;
    bool merging = false;
    uint64_t version = 1;
    int committing = 0;
    // Operation lists being run: the history must not change under them.
    int running_operations = 0;
    TickSource tick_source;

    CommitNotifyFn callback = nullptr;
    void* callback_ud = nullptr;
    MethodNotifyFn method_callback = nullptr;
    void* method_callbck_ud = nullptr;
    PropertyNotifyFn property_callback = nullptr;
    void* prop_callback_ud = nullptr;

    uint32_t _ticks_msec() const;
    void _pop_history_tail();
    void _discard_redo();
    void _process_operation_list(List<Operation>::Element* E);
    // The target and the open action's guards of every add_* call; the
    // action to record into, or null when refused.
    Action* _recording_action(const char* p_function, Object* p_object);
    void _record(Action* p_action, bool p_undo, const Operation& p_op);
    Variant _add_method_bind(bool p_undo, const Variant** p_args, int p_argcount, Variant::CallError& r_error);

protected:
    static void _bind_methods();

public:
    UndoRedo();
    ~UndoRedo() override;

    void create_action(const String& p_name = "", MergeMode p_mode = MERGE_DISABLE);
    void commit_action();
    bool is_committing_action() const { return committing > 0; }

    void add_do_method(Object* p_object, const String& p_method, const Variant& p_arg1 = Variant(),
                       const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                       const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                       const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                       const Variant& p_arg8 = Variant());
    void add_undo_method(Object* p_object, const String& p_method, const Variant& p_arg1 = Variant(),
                         const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                         const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                         const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                         const Variant& p_arg8 = Variant());
    void add_do_property(Object* p_object, const String& p_property, const Variant& p_value);
    void add_undo_property(Object* p_object, const String& p_property, const Variant& p_value);
    void add_do_reference(Object* p_object);
    void add_undo_reference(Object* p_object);

    bool redo();
    bool undo();
    void clear_history(bool p_increase_version = true);

    bool has_undo() const { return current_action >= 0; }
    bool has_redo() const { return (current_action + 1) < actions.size(); }
    uint64_t get_version() const { return version; }
    String get_current_action_name() const;

    void set_commit_notify_callback(CommitNotifyFn p_callback, void* p_ud);
    void set_method_notify_callback(MethodNotifyFn p_method_callback, void* p_ud);
    void set_property_notify_callback(PropertyNotifyFn p_property_callback, void* p_ud);
    // Replaces the engine clock for the merge window (tests step it by hand);
    // an empty source restores the engine clock.
    void set_tick_source(TickSource p_source) { tick_source = std::move(p_source); }

    // The script forms of add_do_method and add_undo_method: an object, a
    // method name, then up to eight arguments.
    Variant _add_do_method(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant _add_undo_method(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
};

VARIANT_ENUM_CAST(UndoRedo::MergeMode)
