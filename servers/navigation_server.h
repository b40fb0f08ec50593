#pragma once

// The 3D navigation server interface and the one creation function the
// navigation implementation installs. The frame loop has the server process
// its maps once per physics step; maps, regions and agents grow onto it.

#include "core/object.h"

class NavigationServer : public Object {
    ORVCLASS(NavigationServer, Object);

    static NavigationServer* singleton;

protected:
    static void _bind_methods();

public:
    static const NavigationServer* get_singleton() { return singleton; }
    static NavigationServer* get_singleton_mut() { return singleton; }

    // Brings the maps up to date for the physics step just run.
    virtual void process(float p_delta_time) = 0;

    NavigationServer();
    ~NavigationServer() override;
};

class NavigationServerManager {
public:
    typedef NavigationServer* (*CreateCallback)();

    static void set_default_server(CreateCallback p_function);
    static bool has_default_server() { return create_callback != nullptr; }
    // Null, reported, when no creation function was installed.
    static NavigationServer* new_default_server();

private:
    static CreateCallback create_callback;
};
