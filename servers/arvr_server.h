#pragma once

// The AR/VR server: the registry of AR/VR interfaces and trackers. Start-up
// creates it so scripts and viewports find the singleton; no interface is
// registered on this platform yet.

#include "core/object.h"

class ARVRServer : public Object {
    ORVCLASS(ARVRServer, Object);

    static ARVRServer* singleton;
    float world_scale = 1.0f;

protected:
    static void _bind_methods();

public:
    static ARVRServer* get_singleton() { return singleton; }

    float get_world_scale() const { return world_scale; }
    void set_world_scale(float p_scale);
    int get_interface_count() const { return 0; }

    ARVRServer();
    ~ARVRServer() override;
};
