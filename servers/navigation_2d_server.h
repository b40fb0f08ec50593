#pragma once

// The 2D navigation server: the 2D face of the navigation server, to which
// it forwards its work. Built after the navigation server, which must exist.

#include "core/object.h"

class NavigationServer;

class Navigation2DServer : public Object {
    ORVCLASS(Navigation2DServer, Object);

    static Navigation2DServer* singleton;

protected:
    static void _bind_methods() {}

public:
    static const Navigation2DServer* get_singleton() { return singleton; }
    static Navigation2DServer* get_singleton_mut() { return singleton; }

    Navigation2DServer();
    ~Navigation2DServer() override;
};
