#pragma once

// The engine's own navigation server, installed as the creation function
// when server types are registered (a navigation module may install its
// own later). It has no maps yet, so processing changes nothing.

#include "servers/navigation_server.h"

class NavigationServerOrvik : public NavigationServer {
    ORVCLASS(NavigationServerOrvik, NavigationServer);

public:
    static NavigationServer* create_func();
    void process(float p_delta_time) override { (void)p_delta_time; }
};
