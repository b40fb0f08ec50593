#include "scene/main/timer.h"

#include "core/class_db.h"

void Timer::_set_process(bool p_process) {
    if (timer_process_mode == TIMER_PROCESS_PHYSICS) {
        set_physics_process_internal(p_process && !paused);
    } else {
        set_process_internal(p_process && !paused);
    }
    running = p_process;
}

void Timer::set_wait_time(float p_time) {
    ERR_FAIL_COND_MSG(p_time <= 0, "Time should be greater than zero.");
    wait_time = p_time;
    update_configuration_warning();
}

void Timer::start(float p_time) {
    ERR_FAIL_COND_MSG(!is_inside_tree(), "Timer was not added to the SceneTree. Either add it or set autostart to true.");
    if (p_time > 0) {
        wait_time = p_time;
        update_configuration_warning();
    }
    time_left = wait_time;
    _set_process(true);
}

void Timer::stop() {
    time_left = -1;
    _set_process(false);
    autostart = false;
}

void Timer::set_paused(bool p_paused) {
    if (paused == p_paused) return;
    paused = p_paused;
    _set_process(running);
}

void Timer::set_timer_process_mode(TimerProcessMode p_mode) {
    if (timer_process_mode == p_mode) return;
    switch (timer_process_mode) {
        case TIMER_PROCESS_PHYSICS:
            if (is_physics_processing_internal()) {
                set_physics_process_internal(false);
                set_process_internal(true);
            }
            break;
        case TIMER_PROCESS_IDLE:
            if (is_processing_internal()) {
                set_process_internal(false);
                set_physics_process_internal(true);
            }
            break;
    }
    timer_process_mode = p_mode;
}

// One timeout per step at most: a step longer than the wait time carries
// its excess into the next period instead of catching up.
void Timer::_count_down(double p_delta) {
    time_left -= p_delta;
    if (time_left >= 0) return;
    if (one_shot) {
        stop();
    } else {
        time_left += double(wait_time);
    }
    emit_signal("timeout");
}

void Timer::_notification(int p_what) {
    switch (p_what) {
        case NOTIFICATION_READY:
            if (autostart) {
                start();
                autostart = false;
            }
            break;
        case NOTIFICATION_INTERNAL_PROCESS:
            if (!running || timer_process_mode != TIMER_PROCESS_IDLE || !is_processing_internal()) return;
            _count_down(double(get_process_delta_time()));
            break;
        case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
            if (!running || timer_process_mode != TIMER_PROCESS_PHYSICS || !is_physics_processing_internal()) return;
            _count_down(double(get_physics_process_delta_time()));
            break;
        default:
            break;
    }
}

// The warning text for a very short wait is meant for the editor and is
// empty here; its separator remains.
String Timer::get_configuration_warning() const {
    String warning = Node::get_configuration_warning();
    if (double(wait_time) < 0.04999 && warning != String()) warning += "\n\n";
    return warning;
}

void Timer::_bind_methods() {
    ClassDB::bind_method("set_wait_time", &Timer::set_wait_time);
    ClassDB::bind_method("get_wait_time", &Timer::get_wait_time);
    ClassDB::bind_method("set_one_shot", &Timer::set_one_shot);
    ClassDB::bind_method("is_one_shot", &Timer::is_one_shot);
    ClassDB::bind_method("set_autostart", &Timer::set_autostart);
    ClassDB::bind_method("has_autostart", &Timer::has_autostart);
    ClassDB::bind_method("start", &Timer::start, -1);
    ClassDB::bind_method("stop", &Timer::stop);
    ClassDB::bind_method("set_paused", &Timer::set_paused);
    ClassDB::bind_method("is_paused", &Timer::is_paused);
    ClassDB::bind_method("is_stopped", &Timer::is_stopped);
    ClassDB::bind_method("get_time_left", &Timer::get_time_left);
    ClassDB::bind_method("set_timer_process_mode", &Timer::set_timer_process_mode);
    ClassDB::bind_method("get_timer_process_mode", &Timer::get_timer_process_mode);

    const StringName cls = "Timer";
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_mode", PROPERTY_HINT_ENUM, "Physics,Idle"),
                          "set_timer_process_mode", "get_timer_process_mode");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::REAL, "wait_time", PROPERTY_HINT_EXP_RANGE,
                                       "0.001,4096,0.001,or_greater"),
                          "set_wait_time", "get_wait_time");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "is_one_shot");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "autostart"), "set_autostart", "has_autostart");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "paused", PROPERTY_HINT_NONE, "", 0), "set_paused",
                          "is_paused");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "time_left", PROPERTY_HINT_NONE, "", 0), "",
                          "get_time_left");
    ClassDB::add_signal(cls, MethodInfo("timeout"));

    BIND_CONSTANT(TIMER_PROCESS_PHYSICS);
    BIND_CONSTANT(TIMER_PROCESS_IDLE);
}
