#pragma once

// The 2D physics server interface and the registry start-up draws it from.
// Servers register under a name with a creation function; the project
// setting "physics/2d/physics_engine" names the one to use, and the default
// (the highest priority) serves when the name is unknown, as "DEFAULT" is.
// What stands today is the frame-level interface the frame loop and the
// performance monitors use; bodies, shapes and spaces grow onto it.

#include "core/object.h"
#include "core/ustring.h"
#include "core/vector.h"

class Physics2DServer : public Object {
    ORVCLASS(Physics2DServer, Object);

    static Physics2DServer* singleton;

protected:
    static void _bind_methods();

public:
    enum ProcessInfo {
        INFO_ACTIVE_OBJECTS,
        INFO_COLLISION_PAIRS,
        INFO_ISLAND_COUNT,
    };

    static Physics2DServer* get_singleton() { return singleton; }

    virtual void init() = 0;
    virtual void step(float p_step) = 0;
    virtual void flush_queries() = 0;
    // Around the main loop's physics step: queries may run between the two.
    virtual void sync() = 0;
    virtual void end_sync() = 0;
    virtual void finish() = 0;
    virtual int get_process_info(ProcessInfo p_info) = 0;

    Physics2DServer();
    ~Physics2DServer() override;
};

VARIANT_ENUM_CAST(Physics2DServer::ProcessInfo)

class Physics2DServerManager {
public:
    typedef Physics2DServer* (*CreatePhysics2DServerCallback)();

    static const char* const setting_property_name; // "physics/2d/physics_engine"

    static void register_server(const String& p_name, CreatePhysics2DServerCallback p_create_callback);
    // Makes the named server the default when its priority beats the current one.
    static void set_default_server(const String& p_name, int p_priority = 0);
    static int find_server_id(const String& p_name);
    static int get_servers_count();
    static String get_server_name(int p_id);
    // Null when no server has that name ("DEFAULT" included).
    static Physics2DServer* new_server(const String& p_name);
    // Null, reported, when no default was chosen.
    static Physics2DServer* new_default_server();
    // Empties the registry (server types are unregistered).
    static void cleanup();

private:
    struct ClassInfo {
        String name;
        CreatePhysics2DServerCallback create_callback = nullptr;
    };
    static Vector<ClassInfo> physics_servers;
    static int default_server_id;
    static int default_server_priority;
    // The enumeration hint of the setting: "DEFAULT" then every server name.
    static void on_servers_changed();
};
