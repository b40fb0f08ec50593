#include "servers/physics_server_orvik.h"

#include "core/project_settings.h"

PhysicsServer* PhysicsServerOrvik::create_func() {
    return memnew(PhysicsServerOrvik);
}

PhysicsServerOrvik::PhysicsServerOrvik() {
    use_bvh = bool(GLOBAL_DEF("physics/3d/orvik_physics/use_bvh", true));
    bvh_collision_margin = float(GLOBAL_DEF("physics/3d/orvik_physics/bvh_collision_margin", 0.1));
}

int PhysicsServerOrvik::get_process_info(ProcessInfo p_info) {
    (void)p_info;
    return 0;
}
