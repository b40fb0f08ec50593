#pragma once

// SceneTreeTimer: a one-shot countdown kept by the scene tree. The tree's
// idle step counts it down and emits "timeout" once it turns negative; the
// timer then leaves the tree's list and lives on only while referenced.

#include "core/reference.h"

class SceneTreeTimer : public Reference {
    ORVCLASS(SceneTreeTimer, Reference);

    float time_left = 0;
    bool process_pause = true;
    bool ignore_time_scale = false;

protected:
    static void _bind_methods();

public:
    void set_time_left(float p_time) { time_left = p_time; }
    float get_time_left() const { return time_left; }
    void set_pause_mode_process(bool p_process) { process_pause = p_process; }
    bool is_pause_mode_process() const { return process_pause; }
    void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
    bool is_ignore_time_scale() const { return ignore_time_scale; }
    // Disconnects every outgoing connection; the timer stays valid.
    void release_connections();

    SceneTreeTimer() = default;
};
