// The node's data for the high-level multiplayer layer: its network master,
// the remote-call and remote-set modes of its methods and properties, and
// the operations that hand remote calls and sets over. The node sends
// nothing itself; the multiplayer object serving it does.

#include "core/vector.h"
#include "scene/main/node.h"

void Node::set_network_master(int p_peer_id, bool p_recursive) {
    data.network_master = p_peer_id;
    if (!p_recursive) return;
    // Each node before its children. A handler cannot run here, so the child
    // list cannot change under the walk.
    for (int i = 0; i < data.children.size(); i++) data.children[i]->set_network_master(p_peer_id, true);
}

namespace {

void node_network_configure(Map<StringName, int>& r_modes, const StringName& p_name, int p_mode) {
    // No entry ever holds "disabled": configuring it removes the entry.
    if (p_mode == MultiplayerAPI::RPC_MODE_DISABLED) {
        r_modes.erase(p_name);
    } else {
        r_modes[p_name] = p_mode;
    }
}

const Map<StringName, int>::Element* node_network_lookup(const Map<StringName, int>& p_modes,
                                                         const StringName& p_name) {
    return p_modes.find(p_name);
}

// The leading values before the first nil one.
int node_network_leading_count(const Variant* const* p_values, int p_count) {
    int count = 0;
    while (count < p_count && p_values[count]->get_type() != Variant::NIL) count++;
    return count;
}

} // namespace

void Node::rpc_config(const StringName& p_method, int p_mode) {
    node_network_configure(data.rpc_methods, p_method, p_mode);
}

void Node::rset_config(const StringName& p_property, int p_mode) {
    node_network_configure(data.rpc_properties, p_property, p_mode);
}

const Map<StringName, int>::Element* Node::get_node_rpc_mode(const StringName& p_method) const {
    return node_network_lookup(data.rpc_methods, p_method);
}

const Map<StringName, int>::Element* Node::get_node_rset_mode(const StringName& p_property) const {
    return node_network_lookup(data.rpc_properties, p_property);
}

void Node::rpcp(int p_peer_id, bool p_unreliable, const StringName& p_method, const Variant** p_args,
                int p_argcount) {
    ERR_FAIL_COND(!is_inside_tree());
    (void)p_peer_id;
    (void)p_unreliable;
    (void)p_args;
    (void)p_argcount;
    // SEAM: the high-level multiplayer object (its peer, encoding and local
    // runs) is not part of the engine yet; until it is, a remote call inside
    // the tree has nobody to carry it, and says so instead of vanishing.
    ERR_FAIL_MSG("No multiplayer object serves this node: the remote call of '" + String(p_method) +
                 "' was not sent.");
}

void Node::rsetp(int p_peer_id, bool p_unreliable, const StringName& p_property, const Variant& p_value) {
    ERR_FAIL_COND(!is_inside_tree());
    (void)p_peer_id;
    (void)p_unreliable;
    (void)p_value;
    // SEAM: as for rpcp.
    ERR_FAIL_MSG("No multiplayer object serves this node: the remote set of '" + String(p_property) +
                 "' was not sent.");
}

void Node::_rpc_fixed(int p_peer_id, bool p_unreliable, const StringName& p_method, const Variant* const* p_values) {
    const int count = node_network_leading_count(p_values, RPC_FIXED_ARGUMENTS);
    rpcp(p_peer_id, p_unreliable, p_method, const_cast<const Variant**>(p_values), count);
}

#define NODE_RPC_VALUES                                                                                   \
    const Variant* values[RPC_FIXED_ARGUMENTS] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, \
                                                  &p_arg7, &p_arg8}

void Node::rpc(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3,
               const Variant& p_arg4, const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
               const Variant& p_arg8) {
    NODE_RPC_VALUES;
    _rpc_fixed(0, false, p_method, values);
}

void Node::rpc_unreliable(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2,
                          const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                          const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    NODE_RPC_VALUES;
    _rpc_fixed(0, true, p_method, values);
}

void Node::rpc_id(int p_peer_id, const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2,
                  const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5, const Variant& p_arg6,
                  const Variant& p_arg7, const Variant& p_arg8) {
    NODE_RPC_VALUES;
    _rpc_fixed(p_peer_id, false, p_method, values);
}

void Node::rpc_unreliable_id(int p_peer_id, const StringName& p_method, const Variant& p_arg1,
                             const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                             const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                             const Variant& p_arg8) {
    NODE_RPC_VALUES;
    _rpc_fixed(p_peer_id, true, p_method, values);
}

#undef NODE_RPC_VALUES

void Node::rset(const StringName& p_property, const Variant& p_value) {
    rsetp(0, false, p_property, p_value);
}

void Node::rset_unreliable(const StringName& p_property, const Variant& p_value) {
    rsetp(0, true, p_property, p_value);
}

void Node::rset_id(int p_peer_id, const StringName& p_property, const Variant& p_value) {
    rsetp(p_peer_id, false, p_property, p_value);
}

void Node::rset_unreliable_id(int p_peer_id, const StringName& p_property, const Variant& p_value) {
    rsetp(p_peer_id, true, p_property, p_value);
}

Variant Node::_rpc_script_form(bool p_with_id, bool p_unreliable, const Variant** p_args, int p_argcount,
                               Variant::CallError& r_error) {
    const int leading = p_with_id ? 2 : 1;
    if (p_argcount < leading) {
        r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.argument = leading;
        return Variant();
    }
    // Exact types: a float peer id or a method name of another type is refused.
    if (p_with_id && p_args[0]->get_type() != Variant::INT) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::INT;
        return Variant();
    }
    const int method_index = leading - 1;
    if (p_args[method_index]->get_type() != Variant::STRING) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = method_index;
        r_error.expected = Variant::STRING;
        return Variant();
    }
    const int peer_id = p_with_id ? int(*p_args[0]) : 0;
    const StringName method = *p_args[method_index];
    rpcp(peer_id, p_unreliable, method, &p_args[leading], p_argcount - leading);
    // The hand-over's own failures are reported, not returned to the caller.
    r_error.error = Variant::CallError::CALL_OK;
    return Variant();
}

Variant Node::_rpc_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    return _rpc_script_form(false, false, p_args, p_argcount, r_error);
}

Variant Node::_rpc_unreliable_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    return _rpc_script_form(false, true, p_args, p_argcount, r_error);
}

Variant Node::_rpc_id_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    return _rpc_script_form(true, false, p_args, p_argcount, r_error);
}

Variant Node::_rpc_unreliable_id_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    return _rpc_script_form(true, true, p_args, p_argcount, r_error);
}

Vector<Variant> Node::make_binds(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3,
                                 const Variant& p_arg4, const Variant& p_arg5) {
    const Variant* values[5] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5};
    Vector<Variant> binds;
    const int count = node_network_leading_count(values, 5);
    for (int i = 0; i < count; i++) binds.push_back(*values[i]);
    return binds;
}
