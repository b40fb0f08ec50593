#include "scene/register_scene_types.h"

#include "core/class_db.h"
#include "scene/2d/canvas_item.h"
#include "scene/2d/node_2d.h"
#include "scene/2d/sprite.h"
#include "scene/animation/scene_tree_tween.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/scene_tree_timer.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/resources/font.h"
#include "scene/resources/material.h"
#include "scene/resources/mesh.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/texture_image.h"
#include "scene/resources/texture_stream.h"
#include "scene/resources/world.h"
#include "scene/resources/world_2d.h"

static Ref<ResourceFormatLoaderStreamTexture> resource_loader_stream_texture;

void register_scene_types() {
    // Before any scene is built: the serial of automatic names starts here.
    Node::init_node_hrcr();

    ClassDB::register_class<Node>();
    ClassDB::register_class<Viewport>();
    ClassDB::register_class<CanvasLayer>();
    ClassDB::register_class<Timer>();
    ClassDB::register_virtual_class<CanvasItem>();
    ClassDB::register_virtual_class<InstancePlaceholder>();
    ClassDB::register_class<ResourcePreloader>();
    ClassDB::register_class<SceneTree>();
    ClassDB::register_virtual_class<SceneTreeTimer>();
    ClassDB::register_virtual_class<SceneTreeTween>();
    ClassDB::register_virtual_class<SceneState>();
    ClassDB::register_class<PackedScene>();
    ClassDB::register_class<World2D>();
    ClassDB::register_class<World>();
    ClassDB::register_virtual_class<Material>();
    ClassDB::register_class<Mesh>();
    ClassDB::register_class<MultiMesh>();
    ClassDB::register_virtual_class<Font>();
    ClassDB::register_virtual_class<StyleBox>();

    ClassDB::register_class<Node2D>();
    ClassDB::register_class<Sprite>();

    ClassDB::register_virtual_class<Texture>();
    ClassDB::register_class<ImageTexture>();
    ClassDB::register_class<StreamTexture>();
    ClassDB::register_class<BitMap>();
    resource_loader_stream_texture.instance();
    ResourceLoader::add_resource_format_loader(resource_loader_stream_texture);
}

void unregister_scene_types() {
    if (resource_loader_stream_texture.is_valid()) {
        ResourceLoader::remove_resource_format_loader(resource_loader_stream_texture);
        resource_loader_stream_texture.unref();
    }
}
