#include "servers/register_server_types.h"

#include <array>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/os/os.h"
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

namespace {

template <class T, ServerRowKind K> void server_class_register() {
    if constexpr (K == ServerRowKind::INSTANTIABLE) {
        ClassDB::register_class<T>();
    } else {
        ClassDB::register_virtual_class<T>();
    }
}

// What the running renderer can do counts as a feature of the system.
bool has_server_feature_callback(const String& p_feature) {
    VisualServer* vs = VisualServer::get_singleton();
    return vs && vs->has_os_feature(p_feature);
}

PhysicsServer* _createOrvikPhysicsCallback() {
    return PhysicsServerOrvik::create_func();
}

// The thread model is declared where the server is made; the threaded
// wrapper joins here when it exists, until then every model gets the bare
// server.
Physics2DServer* _createOrvikPhysics2DCallback() {
    _GLOBAL_DEF("physics/2d/thread_model", 1);
    return Physics2DServerOrvik::create_func();
}

void server_physics_setting(const char* p_name) {
    _GLOBAL_DEF(p_name, "DEFAULT");
    ProjectSettings* ps = ProjectSettings::get_singleton();
    if (!ps) return;
    ps->set_custom_property_info(
        p_name, PropertyInfo(Variant::STRING, p_name, PROPERTY_HINT_ENUM, "DEFAULT", PROPERTY_USAGE_DEFAULT));
}

void server_step_physics() {
    server_physics_setting(Physics2DServerManager::setting_property_name);
    Physics2DServerManager::register_server("OrvikPhysics", &_createOrvikPhysics2DCallback);
    Physics2DServerManager::set_default_server("OrvikPhysics");
    server_physics_setting(PhysicsServerManager::setting_property_name);
    PhysicsServerManager::register_server("OrvikPhysics", &_createOrvikPhysicsCallback);
    PhysicsServerManager::set_default_server("OrvikPhysics");
    // A navigation module installs its own server over this one.
    if (!NavigationServerManager::has_default_server())
        NavigationServerManager::set_default_server(&NavigationServerOrvik::create_func);
}

Object* server_singleton_navigation() {
    return NavigationServer::get_singleton_mut();
}

Object* server_singleton_navigation_2d() {
    return Navigation2DServer::get_singleton_mut();
}

} // namespace

#define SERVER_CLASS(m_class, m_base, m_kind) \
    ServerRow { #m_class, m_base, ServerRowKind::m_kind, &server_class_register<m_class, ServerRowKind::m_kind> }
#define SERVER_PENDING(m_name, m_base, m_kind) ServerRow { m_name, m_base, ServerRowKind::m_kind, nullptr }
#define SERVER_STEP(m_name, m_run) ServerRow { m_name, "", ServerRowKind::STEP, m_run }

// The server classes in registration order, by group, with the steps that
// stand between them. A class joins by turning its SERVER_PENDING row into
// SERVER_CLASS(Class, "Base", KIND) in place.
static const std::array server_rows = {
    // Group 1
    SERVER_CLASS(VisualServer, "Object", VIRTUAL),
    SERVER_CLASS(AudioServer, "Object", INSTANTIABLE),
    SERVER_CLASS(PhysicsServer, "Object", VIRTUAL),
    SERVER_CLASS(Physics2DServer, "Object", VIRTUAL),
    // Group 2
    SERVER_CLASS(NavigationServer, "Object", VIRTUAL),
    SERVER_CLASS(Navigation2DServer, "Object", VIRTUAL),
    SERVER_CLASS(ARVRServer, "Object", INSTANTIABLE),
    SERVER_CLASS(CameraServer, "Object", INSTANTIABLE),
    // The shading language's tables of built-ins, made once per run.
    SERVER_STEP("shader_types", nullptr),
    // Group 3
    SERVER_PENDING("ARVRInterface", "Reference", VIRTUAL),
    SERVER_PENDING("ARVRPositionalTracker", "Reference", INSTANTIABLE),
    // Group 4
    SERVER_CLASS(AudioStream, "Resource", VIRTUAL),
    SERVER_CLASS(AudioStreamPlayback, "Reference", VIRTUAL),
    SERVER_CLASS(AudioStreamPlaybackResampled, "AudioStreamPlayback", VIRTUAL),
    SERVER_CLASS(AudioStreamMicrophone, "AudioStream", INSTANTIABLE),
    SERVER_CLASS(AudioStreamRandomPitch, "AudioStream", INSTANTIABLE),
    // Group 5
    SERVER_CLASS(AudioEffect, "Resource", VIRTUAL),
    SERVER_CLASS(AudioEffectInstance, "Reference", VIRTUAL),
    // Group 6
    SERVER_PENDING("AudioEffectEQ", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectFilter", "AudioEffect", INSTANTIABLE),
    // Group 7
    SERVER_CLASS(AudioBusLayout, "Resource", INSTANTIABLE),
    SERVER_PENDING("AudioStreamGenerator", "AudioStream", INSTANTIABLE),
    SERVER_PENDING("AudioStreamGeneratorPlayback", "AudioStreamPlaybackResampled", VIRTUAL),
    // Group 8
    SERVER_PENDING("AudioEffectAmplify", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectReverb", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectLowPassFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectHighPassFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectBandPassFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectNotchFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectBandLimitFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectLowShelfFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectHighShelfFilter", "AudioEffectFilter", INSTANTIABLE),
    SERVER_PENDING("AudioEffectEQ6", "AudioEffectEQ", INSTANTIABLE),
    SERVER_PENDING("AudioEffectEQ10", "AudioEffectEQ", INSTANTIABLE),
    SERVER_PENDING("AudioEffectEQ21", "AudioEffectEQ", INSTANTIABLE),
    // Group 9
    SERVER_PENDING("AudioEffectDistortion", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectStereoEnhance", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectPanner", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectChorus", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectDelay", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectCompressor", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectLimiter", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectPitchShift", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectPhaser", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectRecord", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectSpectrumAnalyzer", "AudioEffect", INSTANTIABLE),
    SERVER_PENDING("AudioEffectSpectrumAnalyzerInstance", "AudioEffectInstance", VIRTUAL),
    SERVER_PENDING("AudioEffectCapture", "AudioEffect", INSTANTIABLE),
    // Group 10
    SERVER_PENDING("CameraFeed", "Reference", INSTANTIABLE),
    // Group 11
    SERVER_PENDING("Physics2DDirectBodyState", "Object", VIRTUAL),
    SERVER_PENDING("Physics2DDirectSpaceState", "Object", VIRTUAL),
    SERVER_PENDING("Physics2DTestMotionResult", "Reference", INSTANTIABLE),
    SERVER_PENDING("Physics2DShapeQueryParameters", "Reference", INSTANTIABLE),
    SERVER_PENDING("PhysicsShapeQueryParameters", "Reference", INSTANTIABLE),
    // Group 12
    SERVER_PENDING("PhysicsDirectBodyState", "Object", VIRTUAL),
    SERVER_PENDING("PhysicsDirectSpaceState", "Object", VIRTUAL),
    SERVER_PENDING("PhysicsTestMotionResult", "Reference", INSTANTIABLE),
    // The remote debugger's video-memory report.
    SERVER_STEP("resource_usage_hook", nullptr),
    SERVER_STEP("physics_servers", &server_step_physics),
};

#undef SERVER_CLASS
#undef SERVER_PENDING
#undef SERVER_STEP

static const std::array server_singletons = {
    ServerSingletonRow{"VisualServer", [] { return static_cast<Object*>(VisualServer::get_singleton()); }},
    ServerSingletonRow{"AudioServer", [] { return static_cast<Object*>(AudioServer::get_singleton()); }},
    ServerSingletonRow{"PhysicsServer", [] { return static_cast<Object*>(PhysicsServer::get_singleton()); }},
    ServerSingletonRow{"Physics2DServer", [] { return static_cast<Object*>(Physics2DServer::get_singleton()); }},
    ServerSingletonRow{"NavigationServer", &server_singleton_navigation},
    ServerSingletonRow{"Navigation2DServer", &server_singleton_navigation_2d},
    ServerSingletonRow{"ARVRServer", [] { return static_cast<Object*>(ARVRServer::get_singleton()); }},
    ServerSingletonRow{"CameraServer", [] { return static_cast<Object*>(CameraServer::get_singleton()); }},
};

std::span<const ServerRow> server_registration_rows() {
    return server_rows;
}

std::span<const ServerSingletonRow> server_singleton_rows() {
    return server_singletons;
}

void register_server_types() {
    if (OS* os = OS::get_singleton()) os->set_has_server_feature_callback(&has_server_feature_callback);
    for (const ServerRow& row : server_rows) {
        if (row.run) row.run();
    }
}

// The registries go too, so that a later registration (tests run several)
// starts from the same state as the first.
void unregister_server_types() {
    PhysicsServerManager::cleanup();
    Physics2DServerManager::cleanup();
    NavigationServerManager::set_default_server(nullptr);
}

// A server that could not be made is not published: scripts find no
// singleton of that name rather than a null one.
void register_server_singletons() {
    Engine* engine = Engine::get_singleton();
    ERR_FAIL_NULL(engine);
    for (const ServerSingletonRow& row : server_singletons) {
        if (Object* object = row.get()) engine->add_singleton(Engine::Singleton(row.name, object));
    }
}
