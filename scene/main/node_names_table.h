#pragma once

// Names the node tree uses on hot paths (script callbacks, signals, the
// processing groups), interned once on first use and kept for the life of
// the process, so that no pass interns a text per node.

#include "core/string_name.h"

struct NodeNamesTable {
    StringName _enter_tree{"_enter_tree"};
    StringName _exit_tree{"_exit_tree"};
    StringName _ready{"_ready"};
    StringName _process{"_process"};
    StringName _physics_process{"_physics_process"};
    StringName _input{"_input"};
    StringName _unhandled_input{"_unhandled_input"};
    StringName _unhandled_key_input{"_unhandled_key_input"};
    StringName tree_entered{"tree_entered"};
    StringName tree_exiting{"tree_exiting"};
    StringName tree_exited{"tree_exited"};
    StringName ready{"ready"};
    StringName renamed{"renamed"};
    StringName child_entered_tree{"child_entered_tree"};
    StringName child_exiting_tree{"child_exiting_tree"};
    StringName physics_process{"physics_process"};
    StringName idle_process{"idle_process"};
    StringName physics_process_internal{"physics_process_internal"};
    StringName idle_process_internal{"idle_process_internal"};
    StringName _viewports{"_viewports"};
    StringName physics_frame{"physics_frame"};
    StringName idle_frame{"idle_frame"};
    StringName screen_resized{"screen_resized"};
    StringName timeout{"timeout"};
    StringName update_worlds{"update_worlds"};
    StringName _process_picking{"_process_picking"};
    StringName _vp_input{"_vp_input"};
    StringName _vp_unhandled_input{"_vp_unhandled_input"};
    StringName _vp_input_text{"_vp_input_text"};
};

// Never destroyed: nodes may still be freed while the process exits.
inline const NodeNamesTable& node_names_table() {
    static const NodeNamesTable* table = new NodeNamesTable;
    return *table;
}
