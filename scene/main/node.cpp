#include "scene/main/node.h"

#include "core/array.h"
#include "core/script_language.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/packed_scene.h"

std::atomic<int32_t> Node::orphan_node_count{0};

Node::Data::Data()
    : pause_mode(PAUSE_MODE_INHERIT),
      physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_INHERIT),
      physics_process(false),
      idle_process(false),
      physics_process_internal(false),
      idle_process_internal(false),
      input(false),
      unhandled_input(false),
      unhandled_key_input(false),
      physics_interpolated(true),
      physics_interpolation_reset_requested(false),
      physics_interpolated_client_side(false),
      use_identity_transform(false),
      parent_owned(false),
      in_constructor(true),
      use_placeholder(false),
      display_folded(false),
      editable_instance(false),
      inside_tree(false),
      ready_notified(false),
      ready_first(true) {}

Node::Node() {
    orphan_node_count.fetch_add(1);
}

Node::~Node() {
    data.grouped.clear();
    data.owned.clear();
    data.children.clear();
    if (data.path_cache) {
        memdelete(data.path_cache);
        data.path_cache = nullptr;
    }
    // A node still attached or still holding children was not freed the
    // normal way (through its predelete step): leave the count alone.
    ERR_FAIL_COND(data.parent);
    ERR_FAIL_COND(data.children.size());
    orphan_node_count.fetch_sub(1);
}

// A value reaches its node only through the tracker: one held through a
// counted reference is not a node, and a deleted node reads as null.
Variant::operator Node*() const {
    if (type != OBJECT || !_obj().tracker) return nullptr;
    return dynamic_cast<Node*>(_obj().tracker->instance.load());
}

void Node::add_child_notify(Node*) {}
void Node::remove_child_notify(Node*) {}
void Node::move_child_notify(Node*) {}
void Node::owner_changed_notify() {}
void Node::_physics_interpolated_changed() {}

String Node::get_configuration_warning() const {
    // Only a tool script runs while a scene is edited, so only its answer counts.
    ScriptInstance* si = get_script_instance();
    if (!si) return String();
    Ref<Script> script = si->get_script();
    if (script.is_null() || !script->is_tool() || !si->has_method("_get_configuration_warning")) return String();
    return si->call("_get_configuration_warning");
}

void Node::add_child(Node* p_child, bool p_legible_unique_name) {
    ERR_FAIL_NULL(p_child);
    ERR_FAIL_COND_MSG(p_child == this, "Can't add child '" + String(p_child->get_name()) + "' to itself.");
    ERR_FAIL_COND_MSG(p_child->data.parent, "Can't add child '" + String(p_child->get_name()) + "' to '" +
                                                String(get_name()) + "', already has a parent '" +
                                                String(p_child->data.parent->get_name()) + "'.");
    ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, add_node() failed. Consider "
                                        "using call_deferred(\"add_child\", child) instead.");
    // A tree's root belongs to its tree, which frees it.
    ERR_FAIL_COND_MSG(p_child->data.tree && !p_child->data.parent,
                      "Can't add the root of a scene tree ('" + String(p_child->get_name()) + "') as a child.");
    // A parentless branch added below one of its own nodes would make a cycle.
    ERR_FAIL_COND_MSG(p_child->is_a_parent_of(this), "Can't add child '" + String(p_child->get_name()) +
                                                         "' to its own descendant '" + String(get_name()) + "'.");
    _validate_child_name(p_child, p_legible_unique_name);
    _add_child_nocheck(p_child, p_child->data.name);
}

void Node::_add_child_nocheck(Node* p_child, const StringName& p_name) {
    p_child->data.name = p_name;
    p_child->data.index = data.children.size();
    data.children.push_back(p_child);
    p_child->data.parent = this;
    p_child->notification(NOTIFICATION_PARENTED);

    if (data.tree) p_child->_set_tree(data.tree);

    // Children made while the parent is still being built belong to it.
    p_child->data.parent_owned = data.in_constructor;
    add_child_notify(p_child);

    if (is_inside_tree() && data.tree->is_physics_interpolation_enabled()) {
        p_child->_propagate_physics_interpolation_reset_requested();
    }
}

void Node::add_child_below_node(Node* p_node, Node* p_child, bool p_legible_unique_name) {
    ERR_FAIL_NULL(p_node);
    ERR_FAIL_NULL(p_child);
    add_child(p_child, p_legible_unique_name);
    if (p_child->data.parent != this) return; // refused above
    if (p_node->data.parent == this) {
        move_child(p_child, p_node->get_position_in_parent() + 1);
    } else {
        WARN_PRINT("Cannot move under node " + String(p_node->get_name()) + " as " + String(p_child->get_name()) +
                   " does not share a parent.");
    }
}

void Node::remove_child(Node* p_child) {
    ERR_FAIL_NULL(p_child);
    ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, remove_node() failed. "
                                        "Consider using call_deferred(\"remove_child\", child) instead.");

    const int child_count = data.children.size();
    int idx = -1;
    if (p_child->data.index >= 0 && p_child->data.index < child_count &&
        data.children[p_child->data.index] == p_child) {
        idx = p_child->data.index;
    } else {
        idx = data.children.find(p_child);
    }
    ERR_FAIL_COND_MSG(idx == -1, "Cannot remove child node '" + String(p_child->get_name()) +
                                     "' as it is not a child of this node.");

    if (p_child->data.tree) p_child->_set_tree(nullptr);

    remove_child_notify(p_child);
    p_child->notification(NOTIFICATION_UNPARENTED);

    // The handlers above may have reshaped the list: find the child again.
    if (idx >= data.children.size() || data.children[idx] != p_child) idx = data.children.find(p_child);
    if (idx != -1) {
        data.children.remove(idx);
        for (int i = idx; i < data.children.size(); i++) {
            data.children[i]->data.index = i;
            data.children[i]->notification(NOTIFICATION_MOVED_IN_PARENT);
        }
    }

    p_child->data.parent = nullptr;
    p_child->data.index = -1;
    p_child->_propagate_after_exit_branch(data.inside_tree);
}

void Node::move_child(Node* p_child, int p_pos) {
    ERR_FAIL_NULL(p_child);
    ERR_FAIL_INDEX_MSG(p_pos, data.children.size() + 1, "Invalid new child position: " + itos(p_pos) + ".");
    ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");
    ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, move_child() failed. "
                                        "Consider using call_deferred(\"move_child\") instead (or \"popup\" if "
                                        "this is from a popup).");

    // Moving to the end is one past the last index.
    if (p_pos == data.children.size()) p_pos--;
    if (p_child->data.index == p_pos) return;

    const int motion_from = MIN(p_pos, p_child->data.index);
    const int motion_to = MAX(p_pos, p_child->data.index);

    data.children.remove(p_child->data.index);
    data.children.insert(p_pos, p_child);

    if (data.tree) data.tree->tree_changed();

    data.blocked++;
    for (int i = motion_from; i <= motion_to; i++) data.children[i]->data.index = i;
    move_child_notify(p_child);
    for (int i = motion_from; i <= motion_to && i < data.children.size(); i++) {
        data.children[i]->notification(NOTIFICATION_MOVED_IN_PARENT);
    }
    for (Map<StringName, GroupData>::Element* E = p_child->data.grouped.front(); E; E = E->next()) {
        if (E->get().group) E->get().group->changed = true;
    }
    data.blocked--;
}

void Node::raise() {
    if (!data.parent) return;
    data.parent->move_child(this, data.parent->data.children.size() - 1);
}

Node* Node::get_child(int p_index) const {
    ERR_FAIL_INDEX_V(p_index, data.children.size(), nullptr);
    return data.children[p_index];
}

Array Node::_get_children() const {
    Array arr;
    const int count = get_child_count();
    arr.resize(count);
    for (int i = 0; i < count; i++) arr[i] = data.children[i];
    return arr;
}

bool Node::is_a_parent_of(const Node* p_node) const {
    ERR_FAIL_NULL_V(p_node, false);
    for (const Node* p = p_node->data.parent; p; p = p->data.parent) {
        if (p == this) return true;
    }
    return false;
}

bool Node::is_greater_than(const Node* p_node) const {
    ERR_FAIL_NULL_V(p_node, false);
    ERR_FAIL_COND_V(!data.inside_tree, false);
    ERR_FAIL_COND_V(!p_node->data.inside_tree, false);
    ERR_FAIL_COND_V(data.depth < 0, false);
    ERR_FAIL_COND_V(p_node->data.depth < 0, false);

    // Comparing the index paths from the root is comparing the two
    // ancestors just below the deepest common one; a descendant is greater
    // than its ancestors. Walking up costs no memory however deep the tree.
    const Node* a = this;
    const Node* b = p_node;
    int depth_a = data.depth;
    int depth_b = p_node->data.depth;
    const Node* a_below = nullptr; // the last node left behind on a's way up
    while (depth_a > depth_b) {
        a_below = a;
        a = a->data.parent;
        depth_a--;
        ERR_FAIL_NULL_V(a, false);
    }
    while (depth_b > depth_a) {
        b = b->data.parent;
        depth_b--;
        ERR_FAIL_NULL_V(b, false);
    }
    if (a == b) return a_below != nullptr; // this lies below p_node, or they are the same
    while (a->data.parent != b->data.parent) {
        a = a->data.parent;
        b = b->data.parent;
        ERR_FAIL_COND_V(!a || !b, false);
    }
    return a->data.index > b->data.index;
}

void Node::queue_delete() {
    if (is_inside_tree()) {
        get_tree()->queue_delete(this);
        return;
    }
    // Outside any tree the main scene tree takes it; without one there is
    // nobody to free the node later, so it is left alone.
    SceneTree* tree = SceneTree::get_singleton();
    ERR_FAIL_NULL_MSG(tree, "Can't queue a node outside any tree for deletion: no scene tree exists.");
    tree->queue_delete(this);
}
