#include "servers/camera_server.h"

#include "core/class_db.h"
#include "core/singleton_slot.h"

CameraServer* CameraServer::singleton = nullptr;
CameraServer::CreateFunc CameraServer::create_func = nullptr;

CameraServer* CameraServer::create() {
    return create_func ? create_func() : memnew(CameraServer);
}

CameraServer::CameraServer() {
    // Scripts can make more of these: only the one start-up made is the server.
    singleton_claim(singleton, this);
}

CameraServer::~CameraServer() {
    singleton_release(singleton, this);
}

void CameraServer::_bind_methods() {
    ClassDB::bind_method("get_feed_count", &CameraServer::get_feed_count);
}
