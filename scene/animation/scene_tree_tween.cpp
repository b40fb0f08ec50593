#include "scene/animation/scene_tree_tween.h"

#include "core/class_db.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

Node* SceneTreeTween::_bound_node() const {
    return Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
}

Ref<SceneTreeTween> SceneTreeTween::bind_node(Node* p_node) {
    ERR_FAIL_NULL_V(p_node, this);
    bound_node = p_node->get_instance_id();
    is_bound = true;
    return this;
}

Ref<SceneTreeTween> SceneTreeTween::set_process_mode(TweenProcessMode p_mode) {
    process_mode = p_mode;
    return this;
}

Ref<SceneTreeTween> SceneTreeTween::set_pause_mode(TweenPauseMode p_mode) {
    pause_mode = p_mode;
    return this;
}

bool SceneTreeTween::can_process(bool p_tree_paused) const {
    if (is_bound && pause_mode == TWEEN_PAUSE_BOUND) {
        const Node* node = _bound_node();
        if (node) return node->is_inside_tree() && node->can_process();
    }
    return !p_tree_paused || pause_mode == TWEEN_PAUSE_PROCESS;
}

bool SceneTreeTween::step(float p_delta) {
    if (dead || !valid) return false;
    if (is_bound) {
        const Node* node = _bound_node();
        if (!node) return false;
        if (!node->is_inside_tree()) return true;
    }
    if (!running) return true;
    if (!started) {
        ERR_FAIL_COND_V_MSG(tweener_count == 0, false, "Tween without commands, aborting.");
        started = true;
    }
    total_time += p_delta;
    return true;
}

void SceneTreeTween::clear() {
    valid = false;
    tweener_count = 0;
}

void SceneTreeTween::stop() {
    started = false;
    running = false;
    total_time = 0;
}

void SceneTreeTween::play() {
    ERR_FAIL_COND_MSG(!valid, "SceneTreeTween invalid. Either finished or created outside scene tree.");
    ERR_FAIL_COND_MSG(dead, "Can't play finished SceneTreeTween, use stop() first to reset its state.");
    running = true;
}

void SceneTreeTween::kill() {
    running = false;
    dead = true;
}

void SceneTreeTween::_bind_methods() {
    ClassDB::bind_method("bind_node", &SceneTreeTween::bind_node);
    ClassDB::bind_method("set_process_mode", &SceneTreeTween::set_process_mode);
    ClassDB::bind_method("set_pause_mode", &SceneTreeTween::set_pause_mode);
    ClassDB::bind_method("stop", &SceneTreeTween::stop);
    ClassDB::bind_method("pause", &SceneTreeTween::pause);
    ClassDB::bind_method("play", &SceneTreeTween::play);
    ClassDB::bind_method("kill", &SceneTreeTween::kill);
    ClassDB::bind_method("is_running", &SceneTreeTween::is_running);
    ClassDB::bind_method("is_valid", &SceneTreeTween::is_valid);
    ClassDB::bind_method("get_total_elapsed_time", &SceneTreeTween::get_total_elapsed_time);
    ClassDB::add_signal("SceneTreeTween", MethodInfo("finished"));
    BIND_ENUM_CONSTANT(TWEEN_PROCESS_PHYSICS);
    BIND_ENUM_CONSTANT(TWEEN_PROCESS_IDLE);
    BIND_ENUM_CONSTANT(TWEEN_PAUSE_BOUND);
    BIND_ENUM_CONSTANT(TWEEN_PAUSE_STOP);
    BIND_ENUM_CONSTANT(TWEEN_PAUSE_PROCESS);
}
