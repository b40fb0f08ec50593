#pragma once

// The 3D scene server in the least form the front end needs: cameras and
// scenarios as records the viewports can name, the per-frame entry points
// the frame calls, and the callback queue it keeps for the room and portal
// system. Instances, culling and 3D drawing grow onto this class.

#include "core/math/vector2.h"
#include "core/rid.h"
#include "core/rid_owner.h"

class VisualServerCallbacks;

class VisualServerScene {
public:
    struct Camera : public RID_Data {};
    struct Scenario : public RID_Data {
        RID environment;
    };

    RID_Owner<Camera> camera_owner;
    RID_Owner<Scenario> scenario_owner;
    VisualServerCallbacks* callbacks = nullptr;
    // How many views (camera or empty scene) were rendered since start.
    uint64_t views_rendered = 0;

    RID camera_create();
    RID scenario_create();
    void scenario_set_environment(RID p_scenario, RID p_environment);

    void update_dirty_instances() {}
    void render_probes() {}
    void tick() {}
    void pre_draw(bool p_will_draw) { (void)p_will_draw; }
    void callbacks_register(VisualServerCallbacks* p_callbacks) { callbacks = p_callbacks; }

    // Draws the camera's view of the scenario into the current render
    // target; nothing is drawn until instances exist.
    void render_camera(RID p_camera, RID p_scenario, Size2 p_viewport_size, RID p_shadow_atlas);
    void render_empty_scene(RID p_scenario, RID p_shadow_atlas);

    bool free(RID p_rid);

    VisualServerScene() = default;
    ~VisualServerScene();
};
