#include "scene/main/viewport_texture.h"

#include "core/class_db.h"
#include "scene/main/viewport.h"

ViewportTexture::ViewportTexture() {
    set_local_to_scene(true);
}

ViewportTexture::~ViewportTexture() {
    if (vp) vp->viewport_textures.erase(this);
}

void ViewportTexture::set_viewport_path_in_scene(const NodePath& p_path) {
    if (path == p_path) return;
    path = p_path;
    if (get_local_scene()) setup_local_to_scene();
}

// Every run starts afresh: the texture leaves its viewport before it looks
// for the one at the path, even when both are the same.
void ViewportTexture::setup_local_to_scene() {
    Node* local_scene = Object::cast_to<Node>(get_local_scene());
    if (!local_scene) return;
    if (vp) vp->viewport_textures.erase(this);
    vp = nullptr;
    Node* found = local_scene->get_node(path);
    ERR_FAIL_COND_MSG(!found, "ViewportTexture: Path to node is invalid.");
    Viewport* viewport = Object::cast_to<Viewport>(found);
    ERR_FAIL_COND_MSG(!viewport, "ViewportTexture: Path to node does not point to a viewport.");
    vp = viewport;
    vp->viewport_textures.insert(this);
}

RID ViewportTexture::get_rid() const {
    return vp ? vp->get_texture_rid() : RID();
}

int ViewportTexture::get_width() const {
    ERR_FAIL_COND_V_MSG(!vp, 0, "Viewport Texture must be set to use it.");
    return int(vp->get_size().width());
}

int ViewportTexture::get_height() const {
    ERR_FAIL_COND_V_MSG(!vp, 0, "Viewport Texture must be set to use it.");
    return int(vp->get_size().height());
}

Size2 ViewportTexture::get_size() const {
    ERR_FAIL_COND_V_MSG(!vp, Size2(), "Viewport Texture must be set to use it.");
    return vp->get_size();
}

void ViewportTexture::_bind_methods() {
    ClassDB::bind_method("set_viewport_path_in_scene", &ViewportTexture::set_viewport_path_in_scene);
    ClassDB::bind_method("get_viewport_path_in_scene", &ViewportTexture::get_viewport_path_in_scene);
    ClassDB::add_property("ViewportTexture",
                          PropertyInfo(Variant::NODE_PATH, "viewport_path",
                                       PROPERTY_HINT_NODE_PATH_VALID_TYPES, "Viewport",
                                       PROPERTY_USAGE_DEFAULT | 8388608),
                          "set_viewport_path_in_scene", "get_viewport_path_in_scene");
}
