// The per-frame work of the tree: one physics step, the end of a physics
// step, one idle step, the deletion queue, pending transform notifications,
// the timer countdown and the stepping of tweens.

#include "core/engine.h"
#include "core/message_queue.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/node.h"
#include "scene/main/node_names_table.h"
#include "scene/main/scene_tree.h"
#include "servers/visual/visual_server.h"

namespace {

void scene_tree_flush_messages() {
    if (MessageQueue* mq = MessageQueue::get_singleton()) mq->flush();
}

bool scene_tree_pause_aware_picking() {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    // Start-up defines the setting; a tree run without it reads it as off.
    static const String key = "physics/common/enable_pause_aware_picking";
    return settings && settings->has_setting(key) && bool(settings->get(key));
}

} // namespace

bool SceneTree::iteration(float p_time) {
    const NodeNamesTable& names = node_names_table();
    current_frame++;
    if (physics_interpolation_enabled) {
        if (VisualServer* vs = VisualServer::get_singleton()) vs->tick();
    }
    flush_transform_notifications();

    MainLoop::iteration(p_time);
    physics_process_time = p_time;

    emit_signal(names.physics_frame);

    _notify_group_pause(names.physics_process_internal, Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
    if (scene_tree_pause_aware_picking()) {
        call_group_flags(GROUP_CALL_REALTIME, names._viewports, names._process_picking, true);
    }
    _notify_group_pause(names.physics_process, Node::NOTIFICATION_PHYSICS_PROCESS);
    _flush_ugc();
    scene_tree_flush_messages();
    process_tweens(p_time, true);
    flush_transform_notifications();
    call_group_flags(GROUP_CALL_REALTIME, names._viewports, names.update_worlds);
    _flush_delete_queue();
    _call_idle_callbacks();

    return quit_requested;
}

void SceneTree::iteration_end() {
    if (physics_interpolation_enabled) flush_transform_notifications();
}

bool SceneTree::idle(float p_time) {
    const NodeNamesTable& names = node_names_table();
    MainLoop::idle(p_time);
    idle_process_time = p_time;

    emit_signal(names.idle_frame);
    scene_tree_flush_messages();
    flush_transform_notifications();

    _notify_group_pause(names.idle_process_internal, Node::NOTIFICATION_INTERNAL_PROCESS);
    _notify_group_pause(names.idle_process, Node::NOTIFICATION_PROCESS);

    _check_window_size();

    _flush_ugc();
    scene_tree_flush_messages();
    flush_transform_notifications();
    call_group_flags(GROUP_CALL_REALTIME, names._viewports, names.update_worlds);

    // Deletions before timers and tweens: a node freed with a deferred free
    // during processing is gone before any timer of this frame fires.
    _flush_delete_queue();
    _process_timers(p_time);
    process_tweens(p_time, false);
    flush_transform_notifications();
    _call_idle_callbacks();

    if (ProjectSettings* settings = ProjectSettings::get_singleton()) settings->update();
    if (physics_interpolation_enabled) {
        if (VisualServer* vs = VisualServer::get_singleton()) vs->pre_draw(true);
    }
    return quit_requested;
}

void SceneTree::_check_window_size() {
    OS* os = OS::get_singleton();
    if (!os) return;
    const Size2 win_size = os->get_window_size();
    if (win_size.x == last_screen_size.x && win_size.y == last_screen_size.y) return;
    last_screen_size = win_size;
    _update_root_rect();
    emit_signal(node_names_table().screen_resized);
}

void SceneTree::_process_timers(float p_delta) {
    if (timers.empty()) return;
    // Timers made during the walk (by a timeout handler) wait for the next step.
    List<Ref<SceneTreeTimer>>::Element* L = timers.back();
    List<Ref<SceneTreeTimer>>::Element* E = timers.front();
    while (E) {
        List<Ref<SceneTreeTimer>>::Element* N = E->next();
        const bool last = E == L;
        Ref<SceneTreeTimer> timer = E->get();
        if (!paused || timer->is_pause_mode_process()) {
            float time_left = timer->get_time_left();
            if (timer->is_ignore_time_scale() && Engine::get_singleton()) {
                time_left -= Engine::get_singleton()->get_frame_step();
            } else {
                time_left -= p_delta;
            }
            timer->set_time_left(time_left);
            if (time_left < 0) {
                timer->emit_signal(node_names_table().timeout);
                timers.erase(E);
            }
        }
        if (last) break;
        E = N;
    }
}

void SceneTree::process_tweens(float p_delta, bool p_physics) {
    if (tweens.empty()) return;
    List<Ref<SceneTreeTween>>::Element* L = tweens.back();
    List<Ref<SceneTreeTween>>::Element* E = tweens.front();
    while (E) {
        List<Ref<SceneTreeTween>>::Element* N = E->next();
        const bool last = E == L;
        Ref<SceneTreeTween> tween = E->get();
        const bool idle_tween = tween->get_process_mode() == SceneTreeTween::TWEEN_PROCESS_IDLE;
        if (tween->can_process(paused) && idle_tween != p_physics) {
            if (!tween->step(p_delta)) {
                tween->clear();
                tweens.erase(E);
            }
        }
        if (last) break;
        E = N;
    }
}

void SceneTree::flush_transform_notifications() {
    SelfList<Node>* n = transform_change_list.first();
    while (n) {
        Node* node = n->object();
        SelfList<Node>* nx = n->next();
        transform_change_list.remove(n);
        // The transform-changed notification of 3D nodes.
        node->notification(2000);
        n = nx;
    }
}

void SceneTree::queue_delete(Object* p_object) {
    MutexGuard<Mutex> guard(tree_mutex);
    ERR_FAIL_NULL(p_object);
    p_object->_set_queued_for_deletion(true);
    delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
    MutexGuard<Mutex> guard(tree_mutex);
    while (delete_queue.size()) {
        // Held by id: an object freed some other way is simply skipped.
        if (Object* obj = ObjectDB::get_instance(delete_queue.front()->get())) memdelete(obj);
        delete_queue.pop_front();
    }
}
