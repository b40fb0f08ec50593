#pragma once

// The start-up module's own state: what the command line asked for, the
// drivers and window chosen from the settings, and the singletons and
// servers set-up creates and shutdown deletes. One instance per process,
// shared by the set-up phases, start, the frame loop and shutdown.

#include "core/os/os.h"
#include "core/ustring.h"
#include "main/main_args.h"
#include "main/main_timer_sync.h"

class ARVRServer;
class AudioServer;
class CameraServer;
class Engine;
class InputMap;
class MessageQueue;
class Navigation2DServer;
class NavigationServer;
class PackedData;
class Performance;
class Physics2DServer;
class PhysicsServer;
class ProjectSettings;
class ScriptDebugger;
class Time;
class TranslationServer;
class VisualServerCallbacks;
class ZipArchive;

struct MainState {
    MainArgs args;
    List<String> user_args;

    int video_driver_idx = -1;
    int audio_driver_idx = -1;
    bool delta_sync_after_draw = false;

    // Made by the first phase.
    Engine* engine = nullptr;
    ProjectSettings* globals = nullptr;
    InputMap* input_map = nullptr;
    Time* time_singleton = nullptr;
    TranslationServer* translation_server = nullptr;
    Performance* performance = nullptr;
    PackedData* packed_data = nullptr;
    ZipArchive* zip_packed_data = nullptr;
    ScriptDebugger* script_debugger = nullptr;
    MessageQueue* message_queue = nullptr;

    // Made by the second phase.
    AudioServer* audio_server = nullptr;
    ARVRServer* arvr_server = nullptr;
    CameraServer* camera_server = nullptr;
    PhysicsServer* physics_server = nullptr;
    Physics2DServer* physics_2d_server = nullptr;
    NavigationServer* navigation_server = nullptr;
    Navigation2DServer* navigation_2d_server = nullptr;
    VisualServerCallbacks* visual_server_callbacks = nullptr;
    bool start_success = false;

    // Read and written by the frame loop.
    MainTimerSync main_timer_sync;
    uint64_t frame_delta_sync_time = 0;
    uint64_t idle_process_max = 0;
    uint64_t physics_process_max = 0;
};

MainState& main_state();

// The settings, drivers and window mode, applied after the project loaded.
void main_apply_startup_settings(MainState& r_state);

// The physics and navigation servers' lifetime. A server that could not be
// made stays null; finalising clears every reference it deletes.
void main_initialize_physics(MainState& r_state);
void main_finalize_physics(MainState& r_state);
void main_initialize_navigation_server(MainState& r_state);
void main_finalize_navigation_server(MainState& r_state);
