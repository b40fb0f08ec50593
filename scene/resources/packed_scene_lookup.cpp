// What the scene packer asks of a scene state: its inherited scene's state,
// the record a node path names and a record's stored value.

#include "scene/resources/packed_scene.h"

Ref<SceneState> SceneState::get_base_scene_state() const {
    return base_scene.is_valid() ? base_scene->get_state() : Ref<SceneState>();
}

int SceneState::find_node_by_path(const NodePath& p_path) const {
    if (nodes.size() == 0 || p_path.is_absolute()) return -1;
    int current = 0;
    for (int i = 0; i < p_path.get_name_count(); i++) {
        const StringName& name = p_path.get_name(i);
        if (name == StringName(".")) continue;
        int found = -1;
        for (int n = current + 1; n < nodes.size() && found < 0; n++) {
            if (nodes[n].parent == current && nodes[n].name == name) found = n;
        }
        if (found < 0) return -1;
        current = found;
    }
    return current;
}

Variant SceneState::get_property_value(int p_node, const StringName& p_property, bool& r_found) const {
    r_found = false;
    ERR_FAIL_INDEX_V(p_node, nodes.size(), Variant());
    const Vector<Pair<StringName, Variant>>& properties = nodes[p_node].properties;
    for (int i = 0; i < properties.size(); i++) {
        if (properties[i].first != p_property) continue;
        r_found = true;
        return properties[i].second;
    }
    return Variant();
}
