#pragma once

// InstancePlaceholder: a node standing where an instanced sub-scene would
// stand, without that scene loaded. It keeps the scene's path and the
// property values meant for the sub-scene's root; on request it instances
// the scene, hands those values over and puts the new root in its place.

#include "core/list.h"
#include "scene/main/node.h"

class PackedScene;

class InstancePlaceholder : public Node {
    ORVCLASS(InstancePlaceholder, Node);

    String path;
    struct PropSet {
        StringName name;
        Variant value;
    };
    // Every value set, in order; a name set twice keeps both entries.
    List<PropSet> stored_values;

    Node* _create_instance_bind(bool p_replace, const Ref<PackedScene>& p_custom_scene) {
        return create_instance(p_replace, p_custom_scene);
    }

protected:
    bool _set(const StringName& p_name, const Variant& p_value);
    bool _get(const StringName& p_name, Variant& r_ret) const;
    void _get_property_list(List<PropertyInfo>* p_list) const;
    static void _bind_methods();

public:
    void set_instance_path(const String& p_name) { path = p_name; }
    String get_instance_path() const { return path; }

    Dictionary get_stored_values(bool p_with_order = false);

    Node* create_instance(bool p_replace = false, const Ref<PackedScene>& p_custom_scene = Ref<PackedScene>());
    void replace_by_instance(const Ref<PackedScene>& p_custom_scene = Ref<PackedScene>());

    InstancePlaceholder() = default;
};
