// Processing switches, process priority, pause modes with their propagated
// pause owner, and the node-bound tween.

#include "scene/animation/scene_tree_tween.h"
#include "scene/main/node.h"
#include "scene/main/node_names_table.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

namespace {

// Turns a tree-wide switch; the group membership is the switch the tree sees.
void node_process_set_switch(Node* p_node, bool p_enable, const StringName& p_group) {
    if (p_enable) {
        p_node->add_to_group(p_group, false);
    } else {
        p_node->remove_from_group(p_group);
    }
}

} // namespace

void Node::set_physics_process(bool p_process) {
    if (data.physics_process == p_process) return;
    data.physics_process = p_process;
    node_process_set_switch(this, p_process, node_names_table().physics_process);
}

void Node::set_process(bool p_process) {
    if (data.idle_process == p_process) return;
    data.idle_process = p_process;
    node_process_set_switch(this, p_process, node_names_table().idle_process);
}

void Node::set_physics_process_internal(bool p_process) {
    if (data.physics_process_internal == p_process) return;
    data.physics_process_internal = p_process;
    node_process_set_switch(this, p_process, node_names_table().physics_process_internal);
}

void Node::set_process_internal(bool p_process) {
    if (data.idle_process_internal == p_process) return;
    data.idle_process_internal = p_process;
    node_process_set_switch(this, p_process, node_names_table().idle_process_internal);
}

StringName Node::_input_group_name(const char* p_prefix) const {
    return StringName(p_prefix + itos(int64_t(data.viewport->get_instance_id())));
}

void Node::_set_input_switch(const char* p_prefix, bool p_enable) {
    // Outside the tree only the flag holds; the node joins on entering.
    if (!is_inside_tree() || !data.viewport) return;
    const StringName group = _input_group_name(p_prefix);
    if (p_enable) {
        add_to_group(group, false);
    } else {
        remove_from_group(group);
    }
}

void Node::set_process_input(bool p_enable) {
    if (data.input == p_enable) return;
    data.input = p_enable;
    _set_input_switch("_vp_input", p_enable);
}

void Node::set_process_unhandled_input(bool p_enable) {
    if (data.unhandled_input == p_enable) return;
    data.unhandled_input = p_enable;
    _set_input_switch("_vp_unhandled_input", p_enable);
}

void Node::set_process_unhandled_key_input(bool p_enable) {
    if (data.unhandled_key_input == p_enable) return;
    data.unhandled_key_input = p_enable;
    _set_input_switch("_vp_unhandled_key_input", p_enable);
}

void Node::_enter_input_groups() {
    if (data.input) add_to_group(_input_group_name("_vp_input"), false);
    if (data.unhandled_input) add_to_group(_input_group_name("_vp_unhandled_input"), false);
    if (data.unhandled_key_input) add_to_group(_input_group_name("_vp_unhandled_key_input"), false);
}

void Node::_exit_input_groups() {
    if (data.input) remove_from_group(_input_group_name("_vp_input"));
    if (data.unhandled_input) remove_from_group(_input_group_name("_vp_unhandled_input"));
    if (data.unhandled_key_input) remove_from_group(_input_group_name("_vp_unhandled_key_input"));
}

float Node::get_physics_process_delta_time() const {
    return data.tree ? data.tree->get_physics_process_time() : 0;
}

float Node::get_process_delta_time() const {
    return data.tree ? data.tree->get_idle_process_time() : 0;
}

void Node::set_process_priority(int p_priority) {
    data.process_priority = p_priority;
    if (!data.tree) return;
    // Only marked: the tree sorts a changed group once, before its next pass.
    const NodeNamesTable& names = node_names_table();
    if (data.idle_process) data.tree->make_group_changed(names.idle_process);
    if (data.idle_process_internal) data.tree->make_group_changed(names.idle_process_internal);
    if (data.physics_process) data.tree->make_group_changed(names.physics_process);
    if (data.physics_process_internal) data.tree->make_group_changed(names.physics_process_internal);
}

bool Node::can_process() const {
    ERR_FAIL_COND_V(!is_inside_tree(), false);
    if (!data.tree->is_paused()) return true;
    if (data.pause_mode == PAUSE_MODE_STOP) return false;
    if (data.pause_mode == PAUSE_MODE_PROCESS) return true;
    if (!data.pause_owner) return false;
    return data.pause_owner->data.pause_mode != PAUSE_MODE_STOP;
}

void Node::set_pause_mode(PauseMode p_mode) {
    if (PauseMode(data.pause_mode) == p_mode) return;
    const bool prev_inherits = data.pause_mode == PAUSE_MODE_INHERIT;
    data.pause_mode = p_mode;
    if (!is_inside_tree()) return; // worked out when the node enters
    // Between stop and process the node stays its own owner.
    if (!prev_inherits && p_mode != PAUSE_MODE_INHERIT) return;

    Node* owner = nullptr;
    if (p_mode != PAUSE_MODE_INHERIT) {
        owner = this;
    } else if (data.parent) {
        owner = data.parent->data.pause_owner;
    }
    _propagate_pause_owner(owner);
}

void Node::_propagate_pause_owner(Node* p_owner) {
    if (this != p_owner && data.pause_mode != PAUSE_MODE_INHERIT) return;
    data.pause_owner = p_owner;
    for (int i = 0; i < data.children.size(); i++) data.children[i]->_propagate_pause_owner(p_owner);
}

Ref<SceneTreeTween> Node::create_tween() {
    ERR_FAIL_COND_V_MSG(!data.tree, nullptr, "Can't create SceneTreeTween when not inside scene tree.");
    Ref<SceneTreeTween> tween = get_tree()->create_tween();
    tween->bind_node(this);
    return tween;
}
