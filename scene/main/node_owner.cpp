// Owners: the ancestor a node is saved with, its table of unique names
// (%Name paths), and the scene-instance records scene instancing leaves on
// a node.

#include "core/script_language.h"
#include "core/translation.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

void Node::set_owner(Node* p_owner) {
    if (data.owner) {
        if (data.unique_name_in_owner) _release_unique_name_in_owner();
        data.owner->data.owned.erase(data.owner_entry);
        data.owner_entry = nullptr;
        data.owner = nullptr;
    }
    ERR_FAIL_COND(p_owner == this);
    if (!p_owner) return;

    bool owner_valid = false;
    for (const Node* check = get_parent(); check; check = check->get_parent()) {
        if (check == p_owner) {
            owner_valid = true;
            break;
        }
    }
    ERR_FAIL_COND(!owner_valid);

    _set_owner_nocheck(p_owner);
    if (data.unique_name_in_owner) _acquire_unique_name_in_owner();
}

void Node::_set_owner_nocheck(Node* p_owner) {
    if (data.owner == p_owner) return;
    ERR_FAIL_COND(data.owner);
    data.owner = p_owner;
    data.owner_entry = p_owner->data.owned.push_back(this);
    owner_changed_notify();
}

void Node::_propagate_replace_owner(Node* p_owner, Node* p_by_owner) {
    if (get_owner() == p_owner) set_owner(p_by_owner);
    data.blocked++;
    for (int i = 0; i < data.children.size(); i++) data.children[i]->_propagate_replace_owner(p_owner, p_by_owner);
    data.blocked--;
}

void Node::get_owned_by(Node* p_by, List<Node*>* p_owned) {
    if (data.owner == p_by) p_owned->push_back(this);
    for (int i = 0; i < get_child_count(); i++) get_child(i)->get_owned_by(p_by, p_owned);
}

bool Node::is_owned_by_parent() const {
    return data.parent_owned;
}

void Node::_release_unique_name_in_owner() {
    ERR_FAIL_NULL(data.owner);
    const StringName key = StringName("%" + String(data.name));
    Node** which = data.owner->data.owned_unique_nodes.getptr(key);
    if (!which || *which != this) return;
    data.owner->data.owned_unique_nodes.erase(key);
}

void Node::_acquire_unique_name_in_owner() {
    ERR_FAIL_NULL(data.owner);
    const StringName key = StringName("%" + String(data.name));
    Node** which = data.owner->data.owned_unique_nodes.getptr(key);
    if (which && *which != this) {
        const String which_path = is_inside_tree() ? String((*which)->get_path())
                                                   : String(data.owner->get_path_to(*which));
        const String own_path = is_inside_tree() ? String(get_path()) : String(data.owner->get_path_to(this));
        WARN_PRINT(RTR("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by "
                       "'%s'. This node is no longer set unique.")
                       .replace_first("%s", String(get_name()))
                       .replace_first("%s", own_path)
                       .replace_first("%s", which_path));
        data.unique_name_in_owner = false;
        return;
    }
    data.owner->data.owned_unique_nodes[key] = this;
}

void Node::set_unique_name_in_owner(bool p_enabled) {
    if (data.unique_name_in_owner == p_enabled) return;
    if (data.unique_name_in_owner && data.owner) _release_unique_name_in_owner();
    data.unique_name_in_owner = p_enabled;
    if (data.unique_name_in_owner && data.owner) _acquire_unique_name_in_owner();
}

void Node::set_scene_instance_state(const Ref<SceneState>& p_state) {
    data.instance_state = p_state;
}

Ref<SceneState> Node::get_scene_instance_state() const {
    return data.instance_state;
}

void Node::set_scene_inherited_state(const Ref<SceneState>& p_state) {
    data.inherited_state = p_state;
}

Ref<SceneState> Node::get_scene_inherited_state() const {
    return data.inherited_state;
}

void Node::set_editable_instance(Node* p_node, bool p_editable) {
    ERR_FAIL_NULL(p_node);
    ERR_FAIL_COND(!is_a_parent_of(p_node));
    if (!p_editable) {
        p_node->data.editable_instance = false;
        // Folding the node that holds the instance would hide the children
        // that just stopped being editable.
        data.display_folded = false;
    } else {
        p_node->data.editable_instance = true;
    }
}

bool Node::is_editable_instance(const Node* p_node) const {
    if (!p_node) return false;
    ERR_FAIL_COND_V(!is_a_parent_of(p_node), false);
    return p_node->data.editable_instance;
}

Node* Node::get_deepest_editable_node(Node* p_start_node) const {
    ERR_FAIL_NULL_V(p_start_node, nullptr);
    ERR_FAIL_COND_V(!is_a_parent_of(p_start_node), p_start_node);

    Node* node = p_start_node;
    for (Node* n = p_start_node; n->data.owner && n->data.owner != this; n = n->data.owner) {
        if (!is_editable_instance(n->data.owner)) node = n->data.owner;
    }
    return node;
}
