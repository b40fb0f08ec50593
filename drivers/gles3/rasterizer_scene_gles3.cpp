#include "drivers/gles3/rasterizer_scene_gles3.h"

#include "core/error_macros.h"
#include "core/os/memory.h"

RID RasterizerSceneGLES3::shadow_atlas_create() {
    return shadow_atlas_owner.make_rid(memnew(ShadowAtlas));
}

void RasterizerSceneGLES3::shadow_atlas_set_size(RID p_atlas, int p_size) {
    ShadowAtlas* shadow_atlas = shadow_atlas_owner.getornull(p_atlas);
    ERR_FAIL_COND(!shadow_atlas);
    shadow_atlas->size = p_size;
}

void RasterizerSceneGLES3::shadow_atlas_set_quadrant_subdivision(RID p_atlas, int p_quadrant, int p_subdivision) {
    (void)p_quadrant;
    (void)p_subdivision;
    ERR_FAIL_COND(!shadow_atlas_owner.owns(p_atlas));
}

RID RasterizerSceneGLES3::environment_create() {
    return environment_owner.make_rid(memnew(Environment));
}

void RasterizerSceneGLES3::environment_set_background(RID p_env, VisualServer::EnvironmentBG p_bg) {
    Environment* env = environment_owner.getornull(p_env);
    ERR_FAIL_COND(!env);
    env->bg_mode = p_bg;
}

void RasterizerSceneGLES3::environment_set_canvas_max_layer(RID p_env, int p_max_layer) {
    Environment* env = environment_owner.getornull(p_env);
    ERR_FAIL_COND(!env);
    env->canvas_max_layer = p_max_layer;
}

VisualServer::EnvironmentBG RasterizerSceneGLES3::environment_get_background(RID p_env) {
    Environment* env = environment_owner.getornull(p_env);
    ERR_FAIL_COND_V(!env, VisualServer::ENV_BG_MAX);
    return env->bg_mode;
}

int RasterizerSceneGLES3::environment_get_canvas_max_layer(RID p_env) {
    Environment* env = environment_owner.getornull(p_env);
    ERR_FAIL_COND_V(!env, 0);
    return env->canvas_max_layer;
}

bool RasterizerSceneGLES3::free(RID p_rid) {
    if (ShadowAtlas* shadow_atlas = shadow_atlas_owner.getornull(p_rid)) {
        shadow_atlas_owner.free(p_rid);
        memdelete(shadow_atlas);
        return true;
    }
    if (Environment* env = environment_owner.getornull(p_rid)) {
        environment_owner.free(p_rid);
        memdelete(env);
        return true;
    }
    return false;
}
