#pragma once

// The performance monitors: numeric readings of the running engine that
// scripts and the remote debugger ask for by index. Each reading is taken
// from its source when asked; only the two frame times are handed over by
// the frame loop, once per completed second.

#include "core/object.h"

class Performance : public Object {
    ORVCLASS(Performance, Object);

    static Performance* singleton;

    float _process_time = 0.0f;
    float _physics_process_time = 0.0f;

    int _get_node_count() const;

protected:
    static void _bind_methods();

public:
    enum Monitor {
        TIME_FPS,
        TIME_PROCESS,
        TIME_PHYSICS_PROCESS,
        MEMORY_STATIC,
        MEMORY_DYNAMIC,
        MEMORY_STATIC_MAX,
        MEMORY_DYNAMIC_MAX,
        MEMORY_MESSAGE_BUFFER_MAX,
        OBJECT_COUNT,
        OBJECT_RESOURCE_COUNT,
        OBJECT_NODE_COUNT,
        OBJECT_ORPHAN_NODE_COUNT,
        RENDER_OBJECTS_IN_FRAME,
        RENDER_VERTICES_IN_FRAME,
        RENDER_MATERIAL_CHANGES_IN_FRAME,
        RENDER_SHADER_CHANGES_IN_FRAME,
        RENDER_SURFACE_CHANGES_IN_FRAME,
        RENDER_DRAW_CALLS_IN_FRAME,
        RENDER_2D_ITEMS_IN_FRAME,
        RENDER_2D_DRAW_CALLS_IN_FRAME,
        RENDER_VIDEO_MEM_USED,
        RENDER_TEXTURE_MEM_USED,
        RENDER_VERTEX_MEM_USED,
        RENDER_USAGE_VIDEO_MEM_TOTAL,
        PHYSICS_2D_ACTIVE_OBJECTS,
        PHYSICS_2D_COLLISION_PAIRS,
        PHYSICS_2D_ISLAND_COUNT,
        PHYSICS_3D_ACTIVE_OBJECTS,
        PHYSICS_3D_COLLISION_PAIRS,
        PHYSICS_3D_ISLAND_COUNT,
        AUDIO_OUTPUT_LATENCY,
        MONITOR_MAX,
    };

    enum MonitorType {
        MONITOR_TYPE_QUANTITY,
        MONITOR_TYPE_MEMORY,
        MONITOR_TYPE_TIME,
    };

    static Performance* get_singleton() { return singleton; }

    // 0.0, silently, outside the monitors.
    float get_monitor(Monitor p_monitor) const;
    String get_monitor_name(Monitor p_monitor) const;
    int get_monitor_type(Monitor p_monitor) const;

    void set_process_time(float p_pt) { _process_time = p_pt; }
    void set_physics_process_time(float p_pt) { _physics_process_time = p_pt; }

    Performance();
    ~Performance() override;
};

VARIANT_ENUM_CAST(Performance::Monitor)
