// The worlds a viewport shows, the canvas transforms it gives the rendering
// server, the canvas layers drawn in it, its listeners and the per-frame
// world update.

#include "scene/2d/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "servers/visual/visual_server.h"

namespace {

VisualServer* worlds_server() {
    return VisualServer::get_singleton();
}

// The notifications the 3D nodes of the world hear when it changes.
constexpr int NOTIFICATION_ENTER_WORLD = 41;
constexpr int NOTIFICATION_EXIT_WORLD = 42;

// The axis-aligned bounds of the rectangle's four corners mapped by the
// transform.
Rect2 xform_rect(const Transform2D& p_xform, const Rect2& p_rect) {
    const Vector2 corners[4] = {p_rect.position, p_rect.position + Vector2(p_rect.size.x, 0),
                                p_rect.position + Vector2(0, p_rect.size.y), p_rect.position + p_rect.size};
    Rect2 bounds(p_xform.xform(corners[0]), Size2());
    for (int i = 1; i < 4; i++) bounds = bounds.expand(p_xform.xform(corners[i]));
    return bounds;
}

bool takes_world_notices(Node* p_node) {
    return p_node->is_class("Spatial") || p_node->is_class("WorldEnvironment");
}

} // namespace

Ref<World2D> Viewport::find_world_2d() const {
    if (world_2d.is_valid()) return world_2d;
    if (parent_viewport) return parent_viewport->find_world_2d();
    return Ref<World2D>();
}

Ref<World> Viewport::find_world() const {
    if (own_world.is_valid()) return own_world;
    if (world.is_valid()) return world;
    if (parent_viewport) return parent_viewport->find_world();
    return Ref<World>();
}

void Viewport::set_world_2d(const Ref<World2D>& p_world_2d) {
    if (world_2d == p_world_2d) return;
    if (parent_viewport && parent_viewport->find_world_2d() == p_world_2d) {
        WARN_PRINT("Unable to use parent world as world_2d");
        return;
    }
    if (is_inside_tree()) {
        Ref<World2D> found = find_world_2d();
        if (found.is_valid() && found->has_viewport(this)) found->_remove_viewport(this);
        if (worlds_server()) worlds_server()->viewport_remove_canvas(viewport_rid, current_canvas);
    }
    if (p_world_2d.is_valid()) {
        world_2d = p_world_2d;
    } else {
        WARN_PRINT("Invalid world");
        world_2d = Ref<World2D>(memnew(World2D));
    }
    if (is_inside_tree()) {
        Ref<World2D> found = find_world_2d();
        current_canvas = found->get_canvas();
        if (worlds_server()) worlds_server()->viewport_attach_canvas(viewport_rid, current_canvas);
        found->_register_viewport(this, Rect2());
    }
}

Ref<World> Viewport::_copy_world() const {
    Ref<Resource> copy = world->duplicate(false);
    return Ref<World>(Object::cast_to<World>(copy.ptr()));
}

void Viewport::_set_scenario_of_found_world() {
    if (!is_inside_tree() || !worlds_server()) return;
    Ref<World> found = find_world();
    worlds_server()->viewport_set_scenario(viewport_rid, found.is_valid() ? found->get_scenario() : RID());
}

void Viewport::set_world(const Ref<World>& p_world) {
    if (world == p_world) return;
    if (is_inside_tree()) _propagate_exit_world(this);
    if (own_world.is_valid() && world.is_valid()) world->disconnect("changed", this, "_own_world_changed");
    world = p_world;
    if (own_world.is_valid()) {
        if (world.is_valid()) {
            own_world = _copy_world();
            world->connect("changed", this, "_own_world_changed");
        } else {
            own_world = Ref<World>(memnew(World));
        }
    }
    if (is_inside_tree()) {
        _propagate_enter_world(this);
        _set_scenario_of_found_world();
    }
}

void Viewport::set_use_own_world(bool p_use_own_world) {
    if (p_use_own_world == own_world.is_valid()) return;
    if (is_inside_tree()) _propagate_exit_world(this);
    if (!p_use_own_world) {
        own_world = Ref<World>();
        if (world.is_valid()) world->disconnect("changed", this, "_own_world_changed");
    } else if (world.is_valid()) {
        own_world = _copy_world();
        world->connect("changed", this, "_own_world_changed");
    } else {
        own_world = Ref<World>(memnew(World));
    }
    if (is_inside_tree()) {
        _propagate_enter_world(this);
        _set_scenario_of_found_world();
    }
}

void Viewport::_own_world_changed() {
    ERR_FAIL_COND(world.is_null());
    ERR_FAIL_COND(own_world.is_null());
    if (is_inside_tree()) _propagate_exit_world(this);
    own_world = _copy_world();
    if (is_inside_tree()) {
        _propagate_enter_world(this);
        _set_scenario_of_found_world();
    }
}

void Viewport::_propagate_enter_world(Node* p_node) {
    if (p_node != this) {
        if (!p_node->is_inside_tree()) return;
        if (takes_world_notices(p_node)) {
            p_node->notification(NOTIFICATION_ENTER_WORLD);
        } else if (Viewport* v = Object::cast_to<Viewport>(p_node)) {
            if (v->world.is_valid() || v->own_world.is_valid()) return;
        }
    }
    for (int i = 0; i < p_node->get_child_count(); i++) _propagate_enter_world(p_node->get_child(i));
}

void Viewport::_propagate_exit_world(Node* p_node) {
    if (p_node != this) {
        if (!p_node->is_inside_tree()) return;
        if (takes_world_notices(p_node)) {
            p_node->notification(NOTIFICATION_EXIT_WORLD);
        } else if (Viewport* v = Object::cast_to<Viewport>(p_node)) {
            if (v->world.is_valid() || v->own_world.is_valid()) return;
        }
    }
    for (int i = 0; i < p_node->get_child_count(); i++) _propagate_exit_world(p_node->get_child(i));
}

void Viewport::_propagate_viewport_notification(Node* p_node, int p_what) {
    p_node->notification(p_what);
    for (int i = 0; i < p_node->get_child_count(); i++) {
        Node* child = p_node->get_child(i);
        if (Object::cast_to<Viewport>(child)) continue;
        _propagate_viewport_notification(child, p_what);
    }
}

void Viewport::update_worlds() {
    if (!is_inside_tree()) return;
    const Size2 visible = get_visible_rect().size;
    const Transform2D to_canvas = (global_canvas_transform * canvas_transform).affine_inverse();
    const Rect2 seen = xform_rect(to_canvas, Rect2(Point2(), visible));
    Ref<World2D> found_2d = find_world_2d();
    if (found_2d.is_valid()) {
        found_2d->_update_viewport(this, seen);
        found_2d->_update();
    }
    Ref<World> found = find_world();
    if (found.is_valid()) found->_update(get_tree()->get_frame());
}

// --- Canvas transforms ---------------------------------------------------------------------------

void Viewport::set_canvas_transform(const Transform2D& p_transform) {
    canvas_transform = p_transform;
    if (canvas_transform_override_enabled || !worlds_server()) return;
    Ref<World2D> found = find_world_2d();
    if (found.is_valid()) worlds_server()->viewport_set_canvas_transform(viewport_rid, found->get_canvas(), canvas_transform);
}

void Viewport::set_global_canvas_transform(const Transform2D& p_transform) {
    global_canvas_transform = p_transform;
    _update_global_transform();
}

void Viewport::enable_canvas_transform_override(bool p_enable) {
    if (canvas_transform_override_enabled == p_enable) return;
    canvas_transform_override_enabled = p_enable;
    Ref<World2D> found = find_world_2d();
    if (!worlds_server() || found.is_null()) return;
    worlds_server()->viewport_set_canvas_transform(viewport_rid, found->get_canvas(),
                                        p_enable ? canvas_transform_override : canvas_transform);
}

void Viewport::set_canvas_transform_override(const Transform2D& p_transform) {
    if (canvas_transform_override == p_transform) return;
    canvas_transform_override = p_transform;
    if (!canvas_transform_override_enabled || !worlds_server()) return;
    Ref<World2D> found = find_world_2d();
    if (found.is_valid()) worlds_server()->viewport_set_canvas_transform(viewport_rid, found->get_canvas(), p_transform);
}

Vector2 Viewport::get_camera_coords(const Vector2& p_viewport_coords) const {
    return (stretch_transform * global_canvas_transform).xform(p_viewport_coords);
}

// --- Canvas items and listeners ------------------------------------------------------------------

void Viewport::update_canvas_items() {
    if (!is_inside_tree()) return;
    _update_canvas_items(this);
}

void Viewport::_update_canvas_items(Node* p_node) {
    if (p_node != this) {
        if (Object::cast_to<Viewport>(p_node)) return;
        if (CanvasItem* item = Object::cast_to<CanvasItem>(p_node)) item->update();
    }
    const int count = p_node->get_child_count();
    for (int i = 0; i < count; i++) _update_canvas_items(p_node->get_child(i));
}

void Viewport::_listener_2d_set(Object* p_listener) {
    if (listener_2d == p_listener) return;
    if (listener_2d) listener_2d->call("clear_current");
    listener_2d = p_listener;
}

void Viewport::_listener_2d_remove(Object* p_listener) {
    if (listener_2d == p_listener) listener_2d = nullptr;
}
