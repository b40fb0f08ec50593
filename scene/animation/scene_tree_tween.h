#pragma once

// SceneTreeTween: a counted animation object that the scene tree steps each
// frame. This is its first form, as much as the tree and nodes need: it can
// be bound to a node (and then runs only while that node exists and may
// process), has a process mode and a pause mode, runs, pauses, stops and is
// killed; a step advances its elapsed time. Tweeners (what a tween
// animates) join it later; a tween without any reports so on its first step
// and ends, so the tree drops it.

#include "core/object_id.h"
#include "core/reference.h"

class Node;

class SceneTreeTween : public Reference {
    ORVCLASS(SceneTreeTween, Reference);

public:
    enum TweenProcessMode {
        TWEEN_PROCESS_PHYSICS = 0,
        TWEEN_PROCESS_IDLE = 1,
    };

    enum TweenPauseMode {
        TWEEN_PAUSE_BOUND = 0,
        TWEEN_PAUSE_STOP = 1,
        TWEEN_PAUSE_PROCESS = 2,
    };

private:
    TweenProcessMode process_mode = TWEEN_PROCESS_IDLE;
    TweenPauseMode pause_mode = TWEEN_PAUSE_BOUND;
    ObjectID bound_node = 0;
    bool is_bound = false;
    bool started = false;
    bool running = true;
    bool dead = false;
    bool valid = false;
    float total_time = 0;
    // Tweeners are not kept yet; the count says how many a tween holds.
    int tweener_count = 0;

    // The bound node when it still exists, else null.
    Node* _bound_node() const;

protected:
    static void _bind_methods();

public:
    Ref<SceneTreeTween> bind_node(Node* p_node);
    Ref<SceneTreeTween> set_process_mode(TweenProcessMode p_mode);
    TweenProcessMode get_process_mode() const { return process_mode; }
    Ref<SceneTreeTween> set_pause_mode(TweenPauseMode p_mode);
    TweenPauseMode get_pause_mode() const { return pause_mode; }

    // May the tween step now, given whether the tree is paused.
    bool can_process(bool p_tree_paused) const;
    // False once the tween has finished or can no longer run.
    bool step(float p_delta);
    // Marks the tween invalid and drops its tweeners.
    void clear();

    void stop();
    void pause() { running = false; }
    void play();
    void kill();
    bool is_running() const { return running; }
    bool is_valid() const { return valid; }
    float get_total_elapsed_time() const { return total_time; }

    SceneTreeTween() = default;
    // A tween made by the tree is valid from the start.
    explicit SceneTreeTween(bool p_valid) : valid(p_valid) {}
};

VARIANT_ENUM_CAST(SceneTreeTween::TweenProcessMode);
VARIANT_ENUM_CAST(SceneTreeTween::TweenPauseMode);
