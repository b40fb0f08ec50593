#include "scene/register_scene_types.h"

#include "core/class_db.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/audio/audio_stream_player.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"
#include "scene/main/viewport.h"
#include "scene/resources/audio_stream_sample.h"
#include "scene/resources/packed_scene.h"

void register_scene_types() {
    // Before any scene is built: the serial of automatic names starts here.
    Node::init_node_hrcr();

    ClassDB::register_class<Node>();
    ClassDB::register_class<Viewport>();
    ClassDB::register_virtual_class<InstancePlaceholder>();
    ClassDB::register_class<ResourcePreloader>();
    ClassDB::register_class<SceneTree>();
    ClassDB::register_virtual_class<SceneTreeTimer>();
    ClassDB::register_virtual_class<SceneTreeTween>();
    ClassDB::register_virtual_class<SceneState>();
    ClassDB::register_class<PackedScene>();
    ClassDB::register_class<AudioStreamPlayer>();
    ClassDB::register_class<AudioStreamSample>();
    ClassDB::register_virtual_class<AudioStreamPlaybackSample>();
}

void unregister_scene_types() {}
