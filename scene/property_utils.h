#pragma once

// Which value a property would have after loading if the scene being saved
// did not store it, and whether a current value differs from that default:
// the packer stores only what differs.

#include "core/object.h"
#include "core/string_name.h"
#include "core/variant.h"
#include "core/vector.h"
#include "scene/resources/packed_scene.h"

class Node;

class PropertyUtils {
public:
    // Not symmetric: two floats differ unless they are within a tolerance
    // that grows with the first (the current value).
    static bool is_property_value_different(const Variant& p_a, const Variant& p_b);

    // The scenes that may store values for the node, outermost first: each
    // owner level that roots an instanced scene, then the owner's inherited
    // scene, each followed by the scenes its state inherits. The flag tells
    // whether the owner's own scene (not one it inherits) placed the node.
    static Vector<SceneState::PackState> get_node_states_stack(const Node* p_node, const Node* p_owner = nullptr,
                                                               bool* r_instanced_by_owner = nullptr);

    // The default from the stack's scenes (a precomputed stack, or the one
    // the node and owner give), then the script, then the class; for a name
    // ending in "/" and digits only (an indexed entry) with no other
    // default, Nil counts as valid.
    static Variant get_property_default_value(const Object* p_object, const StringName& p_property,
                                              bool* r_is_valid = nullptr,
                                              const Vector<SceneState::PackState>* p_states_stack_cache = nullptr,
                                              bool p_update_exports = false, const Node* p_owner = nullptr,
                                              bool* r_is_class_default = nullptr);
};
