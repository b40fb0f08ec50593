// Physics interpolation of nodes: the mode with its inheritance down the
// branch, the stored effective flag, the reset notification and the reset
// request that a newly added branch gets. The tree's switch is kept apart
// and only combined with the flag when asked.

#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
    if (unsigned(p_mode) == data.physics_interpolation_mode) return;
    data.physics_interpolation_mode = p_mode;

    bool interpolate = true;
    switch (p_mode) {
        case PHYSICS_INTERPOLATION_MODE_INHERIT:
            if (is_inside_tree() && data.parent) interpolate = data.parent->data.physics_interpolated;
            break;
        case PHYSICS_INTERPOLATION_MODE_OFF:
            interpolate = false;
            break;
        case PHYSICS_INTERPOLATION_MODE_ON:
            interpolate = true;
            break;
    }

    // The branch hears of the reset while it is still interpolated.
    if (is_inside_tree() && data.physics_interpolated && !interpolate) reset_physics_interpolation();
    _propagate_physics_interpolated(interpolate);
}

bool Node::is_physics_interpolated_and_enabled() const {
    return is_inside_tree() && data.tree->is_physics_interpolation_enabled() && data.physics_interpolated;
}

void Node::reset_physics_interpolation() {
    if (!is_inside_tree()) return;
    if (!data.tree->is_physics_interpolation_enabled() || !data.physics_interpolated) return;
    data.blocked++;
    notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
    // Re-read the count: a handler may free a child (which leaves the list).
    for (int i = 0; i < data.children.size(); i++) {
        data.children[i]->propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
    }
    data.blocked--;
}

void Node::_propagate_physics_interpolated(bool p_interpolated) {
    bool own = p_interpolated;
    if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_OFF) own = false;
    if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_ON) own = true;
    // Nothing below changes either when this node's flag stays.
    if (own == data.physics_interpolated) return;
    data.physics_interpolated = own;
    _physics_interpolated_changed();

    data.blocked++;
    for (int i = 0; i < data.children.size(); i++) data.children[i]->_propagate_physics_interpolated(own);
    data.blocked--;
}

void Node::_propagate_physics_interpolation_reset_requested() {
    if (data.physics_interpolated) data.physics_interpolation_reset_requested = true;
    data.blocked++;
    for (int i = 0; i < data.children.size(); i++) {
        data.children[i]->_propagate_physics_interpolation_reset_requested();
    }
    data.blocked--;
}
