#include "servers/camera_server.h"

#include "core/class_db.h"

CameraServer* CameraServer::singleton = nullptr;
CameraServer::CreateFunc CameraServer::create_func = nullptr;

CameraServer* CameraServer::create() {
    return create_func ? create_func() : memnew(CameraServer);
}

CameraServer::CameraServer() {
    singleton = this;
}

CameraServer::~CameraServer() {
    if (singleton == this) singleton = nullptr;
}

void CameraServer::_bind_methods() {
    ClassDB::bind_method("get_feed_count", &CameraServer::get_feed_count);
}
