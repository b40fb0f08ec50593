#include "core/undo_redo.h"

#include "core/class_db.h"
#include "core/os/os.h"

UndoRedo::UndoRedo() = default;

UndoRedo::~UndoRedo() {
    clear_history();
}

uint32_t UndoRedo::_ticks_msec() const {
    if (tick_source) return tick_source();
    return OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
}

// --- Operations ---------------------------------------------------------------------------

void UndoRedo::Operation::delete_reference() {
    if (type != TYPE_REFERENCE) return;
    if (ref.is_valid()) {
        ref.unref(); // frees the object when the history held its last count
        return;
    }
    if (Object* obj = object.operator Object*()) memdelete(obj);
}

// --- Building actions ------------------------------------------------------------------

void UndoRedo::create_action(const String& p_name, MergeMode p_mode) {
    // Opening an action here would discard the redo steps and merge into the
    // action whose list is being run.
    ERR_FAIL_COND_MSG(running_operations > 0, "An operation of this history cannot open an action on it.");
    const uint32_t ticks = _ticks_msec();

    if (action_level == 0) {
        _discard_redo();
        // Computed in 64 bits: a tick count near the 32-bit wrap still has a window.
        if (p_mode != MERGE_DISABLE && actions.size() && actions[actions.size() - 1].name == p_name &&
            uint64_t(ticks) < actions[actions.size() - 1].last_tick + MERGE_WINDOW_MSEC) {
            current_action = actions.size() - 2;
            Action& open = actions.writer[current_action + 1];
            if (p_mode == MERGE_ENDS) {
                while (open.do_ops.size()) {
                    open.do_ops.front()->get().delete_reference();
                    open.do_ops.pop_front();
                }
            }
            open.last_tick = ticks;
            merging = true;
            merge_mode = p_mode;
        } else {
            Action new_action;
            new_action.name = p_name;
            new_action.last_tick = ticks;
            actions.push_back(new_action);
            merge_mode = MERGE_DISABLE;
        }
    }
    action_level++;
}

UndoRedo::Action* UndoRedo::_recording_action(const char* p_function, Object* p_object) {
    if (p_object == nullptr) {
        _err_print_error(p_function, __FILE__, __LINE__, "Condition \"p_object == nullptr\" is true.");
        return nullptr;
    }
    if (action_level <= 0) {
        _err_print_error(p_function, __FILE__, __LINE__, "Condition \"action_level <= 0\" is true.");
        return nullptr;
    }
    if ((current_action + 1) >= actions.size()) {
        _err_print_error(p_function, __FILE__, __LINE__,
                         "Condition \"(current_action + 1) >= actions.size()\" is true.");
        return nullptr;
    }
    return &actions.writer[current_action + 1];
}

void UndoRedo::_record(Action* p_action, bool p_undo, const Operation& p_op) {
    (p_undo ? p_action->undo_ops : p_action->do_ops).push_back(p_op);
}

namespace {

// The operation of a target: its id, and a counted hold on it when it is a Reference.
template <class Op>
Op undo_redo_operation_for(Object* p_object, typename Op::Type p_type) {
    Op op;
    op.type = p_type;
    if (Reference* counted = Object::cast_to<Reference>(p_object)) {
        op.ref = Ref<Reference>(counted);
    } else {
        op.object = Variant(p_object);
    }
    return op;
}

} // namespace

void UndoRedo::add_do_method(Object* p_object, const String& p_method, const Variant& p_arg1, const Variant& p_arg2,
                             const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                             const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    Action* action = _recording_action("add_do_method", p_object);
    if (!action) return;
    Operation op = undo_redo_operation_for<Operation>(p_object, Operation::TYPE_METHOD);
    op.name = p_method;
    const Variant* args[OPERATION_ARG_MAX] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    for (int i = 0; i < OPERATION_ARG_MAX; i++) op.args[i] = *args[i];
    _record(action, false, op);
}

void UndoRedo::add_undo_method(Object* p_object, const String& p_method, const Variant& p_arg1,
                               const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                               const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                               const Variant& p_arg8) {
    Action* action = _recording_action("add_undo_method", p_object);
    if (!action || merge_mode == MERGE_ENDS) return; // the first pass's undo list stays
    Operation op = undo_redo_operation_for<Operation>(p_object, Operation::TYPE_METHOD);
    op.name = p_method;
    const Variant* args[OPERATION_ARG_MAX] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    for (int i = 0; i < OPERATION_ARG_MAX; i++) op.args[i] = *args[i];
    _record(action, true, op);
}

void UndoRedo::add_do_property(Object* p_object, const String& p_property, const Variant& p_value) {
    Action* action = _recording_action("add_do_property", p_object);
    if (!action) return;
    Operation op = undo_redo_operation_for<Operation>(p_object, Operation::TYPE_PROPERTY);
    op.name = p_property;
    op.args[0] = p_value;
    _record(action, false, op);
}

void UndoRedo::add_undo_property(Object* p_object, const String& p_property, const Variant& p_value) {
    Action* action = _recording_action("add_undo_property", p_object);
    if (!action || merge_mode == MERGE_ENDS) return;
    Operation op = undo_redo_operation_for<Operation>(p_object, Operation::TYPE_PROPERTY);
    op.name = p_property;
    op.args[0] = p_value;
    _record(action, true, op);
}

void UndoRedo::add_do_reference(Object* p_object) {
    Action* action = _recording_action("add_do_reference", p_object);
    if (!action) return;
    _record(action, false, undo_redo_operation_for<Operation>(p_object, Operation::TYPE_REFERENCE));
}

void UndoRedo::add_undo_reference(Object* p_object) {
    Action* action = _recording_action("add_undo_reference", p_object);
    if (!action || merge_mode == MERGE_ENDS) return;
    _record(action, true, undo_redo_operation_for<Operation>(p_object, Operation::TYPE_REFERENCE));
}

void UndoRedo::commit_action() {
    ERR_FAIL_COND(action_level <= 0);
    action_level--;
    if (action_level > 0) return; // an inner level closed

    if (merging) {
        version--; // the redo below adds it back
        merging = false;
    }
    committing++;
    redo();
    committing--;
    if (callback && actions.size() > 0) callback(callback_ud, actions[actions.size() - 1].name);
}

// --- History ------------------------------------------------------------------------------

void UndoRedo::_discard_redo() {
    if (current_action == actions.size() - 1) return;
    for (int i = current_action + 1; i < actions.size(); i++) {
        for (List<Operation>::Element* E = actions.writer[i].do_ops.front(); E; E = E->next()) {
            E->get().delete_reference();
        }
    }
    actions.resize(current_action + 1);
}

void UndoRedo::_pop_history_tail() {
    _discard_redo();
    if (!actions.size()) return;
    for (List<Operation>::Element* E = actions.writer[0].undo_ops.front(); E; E = E->next()) {
        E->get().delete_reference();
    }
    actions.remove(0);
    if (current_action >= 0) current_action--;
}

void UndoRedo::_process_operation_list(List<Operation>::Element* E) {
    running_operations++;
    for (; E; E = E->next()) {
        Operation& op = E->get();
        Object* obj = op.get_target();
        if (!obj) continue; // the target has gone: nothing to do, nothing to say

        switch (op.type) {
            case Operation::TYPE_METHOD: {
                const Variant* argptrs[OPERATION_ARG_MAX];
                int argc = 0;
                while (argc < OPERATION_ARG_MAX && op.args[argc].get_type() != Variant::NIL) {
                    argptrs[argc] = &op.args[argc];
                    argc++;
                }
                Variant::CallError ce;
                obj->call(op.name, argptrs, argc, ce);
                if (ce.error != Variant::CallError::CALL_OK) {
                    ERR_PRINT("Error calling method from signal '" + String(op.name) +
                              "': " + Variant::get_call_error_text(obj, op.name, argptrs, argc, ce));
                }
                if (method_callback) {
                    method_callback(method_callbck_ud, obj, op.name, op.args[0], op.args[1], op.args[2], op.args[3],
                                    op.args[4], op.args[5], op.args[6], op.args[7]);
                }
            } break;
            case Operation::TYPE_PROPERTY: {
                obj->set(op.name, op.args[0]);
                if (property_callback) property_callback(prop_callback_ud, obj, op.name, op.args[0]);
            } break;
            case Operation::TYPE_REFERENCE: {
            } break;
        }
    }
    running_operations--;
}

bool UndoRedo::redo() {
    ERR_FAIL_COND_V_MSG(running_operations > 0, false, "An operation of this history cannot redo it.");
    ERR_FAIL_COND_V(action_level > 0, false);
    if ((current_action + 1) >= actions.size()) return false; // nothing to redo

    current_action++;
    _process_operation_list(actions.writer[current_action].do_ops.front());
    version++;
    emit_signal("version_changed");
    return true;
}

bool UndoRedo::undo() {
    ERR_FAIL_COND_V_MSG(running_operations > 0, false, "An operation of this history cannot undo it.");
    ERR_FAIL_COND_V(action_level > 0, false);
    if (current_action < 0) return false; // nothing to undo

    _process_operation_list(actions.writer[current_action].undo_ops.front());
    current_action--;
    version--;
    emit_signal("version_changed");
    return true;
}

void UndoRedo::clear_history(bool p_increase_version) {
    ERR_FAIL_COND_MSG(running_operations > 0, "An operation of this history cannot clear it.");
    ERR_FAIL_COND(action_level > 0);
    _discard_redo();
    while (actions.size()) _pop_history_tail();
    if (p_increase_version) {
        version++;
        emit_signal("version_changed");
    }
}

String UndoRedo::get_current_action_name() const {
    ERR_FAIL_COND_V(action_level > 0, "");
    if (current_action < 0) return "";
    return actions[current_action].name;
}

void UndoRedo::set_commit_notify_callback(CommitNotifyFn p_callback, void* p_ud) {
    callback = p_callback;
    callback_ud = p_ud;
}

void UndoRedo::set_method_notify_callback(MethodNotifyFn p_method_callback, void* p_ud) {
    method_callback = p_method_callback;
    method_callbck_ud = p_ud;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyFn p_property_callback, void* p_ud) {
    property_callback = p_property_callback;
    prop_callback_ud = p_ud;
}

// --- Script interface ----------------------------------------------------------------------

Variant UndoRedo::_add_method_bind(bool p_undo, const Variant** p_args, int p_argcount,
                                   Variant::CallError& r_error) {
    if (p_argcount < 2) {
        r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.argument = 0;
        return Variant();
    }
    if (p_args[0]->get_type() != Variant::OBJECT) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::OBJECT;
        return Variant();
    }
    if (p_args[1]->get_type() != Variant::STRING) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 1;
        r_error.expected = Variant::STRING;
        return Variant();
    }
    r_error.error = Variant::CallError::CALL_OK;

    Object* object = *p_args[0];
    const String method = *p_args[1];
    Variant v[OPERATION_ARG_MAX];
    // Arguments after the tenth are ignored.
    for (int i = 0; i < MIN(OPERATION_ARG_MAX, p_argcount - 2); ++i) v[i] = *p_args[i + 2];
    if (p_undo) {
        add_undo_method(object, method, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else {
        add_do_method(object, method, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    return Variant();
}

Variant UndoRedo::_add_do_method(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    return _add_method_bind(false, p_args, p_argcount, r_error);
}

Variant UndoRedo::_add_undo_method(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    return _add_method_bind(true, p_args, p_argcount, r_error);
}

void UndoRedo::_bind_methods() {
    ClassDB::bind_method("create_action", &UndoRedo::create_action, int(MERGE_DISABLE));
    ClassDB::bind_method("commit_action", &UndoRedo::commit_action);
    // The script name keeps its historical spelling.
    ClassDB::bind_method("is_commiting_action", &UndoRedo::is_committing_action);

    {
        MethodInfo mi("add_do_method", PropertyInfo(Variant::OBJECT, "object"), PropertyInfo(Variant::STRING, "method"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "add_do_method", &UndoRedo::_add_do_method, mi,
                                    Vector<Variant>(), false);
    }
    {
        MethodInfo mi("add_undo_method", PropertyInfo(Variant::OBJECT, "object"),
                      PropertyInfo(Variant::STRING, "method"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "add_undo_method", &UndoRedo::_add_undo_method, mi,
                                    Vector<Variant>(), false);
    }

    ClassDB::bind_method("add_do_property", &UndoRedo::add_do_property);
    ClassDB::bind_method("add_undo_property", &UndoRedo::add_undo_property);
    ClassDB::bind_method("add_do_reference", &UndoRedo::add_do_reference);
    ClassDB::bind_method("add_undo_reference", &UndoRedo::add_undo_reference);
    ClassDB::bind_method("clear_history", &UndoRedo::clear_history, true);
    ClassDB::bind_method("get_current_action_name", &UndoRedo::get_current_action_name);
    ClassDB::bind_method("has_undo", &UndoRedo::has_undo);
    ClassDB::bind_method("has_redo", &UndoRedo::has_redo);
    ClassDB::bind_method("get_version", &UndoRedo::get_version);
    ClassDB::bind_method("redo", &UndoRedo::redo);
    ClassDB::bind_method("undo", &UndoRedo::undo);

    ClassDB::add_signal("UndoRedo", MethodInfo("version_changed"));

    BIND_CONSTANT(MERGE_DISABLE);
    BIND_CONSTANT(MERGE_ENDS);
    BIND_CONSTANT(MERGE_ALL);
}
