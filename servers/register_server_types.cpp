#include "servers/register_server_types.h"

#include "core/class_db.h"
#include "core/engine.h"
#include "core/project_settings.h"
#include "servers/arvr_server.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_stream.h"
#include "servers/audio/audio_stream_microphone.h"
#include "servers/audio/audio_stream_random_pitch.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/navigation_2d_server.h"
#include "servers/navigation_server.h"
#include "servers/navigation_server_orvik.h"
#include "servers/physics_2d_server.h"
#include "servers/physics_2d_server_orvik.h"
#include "servers/physics_server.h"
#include "servers/physics_server_orvik.h"
#include "servers/visual/visual_server.h"

static void register_physics_server_entries() {
    GLOBAL_DEF(PhysicsServerManager::setting_property_name, "DEFAULT");
    PhysicsServerManager::register_server("OrvikPhysics", &PhysicsServerOrvik::create_func);
    PhysicsServerManager::set_default_server("OrvikPhysics");
    GLOBAL_DEF(Physics2DServerManager::setting_property_name, "DEFAULT");
    Physics2DServerManager::register_server("OrvikPhysics", &Physics2DServerOrvik::create_func);
    Physics2DServerManager::set_default_server("OrvikPhysics");
    // A navigation module installs its own server over this one.
    if (!NavigationServerManager::has_default_server())
        NavigationServerManager::set_default_server(&NavigationServerOrvik::create_func);
}

void register_server_types() {
    ClassDB::register_virtual_class<AudioServer>();
    ClassDB::register_virtual_class<AudioEffect>();
    ClassDB::register_virtual_class<AudioEffectInstance>();
    ClassDB::register_virtual_class<PhysicsServer>();
    ClassDB::register_virtual_class<Physics2DServer>();
    ClassDB::register_virtual_class<NavigationServer>();
    ClassDB::register_virtual_class<Navigation2DServer>();
    ClassDB::register_virtual_class<ARVRServer>();
    ClassDB::register_virtual_class<CameraServer>();
    ClassDB::register_virtual_class<PhysicsServerOrvik>();
    ClassDB::register_virtual_class<Physics2DServerOrvik>();
    ClassDB::register_virtual_class<NavigationServerOrvik>();
    ClassDB::register_class<AudioBusLayout>();
    ClassDB::register_virtual_class<AudioStream>();
    ClassDB::register_virtual_class<AudioStreamPlayback>();
    ClassDB::register_virtual_class<AudioStreamPlaybackResampled>();
    ClassDB::register_class<AudioStreamMicrophone>();
    ClassDB::register_class<AudioStreamRandomPitch>();
    register_physics_server_entries();
}

void unregister_server_types() {
    PhysicsServerManager::cleanup();
    Physics2DServerManager::cleanup();
    NavigationServerManager::set_default_server(nullptr);
}

void register_server_singletons() {
    Engine* engine = Engine::get_singleton();
    auto add = [engine](const char* p_name, Object* p_object) {
        if (p_object) engine->add_singleton(Engine::Singleton(p_name, p_object));
    };
    add("VisualServer", VisualServer::get_singleton());
    add("AudioServer", AudioServer::get_singleton());
    add("PhysicsServer", PhysicsServer::get_singleton());
    add("Physics2DServer", Physics2DServer::get_singleton());
    add("NavigationServer", NavigationServer::get_singleton_mut());
    add("Navigation2DServer", Navigation2DServer::get_singleton_mut());
    add("ARVRServer", ARVRServer::get_singleton());
    add("CameraServer", CameraServer::get_singleton());
}
