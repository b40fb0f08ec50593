#pragma once

// Timer: a node that counts a wait time down in the scene tree's idle
// frames or physics steps and emits "timeout" when it runs out, then
// re-arms itself or, one-shot, stops. It is registered for internal
// processing only while it counts, so a stopped or paused timer costs
// nothing per frame.

#include "scene/main/node.h"

class Timer : public Node {
    ORVCLASS(Timer, Node);

public:
    enum TimerProcessMode {
        TIMER_PROCESS_PHYSICS,
        TIMER_PROCESS_IDLE,
    };

private:
    float wait_time = 1.0;
    bool one_shot = false;
    bool autostart = false;
    bool running = false;
    bool paused = false;
    double time_left = -1.0;
    TimerProcessMode timer_process_mode = TIMER_PROCESS_IDLE;

    void _set_process(bool p_process);
    void _count_down(double p_delta);

protected:
    static void _bind_methods();
    void _notification(int p_what);

public:
    void set_wait_time(float p_time);
    float get_wait_time() const { return wait_time; }
    void set_one_shot(bool p_one_shot) { one_shot = p_one_shot; }
    bool is_one_shot() const { return one_shot; }
    void set_autostart(bool p_start) { autostart = p_start; }
    bool has_autostart() const { return autostart; }

    void start(float p_time = -1);
    void stop();
    void set_paused(bool p_paused);
    bool is_paused() const { return paused; }
    bool is_stopped() const { return get_time_left() <= 0; }
    float get_time_left() const { return time_left > 0 ? float(time_left) : 0.0f; }

    void set_timer_process_mode(TimerProcessMode p_mode);
    TimerProcessMode get_timer_process_mode() const { return timer_process_mode; }

    String get_configuration_warning() const override;

    Timer() = default;
    ~Timer() override = default;
};

VARIANT_ENUM_CAST(Timer::TimerProcessMode);
