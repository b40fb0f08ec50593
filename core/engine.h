#pragma once

// The engine's run settings, the figures that the main loop publishes each
// frame, and the registry of named singletons that scripts reach by global
// name ("OS", "ProjectSettings", ...). One instance lives from start-up to
// clean-up; Engine::get_singleton() returns it.
//
// Getters are single loads: frame, draw and input paths call them. The
// per-frame values are written by the main loop and read on other threads,
// so each is a relaxed atomic.

#include <cstdint>

#include "core/hash_map.h"
#include "core/list.h"
#include "core/relaxed_value.h"
#include "core/string_name.h"

class Array;
class Dictionary;
class Object;

// Final: the virtual operations keep their slot order, and calls through an
// Engine pointer still inline to single loads.
class Engine final {
public:
    struct Singleton {
        StringName name;
        Object* ptr = nullptr; // not owned
        Singleton(const StringName& p_name = StringName(), Object* p_ptr = nullptr)
            : name(p_name), ptr(p_ptr) {}
    };

private:
    inline static Engine* singleton = nullptr;

    RelaxedValue<uint32_t> _frame_delay{0};
    RelaxedValue<int> _ips{60};
    RelaxedValue<float> _physics_jitter_fix{0.5f};
    RelaxedValue<int> _target_fps{0};
    RelaxedValue<float> _time_scale{1.0f};
    RelaxedValue<bool> _portals_active{false}; // nothing reads it yet

    // Every registration in order, repeats included, and the last object
    // registered under each name. The lookup is keyed by the name's text:
    // equal texts are one interned name, so the answers are the same, and a
    // look-up by text needs neither the name table's lock nor a reference.
    List<Singleton> singletons;
    HashMap<String, Object*> singleton_ptrs;

public:
    // Written only by the main loop (the pixel snap flag by start-up), read
    // anywhere through the getters; there are no setters.
    RelaxedValue<uint64_t> _frames_drawn{0};
    RelaxedValue<uint64_t> _physics_frames{0};
    RelaxedValue<uint64_t> _idle_frames{0};
    RelaxedValue<uint64_t> _frame_ticks{0}; // start of the current frame, microseconds
    RelaxedValue<float> _frame_step{0.0f};  // idle step in seconds, before time scaling
    RelaxedValue<float> _fps{1.0f};         // frames counted in the last whole second
    RelaxedValue<float> _physics_interpolation_fraction{0.0f};
    RelaxedValue<bool> _in_physics{false};
    RelaxedValue<bool> _gpu_pixel_snap{false};

public:
    static Engine* get_singleton() { return singleton; }

    // Fixed physics steps per second; 0 or less is refused.
    virtual void set_iterations_per_second(int p_ips);
    virtual int get_iterations_per_second() const { return _ips; }
    // Frames per second to aim for; 0 (or a negative value) for no cap.
    virtual void set_target_fps(int p_fps) { _target_fps = p_fps > 0 ? p_fps : 0; }
    virtual int get_target_fps() const { return _target_fps; }
    virtual float get_frames_per_second() const { return _fps; }

    // A fraction of a physics step; negative values become 0.
    void set_physics_jitter_fix(float p_threshold) {
        _physics_jitter_fix = p_threshold < 0 ? 0.0f : p_threshold;
    }
    float get_physics_jitter_fix() const { return _physics_jitter_fix; }
    // Stored as given: zero freezes time, a negative scale runs it backwards.
    void set_time_scale(float p_scale) { _time_scale = p_scale; }
    float get_time_scale() const { return _time_scale; }
    // A fixed sleep after every frame, in milliseconds.
    void set_frame_delay(uint32_t p_msec) { _frame_delay = p_msec; }
    uint32_t get_frame_delay() const { return _frame_delay; }

    uint64_t get_frames_drawn() const { return _frames_drawn; }
    uint64_t get_physics_frames() const { return _physics_frames; }
    uint64_t get_idle_frames() const { return _idle_frames; }
    uint64_t get_frame_ticks() const { return _frame_ticks; }
    bool is_in_physics_frame() const { return _in_physics; }
    float get_physics_interpolation_fraction() const { return _physics_interpolation_fraction; }
    float get_frame_step() const { return _frame_step; }
    bool get_gpu_pixel_snap() const { return _gpu_pixel_snap; }
    // The room and portal system sets it while its rooms are finalised.
    void set_portals_active(bool p_active) { _portals_active = p_active; }

    // Switch the process-wide error output on and off.
    void set_print_error_messages(bool p_enabled);
    bool is_printing_error_messages() const;

    // Repeated names are kept in the list; a lookup finds the last object
    // registered under the name, a null object included.
    void add_singleton(const Singleton& p_singleton);
    // Appends the registrations, in order, after what the list holds.
    void get_singletons(List<Singleton>* p_singletons) const;
    bool has_singleton(const String& p_name) const;
    // Reports a name that was never registered and returns null.
    Object* get_singleton_object(const String& p_name) const;

    Dictionary get_version_info() const;
    Dictionary get_author_info() const;
    Dictionary get_donor_info() const;
    Array get_copyright_info() const;
    Dictionary get_license_info() const;
    String get_license_text() const;

    Engine() {
        if (!singleton) singleton = this;
    }
    virtual ~Engine() {
        if (singleton == this) singleton = nullptr;
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};
