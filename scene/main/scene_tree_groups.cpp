// The tree's group table and the group operations: calls, notifications and
// property sets on every member, at once or deferred, forward or reverse,
// and merged ("unique") calls that run once at the next flush. Every
// operation walks a copy of the member list, and nodes that leave the tree
// meanwhile are passed over, so handlers may add, remove and free nodes.

#include "core/message_queue.h"
#include "core/sort_array.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

SceneTree::Group* SceneTree::add_to_group(const StringName& p_group, Node* p_node) {
    Map<StringName, Group>::Element* E = group_map.find(p_group);
    if (!E) E = group_map.insert(p_group, Group());
    // A node joining through its own membership (which has no record yet)
    // is not in the list: only other callers need the search.
    const Map<StringName, Node::GroupData>::Element* G = p_node->data.grouped.find(p_group);
    const bool known_absent = G && G->get().group == nullptr;
    if (!known_absent) {
        ERR_FAIL_COND_V_MSG(E->get().nodes.find(p_node) != -1, &E->get(),
                            "Already in group: " + String(p_group) + ".");
    }
    E->get().nodes.push_back(p_node);
    E->get().changed = true;
    return &E->get();
}

void SceneTree::remove_from_group(const StringName& p_group, Node* p_node) {
    Map<StringName, Group>::Element* E = group_map.find(p_group);
    ERR_FAIL_COND(!E);
    member_leaves++;
    // From the back: a branch is freed last child first, and its nodes sit
    // at the end of the tree-ordered lists, so freeing a big branch stays
    // linear instead of scanning the whole list for every node.
    Vector<Node*>& nodes = E->get().nodes;
    for (int i = nodes.size() - 1; i >= 0; i--) {
        if (nodes[i] == p_node) {
            nodes.remove(i);
            break;
        }
    }
    if (E->get().nodes.empty()) group_map.erase(p_group);
}

void SceneTree::make_group_changed(const StringName& p_group) {
    if (Map<StringName, Group>::Element* E = group_map.find(p_group)) E->get().changed = true;
}

SceneTree::Group* SceneTree::_ordered_group(const StringName& p_group, bool p_use_priority) {
    Map<StringName, Group>::Element* E = group_map.find(p_group);
    if (!E) return nullptr;
    Group& g = E->get();
    if (g.nodes.empty()) return nullptr;
    if (g.changed) {
        Node** nodes = g.nodes.ptrw();
        const int count = g.nodes.size();
        if (p_use_priority) {
            SortArray<Node*, Node::ComparatorWithPriority> sorter;
            sorter.sort(nodes, count);
        } else {
            SortArray<Node*, Node::Comparator> sorter;
            sorter.sort(nodes, count);
        }
        g.changed = false;
    }
    return &g;
}

void SceneTree::_end_call_lock() {
    call_lock--;
    if (call_lock == 0) call_skip.clear();
}

void SceneTree::get_nodes_in_group(const StringName& p_group, List<Node*>* p_list) {
    const Group* g = _ordered_group(p_group, false);
    if (!g) return;
    for (int i = 0; i < g->nodes.size(); i++) p_list->push_back(g->nodes[i]);
}

Array SceneTree::_get_nodes_in_group(const StringName& p_group) {
    Array ret;
    const Group* g = _ordered_group(p_group, false);
    if (!g) return ret;
    ret.resize(g->nodes.size());
    for (int i = 0; i < g->nodes.size(); i++) ret[i] = g->nodes[i];
    return ret;
}

void SceneTree::_queue_unique_call(const StringName& p_group, const StringName& p_function, const Variant** p_args,
                                   int p_argcount) {
    const Map<StringName, Group>::Element* E = group_map.find(p_group);
    if (!E || E->get().nodes.empty()) return;
    ERR_FAIL_COND(ugc_locked);

    UGCall ug;
    ug.group = p_group;
    ug.call = p_function;
    // The first request's arguments are the ones that run.
    if (unique_group_calls.has(ug)) return;
    Vector<Variant> args;
    for (int i = 0; i < p_argcount; i++) args.push_back(*p_args[i]);
    unique_group_calls[ug] = args;
}

void SceneTree::call_group_flags(uint32_t p_call_flags, const StringName& p_group, const StringName& p_function,
                                 const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3,
                                 const Variant& p_arg4, const Variant& p_arg5, const Variant& p_arg6,
                                 const Variant& p_arg7, const Variant& p_arg8) {
    // The arguments end at the first Nil one.
    const Variant* all[8] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    int argc = 0;
    while (argc < 8 && all[argc]->get_type() != Variant::NIL) argc++;

    if ((p_call_flags & GROUP_CALL_UNIQUE) && !(p_call_flags & GROUP_CALL_REALTIME)) {
        _queue_unique_call(p_group, p_function, all, argc);
        return;
    }

    Group* g = _ordered_group(p_group, false);
    if (!g) return;
    const Vector<Node*> nodes_copy = g->nodes;
    const int count = nodes_copy.size();
    Node* const* nodes = nodes_copy.ptr();
    call_lock++;

    const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
    for (int k = 0; k < count; k++) {
        Node* node = nodes[reverse ? count - 1 - k : k];
        if (_skipped(node)) continue;
        if (p_call_flags & GROUP_CALL_REALTIME) {
            if (p_call_flags & GROUP_CALL_MULTILEVEL) {
                node->call_multilevel(p_function, all, argc);
            } else {
                Variant::CallError ce;
                node->call(p_function, all, argc, ce);
            }
        } else if (MessageQueue* mq = MessageQueue::get_singleton()) {
            mq->push_call(node->get_instance_id(), p_function, all, argc);
        }
    }

    _end_call_lock();
}

void SceneTree::call_group(const StringName& p_group, const StringName& p_function, const Variant& p_arg1,
                           const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                           const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                           const Variant& p_arg8) {
    call_group_flags(0, p_group, p_function, p_arg1, p_arg2, p_arg3, p_arg4, p_arg5, p_arg6, p_arg7, p_arg8);
}

void SceneTree::notify_group_flags(uint32_t p_call_flags, const StringName& p_group, int p_notification) {
    Group* g = _ordered_group(p_group, false);
    if (!g) return;
    const Vector<Node*> nodes_copy = g->nodes;
    const int count = nodes_copy.size();
    Node* const* nodes = nodes_copy.ptr();
    call_lock++;

    const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
    for (int k = 0; k < count; k++) {
        Node* node = nodes[reverse ? count - 1 - k : k];
        if (_skipped(node)) continue;
        if (p_call_flags & GROUP_CALL_REALTIME) {
            node->notification(p_notification);
        } else if (MessageQueue* mq = MessageQueue::get_singleton()) {
            mq->push_notification(node, p_notification);
        }
    }

    _end_call_lock();
}

void SceneTree::notify_group(const StringName& p_group, int p_notification) {
    notify_group_flags(0, p_group, p_notification);
}

void SceneTree::set_group_flags(uint32_t p_call_flags, const StringName& p_group, const String& p_name,
                                const Variant& p_value) {
    Group* g = _ordered_group(p_group, false);
    if (!g) return;
    const Vector<Node*> nodes_copy = g->nodes;
    const int count = nodes_copy.size();
    Node* const* nodes = nodes_copy.ptr();
    call_lock++;

    const StringName name = p_name;
    const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
    for (int k = 0; k < count; k++) {
        Node* node = nodes[reverse ? count - 1 - k : k];
        if (_skipped(node)) continue;
        if (p_call_flags & GROUP_CALL_REALTIME) {
            node->set(name, p_value);
        } else if (MessageQueue* mq = MessageQueue::get_singleton()) {
            mq->push_set(node, name, p_value);
        }
    }

    _end_call_lock();
}

void SceneTree::set_group(const StringName& p_group, const String& p_name, const Variant& p_value) {
    set_group_flags(0, p_group, p_name, p_value);
}

void SceneTree::_notify_group_pause(const StringName& p_group, int p_notification) {
    const bool use_priority = p_notification == Node::NOTIFICATION_PHYSICS_PROCESS ||
                              p_notification == Node::NOTIFICATION_PROCESS ||
                              p_notification == Node::NOTIFICATION_INTERNAL_PROCESS ||
                              p_notification == Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS;
    Group* g = _ordered_group(p_group, use_priority);
    if (!g) return;
    // Shares the member buffer unless a handler changes the group.
    const Vector<Node*> nodes_copy = g->nodes;
    const int count = nodes_copy.size();
    Node* const* nodes = nodes_copy.ptr();
    const uint32_t leaves_at_start = member_leaves;
    call_lock++;

    // Nodes are large and scattered: fetch the next ones while this one
    // runs: the object's head (class table, script instance), the node's hot
    // fields and the first fields of the derived class.
    constexpr int PREFETCH_AHEAD = 8;
    for (int i = 0; i < count; i++) {
        if (i + PREFETCH_AHEAD < count) {
            const Node* ahead = nodes[i + PREFETCH_AHEAD];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->data.tree);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(Node));
        }
        Node* node = nodes[i];
        // Once a member has left (a node left the tree, a switch went off),
        // each node's own state decides.
        if (member_leaves != leaves_at_start) {
            if (_skipped(node)) continue;
            if (!node->can_process_notification(p_notification)) continue;
        }
        // Unpaused, every node still in the tree may process.
        if (paused && !node->can_process()) continue;
        node->notification(p_notification);
    }

    _end_call_lock();
}

void SceneTree::_flush_ugc() {
    ugc_locked = true;
    while (unique_group_calls.size()) {
        Map<UGCall, Vector<Variant>>::Element* E = unique_group_calls.front();
        Variant v[8];
        const Vector<Variant>& args = E->get();
        for (int i = 0; i < args.size() && i < 8; i++) v[i] = args[i];
        const UGCall key = E->key();
        call_group_flags(GROUP_CALL_REALTIME, key.group, key.call, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        unique_group_calls.erase(key);
    }
    ugc_locked = false;
}
