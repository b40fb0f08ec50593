#pragma once

// The camera server: the list of camera feeds. A platform with cameras
// installs a creation function for its own server; this platform installs
// none and gets the plain server, which has no feeds.

#include "core/object.h"

class CameraServer : public Object {
    ORVCLASS(CameraServer, Object);

    static CameraServer* singleton;

protected:
    static void _bind_methods();

public:
    typedef CameraServer* (*CreateFunc)();
    static CreateFunc create_func;

    static CameraServer* get_singleton() { return singleton; }
    // The platform's server when it installed one, else a plain one.
    static CameraServer* create();

    int get_feed_count() const { return 0; }

    CameraServer();
    ~CameraServer() override;
};
