#include "main/performance.h"

#include "core/class_db.h"
#include "core/engine.h"
#include "core/message_queue.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/pool_vector.h"
#include "core/resource.h"
#include "servers/audio_server.h"
#include "servers/physics_2d_server.h"
#include "servers/physics_server.h"
#include "servers/visual/visual_server.h"

Performance* Performance::singleton = nullptr;

namespace {

struct PerformanceMonitorInfo {
    const char* name;
    int type;
};

// Display names and kinds, in monitor order. Some names differ from the
// constants on purpose ("raster/", "video/video_mem_max"): readers know them.
constexpr PerformanceMonitorInfo performance_monitors[Performance::MONITOR_MAX] = {
    {"time/fps", 0},
    {"time/process", 2},
    {"time/physics_process", 2},
    {"memory/static", 1},
    {"memory/dynamic", 1},
    {"memory/static_max", 1},
    {"memory/dynamic_max", 1},
    {"memory/msg_buf_max", 1},
    {"object/objects", 0},
    {"object/resources", 0},
    {"object/nodes", 0},
    {"object/orphan_nodes", 0},
    {"raster/objects_drawn", 0},
    {"raster/vertices_drawn", 0},
    {"raster/mat_changes", 0},
    {"raster/shader_changes", 0},
    {"raster/surface_changes", 0},
    {"raster/draw_calls", 0},
    {"2d/items", 0},
    {"2d/draw_calls", 0},
    {"video/video_mem", 1},
    {"video/texture_mem", 1},
    {"video/vertex_mem", 1},
    {"video/video_mem_max", 1},
    {"physics_2d/active_objects", 0},
    {"physics_2d/collision_pairs", 0},
    {"physics_2d/islands", 0},
    {"physics_3d/active_objects", 0},
    {"physics_3d/collision_pairs", 0},
    {"physics_3d/islands", 0},
    {"audio/output_latency", 2},
};

float performance_render_info(VisualServer::RenderInfo p_info) {
    VisualServer* vs = VisualServer::get_singleton();
    return vs ? float(vs->get_render_info(p_info)) : 0.0f;
}

float performance_physics_2d_info(Physics2DServer::ProcessInfo p_info) {
    Physics2DServer* ps = Physics2DServer::get_singleton();
    return ps ? float(ps->get_process_info(p_info)) : 0.0f;
}

float performance_physics_3d_info(PhysicsServer::ProcessInfo p_info) {
    PhysicsServer* ps = PhysicsServer::get_singleton();
    return ps ? float(ps->get_process_info(p_info)) : 0.0f;
}

} // namespace

Performance::Performance() {
    singleton = this;
}

Performance::~Performance() {
    if (singleton == this) singleton = nullptr;
}

int Performance::_get_node_count() const {
    MainLoop* ml = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
    if (!ml || !ml->is_class("SceneTree")) return 0;
    return int(ml->call("get_node_count"));
}

float Performance::get_monitor(Monitor p_monitor) const {
    switch (p_monitor) {
        case TIME_FPS:
            return Engine::get_singleton()->get_frames_per_second();
        case TIME_PROCESS:
            return _process_time;
        case TIME_PHYSICS_PROCESS:
            return _physics_process_time;
        case MEMORY_STATIC:
            return float(Memory::get_mem_usage());
        case MEMORY_DYNAMIC:
            return float(MemoryPool::total_memory);
        case MEMORY_STATIC_MAX:
            return float(Memory::get_mem_max_usage());
        case MEMORY_DYNAMIC_MAX:
            return float(MemoryPool::max_memory);
        case MEMORY_MESSAGE_BUFFER_MAX:
            return MessageQueue::get_singleton() ? float(MessageQueue::get_singleton()->get_max_buffer_usage()) : 0.0f;
        case OBJECT_COUNT:
            return float(ObjectDB::get_object_count());
        case OBJECT_RESOURCE_COUNT:
            return float(ResourceCache::get_cached_resource_count());
        case OBJECT_NODE_COUNT:
            return float(_get_node_count());
        case OBJECT_ORPHAN_NODE_COUNT:
            return 0.0f;
        case RENDER_OBJECTS_IN_FRAME:
            return performance_render_info(VisualServer::INFO_OBJECTS_IN_FRAME);
        case RENDER_VERTICES_IN_FRAME:
            return performance_render_info(VisualServer::INFO_VERTICES_IN_FRAME);
        case RENDER_MATERIAL_CHANGES_IN_FRAME:
            return performance_render_info(VisualServer::INFO_MATERIAL_CHANGES_IN_FRAME);
        case RENDER_SHADER_CHANGES_IN_FRAME:
            return performance_render_info(VisualServer::INFO_SHADER_CHANGES_IN_FRAME);
        case RENDER_SURFACE_CHANGES_IN_FRAME:
            // Render info 4 counts shader compiles and has no monitor.
            return performance_render_info(VisualServer::INFO_SURFACE_CHANGES_IN_FRAME);
        case RENDER_DRAW_CALLS_IN_FRAME:
            return performance_render_info(VisualServer::INFO_DRAW_CALLS_IN_FRAME);
        case RENDER_2D_ITEMS_IN_FRAME:
            return performance_render_info(VisualServer::INFO_2D_ITEMS_IN_FRAME);
        case RENDER_2D_DRAW_CALLS_IN_FRAME:
            return performance_render_info(VisualServer::INFO_2D_DRAW_CALLS_IN_FRAME);
        case RENDER_VIDEO_MEM_USED:
            return performance_render_info(VisualServer::INFO_VIDEO_MEM_USED);
        case RENDER_TEXTURE_MEM_USED:
            return performance_render_info(VisualServer::INFO_TEXTURE_MEM_USED);
        case RENDER_VERTEX_MEM_USED:
            return performance_render_info(VisualServer::INFO_VERTEX_MEM_USED);
        case RENDER_USAGE_VIDEO_MEM_TOTAL:
            return performance_render_info(VisualServer::INFO_USAGE_VIDEO_MEM_TOTAL);
        case PHYSICS_2D_ACTIVE_OBJECTS:
            return performance_physics_2d_info(Physics2DServer::INFO_ACTIVE_OBJECTS);
        case PHYSICS_2D_COLLISION_PAIRS:
            return performance_physics_2d_info(Physics2DServer::INFO_COLLISION_PAIRS);
        case PHYSICS_2D_ISLAND_COUNT:
            return performance_physics_2d_info(Physics2DServer::INFO_ISLAND_COUNT);
        case PHYSICS_3D_ACTIVE_OBJECTS:
            return performance_physics_3d_info(PhysicsServer::INFO_ACTIVE_OBJECTS);
        case PHYSICS_3D_COLLISION_PAIRS:
            return performance_physics_3d_info(PhysicsServer::INFO_COLLISION_PAIRS);
        case PHYSICS_3D_ISLAND_COUNT:
            return performance_physics_3d_info(PhysicsServer::INFO_ISLAND_COUNT);
        case AUDIO_OUTPUT_LATENCY:
            return AudioServer::get_singleton() ? float(AudioServer::get_singleton()->get_output_latency()) : 0.0f;
        default:
            return 0.0f;
    }
}

String Performance::get_monitor_name(Monitor p_monitor) const {
    ERR_FAIL_INDEX_V(p_monitor, MONITOR_MAX, String());
    return String(performance_monitors[p_monitor].name);
}

int Performance::get_monitor_type(Monitor p_monitor) const {
    ERR_FAIL_INDEX_V(p_monitor, MONITOR_MAX, 0);
    return performance_monitors[p_monitor].type;
}

void Performance::_bind_methods() {
    ClassDB::bind_method("get_monitor", &Performance::get_monitor);
    BIND_CONSTANT(TIME_FPS);
    BIND_CONSTANT(TIME_PROCESS);
    BIND_CONSTANT(TIME_PHYSICS_PROCESS);
    BIND_CONSTANT(MEMORY_STATIC);
    BIND_CONSTANT(MEMORY_DYNAMIC);
    BIND_CONSTANT(MEMORY_STATIC_MAX);
    BIND_CONSTANT(MEMORY_DYNAMIC_MAX);
    BIND_CONSTANT(MEMORY_MESSAGE_BUFFER_MAX);
    BIND_CONSTANT(OBJECT_COUNT);
    BIND_CONSTANT(OBJECT_RESOURCE_COUNT);
    BIND_CONSTANT(OBJECT_NODE_COUNT);
    BIND_CONSTANT(OBJECT_ORPHAN_NODE_COUNT);
    BIND_CONSTANT(RENDER_OBJECTS_IN_FRAME);
    BIND_CONSTANT(RENDER_VERTICES_IN_FRAME);
    BIND_CONSTANT(RENDER_MATERIAL_CHANGES_IN_FRAME);
    BIND_CONSTANT(RENDER_SHADER_CHANGES_IN_FRAME);
    BIND_CONSTANT(RENDER_SURFACE_CHANGES_IN_FRAME);
    BIND_CONSTANT(RENDER_DRAW_CALLS_IN_FRAME);
    BIND_CONSTANT(RENDER_2D_ITEMS_IN_FRAME);
    BIND_CONSTANT(RENDER_2D_DRAW_CALLS_IN_FRAME);
    BIND_CONSTANT(RENDER_VIDEO_MEM_USED);
    BIND_CONSTANT(RENDER_TEXTURE_MEM_USED);
    BIND_CONSTANT(RENDER_VERTEX_MEM_USED);
    BIND_CONSTANT(RENDER_USAGE_VIDEO_MEM_TOTAL);
    BIND_CONSTANT(PHYSICS_2D_ACTIVE_OBJECTS);
    BIND_CONSTANT(PHYSICS_2D_COLLISION_PAIRS);
    BIND_CONSTANT(PHYSICS_2D_ISLAND_COUNT);
    BIND_CONSTANT(PHYSICS_3D_ACTIVE_OBJECTS);
    BIND_CONSTANT(PHYSICS_3D_COLLISION_PAIRS);
    BIND_CONSTANT(PHYSICS_3D_ISLAND_COUNT);
    BIND_CONSTANT(AUDIO_OUTPUT_LATENCY);
    BIND_CONSTANT(MONITOR_MAX);
}
