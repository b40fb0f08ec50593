#pragma once

// PackedScene: a scene saved as data, instanced into a fresh node tree. Its
// SceneState holds one record per node (parent, class, name, stored
// properties, persistent groups, and the packed scene a node instances,
// possibly as a placeholder). This is its first form: records are added
// through `add_node` and friends, and `instance` builds the tree they
// describe. Packing a live tree and the text and binary formats grow here.

#include "core/pair.h"
#include "core/resource.h"
#include "core/vector.h"

class Node;
class PackedScene;

class SceneState : public Reference {
    ORVCLASS(SceneState, Reference);

public:
    enum GenEditState {
        GEN_EDIT_STATE_DISABLED = 0,
        GEN_EDIT_STATE_INSTANCE = 1,
        GEN_EDIT_STATE_MAIN = 2,
    };

    struct NodeRecord {
        int parent = -1; // index of an earlier record; -1 for the root
        StringName type; // class name; empty when the node instances a scene
        StringName name;
        Vector<Pair<StringName, Variant>> properties;
        Vector<StringName> groups;
        Ref<PackedScene> instance;
        bool instance_placeholder = false;
    };

    // One scene that may store values for a node: the state and the node's
    // record in it.
    struct PackState {
        Ref<SceneState> state;
        int node = -1;
    };

private:
    Vector<NodeRecord> nodes;
    bool disable_placeholders = false;
    String path;
    Ref<PackedScene> base_scene; // the scene this one inherits, if any

public:
    // Adds a node record and returns its index, or -1 when the parent is
    // not an earlier record (only the first record may have none).
    int add_node(int p_parent, const StringName& p_type, const StringName& p_name);
    void add_node_property(int p_node, const StringName& p_name, const Variant& p_value);
    void add_node_group(int p_node, const StringName& p_group);
    // The node instances a packed scene; as a placeholder it is loaded on request.
    void set_node_instance(int p_node, const Ref<PackedScene>& p_scene, bool p_placeholder = false);
    int get_node_count() const { return nodes.size(); }
    void clear() { nodes.clear(); }

    void set_path(const String& p_path) { path = p_path; }
    String get_path() const { return path; }
    void set_disable_placeholders(bool p_disable) { disable_placeholders = p_disable; }

    // Lookups of the scene packer: the state of the inherited scene (empty
    // when none), the record a path from the root names (-1 when none; "."
    // is the root), and the value a record stores for a property.
    void set_base_scene(const Ref<PackedScene>& p_scene) { base_scene = p_scene; }
    Ref<SceneState> get_base_scene_state() const;
    int find_node_by_path(const NodePath& p_path) const;
    Variant get_property_value(int p_node, const StringName& p_property, bool& r_found) const;

    bool can_instance() const { return nodes.size() > 0; }
    // The root of a new tree, or null (reported) when a record cannot be built.
    Node* instance(GenEditState p_edit_state) const;
};

class PackedScene : public Resource {
    ORVCLASS(PackedScene, Resource);

    Ref<SceneState> state;

protected:
    static void _bind_methods();

public:
    enum GenEditState {
        GEN_EDIT_STATE_DISABLED = 0,
        GEN_EDIT_STATE_INSTANCE = 1,
        GEN_EDIT_STATE_MAIN = 2,
    };

    Ref<SceneState> get_state() { return state; }
    bool can_instance() const { return state->can_instance(); }
    Node* instance(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
    String get_base_extension() const override { return "tscn"; }

    PackedScene();
};

VARIANT_ENUM_CAST(PackedScene::GenEditState);
