#pragma once

// Node: the base of every object that lives in the scene tree. A node has a
// parent and ordered children, a name unique among its siblings, an owner,
// group memberships and, while it is inside a SceneTree, a depth, a viewport
// and a pause owner. Per-frame switches (processing, input) are group
// memberships the tree and the viewport walk.
//
// The implementation is spread over files by concern: node.cpp (record and
// children), node_names.cpp, node_tree.cpp (entering, leaving,
// propagation), node_groups.cpp, node_process.cpp, node_paths.cpp,
// node_owner.cpp, node_duplicate.cpp and node_bind.cpp.

#include <atomic>

#include "core/hash_map.h"
#include "core/io/multiplayer_api.h"
#include "core/list.h"
#include "core/map.h"
#include "core/node_path.h"
#include "core/object.h"
#include "core/resource.h"
#include "core/set.h"

class SceneTree;
class Viewport;
class SceneState;
class SceneTreeTween;
struct SceneTreeGroup;

class Node : public Object {
    ORVCLASS(Node, Object);

public:
    enum PauseMode {
        PAUSE_MODE_INHERIT = 0,
        PAUSE_MODE_STOP = 1,
        PAUSE_MODE_PROCESS = 2,
    };

    enum PhysicsInterpolationMode {
        PHYSICS_INTERPOLATION_MODE_INHERIT = 0,
        PHYSICS_INTERPOLATION_MODE_OFF = 1,
        PHYSICS_INTERPOLATION_MODE_ON = 2,
    };

    enum DuplicateFlags {
        DUPLICATE_SIGNALS = 1,
        DUPLICATE_GROUPS = 2,
        DUPLICATE_SCRIPTS = 4,
        DUPLICATE_USE_INSTANCING = 8,
#ifdef TOOLS_ENABLED
        DUPLICATE_FROM_EDITOR = 16,
#endif
    };

    enum {
        NOTIFICATION_ENTER_TREE = 10,
        NOTIFICATION_EXIT_TREE = 11,
        NOTIFICATION_MOVED_IN_PARENT = 12,
        NOTIFICATION_READY = 13,
        NOTIFICATION_PAUSED = 14,
        NOTIFICATION_UNPAUSED = 15,
        NOTIFICATION_PHYSICS_PROCESS = 16,
        NOTIFICATION_PROCESS = 17,
        NOTIFICATION_PARENTED = 18,
        NOTIFICATION_UNPARENTED = 19,
        NOTIFICATION_INSTANCED = 20,
        NOTIFICATION_DRAG_BEGIN = 21,
        NOTIFICATION_DRAG_END = 22,
        NOTIFICATION_PATH_CHANGED = 23,
        NOTIFICATION_INTERNAL_PROCESS = 25,
        NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
        NOTIFICATION_POST_ENTER_TREE = 27,
        NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 28,
    };

    // Tree order: a before b when b is greater in depth-first order.
    struct Comparator {
        bool operator()(const Node* p_a, const Node* p_b) const { return p_b->is_greater_than(p_a); }
    };
    // Lower priority first; tree order among equal priorities.
    struct ComparatorWithPriority {
        bool operator()(const Node* p_a, const Node* p_b) const {
            if (p_a->data.process_priority != p_b->data.process_priority) {
                return p_a->data.process_priority < p_b->data.process_priority;
            }
            return p_b->is_greater_than(p_a);
        }
    };

    struct GroupData {
        bool persistent = false;
        SceneTreeGroup* group = nullptr; // the tree's record while inside a tree
    };

    struct GroupInfo {
        StringName name;
        bool persistent = false;
    };

    // Nodes that exist outside any tree.
    static std::atomic<int32_t> orphan_node_count;

private:
    struct Data {
        String filename;
        Ref<SceneState> instance_state;
        Ref<SceneState> inherited_state;

        Node* parent = nullptr;
        Node* owner = nullptr;
        Vector<Node*> children;
        HashMap<StringName, Node*, StringName::Hasher> owned_unique_nodes;
        bool unique_name_in_owner = false;

        int32_t index = -1;
        int32_t depth = -1;
        int32_t blocked = 0; // > 0 while a pass walks the children
        StringName name;
        SceneTree* tree = nullptr;
        Viewport* viewport = nullptr;

        Map<StringName, GroupData> grouped;
        List<Node*>::Element* owner_entry = nullptr;
        List<Node*> owned;

        Node* pause_owner = nullptr;

        int32_t network_master = 1;
        Map<StringName, MultiplayerAPI::RPCMode> rpc_methods;
        Map<StringName, MultiplayerAPI::RPCMode> rpc_properties;

        int32_t process_priority = 0;

        unsigned pause_mode : 2;
        unsigned physics_interpolation_mode : 2;
        bool physics_process : 1;
        bool idle_process : 1;
        bool physics_process_internal : 1;
        bool idle_process_internal : 1;
        bool input : 1;
        bool unhandled_input : 1;
        bool unhandled_key_input : 1;
        bool physics_interpolated : 1;
        bool physics_interpolation_reset_requested : 1;
        bool physics_interpolated_client_side : 1;
        bool use_identity_transform : 1;
        bool parent_owned : 1;
        bool in_constructor : 1;
        bool use_placeholder : 1;
        bool display_folded : 1;
        bool editable_instance : 1;
        bool inside_tree : 1;
        bool ready_notified : 1;
        bool ready_first : 1;

        NodePath* path_cache = nullptr;

        Data();
    } data;

    // Automatic names: the readable form for every collision when set.
    static bool node_hrcr;
    // Serial of the at-sign names; 0 until start-up initialises it.
    static std::atomic<uint32_t> node_hrcr_count;

    // --- Children (node.cpp) -------------------------------------------------------------
    Array _get_children() const;

    // --- Names (node_names.cpp) ------------------------------------------------------------
    void _validate_child_name(Node* p_child, bool p_force_human_readable = false);
    void _generate_serial_child_name(const Node* p_child, StringName& r_name) const;
    static String _get_name_num_separator();
    static uint32_t _hrcr_count_ref();

    // --- Tree membership (node_tree.cpp) ---------------------------------------------------
    void _propagate_reverse_notification(int p_notification);
    void _propagate_deferred_notification(int p_notification, bool p_reverse);
    void _propagate_enter_tree();
    void _propagate_ready();
    void _propagate_exit_tree();
    void _propagate_after_exit_branch(bool p_exiting_tree);
    void _print_tree(const Node* p_node);
    void _print_tree_pretty(const String& p_prefix, bool p_last);
    void _enter_input_groups();
    void _exit_input_groups();

    // --- Groups (node_groups.cpp) ----------------------------------------------------------
    Array _get_groups() const;

    // --- Processing (node_process.cpp) -----------------------------------------------------
    void _propagate_pause_owner(Node* p_owner);
    StringName _input_group_name(const char* p_prefix) const;
    void _set_input_switch(const char* p_prefix, bool p_enable);

    // --- Paths (node_paths.cpp) ------------------------------------------------------------
    Node* _get_child_by_name(const StringName& p_name) const;
    Node* _get_node(const NodePath& p_path) const;
    Array _get_node_and_resource(const NodePath& p_path);

    // --- Owners (node_owner.cpp) -----------------------------------------------------------
    void _release_unique_name_in_owner();
    void _propagate_validate_owner();
    Array _get_owned_nodes_bind() const;

    // --- Duplication (node_duplicate.cpp) --------------------------------------------------
    Node* _duplicate(int p_flags) const;
    void _duplicate_and_reown(Node* p_new_parent, const Map<Node*, Node*>& p_reown_map) const;
    void _duplicate_signals(const Node* p_original, Node* p_copy) const;
    void _replace_connections_target(Node* p_new_target);
    Node* _duplicate_bind(int p_flags) const { return duplicate(p_flags); }

    // --- Script interface (node_bind.cpp) --------------------------------------------------
    void _set_editor_description(const String& p_description) { set_editor_description(p_description); }
    String _get_editor_description() const { return get_editor_description(); }
    void _set_import_path(const NodePath& p_path) { set_import_path(p_path); }
    NodePath _get_import_path() const { return get_import_path(); }
    void _print_stray_nodes_bind() {}
    void _add_child_bind(Node* p_child, bool p_legible_unique_name) { add_child(p_child, p_legible_unique_name); }
    void _add_child_below_node_bind(Node* p_node, Node* p_child, bool p_legible_unique_name) {
        add_child_below_node(p_node, p_child, p_legible_unique_name);
    }
    Variant _rpc_bind(const Variant** p_args, int p_argcount, Variant::CallError& r_error);

    friend class SceneTree;

protected:
    static void _bind_methods();
    void _notification(int p_notification);

    // Held around walks over the children that call out: while held,
    // adding, moving or removing children fails with the busy errors.
    void _block() { data.blocked++; }
    void _unblock() { data.blocked--; }

    virtual void add_child_notify(Node* p_child);
    virtual void remove_child_notify(Node* p_child);
    virtual void move_child_notify(Node* p_child);
    virtual void owner_changed_notify();
    virtual void _physics_interpolated_changed();

    void _propagate_replace_owner(Node* p_owner, Node* p_by_owner);
    void _set_tree(SceneTree* p_tree);

public:
    // --- Children ------------------------------------------------------------------------
    void add_child(Node* p_child, bool p_legible_unique_name = false);
    void add_child_below_node(Node* p_node, Node* p_child, bool p_legible_unique_name = false);
    // Attaches without checks: the scene instancer has validated names already.
    void _add_child_nocheck(Node* p_child, const StringName& p_name);
    void remove_child(Node* p_child);
    void move_child(Node* p_child, int p_pos);
    void raise();
    int get_child_count() const { return data.children.size(); }
    Node* get_child(int p_index) const;
    Node* get_parent() const { return data.parent; }
    int get_index() const { return data.index; }
    int get_position_in_parent() const { return data.index; }
    bool is_a_parent_of(const Node* p_node) const;
    bool is_greater_than(const Node* p_node) const;
    void queue_delete();

    // --- Names ---------------------------------------------------------------------------
    void set_name(const String& p_name);
    StringName get_name() const { return data.name; }
    void _set_name_nocheck(const StringName& p_name) { data.name = p_name; }
    static String increase_numeric_string(const String& p_string);
    static void init_node_hrcr();
    static void set_human_readable_collision_renaming(bool p_enabled) { node_hrcr = p_enabled; }

    // --- Tree membership -----------------------------------------------------------------
    SceneTree* get_tree() const;
    bool is_inside_tree() const { return data.inside_tree; }
    Viewport* get_viewport() const { return data.viewport; }
    int get_depth() const { return data.depth; }
    void request_ready() { data.ready_first = true; }
    bool is_ready() const { return !data.ready_first; }
    void propagate_notification(int p_notification);
    void propagate_call(const StringName& p_method, const Array& p_args = Array(), bool p_parent_first = false);
    void print_tree();
    void print_tree_pretty();
    String to_string() override;
    void get_storable_properties(Set<StringName>& r_storable_properties) const;
    void clear_internal_tree_resource_paths();
    void set_editor_description(const String& p_description);
    String get_editor_description() const;
    void set_display_folded(bool p_folded) { data.display_folded = p_folded; }
    bool is_displayed_folded() const { return data.display_folded; }
    void set_import_path(const NodePath&) {}
    NodePath get_import_path() const { return NodePath(); }
    void update_configuration_warning() {}
    virtual String get_configuration_warning() const;
    static void print_stray_nodes() {}

    // --- Groups --------------------------------------------------------------------------
    void add_to_group(const StringName& p_identifier, bool p_persistent = false);
    void remove_from_group(const StringName& p_identifier);
    bool is_in_group(const StringName& p_identifier) const { return data.grouped.has(p_identifier); }
    void get_groups(List<GroupInfo>* p_groups) const;
    int get_persistent_group_count() const;

    // --- Processing and pause --------------------------------------------------------------
    void set_physics_process(bool p_process);
    bool is_physics_processing() const { return data.physics_process; }
    void set_process(bool p_process);
    bool is_processing() const { return data.idle_process; }
    void set_physics_process_internal(bool p_process);
    bool is_physics_processing_internal() const { return data.physics_process_internal; }
    void set_process_internal(bool p_process);
    bool is_processing_internal() const { return data.idle_process_internal; }
    void set_process_input(bool p_enable);
    bool is_processing_input() const { return data.input; }
    void set_process_unhandled_input(bool p_enable);
    bool is_processing_unhandled_input() const { return data.unhandled_input; }
    void set_process_unhandled_key_input(bool p_enable);
    bool is_processing_unhandled_key_input() const { return data.unhandled_key_input; }
    float get_physics_process_delta_time() const;
    float get_process_delta_time() const;
    void set_process_priority(int p_priority);
    int get_process_priority() const { return data.process_priority; }
    void set_pause_mode(PauseMode p_mode);
    PauseMode get_pause_mode() const { return PauseMode(data.pause_mode); }
    Node* get_pause_owner() const { return data.pause_owner; }
    bool can_process() const;
    // Whether the switch that belongs to a processing notification is on;
    // true for any other notification. Inline: the tree asks it per node
    // and per step.
    bool can_process_notification(int p_what) const {
        switch (p_what) {
            case NOTIFICATION_PHYSICS_PROCESS:
                return data.physics_process;
            case NOTIFICATION_PROCESS:
                return data.idle_process;
            case NOTIFICATION_INTERNAL_PROCESS:
                return data.idle_process_internal;
            case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
                return data.physics_process_internal;
            default:
                return true;
        }
    }
    Ref<SceneTreeTween> create_tween();

    // --- Paths and lookup ------------------------------------------------------------------
    bool has_node(const NodePath& p_path) const;
    Node* get_node(const NodePath& p_path) const;
    Node* get_node_or_null(const NodePath& p_path) const;
    Node* find_node(const String& p_mask, bool p_recursive = true, bool p_owned = true) const;
    Node* find_parent(const String& p_mask) const;
    bool has_node_and_resource(const NodePath& p_path) const;
    Node* get_node_and_resource(const NodePath& p_path, RES& r_res, Vector<StringName>& r_leftover_subpath,
                                bool p_last_is_property = true) const;
    NodePath get_path() const;
    NodePath get_path_to(const Node* p_node) const;
    Node* find_common_parent_with(const Node* p_node) const;
    void get_argument_options(const StringName& p_function, int p_idx, List<String>* r_options) const override;

    // --- Owners and scene-instance data ----------------------------------------------------
    void set_owner(Node* p_owner);
    // For the scene instancer, which sets owners that are ancestors.
    void _set_owner_nocheck(Node* p_owner);
    void _acquire_unique_name_in_owner();
    Node* get_owner() const { return data.owner; }
    void get_owned_by(Node* p_by, List<Node*>* p_owned);
    bool is_owned_by_parent() const;
    void set_unique_name_in_owner(bool p_enabled);
    bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }
    void set_filename(const String& p_filename) { data.filename = p_filename; }
    String get_filename() const { return data.filename; }
    void set_editable_instance(Node* p_node, bool p_editable);
    bool is_editable_instance(const Node* p_node) const;
    Node* get_deepest_editable_node(Node* p_start_node) const;
    void set_scene_instance_state(const Ref<SceneState>& p_state);
    Ref<SceneState> get_scene_instance_state() const;
    void set_scene_inherited_state(const Ref<SceneState>& p_state);
    Ref<SceneState> get_scene_inherited_state() const;
    void set_scene_instance_load_placeholder(bool p_enable) { data.use_placeholder = p_enable; }
    bool get_scene_instance_load_placeholder() const { return data.use_placeholder; }

    // --- Duplication and replacement ---------------------------------------------------------
    Node* duplicate(int p_flags = DUPLICATE_GROUPS | DUPLICATE_SIGNALS | DUPLICATE_SCRIPTS) const;
    // A copy whose owners move to new owners by the map; refuses a node made
    // from a scene file.
    Node* duplicate_and_reown(const Map<Node*, Node*>& p_reown_map) const;
    void replace_by(Node* p_node, bool p_keep_data = false);
    void remove_and_skip();

    // --- Network master (the record's defaults until remote calls land) ----------------------
    int get_network_master() const { return data.network_master; }

    Node();
    ~Node() override;
};

VARIANT_ENUM_CAST(Node::PauseMode);
VARIANT_ENUM_CAST(Node::PhysicsInterpolationMode);
VARIANT_ENUM_CAST(Node::DuplicateFlags);
