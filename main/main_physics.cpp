// The physics and navigation servers' lifetime. Servers come from their
// registries (the name the project settings give, else the default); a
// server that cannot be made is reported and stays null, and the frame loop
// passes it over.

#include "core/error_macros.h"
#include "core/project_settings.h"
#include "main/main_state.h"
#include "servers/navigation_2d_server.h"
#include "servers/navigation_server.h"
#include "servers/physics_2d_server.h"
#include "servers/physics_server.h"

void main_initialize_physics(MainState& r_state) {
    GLOBAL_DEF("physics/3d/orvik_physics/use_bvh", true);
    GLOBAL_DEF("physics/3d/orvik_physics/bvh_collision_margin", 0.1);
    ProjectSettings::get_singleton()->set_custom_property_info(
        "physics/3d/orvik_physics/bvh_collision_margin",
        PropertyInfo(Variant::REAL, "physics/3d/orvik_physics/bvh_collision_margin", PROPERTY_HINT_RANGE,
                     "0.0,2.0,0.01", PROPERTY_USAGE_DEFAULT));

    ProjectSettings* ps = ProjectSettings::get_singleton();
    PhysicsServer* physics_server =
        PhysicsServerManager::new_server(ps->get_setting(PhysicsServerManager::setting_property_name));
    if (!physics_server) physics_server = PhysicsServerManager::new_default_server();
    r_state.physics_server = physics_server;
    ERR_FAIL_COND(!physics_server);
    physics_server->init();

    Physics2DServer* physics_2d_server =
        Physics2DServerManager::new_server(ps->get_setting(Physics2DServerManager::setting_property_name));
    if (!physics_2d_server) physics_2d_server = Physics2DServerManager::new_default_server();
    r_state.physics_2d_server = physics_2d_server;
    ERR_FAIL_COND(!physics_2d_server);
    physics_2d_server->init();
}

// Clears each reference it deletes: nothing may step a deleted server.
void main_finalize_physics(MainState& r_state) {
    if (r_state.physics_server) {
        r_state.physics_server->finish();
        memdelete(r_state.physics_server);
        r_state.physics_server = nullptr;
    }
    if (r_state.physics_2d_server) {
        r_state.physics_2d_server->finish();
        memdelete(r_state.physics_2d_server);
        r_state.physics_2d_server = nullptr;
    }
}

void main_initialize_navigation_server(MainState& r_state) {
    NavigationServer*& navigation_server = r_state.navigation_server;
    ERR_FAIL_COND(navigation_server != nullptr);
    navigation_server = NavigationServerManager::new_default_server();
    // The 2D server forwards to the 3D one, which must exist first.
    ERR_FAIL_NULL(navigation_server);
    r_state.navigation_2d_server = memnew(Navigation2DServer);
}

void main_finalize_navigation_server(MainState& r_state) {
    if (r_state.navigation_server) memdelete(r_state.navigation_server);
    r_state.navigation_server = nullptr;
    if (r_state.navigation_2d_server) memdelete(r_state.navigation_2d_server);
    r_state.navigation_2d_server = nullptr;
}
