// The current scene and scene changes: a change instances the new scene at
// once and swaps it in at the next message-queue flush.

#include "core/io/resource_loader.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/resources/packed_scene.h"

void SceneTree::set_current_scene(Node* p_scene) {
    ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
    current_scene = p_scene;
}

void SceneTree::add_current_scene(Node* p_current) {
    current_scene = p_current;
    root->add_child(p_current);
}

Error SceneTree::change_scene(const String& p_path) {
    Ref<PackedScene> new_scene = ResourceLoader::load(p_path);
    if (new_scene.is_null()) return ERR_CANT_OPEN;
    return change_scene_to(new_scene);
}

Error SceneTree::change_scene_to(const Ref<PackedScene>& p_scene) {
    Node* new_scene = nullptr;
    if (p_scene.is_valid()) {
        new_scene = p_scene->instance();
        ERR_FAIL_COND_V(!new_scene, ERR_CANT_CREATE);
    }
    call_deferred("_change_scene", new_scene);
    return OK;
}

Error SceneTree::reload_current_scene() {
    ERR_FAIL_COND_V(!current_scene, ERR_UNCONFIGURED);
    return change_scene(current_scene->get_filename());
}

void SceneTree::_change_scene(Node* p_to) {
    if (current_scene) {
        memdelete(current_scene);
        current_scene = nullptr;
    }
    // A tree that is quitting takes no new scene: free it rather than leak it.
    if (quit_requested) {
        if (p_to) memdelete(p_to);
        return;
    }
    if (p_to) {
        current_scene = p_to;
        root->add_child(p_to);
    }
}
