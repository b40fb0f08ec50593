#include "servers/visual/visual_server.h"

#include "core/class_db.h"
#include "core/error_macros.h"

VisualServer* VisualServer::singleton = nullptr;
VisualServer* (*VisualServer::create_func)() = nullptr;

// Published once its settings exist: defining them asks the OS for
// features, which asks the rendering server, and a half-built one cannot answer.
VisualServer::VisualServer() {
    visual_server_define_settings();
    singleton = this;
}

VisualServer::~VisualServer() {
    singleton = nullptr;
}

VisualServer* VisualServer::create() {
    ERR_FAIL_COND_V(singleton, nullptr);
    if (create_func) return create_func();
    return nullptr;
}

void VisualServer::_free_internal_rids() {
    if (test_texture.is_valid()) free(test_texture);
    if (white_texture.is_valid()) free(white_texture);
    if (test_material.is_valid()) free(test_material);
}

void VisualServer::_bind_methods() {
    ClassDB::add_signal("VisualServer", MethodInfo("frame_pre_draw"));
    ClassDB::add_signal("VisualServer", MethodInfo("frame_post_draw"));
}
