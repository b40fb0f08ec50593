#pragma once

// The frame timer: turns the wall-clock time between two frames into the
// number of fixed physics steps to run and the game time the idle step
// advances. The physics step count stays steady from frame to frame when the
// display rate is not a multiple of the physics rate; the idle step strays
// from the wall clock only within the jitter fix, and what it strays is
// carried into the next frames so the sum does not drift. A delta smoother
// in front quantises deltas to whole display refreshes once it has a
// trusted estimate of the refresh rate (vertical sync and smoothing on).
//
// A plain value: fixed arrays, no allocation, no system calls.

#include <cstdint>

struct MainFrameTime {
    float idle_step = 0.0f;             // seconds of game time (before time scale)
    int physics_steps = 0;              // fixed physics steps to run in this frame
    float interpolation_fraction = 0.0f; // progress into the next physics step, 0 to 1

    // The minimum wins when the bounds cross.
    void clamp_idle(float p_min, float p_max);
};

class MainTimerSync {
public:
    class DeltaSmoother {
    public:
        int64_t vsync_delta_usec = 16666;
        int64_t leftover_usec = 0;
        int64_t window_time_usec = 0;
        uint64_t window_frame_count = 0;
        uint64_t window_end_frame = 64;
        int64_t window_start_usec = 0;
        bool smoothing_allowed = true;
        int32_t estimated_fps = 0;
        int32_t hits_equal = 0;
        int32_t hits_far_above = 0;
        int32_t hits_far_below = 0;
        int32_t hits_one_above = 0;
        int32_t hits_one_below = 0;
        bool estimate_ready = false;
        bool estimate_frozen = false;
        int64_t reading_sum_usec = 0;
        int32_t reading_count = 0;

        // The delta handed on: unchanged unless smoothing is on in the OS,
        // vertical sync is on and the refresh estimate is trusted.
        int64_t smooth_delta(int64_t p_delta_usec);
        // Measures the delta; every 64 frames decides whether the measured
        // rate still agrees with the estimate.
        bool fps_allows_smoothing(int64_t p_delta_usec);
        void update_refresh_rate_estimator(int64_t p_delta_usec);

    private:
        void reset_hits();
    };

    // Frames of step history kept to keep the step count steady.
    static constexpr int CONTROL_STEPS = 12;

    DeltaSmoother delta_smoother;
    uint64_t previous_ticks_usec = 0;
    uint64_t current_ticks_usec = 0;
    float accumulated_time = 0.0f;
    float idle_deficit = 0.0f;
    int32_t recent_step_sums[CONTROL_STEPS];
    int32_t typical_step_sums[CONTROL_STEPS];
    int32_t fixed_fps = 0;

    MainTimerSync();

    void init(uint64_t p_ticks_usec);
    void set_cpu_ticks_usec(uint64_t p_ticks_usec);
    // -1 for none. A rate of 0 or below would be divided by: the caller
    // refuses it, and it is read here as no fixed rate.
    void set_fixed_fps(int p_fixed_fps);
    MainFrameTime advance(float p_frame_slice, int p_iterations_per_second);

    float get_cpu_idle_step();
    MainFrameTime advance_checked(float p_frame_slice, int p_iterations_per_second, float p_idle_step);
    MainFrameTime advance_core(float p_frame_slice, int p_iterations_per_second, float p_idle_step);
    int get_average_physics_steps(float& r_min, float& r_max) const;
    float get_physics_jitter_fix() const;
};
