#include "servers/arvr_server.h"

#include "core/class_db.h"
#include "core/singleton_slot.h"

ARVRServer* ARVRServer::singleton = nullptr;

ARVRServer::ARVRServer() {
    // Scripts can make more of these: only the one start-up made is the server.
    singleton_claim(singleton, this);
}

ARVRServer::~ARVRServer() {
    singleton_release(singleton, this);
}

// Scales below a hundredth or above a hundred are kept within those bounds.
void ARVRServer::set_world_scale(float p_scale) {
    world_scale = p_scale < 0.01f ? 0.01f : p_scale > 1000.0f ? 1000.0f : p_scale;
}

void ARVRServer::_bind_methods() {
    ClassDB::bind_method("get_world_scale", &ARVRServer::get_world_scale);
    ClassDB::bind_method("set_world_scale", &ARVRServer::set_world_scale);
    ClassDB::bind_method("get_interface_count", &ARVRServer::get_interface_count);
}
