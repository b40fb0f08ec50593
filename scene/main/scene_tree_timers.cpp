// Timers and tweens the tree makes, keeps and lists.

#include "core/array.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/scene_tree.h"

Ref<SceneTreeTimer> SceneTree::create_timer(float p_delay_sec, bool p_process_pause) {
    Ref<SceneTreeTimer> stt;
    stt.instance();
    stt->set_pause_mode_process(p_process_pause);
    stt->set_time_left(p_delay_sec);
    timers.push_back(stt);
    return stt;
}

Ref<SceneTreeTween> SceneTree::create_tween() {
    Ref<SceneTreeTween> tween = memnew(SceneTreeTween(true));
    tweens.push_back(tween);
    return tween;
}

Array SceneTree::get_processed_tweens() {
    Array ret;
    ret.resize(tweens.size());
    int i = 0;
    for (const List<Ref<SceneTreeTween>>::Element* E = tweens.front(); E; E = E->next()) ret[i++] = E->get();
    return ret;
}
