#include "scene/main/canvas_layer.h"

#include "core/class_db.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/resources/world_2d.h"
#include "servers/visual/visual_server.h"

namespace {

VisualServer* layer_server() {
    return VisualServer::get_singleton();
}

} // namespace

CanvasLayer::CanvasLayer() {
    if (VisualServer* server = layer_server()) canvas = server->canvas_create();
}

CanvasLayer::~CanvasLayer() {
    if (VisualServer* server = layer_server(); server && canvas.is_valid()) server->free(canvas);
}

Viewport* CanvasLayer::_custom_viewport() const {
    if (custom_viewport_id == 0) return nullptr;
    return Object::cast_to<Viewport>(ObjectDB::get_instance(custom_viewport_id));
}

Viewport* CanvasLayer::_registered_viewport() const {
    if (registered_viewport_id == 0) return nullptr;
    return Object::cast_to<Viewport>(ObjectDB::get_instance(registered_viewport_id));
}

void CanvasLayer::_send_stacking() {
    if (!viewport_rid.is_valid() || !layer_server()) return;
    layer_server()->viewport_set_canvas_stacking(viewport_rid, canvas, layer, get_position_in_parent());
}

void CanvasLayer::_attach(Viewport* p_viewport) {
    registered_viewport_id = p_viewport->get_instance_id();
    p_viewport->_canvas_layer_add(this);
    viewport_rid = p_viewport->get_viewport_rid();
    if (!layer_server() || !viewport_rid.is_valid()) return;
    layer_server()->viewport_attach_canvas(viewport_rid, canvas);
    _send_stacking();
    layer_server()->viewport_set_canvas_transform(viewport_rid, canvas, transform);
}

// A registered viewport freed meanwhile took its server viewport (and the
// canvas's attachment) with it: there is nothing left to undo there.
void CanvasLayer::_detach() {
    Viewport* registered = _registered_viewport();
    if (registered) {
        registered->_canvas_layer_remove(this);
        if (layer_server() && viewport_rid.is_valid()) layer_server()->viewport_remove_canvas(viewport_rid, canvas);
    }
    viewport_rid = RID();
}

void CanvasLayer::_notification(int p_what) {
    switch (p_what) {
        case NOTIFICATION_ENTER_TREE: {
            Viewport* chosen = _custom_viewport();
            if (!chosen) chosen = Node::get_viewport();
            registered_viewport_id = chosen ? chosen->get_instance_id() : 0;
            ERR_FAIL_NULL_MSG(chosen, "Viewport is not initialized.");
            _attach(chosen);
            _update_follow_viewport();
        } break;
        case NOTIFICATION_EXIT_TREE: {
            ERR_FAIL_COND_MSG(registered_viewport_id == 0, "Viewport is not initialized.");
            _detach();
            _update_follow_viewport();
        } break;
        case NOTIFICATION_MOVED_IN_PARENT:
            if (is_inside_tree()) _send_stacking();
            break;
        default:
            break;
    }
}

void CanvasLayer::set_layer(int p_layer) {
    layer = p_layer;
    _send_stacking();
}

void CanvasLayer::set_visible(bool p_visible) {
    if (visible == p_visible) return;
    visible = p_visible;
    emit_signal("visibility_changed");
    if (!is_inside_tree()) return;
    const String group = "root_canvas" + itos(int64_t(canvas.get_id()));
    get_tree()->call_group(group, "_toplevel_visibility_changed", p_visible);
}

void CanvasLayer::_update_xform() {
    const float s = Math::sin(rotation);
    const float c = Math::cos(rotation);
    transform.elements[0] = Vector2(c * scale.x, s * scale.x);
    transform.elements[1] = Vector2(-s * scale.y, c * scale.y);
    transform.elements[2] = offset;
    if (viewport_rid.is_valid() && layer_server()) layer_server()->viewport_set_canvas_transform(viewport_rid, canvas, transform);
}

void CanvasLayer::_update_locrotscale() const {
    offset = transform.elements[2];
    rotation = transform.get_rotation();
    scale = transform.get_scale();
    decomposition_dirty = false;
}

void CanvasLayer::set_transform(const Transform2D& p_xform) {
    transform = p_xform;
    decomposition_dirty = true;
    if (viewport_rid.is_valid() && layer_server()) layer_server()->viewport_set_canvas_transform(viewport_rid, canvas, transform);
}

void CanvasLayer::set_offset(const Vector2& p_offset) {
    if (decomposition_dirty) _update_locrotscale();
    offset = p_offset;
    _update_xform();
}

Vector2 CanvasLayer::get_offset() const {
    if (decomposition_dirty) _update_locrotscale();
    return offset;
}

void CanvasLayer::set_rotation(float p_radians) {
    if (decomposition_dirty) _update_locrotscale();
    rotation = p_radians;
    _update_xform();
}

float CanvasLayer::get_rotation() const {
    if (decomposition_dirty) _update_locrotscale();
    return rotation;
}

void CanvasLayer::set_rotation_degrees(float p_degrees) {
    set_rotation(p_degrees * 0.017453292f);
}

float CanvasLayer::get_rotation_degrees() const {
    return get_rotation() * 57.29578f;
}

void CanvasLayer::set_scale(const Size2& p_scale) {
    if (decomposition_dirty) _update_locrotscale();
    scale = p_scale;
    _update_xform();
}

Size2 CanvasLayer::get_scale() const {
    if (decomposition_dirty) _update_locrotscale();
    return scale;
}

void CanvasLayer::_update_follow_viewport() {
    if (!is_inside_tree() || !layer_server()) return;
    Viewport* registered = _registered_viewport();
    if (follow_viewport && registered) {
        layer_server()->canvas_set_parent(canvas, registered->get_world_2d()->get_canvas(), follow_viewport_scale);
    } else {
        layer_server()->canvas_set_parent(canvas, RID(), 1.0);
    }
}

void CanvasLayer::set_follow_viewport(bool p_enable) {
    if (follow_viewport == p_enable) return;
    follow_viewport = p_enable;
    _update_follow_viewport();
}

void CanvasLayer::set_follow_viewport_scale(float p_ratio) {
    follow_viewport_scale = p_ratio;
    _update_follow_viewport();
}

void CanvasLayer::set_custom_viewport(Node* p_viewport) {
    ERR_FAIL_NULL_MSG(p_viewport, "Cannot set viewport to nullptr.");
    if (is_inside_tree()) _detach();
    Viewport* custom = Object::cast_to<Viewport>(p_viewport);
    custom_viewport_id = custom ? custom->get_instance_id() : 0;
    if (!is_inside_tree()) return;
    Viewport* chosen = custom ? custom : Node::get_viewport();
    registered_viewport_id = chosen ? chosen->get_instance_id() : 0;
    ERR_FAIL_NULL_MSG(chosen, "Viewport is not initialized.");
    _attach(chosen);
}

// A freed custom viewport counts as none.
Node* CanvasLayer::get_custom_viewport() const {
    return _custom_viewport();
}

Size2 CanvasLayer::get_viewport_size() const {
    if (!is_inside_tree()) return Size2(1, 1);
    Viewport* registered = _registered_viewport();
    ERR_FAIL_NULL_V_MSG(registered, Size2(1, 1), "Viewport is not initialized.");
    return registered->get_visible_rect().size;
}

void CanvasLayer::_bind_methods() {
    ClassDB::bind_method("set_layer", &CanvasLayer::set_layer);
    ClassDB::bind_method("get_layer", &CanvasLayer::get_layer);
    ClassDB::bind_method("set_visible", &CanvasLayer::set_visible);
    ClassDB::bind_method("is_visible", &CanvasLayer::is_visible);
    ClassDB::bind_method("show", &CanvasLayer::show);
    ClassDB::bind_method("hide", &CanvasLayer::hide);
    ClassDB::bind_method("set_transform", &CanvasLayer::set_transform);
    ClassDB::bind_method("get_transform", &CanvasLayer::get_transform);
    ClassDB::bind_method("set_offset", &CanvasLayer::set_offset);
    ClassDB::bind_method("get_offset", &CanvasLayer::get_offset);
    ClassDB::bind_method("set_rotation", &CanvasLayer::set_rotation);
    ClassDB::bind_method("get_rotation", &CanvasLayer::get_rotation);
    ClassDB::bind_method("set_rotation_degrees", &CanvasLayer::set_rotation_degrees);
    ClassDB::bind_method("get_rotation_degrees", &CanvasLayer::get_rotation_degrees);
    ClassDB::bind_method("set_scale", &CanvasLayer::set_scale);
    ClassDB::bind_method("get_scale", &CanvasLayer::get_scale);
    ClassDB::bind_method("set_follow_viewport", &CanvasLayer::set_follow_viewport);
    ClassDB::bind_method("is_following_viewport", &CanvasLayer::is_following_viewport);
    ClassDB::bind_method("set_follow_viewport_scale", &CanvasLayer::set_follow_viewport_scale);
    ClassDB::bind_method("get_follow_viewport_scale", &CanvasLayer::get_follow_viewport_scale);
    ClassDB::bind_method("set_custom_viewport", &CanvasLayer::set_custom_viewport);
    ClassDB::bind_method("get_custom_viewport", &CanvasLayer::get_custom_viewport);
    ClassDB::bind_method("get_canvas", &CanvasLayer::get_canvas);

    const StringName cls = "CanvasLayer";
    ClassDB::add_property_group(cls, "Layer", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "layer", PROPERTY_HINT_RANGE, "-128,128,1"), "set_layer",
                          "get_layer");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
    ClassDB::add_property_group(cls, "Transform", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::REAL, "rotation_degrees", PROPERTY_HINT_RANGE,
                                       "-1080,1080,0.1,or_lesser,or_greater", PROPERTY_USAGE_EDITOR),
                          "set_rotation_degrees", "get_rotation_degrees");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "rotation", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NOEDITOR),
                          "set_rotation", "get_rotation");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
    ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "transform"), "set_transform", "get_transform");
    ClassDB::add_property_group(cls, "", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "custom_viewport", PROPERTY_HINT_RESOURCE_TYPE, "Viewport", 0),
                          "set_custom_viewport", "get_custom_viewport");
    ClassDB::add_property_group(cls, "Follow Viewport", "follow_viewport");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "follow_viewport_enable"), "set_follow_viewport",
                          "is_following_viewport");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::REAL, "follow_viewport_scale", PROPERTY_HINT_RANGE,
                                       "0.001,1000,0.001,or_greater,or_lesser"),
                          "set_follow_viewport_scale", "get_follow_viewport_scale");
    ClassDB::add_signal(cls, MethodInfo("visibility_changed"));
}
