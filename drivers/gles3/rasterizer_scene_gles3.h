#pragma once

// The ES 3 class 3D renderer in its least form: shadow atlases and
// environments are records the viewports can name; nothing is drawn until
// the real scene renderer grows here.

#include "core/rid_owner.h"
#include "servers/visual/rasterizer.h"

class RasterizerSceneGLES3 : public RasterizerScene {
    struct ShadowAtlas : public RID_Data {
        int size = 0;
    };
    struct Environment : public RID_Data {
        VisualServer::EnvironmentBG bg_mode = VisualServer::ENV_BG_CLEAR_COLOR;
        int canvas_max_layer = 0;
    };
    RID_Owner<ShadowAtlas> shadow_atlas_owner;
    RID_Owner<Environment> environment_owner;

public:
    RID shadow_atlas_create() override;
    void shadow_atlas_set_size(RID p_atlas, int p_size) override;
    void shadow_atlas_set_quadrant_subdivision(RID p_atlas, int p_quadrant, int p_subdivision) override;
    RID environment_create() override;
    void environment_set_background(RID p_env, VisualServer::EnvironmentBG p_bg) override;
    void environment_set_canvas_max_layer(RID p_env, int p_max_layer) override;
    bool is_environment(RID p_env) override { return environment_owner.owns(p_env); }
    VisualServer::EnvironmentBG environment_get_background(RID p_env) override;
    int environment_get_canvas_max_layer(RID p_env) override;
    void set_debug_draw_mode(VisualServer::ViewportDebugDraw p_mode) override { (void)p_mode; }
    bool free(RID p_rid) override;
};
