// Tree membership: entering, readying and leaving a tree in their exact
// orders, the node's own notification handler, propagation of
// notifications and calls, and the queries that hang off membership.

#include "core/array.h"
#include "core/message_queue.h"
#include "core/print_string.h"
#include "core/script_language.h"
#include "scene/main/node.h"
#include "scene/main/node_names_table.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

SceneTree* Node::get_tree() const {
    ERR_FAIL_COND_V(!data.tree, nullptr);
    return data.tree;
}

void Node::_set_tree(SceneTree* p_tree) {
    // The exit pass tells the old tree that it changed.
    if (data.tree) _propagate_exit_tree();
    data.tree = p_tree;
    if (!data.tree) return;
    _propagate_enter_tree();
    // A handler may have taken the node out again while it entered.
    if (data.inside_tree && (!data.parent || data.parent->data.ready_notified)) _propagate_ready();
    p_tree->tree_changed();
}

void Node::_propagate_enter_tree() {
    const NodeNamesTable& names = node_names_table();
    if (data.parent) {
        data.tree = data.parent->data.tree;
        data.depth = data.parent->data.depth + 1;
    } else {
        data.depth = 1;
    }

    Viewport* own_viewport = Object::cast_to<Viewport>(this);
    data.viewport = own_viewport ? own_viewport : (data.parent ? data.parent->data.viewport : nullptr);

    data.inside_tree = true;

    for (Map<StringName, GroupData>::Element* E = data.grouped.front(); E; E = E->next()) {
        E->get().group = data.tree->add_to_group(E->key(), this);
    }

    notification(NOTIFICATION_ENTER_TREE);

    if (get_script_instance()) get_script_instance()->call_multilevel_reversed(names._enter_tree, nullptr, 0);

    emit_signal(names.tree_entered);
    // A handler above may have taken the node out again.
    if (data.tree) data.tree->node_added(this);

    if (data.parent) {
        Variant c = this;
        const Variant* cptr = &c;
        data.parent->emit_signal(names.child_entered_tree, &cptr, 1);
    }

    // Taken out again by a handler above: the children stay outside too.
    if (!data.inside_tree) return;

    data.blocked++;
    // Re-read after each step: a handler may have entered a child already.
    for (int i = 0; i < data.children.size() && data.inside_tree; i++) {
        if (!data.children[i]->is_inside_tree()) data.children[i]->_propagate_enter_tree();
    }
    data.blocked--;
}

void Node::_propagate_ready() {
    data.ready_notified = true;
    data.blocked++;
    for (int i = 0; i < data.children.size() && data.inside_tree; i++) data.children[i]->_propagate_ready();
    data.blocked--;
    if (!data.inside_tree) return; // taken out by a child's handler

    notification(NOTIFICATION_POST_ENTER_TREE);

    if (data.ready_first) {
        data.ready_first = false;
        notification(NOTIFICATION_READY);
        emit_signal(node_names_table().ready);
    }
}

void Node::_propagate_exit_tree() {
    const NodeNamesTable& names = node_names_table();

    data.blocked++;
    // From the last child; a handler may have shortened the list meanwhile.
    for (int i = data.children.size() - 1; i >= 0; i--) {
        // A child taken out by a handler meanwhile has left already.
        if (i < data.children.size() && data.children[i]->data.inside_tree) data.children[i]->_propagate_exit_tree();
    }
    data.blocked--;

    if (get_script_instance()) get_script_instance()->call_multilevel(names._exit_tree, nullptr, 0);
    emit_signal(names.tree_exiting);

    notification(NOTIFICATION_EXIT_TREE, true);
    if (data.tree) data.tree->node_removed(this);

    if (data.parent) {
        Variant c = this;
        const Variant* cptr = &c;
        data.parent->emit_signal(names.child_exiting_tree, &cptr, 1);
    }

    // Memberships stay on the node; only the tree's side goes.
    for (Map<StringName, GroupData>::Element* E = data.grouped.front(); E; E = E->next()) {
        if (data.tree) data.tree->remove_from_group(E->key(), this);
        E->get().group = nullptr;
    }

    // A child added by one of the handlers above entered the tree this node
    // is leaving: it leaves too, so no child stays inside below a node outside.
    data.blocked++;
    for (int i = data.children.size() - 1; i >= 0; i--) {
        if (i < data.children.size() && data.children[i]->data.inside_tree) data.children[i]->_propagate_exit_tree();
    }
    data.blocked--;

    data.viewport = nullptr;
    if (data.tree) data.tree->tree_changed();

    data.inside_tree = false;
    data.ready_notified = false;
    data.tree = nullptr;
    data.depth = -1;
}

void Node::_propagate_after_exit_branch(bool p_exiting_tree) {
    if (data.owner) {
        bool found = false;
        for (Node* p = data.parent; p; p = p->data.parent) {
            if (p == data.owner) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (data.unique_name_in_owner) _release_unique_name_in_owner();
            data.owner->data.owned.erase(data.owner_entry);
            data.owner_entry = nullptr;
            data.owner = nullptr;
        }
    }

    data.blocked++;
    for (int i = 0; i < data.children.size(); i++) data.children[i]->_propagate_after_exit_branch(p_exiting_tree);
    data.blocked--;

    if (p_exiting_tree) emit_signal(node_names_table().tree_exited);
}

void Node::_notification(int p_notification) {
    switch (p_notification) {
        case NOTIFICATION_POSTINITIALIZE:
            data.in_constructor = false;
            break;
        case NOTIFICATION_PREDELETE:
            // A tree's root goes with its tree (which takes it out of the
            // tree first); freed on its own, it would leave the tree a
            // dangling root.
            if (data.tree && !data.parent) {
                cancel_delete();
                ERR_FAIL_MSG("Can't free the root of a scene tree; it is freed with its tree.");
            }
            if (data.parent) {
                // A node freed while its parent walks the children must
                // still leave the list, or the walk would meet freed memory;
                // the walks re-read the list after every step.
                Node* parent = data.parent;
                const int32_t blocked = parent->data.blocked;
                parent->data.blocked = 0;
                parent->remove_child(this);
                parent->data.blocked = blocked;
            }
            // Children go last first; each is freed the normal way.
            while (data.children.size()) {
                Node* child = data.children[data.children.size() - 1];
                memdelete(child);
            }
            break;
        case NOTIFICATION_ENTER_TREE: {
            ERR_FAIL_COND(!get_viewport());
            ERR_FAIL_COND(!get_tree());
            if (data.pause_mode != PAUSE_MODE_INHERIT) {
                data.pause_owner = this;
            } else {
                data.pause_owner = data.parent ? data.parent->data.pause_owner : nullptr;
            }
            // The parent entered first, so its flag is current.
            if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
                _propagate_physics_interpolated(data.parent ? data.parent->data.physics_interpolated : true);
            }
            _enter_input_groups();
            get_tree()->node_count++;
            orphan_node_count.fetch_sub(1);
        } break;
        case NOTIFICATION_EXIT_TREE: {
            ERR_FAIL_COND(!get_viewport());
            ERR_FAIL_COND(!get_tree());
            get_tree()->node_count--;
            orphan_node_count.fetch_add(1);
            _exit_input_groups();
            data.pause_owner = nullptr;
            if (data.path_cache) {
                memdelete(data.path_cache);
                data.path_cache = nullptr;
            }
        } break;
        case NOTIFICATION_READY: {
            ScriptInstance* si = get_script_instance();
            if (!si) break;
            const NodeNamesTable& names = node_names_table();
            if (si->has_method(names._input)) set_process_input(true);
            if (si->has_method(names._unhandled_input)) set_process_unhandled_input(true);
            if (si->has_method(names._unhandled_key_input)) set_process_unhandled_key_input(true);
            if (si->has_method(names._process)) set_process(true);
            if (si->has_method(names._physics_process)) set_physics_process(true);
            // The calls above may have dropped the script.
            if (get_script_instance()) get_script_instance()->call_multilevel_reversed(names._ready, nullptr, 0);
        } break;
        case NOTIFICATION_PHYSICS_PROCESS:
            if (get_script_instance()) {
                Variant time = get_physics_process_delta_time();
                const Variant* ptr[1] = {&time};
                get_script_instance()->call_multilevel(node_names_table()._physics_process, ptr, 1);
            }
            break;
        case NOTIFICATION_PROCESS:
            if (get_script_instance()) {
                Variant time = get_process_delta_time();
                const Variant* ptr[1] = {&time};
                get_script_instance()->call_multilevel(node_names_table()._process, ptr, 1);
            }
            break;
        case NOTIFICATION_PATH_CHANGED:
            if (data.path_cache) {
                memdelete(data.path_cache);
                data.path_cache = nullptr;
            }
            break;
        default:
            break;
    }
}

void Node::propagate_notification(int p_notification) {
    data.blocked++;
    notification(p_notification);
    for (int i = 0; i < data.children.size(); i++) data.children[i]->propagate_notification(p_notification);
    data.blocked--;
}

void Node::_propagate_reverse_notification(int p_notification) {
    data.blocked++;
    for (int i = data.children.size() - 1; i >= 0; i--) {
        if (i >= data.children.size()) continue;
        data.children[i]->_propagate_reverse_notification(p_notification);
    }
    notification(p_notification, true);
    data.blocked--;
}

void Node::_propagate_deferred_notification(int p_notification, bool p_reverse) {
    ERR_FAIL_COND(!is_inside_tree());
    data.blocked++;
    if (!p_reverse) MessageQueue::get_singleton()->push_notification(this, p_notification);
    for (int i = 0; i < data.children.size(); i++) {
        data.children[i]->_propagate_deferred_notification(p_notification, p_reverse);
    }
    if (p_reverse) MessageQueue::get_singleton()->push_notification(this, p_notification);
    data.blocked--;
}

void Node::propagate_call(const StringName& p_method, const Array& p_args, bool p_parent_first) {
    data.blocked++;
    if (p_parent_first && has_method(p_method)) callv(p_method, p_args);
    for (int i = 0; i < data.children.size(); i++) {
        data.children[i]->propagate_call(p_method, p_args, p_parent_first);
    }
    if (!p_parent_first && has_method(p_method)) callv(p_method, p_args);
    data.blocked--;
}

void Node::print_tree() {
    _print_tree(this);
}

void Node::_print_tree(const Node* p_node) {
    print_line(String(p_node->get_path_to(this)));
    for (int i = 0; i < data.children.size(); i++) data.children[i]->_print_tree(p_node);
}

void Node::print_tree_pretty() {
    _print_tree_pretty("", true);
}

void Node::_print_tree_pretty(const String& p_prefix, bool p_last) {
    // Box-drawing markers: U+2516 U+2574 for a last child, U+2520 U+2574
    // for any other, U+2503 to continue a parent's line.
    const String new_prefix = p_last ? String::utf8(" \u2516\u2574") : String::utf8(" \u2520\u2574");
    print_line(p_prefix + new_prefix + String(get_name()));
    const String child_prefix = p_prefix + (p_last ? String("   ") : String::utf8(" \u2503 "));
    for (int i = 0; i < data.children.size(); i++) {
        data.children[i]->_print_tree_pretty(child_prefix, i == data.children.size() - 1);
    }
}

String Node::to_string() {
    if (get_script_instance()) {
        bool valid = false;
        String ret = get_script_instance()->to_string(&valid);
        if (valid) return ret;
    }
    const String object_text = "[" + get_class() + ":" + itos(int64_t(get_instance_id())) + "]";
    return String(get_name()).empty() ? object_text : String(get_name()) + ":" + object_text;
}

void Node::get_storable_properties(Set<StringName>& r_storable_properties) const {
    List<PropertyInfo> pi;
    get_property_list(&pi);
    for (const List<PropertyInfo>::Element* E = pi.front(); E; E = E->next()) {
        if (E->get().usage & PROPERTY_USAGE_STORAGE) r_storable_properties.insert(E->get().name);
    }
}

void Node::clear_internal_tree_resource_paths() {
    clear_internal_resource_paths();
    for (int i = 0; i < data.children.size(); i++) data.children[i]->clear_internal_tree_resource_paths();
}

void Node::set_editor_description(const String& p_description) {
    set_meta("_editor_description_", p_description);
}

String Node::get_editor_description() const {
    if (!has_meta("_editor_description_")) return String();
    return get_meta("_editor_description_");
}
