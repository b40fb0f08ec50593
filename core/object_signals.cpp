// Signals: named events of an object and the connections that subscribe
// methods of other objects to them. Both ends keep the link: the source in
// its signal map, the target a copy in its incoming list, so whichever side
// dies first can cut it. Nothing here locks; connections belong to one
// thread at a time, and only deferred calls cross to the message queue.

#include "core/class_db.h"
#include "core/local_vector.h"
#include "core/object.h"
#include "core/object_call_args.h"
#include "core/script_language.h"

namespace {

// A one-shot connection noted during an emission, removed once it ends. The
// target is named by id: a later handler of the same emission may free it.
struct PendingDisconnect {
    StringName signal;
    ObjectID target_id = 0;
    StringName method;
};

} // namespace

// --- Connections as values ---------------------------------------------------------------

Object::Connection::Connection(const Variant& p_variant) {
    const Dictionary d = p_variant;
    if (d.has("source")) source = d["source"];
    if (d.has("signal")) signal = d["signal"];
    if (d.has("target")) target = d["target"];
    if (d.has("method")) method = d["method"];
    if (d.has("flags")) flags = uint32_t(int64_t(d["flags"]));
    if (d.has("binds")) binds = d["binds"];
}

Object::Connection::operator Variant() const {
    Dictionary d;
    d["source"] = source;
    d["signal"] = signal;
    d["target"] = target;
    d["method"] = method;
    d["flags"] = flags;
    d["binds"] = binds;
    return d;
}

bool Object::Connection::operator<(const Connection& p_other) const {
    const ObjectID src = source ? source->get_instance_id() : 0;
    const ObjectID other_src = p_other.source ? p_other.source->get_instance_id() : 0;
    if (src != other_src) return src < other_src;
    if (signal != p_other.signal) return signal < p_other.signal;
    const ObjectID tgt = target ? target->get_instance_id() : 0;
    const ObjectID other_tgt = p_other.target ? p_other.target->get_instance_id() : 0;
    if (tgt != other_tgt) return tgt < other_tgt;
    return method < p_other.method;
}

// --- Connecting and disconnecting ------------------------------------------------------------

bool Object::_is_class_or_script_signal(const StringName& p_signal) const {
    if (ClassDB::has_signal(get_class_name(), p_signal)) return true;
    return _script_has_signal(p_signal);
}

Error Object::connect(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method,
                      const Vector<Variant>& p_binds, uint32_t p_flags) {
    ERR_FAIL_NULL_V(p_to_object, ERR_INVALID_PARAMETER);

    Signal* s = _signal_map.getptr(p_signal);
    if (!s) {
        const bool signal_is_valid = _is_class_or_script_signal(p_signal);
        ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER,
                            "In Object of type '" + get_class() + "': Attempt to connect nonexistent signal '" +
                                String(p_signal) + "' to method '" + p_to_object->get_class() + "." +
                                String(p_to_method) + "'.");
        s = &_signal_map[p_signal];
    }

    const Signal::Target target(p_to_object->get_instance_id(), p_to_method);
    const int existing = s->slot_map.find(target);
    if (existing >= 0) {
        if (p_flags & CONNECT_REFERENCE_COUNTED) {
            // The stored connection keeps its own flags and binds.
            s->slot_map.value_at(existing).reference_count++;
            return OK;
        }
        ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Signal '" + String(p_signal) + "' is already connected to given method '" +
                                                  String(p_to_method) + "' in that object.");
    }

    Signal::Slot slot;
    slot.connection.source = this;
    slot.connection.signal = p_signal;
    slot.connection.target = p_to_object;
    slot.connection.method = p_to_method;
    slot.connection.flags = p_flags;
    slot.connection.binds = p_binds;
    slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
    slot.incoming_element = p_to_object->_incoming_connections.push_back(slot.connection);
    s->slot_map.insert(target, slot);
    return OK;
}

void Object::disconnect(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method) {
    _disconnect(p_signal, p_to_object, p_to_method);
}

void Object::_disconnect(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method,
                         bool p_force) {
    ERR_FAIL_NULL(p_to_object);
    Signal* s = _signal_map.getptr(p_signal);
    if (!s) {
        const bool signal_is_valid = _is_class_or_script_signal(p_signal);
        ERR_FAIL_COND_MSG(signal_is_valid,
                          vformat("Attempt to disconnect a nonexistent connection to signal '%s' in %s, with "
                                  "target '%s' in %s.",
                                  p_signal, to_string(), p_to_method, p_to_object->to_string()));
        ERR_FAIL_COND_MSG(!s, vformat("Disconnecting nonexistent signal '%s' in %s.", p_signal, to_string()));
    }

    const Signal::Target target(p_to_object->get_instance_id(), p_to_method);
    ERR_FAIL_COND_MSG(!s->slot_map.has(target), "Disconnecting nonexistent signal '" + String(p_signal) +
                                                   "', slot: " + itos(int64_t(target.target_id)) + ":" +
                                                   String(target.method) + ".");

    Signal::Slot& slot = s->slot_map[target];
    if (!p_force) {
        slot.reference_count--;
        if (slot.reference_count > 0) return;
    }
    p_to_object->_incoming_connections.erase(slot.incoming_element);
    s->slot_map.erase(target);
    // A class signal's entry goes with its last slot; user and script
    // signal entries stay for the object's life.
    if (s->slot_map.empty() && ClassDB::has_signal(get_class_name(), p_signal)) _signal_map.erase(p_signal);
}

bool Object::is_connected(const StringName& p_signal, Object* p_to_object, const StringName& p_to_method) const {
    ERR_FAIL_NULL_V(p_to_object, false);
    const Signal* s = _signal_map.getptr(p_signal);
    if (!s) {
        if (_is_class_or_script_signal(p_signal)) return false;
        ERR_FAIL_V_MSG(false, "Nonexistent signal: " + String(p_signal) + ".");
    }
    return s->slot_map.has(Signal::Target(p_to_object->get_instance_id(), p_to_method));
}

void Object::_tear_down_connections() {
    // Outgoing: the targets forget their copies; no handler runs, no count is read.
    while (const StringName* name = _signal_map.next(nullptr)) {
        const Signal& s = _signal_map.get(*name);
        for (int i = 0; i < s.slot_map.size(); i++) {
            const Signal::Slot& slot = s.slot_map.value_at(i);
            slot.connection.target->_incoming_connections.erase(slot.incoming_element);
        }
        _signal_map.erase(StringName(*name));
    }
    // Incoming: each source drops its slot, and its entry when it was a class
    // signal's last one.
    while (const List<Connection>::Element* E = _incoming_connections.front()) {
        const Connection c = E->get();
        c.source->_disconnect(c.signal, c.target, c.method, true);
        // The source holds a slot for every copy here; were one ever missing,
        // the copy would stay first and this loop would never end.
        if (_incoming_connections.front() == E) {
            ERR_PRINT("Incoming connection without a slot at its source; dropped.");
            _incoming_connections.erase(E);
        }
    }
}

// --- Emission --------------------------------------------------------------------------------

Error Object::emit_signal(const StringName& p_name, const Variant** p_args, int p_argcount) {
    if (_block_signals) return ERR_CANT_ACQUIRE_RESOURCE;
    const Signal* s = _signal_map.getptr(p_name);
    if (!s) return ERR_UNAVAILABLE;

    // A private snapshot: handlers may connect, disconnect and free objects
    // while it runs, and the slots they add are first called next time.
    const VMap<Signal::Target, Signal::Slot> slots = s->slot_map;
    const int slot_count = slots.size();
    // A handler may free this object: the guard tells.
    EmissionGuard guard;
    guard.outer = _emission_guards;
    _emission_guards = &guard;

    CallArgPointers bound_args;
    LocalVector<PendingDisconnect> pending;
    Error err = OK;
    for (int i = 0; i < slot_count; i++) {
        const ObjectID target_id = slots.key_at(i).target_id;
        Object* target = ObjectDB::get_instance(target_id);
        if (!target) continue; // freed by an earlier handler

        const Connection& c = slots.value_at(i).connection;
        const Variant** args = p_args;
        int argc = p_argcount;
        bool binds_ready = true;
        if (!c.binds.empty()) {
            argc = p_argcount + c.binds.size();
            binds_ready = bound_args.reserve(argc);
            if (binds_ready) {
                for (int j = 0; j < p_argcount; j++) bound_args[j] = p_args[j];
                for (int j = 0; j < c.binds.size(); j++) bound_args[p_argcount + j] = &c.binds[j];
                args = bound_args.ptr();
            }
        }

        if (!binds_ready) {
            // No room for the bound arguments (reported): this slot is not
            // called, the others are, and the emission says so.
            err = ERR_OUT_OF_MEMORY;
        } else if (c.flags & CONNECT_DEFERRED) {
            _push_deferred_call(target_id, c.method, args, argc, true);
        } else {
            _emitting = true;
            Variant::CallError ce;
            target->call(c.method, args, argc, ce);
            if (!guard.source_alive) {
                // The handler freed this object (its destructor has said so):
                // nothing of it may be read or written any more.
                return err;
            }
            _emitting = false;
            if (ce.error != Variant::CallError::CALL_OK) {
                // The target may have freed itself; then only its id is known.
                Object* alive = ObjectDB::get_instance(target_id);
                const bool script_only_class = ce.error == Variant::CallError::CALL_ERROR_INVALID_METHOD && alive &&
                                               !ClassDB::class_exists(alive->get_class_name());
                if (!script_only_class) {
                    ERR_PRINT("Error calling method from signal '" + String(p_name) +
                              "': " + Variant::get_call_error_text(alive, c.method, args, argc, ce) + ".");
                    err = ERR_METHOD_NOT_FOUND;
                }
            }
        }
        if (c.flags & CONNECT_ONESHOT) pending.push_back({p_name, target_id, c.method});
    }

    _emission_guards = guard.outer;
    for (uint32_t i = 0; i < pending.size(); i++) {
        // A target freed meanwhile has already cut its connections.
        Object* target = ObjectDB::get_instance(pending[i].target_id);
        if (target) _disconnect(pending[i].signal, target, pending[i].method);
    }
    return err;
}

Error Object::emit_signal(const StringName& p_name, const Variant& p_arg1, const Variant& p_arg2,
                          const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                          const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    const Variant* args[8] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    int argc = 0;
    while (argc < 8 && args[argc]->get_type() != Variant::NIL) argc++;
    return emit_signal(p_name, args, argc);
}

Variant Object::_emit_signal(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
    ERR_FAIL_COND_V(p_argcount < 1, Variant());
    if (p_args[0]->get_type() != Variant::STRING) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::STRING;
        ERR_FAIL_COND_V(p_args[0]->get_type() != Variant::STRING, Variant());
    }
    r_error.error = Variant::CallError::CALL_OK;
    const StringName signal = *p_args[0];
    emit_signal(signal, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1);
    return Variant();
}

// --- User signals and listings -----------------------------------------------------------------

void Object::add_user_signal(const MethodInfo& p_signal) {
    ERR_FAIL_COND_MSG(p_signal.name == "", "Signal name cannot be empty.");
    ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name),
                      "User signal's name conflicts with a built-in signal of '" + String(get_class_name()) + "'.");
    const HashMap<StringName, Signal, StringName::Hasher>& signal_map = _signal_map;
    ERR_FAIL_COND_MSG(signal_map.has(p_signal.name),
                      "Trying to add already existing signal '" + p_signal.name + "'.");
    _signal_map[p_signal.name].user_info = p_signal;
}

void Object::_add_user_signal(const String& p_name, const Array& p_args) {
    MethodInfo mi;
    mi.name = p_name;
    for (int i = 0; i < p_args.size(); i++) {
        const Dictionary d = p_args[i];
        PropertyInfo param;
        if (d.has("name")) param.name = d["name"];
        if (d.has("type")) param.type = variant_type_from_int(int64_t(d["type"]));
        mi.arguments.push_back(param);
    }
    add_user_signal(mi);
}

bool Object::_has_user_signal(const StringName& p_name) const {
    const Signal* s = _signal_map.getptr(p_name);
    return s && !s->user_info.name.empty();
}

bool Object::has_signal(const StringName& p_name) const {
    if (_script_has_signal(p_name)) return true;
    if (ClassDB::has_signal(get_class_name(), p_name)) return true;
    return _has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo>* p_signals) const {
    _script_signal_list(p_signals);
    ClassDB::get_signal_list(get_class_name(), p_signals);
    for (const StringName* name = _signal_map.next(nullptr); name; name = _signal_map.next(name)) {
        const Signal& s = _signal_map.get(*name);
        if (!s.user_info.name.empty()) p_signals->push_back(s.user_info);
    }
}

Array Object::_get_signal_list() const {
    List<MethodInfo> signals;
    get_signal_list(&signals);
    Array ret;
    for (const List<MethodInfo>::Element* E = signals.front(); E; E = E->next()) ret.push_back(Dictionary(E->get()));
    return ret;
}

void Object::get_signal_connection_list(const StringName& p_signal, List<Connection>* p_connections) const {
    const Signal* s = _signal_map.getptr(p_signal);
    if (!s) return;
    for (int i = 0; i < s->slot_map.size(); i++) p_connections->push_back(s->slot_map.value_at(i).connection);
}

void Object::get_all_signal_connections(List<Connection>* p_connections) const {
    for (const StringName* name = _signal_map.next(nullptr); name; name = _signal_map.next(name)) {
        const Signal& s = _signal_map.get(*name);
        for (int i = 0; i < s.slot_map.size(); i++) p_connections->push_back(s.slot_map.value_at(i).connection);
    }
}

Array Object::_get_signal_connection_list(const String& p_signal) const {
    List<Connection> conns;
    get_all_signal_connections(&conns);
    Array ret;
    for (const List<Connection>::Element* E = conns.front(); E; E = E->next()) {
        const Connection& c = E->get();
        if (String(c.signal) != p_signal) continue;
        Dictionary d;
        d["signal"] = c.signal;
        d["method"] = c.method;
        d["source"] = c.source;
        d["target"] = c.target;
        d["binds"] = c.binds;
        d["flags"] = c.flags;
        ret.push_back(d);
    }
    return ret;
}

void Object::get_signals_connected_to_this(List<Connection>* p_connections) const {
    for (const List<Connection>::Element* E = _incoming_connections.front(); E; E = E->next()) {
        p_connections->push_back(E->get());
    }
}

Array Object::_get_incoming_connections() const {
    Array ret;
    for (const List<Connection>::Element* E = _incoming_connections.front(); E; E = E->next()) {
        Dictionary d;
        d["source"] = E->get().source;
        d["signal_name"] = E->get().signal;
        d["method_name"] = E->get().method;
        ret.push_back(d);
    }
    return ret;
}

int Object::get_persistent_signal_connection_count() const {
    int count = 0;
    for (const StringName* name = _signal_map.next(nullptr); name; name = _signal_map.next(name)) {
        const Signal& s = _signal_map.get(*name);
        for (int i = 0; i < s.slot_map.size(); i++) {
            if (s.slot_map.value_at(i).connection.flags & CONNECT_PERSIST) count++;
        }
    }
    return count;
}
