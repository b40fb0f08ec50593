#include "servers/navigation_2d_server.h"

Navigation2DServer* Navigation2DServer::singleton = nullptr;

Navigation2DServer::Navigation2DServer() {
    singleton = this;
}

Navigation2DServer::~Navigation2DServer() {
    if (singleton == this) singleton = nullptr;
}
