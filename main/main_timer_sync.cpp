#include "main/main_timer_sync.h"

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/os/os.h"

void MainFrameTime::clamp_idle(float p_min, float p_max) {
    if (idle_step < p_min)
        idle_step = p_min;
    else if (idle_step > p_max)
        idle_step = p_max;
}

// --- Delta smoother ---------------------------------------------------------

void MainTimerSync::DeltaSmoother::reset_hits() {
    hits_equal = 0;
    hits_far_above = 0;
    hits_far_below = 0;
    hits_one_above = 0;
    hits_one_below = 0;
    estimate_ready = false;
}

void MainTimerSync::DeltaSmoother::update_refresh_rate_estimator(int64_t p_delta_usec) {
    if (estimate_frozen) return;
    // One reading is the average of this many deltas.
    constexpr int32_t READING_FRAMES = 60;
    reading_sum_usec += p_delta_usec;
    if (++reading_count < READING_FRAMES) return;

    const int64_t average = reading_sum_usec / READING_FRAMES;
    reading_sum_usec = 0;
    reading_count = 0;
    if (average <= 0) return;
    const int32_t fps = int32_t(std::lround(1000000.0 / double(average)));

    if (estimated_fps == 0) {
        // A first estimate below 50 is more likely a slow machine than a display.
        if (fps < 50) return;
        estimated_fps = fps;
    }

    if (fps == estimated_fps) {
        ++hits_equal;
        if (estimate_ready) {
            if (hits_equal == 20) estimate_frozen = true;
        } else if (hits_equal > 2) {
            estimate_ready = true;
            vsync_delta_usec = 1000000 / estimated_fps;
        }
        return;
    }

    // Lowering asks for more evidence than raising: a slow frame here and
    // there must not drag a good estimate down.
    if (fps < estimated_fps) {
        if (fps == estimated_fps - 1) {
            if (++hits_one_below > std::max(hits_equal, 2)) {
                --estimated_fps;
                reset_hits();
            }
        } else {
            ++hits_far_below;
            if (estimate_ready && hits_equal > 10) return;
            if (hits_far_below / 8 > hits_equal && hits_far_below > 2) {
                --estimated_fps;
                reset_hits();
            }
        }
        return;
    }

    if (fps == estimated_fps + 1) {
        if (++hits_one_above > std::max(hits_equal, 1)) {
            ++estimated_fps;
            reset_hits();
        }
    } else if (++hits_far_above > std::max(hits_equal, 1)) {
        estimated_fps += std::max((fps - estimated_fps) / 2, 1);
        reset_hits();
    }
}

bool MainTimerSync::DeltaSmoother::fps_allows_smoothing(int64_t p_delta_usec) {
    constexpr uint64_t WINDOW_FRAMES = 64;
    window_time_usec += p_delta_usec;
    ++window_frame_count;
    if (window_frame_count == window_end_frame) {
        if (estimate_ready) {
            const int64_t average = (window_time_usec - window_start_usec) / int64_t(WINDOW_FRAMES);
            if (average != 0) {
                const double ratio = (1000000.0 / double(average)) / double(estimated_fps);
                smoothing_allowed = ratio > 0.95 && ratio < 1.05;
            }
        }
        window_start_usec = window_time_usec;
        window_end_frame += WINDOW_FRAMES;
    }
    return smoothing_allowed;
}

int64_t MainTimerSync::DeltaSmoother::smooth_delta(int64_t p_delta_usec) {
    const OS* os = OS::get_singleton();
    if (!os || !os->is_delta_smoothing_enabled() || !os->is_vsync_enabled()) return p_delta_usec;
    // A stall of over a second says nothing about the display.
    if (p_delta_usec > 1000000) return p_delta_usec;
    const bool allowed = fps_allows_smoothing(p_delta_usec);
    if (!allowed || p_delta_usec < 1000) return p_delta_usec;
    if (!estimate_frozen) update_refresh_rate_estimator(p_delta_usec);
    if (!estimate_ready) return p_delta_usec;

    // Every delta counts at least one refresh, so the leftover may go negative.
    leftover_usec += p_delta_usec;
    int64_t units = leftover_usec / vsync_delta_usec;
    if (units < 1) units = 1;
    leftover_usec -= units * vsync_delta_usec;
    return units * vsync_delta_usec;
}

// --- Frame timer ------------------------------------------------------------

MainTimerSync::MainTimerSync() {
    for (int i = 0; i < CONTROL_STEPS; ++i) {
        recent_step_sums[i] = i;
        typical_step_sums[i] = i;
    }
}

void MainTimerSync::init(uint64_t p_ticks_usec) {
    previous_ticks_usec = p_ticks_usec;
    current_ticks_usec = p_ticks_usec;
}

void MainTimerSync::set_cpu_ticks_usec(uint64_t p_ticks_usec) {
    current_ticks_usec = p_ticks_usec;
}

void MainTimerSync::set_fixed_fps(int p_fixed_fps) {
    fixed_fps = p_fixed_fps;
}

float MainTimerSync::get_physics_jitter_fix() const {
    const Engine* engine = Engine::get_singleton();
    return engine ? engine->get_physics_jitter_fix() : 0.5f;
}

int MainTimerSync::get_average_physics_steps(float& r_min, float& r_max) const {
    r_min = float(typical_step_sums[0]);
    r_max = r_min + 1.0f;
    for (int i = 1; i < CONTROL_STEPS; ++i) {
        const float frames = float(i + 1);
        const float lower = float(typical_step_sums[i]) / frames;
        if (lower > r_max) return i;
        if (lower > r_min) r_min = lower;
        const float upper = float(typical_step_sums[i] + 1) / frames;
        if (upper < r_min) return i;
        if (upper < r_max) r_max = upper;
    }
    return CONTROL_STEPS;
}

MainFrameTime MainTimerSync::advance_core(float p_frame_slice, int p_iterations_per_second, float p_idle_step) {
    MainFrameTime ret;
    ret.idle_step = p_idle_step;

    accumulated_time += p_idle_step;
    const float product = accumulated_time * float(p_iterations_per_second);
    int steps = int(std::floor(product));

    // The steps this frame may run so that every recent run of frames stays
    // at (or one above) its typical sum.
    int min_typical = typical_step_sums[0];
    int max_typical = min_typical + 1;
    bool update_typical = false;
    for (int i = 0; i < CONTROL_STEPS - 1; ++i) {
        const int needed = typical_step_sums[i + 1] - recent_step_sums[i];
        if (needed > max_typical || needed + 1 < min_typical) {
            update_typical = true;
            break;
        }
        min_typical = std::max(min_typical, needed);
        max_typical = std::min(max_typical, needed + 1);
    }

    if (steps < min_typical) {
        const int candidate = int(std::floor(product + get_physics_jitter_fix()));
        if (candidate < min_typical) {
            steps = candidate;
            update_typical = true;
        } else {
            steps = min_typical;
        }
    } else if (steps > max_typical) {
        const int candidate = int(std::floor(product - get_physics_jitter_fix()));
        if (candidate > max_typical) {
            steps = candidate;
            update_typical = true;
        } else {
            steps = max_typical;
        }
    }
    if (steps < 0) steps = 0;

    accumulated_time -= float(steps) * p_frame_slice;

    for (int i = CONTROL_STEPS - 2; i >= 0; --i) recent_step_sums[i + 1] = recent_step_sums[i] + steps;
    recent_step_sums[0] = steps;

    if (update_typical) {
        for (int i = CONTROL_STEPS - 1; i >= 0; --i) {
            if (typical_step_sums[i] > recent_step_sums[i])
                typical_step_sums[i] = recent_step_sums[i];
            else if (typical_step_sums[i] < recent_step_sums[i] - 1)
                typical_step_sums[i] = recent_step_sums[i] - 1;
        }
    }

    ret.physics_steps = steps;
    return ret;
}

MainFrameTime MainTimerSync::advance_checked(float p_frame_slice, int p_iterations_per_second, float p_idle_step) {
    // A rate of 0 or below is no fixed rate: it would be divided by.
    if (fixed_fps > 0) p_idle_step = float(1.0 / double(fixed_fps));

    float min_output_step = p_idle_step * 0.125f;
    if (!(double(min_output_step) > 0.000001)) min_output_step = 0.000001f;

    p_idle_step += idle_deficit;
    MainFrameTime ret = advance_core(p_frame_slice, p_iterations_per_second, p_idle_step);
    const float idle_minus_accum = ret.idle_step - accumulated_time;

    float min_average = 0.0f;
    float max_average = 0.0f;
    if (get_average_physics_steps(min_average, max_average) > 3)
        ret.clamp_idle(min_average * p_frame_slice, max_average * p_frame_slice);

    const float max_clock_deviation = get_physics_jitter_fix() * p_frame_slice;
    ret.clamp_idle(p_idle_step - max_clock_deviation, p_idle_step + max_clock_deviation);

    // Keeps the accumulator within one physics step.
    ret.clamp_idle(idle_minus_accum, idle_minus_accum + p_frame_slice);

    if (ret.idle_step < min_output_step) ret.idle_step = min_output_step;

    accumulated_time = ret.idle_step - idle_minus_accum;
    // The minimum step may have pushed the accumulator past a whole step.
    if (accumulated_time > p_frame_slice) {
        const int extra = int(std::floor(accumulated_time * float(p_iterations_per_second)));
        accumulated_time -= float(extra) * p_frame_slice;
        ret.physics_steps += extra;
    }

    idle_deficit = p_idle_step - ret.idle_step;
    ret.interpolation_fraction = accumulated_time / p_frame_slice;
    return ret;
}

float MainTimerSync::get_cpu_idle_step() {
    const uint64_t delta = current_ticks_usec - previous_ticks_usec;
    const int64_t smoothed = delta_smoother.smooth_delta(int64_t(delta));
    previous_ticks_usec = current_ticks_usec;
    return float(double(smoothed) / 1000000.0);
}

MainFrameTime MainTimerSync::advance(float p_frame_slice, int p_iterations_per_second) {
    return advance_checked(p_frame_slice, p_iterations_per_second, get_cpu_idle_step());
}
