#include "servers/visual/visual_server_scene.h"

#include "core/error_macros.h"
#include "core/os/memory.h"

RID VisualServerScene::camera_create() {
    return camera_owner.make_rid(memnew(Camera));
}

RID VisualServerScene::scenario_create() {
    return scenario_owner.make_rid(memnew(Scenario));
}

void VisualServerScene::scenario_set_environment(RID p_scenario, RID p_environment) {
    Scenario* scenario = scenario_owner.getornull(p_scenario);
    ERR_FAIL_COND(!scenario);
    scenario->environment = p_environment;
}

void VisualServerScene::render_camera(RID p_camera, RID p_scenario, Size2 p_viewport_size, RID p_shadow_atlas) {
    (void)p_camera;
    (void)p_scenario;
    (void)p_viewport_size;
    (void)p_shadow_atlas;
    views_rendered++;
}

void VisualServerScene::render_empty_scene(RID p_scenario, RID p_shadow_atlas) {
    (void)p_scenario;
    (void)p_shadow_atlas;
    views_rendered++;
}

bool VisualServerScene::free(RID p_rid) {
    if (Camera* camera = camera_owner.getornull(p_rid)) {
        camera_owner.free(p_rid);
        memdelete(camera);
        return true;
    }
    if (Scenario* scenario = scenario_owner.getornull(p_rid)) {
        scenario_owner.free(p_rid);
        memdelete(scenario);
        return true;
    }
    return false;
}

VisualServerScene::~VisualServerScene() = default;
