#pragma once

// The engine object as scripts see it ("Engine"): physics rate, frame cap,
// time scale, counters, the main loop, version and credits, the named
// singletons and the switch that lets error reports print.

#include "core/object.h"
#include "core/os/main_loop.h"

class _Engine : public Object {
    ORVCLASS(_Engine, Object);

    inline static _Engine* singleton = nullptr;

protected:
    static void _bind_methods();

public:
    static _Engine* get_singleton() { return singleton; }

    void set_iterations_per_second(int p_ips);
    int get_iterations_per_second() const;
    void set_physics_jitter_fix(float p_threshold);
    float get_physics_jitter_fix() const;
    float get_physics_interpolation_fraction() const;
    void set_target_fps(int p_fps);
    int get_target_fps() const;
    void set_time_scale(float p_scale);
    float get_time_scale();
    // The low 32 bits of the 64-bit counter.
    int get_frames_drawn();
    float get_frames_per_second() const;
    uint64_t get_physics_frames() const;
    uint64_t get_idle_frames() const;
    MainLoop* get_main_loop() const;

    Dictionary get_version_info() const;
    Dictionary get_author_info() const;
    Array get_copyright_info() const;
    Dictionary get_donor_info() const;
    Dictionary get_license_info() const;
    String get_license_text() const;

    bool is_in_physics_frame() const;
    bool has_singleton(const String& p_name) const;
    Object* get_singleton_object(const String& p_name) const;

    // There is no editor: the hint is always false.
    void set_editor_hint(bool p_enabled);
    bool is_editor_hint() const;
    void set_print_error_messages(bool p_enabled);
    bool is_printing_error_messages() const;

    _Engine();
    ~_Engine() override;
};
