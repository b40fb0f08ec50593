#include "scene/2d/node_2d.h"

#include "core/class_db.h"
#include "core/math/math_funcs.h"
#include "servers/visual/visual_server.h"

namespace {

// Degrees and radians convert with single-precision factors, unwrapped.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;
// A stored scale component never gets nearer zero than this, so the matrix
// stays invertible.
constexpr float MIN_SCALE = 0.00001f;

} // namespace

void Node2D::_update_xform_values() {
    pos = _mat.elements[2];
    angle = _mat.get_rotation();
    _scale = _mat.get_scale();
    _xform_dirty = false;
}

void Node2D::_update_transform() {
    const float c = Math::cos(angle);
    const float s = Math::sin(angle);
    _mat.elements[0] = Vector2(c * _scale.x, s * _scale.x);
    _mat.elements[1] = Vector2(-s * _scale.y, c * _scale.y);
    _mat.elements[2] = pos;
    _publish_transform();
}

void Node2D::_publish_transform() {
    VisualServer::get_singleton()->canvas_item_set_transform(get_canvas_item(), _mat);
    _notify_transform(); // nothing outside the tree
}

void Node2D::_store_scale(const Size2& p_scale) {
    _scale = p_scale;
    // The sign is not kept; a NaN fails both tests and stays.
    if (Math::abs(_scale.x) < MIN_SCALE) _scale.x = MIN_SCALE;
    if (Math::abs(_scale.y) < MIN_SCALE) _scale.y = MIN_SCALE;
}

void Node2D::set_position(const Point2& p_pos) {
    _ensure_values();
    pos = p_pos;
    _update_transform();
}

void Node2D::set_rotation(float p_radians) {
    _ensure_values();
    angle = p_radians;
    _update_transform();
}

void Node2D::set_rotation_degrees(float p_degrees) {
    set_rotation(p_degrees * DEG_TO_RAD);
}

void Node2D::set_scale(const Size2& p_scale) {
    _ensure_values();
    _store_scale(p_scale);
    _update_transform();
}

Point2 Node2D::get_position() const {
    const_cast<Node2D*>(this)->_ensure_values();
    return pos;
}

float Node2D::get_rotation() const {
    const_cast<Node2D*>(this)->_ensure_values();
    return angle;
}

float Node2D::get_rotation_degrees() const {
    return get_rotation() * RAD_TO_DEG;
}

Size2 Node2D::get_scale() const {
    const_cast<Node2D*>(this)->_ensure_values();
    return _scale;
}

void Node2D::rotate(float p_radians) {
    _ensure_values();
    angle += p_radians;
    _update_transform();
}

void Node2D::translate(const Vector2& p_amount) {
    _ensure_values();
    pos += p_amount;
    _update_transform();
}

void Node2D::global_translate(const Vector2& p_amount) {
    set_global_position(get_global_position() + p_amount);
}

void Node2D::apply_scale(const Size2& p_amount) {
    _ensure_values();
    _store_scale(_scale * p_amount);
    _update_transform();
}

void Node2D::move_x(float p_delta, bool p_scaled) {
    const Transform2D t = get_transform();
    Vector2 m = t[0];
    if (!p_scaled) m = m.normalized();
    set_position(t[2] + m * p_delta);
}

void Node2D::move_y(float p_delta, bool p_scaled) {
    const Transform2D t = get_transform();
    Vector2 m = t[1];
    if (!p_scaled) m = m.normalized();
    set_position(t[2] + m * p_delta);
}

Point2 Node2D::get_global_position() const {
    return get_global_transform().get_origin();
}

float Node2D::get_global_rotation() const {
    return get_global_transform().get_rotation();
}

float Node2D::get_global_rotation_degrees() const {
    return get_global_rotation() * RAD_TO_DEG;
}

Size2 Node2D::get_global_scale() const {
    return get_global_transform().get_scale();
}

void Node2D::set_global_position(const Point2& p_pos) {
    CanvasItem* parent = get_parent_item();
    set_position(parent ? parent->get_global_transform().affine_inverse().xform(p_pos) : p_pos);
}

void Node2D::set_global_rotation(float p_radians) {
    CanvasItem* parent = get_parent_item();
    set_rotation(parent ? p_radians - parent->get_global_transform().get_rotation() : p_radians);
}

void Node2D::set_global_rotation_degrees(float p_degrees) {
    set_global_rotation(p_degrees * DEG_TO_RAD);
}

void Node2D::set_global_scale(const Size2& p_scale) {
    CanvasItem* parent = get_parent_item();
    if (parent) {
        const Size2 s = parent->get_global_transform().get_scale();
        set_scale(Size2(p_scale.x / s.x, p_scale.y / s.y));
    } else {
        set_scale(p_scale);
    }
}

void Node2D::set_transform(const Transform2D& p_transform) {
    _mat = p_transform;
    _xform_dirty = true;
    _publish_transform();
}

void Node2D::set_global_transform(const Transform2D& p_transform) {
    CanvasItem* parent = get_parent_item();
    _mat = parent ? parent->get_global_transform().affine_inverse() * p_transform : p_transform;
    _xform_dirty = true;
    _publish_transform();
}

void Node2D::look_at(const Vector2& p_pos) {
    rotate(get_angle_to(p_pos));
}

float Node2D::get_angle_to(const Vector2& p_pos) const {
    return (to_local(p_pos) * get_scale()).angle();
}

Point2 Node2D::to_local(Point2 p_global) const {
    return get_global_transform().affine_inverse().xform(p_global);
}

Point2 Node2D::to_global(Point2 p_local) const {
    return get_global_transform().xform(p_local);
}

void Node2D::set_z_index(int p_z) {
    ERR_FAIL_COND(p_z < VisualServer::CANVAS_ITEM_Z_MIN);
    ERR_FAIL_COND(p_z > VisualServer::CANVAS_ITEM_Z_MAX);
    z_index = p_z;
    VisualServer::get_singleton()->canvas_item_set_z_index(get_canvas_item(), z_index);
}

void Node2D::set_z_as_relative(bool p_enabled) {
    if (z_relative == p_enabled) return;
    z_relative = p_enabled;
    VisualServer::get_singleton()->canvas_item_set_z_as_relative_to_parent(get_canvas_item(), p_enabled);
}

Transform2D Node2D::get_relative_transform_to_parent(const Node* p_parent) const {
    if (p_parent == this) return Transform2D();
    Node2D* parent_2d = Object::cast_to<Node2D>(get_parent());
    ERR_FAIL_COND_V(!parent_2d, Transform2D());
    if (p_parent == parent_2d) return get_transform();
    return parent_2d->get_relative_transform_to_parent(p_parent) * get_transform();
}

void Node2D::_bind_methods() {
    ClassDB::bind_method("set_position", &Node2D::set_position);
    ClassDB::bind_method("set_rotation", &Node2D::set_rotation);
    ClassDB::bind_method("set_rotation_degrees", &Node2D::set_rotation_degrees);
    ClassDB::bind_method("set_scale", &Node2D::set_scale);
    ClassDB::bind_method("get_position", &Node2D::get_position);
    ClassDB::bind_method("get_rotation", &Node2D::get_rotation);
    ClassDB::bind_method("get_rotation_degrees", &Node2D::get_rotation_degrees);
    ClassDB::bind_method("get_scale", &Node2D::get_scale);
    ClassDB::bind_method("rotate", &Node2D::rotate);
    ClassDB::bind_method("move_local_x", &Node2D::move_x, false);
    ClassDB::bind_method("move_local_y", &Node2D::move_y, false);
    ClassDB::bind_method("translate", &Node2D::translate);
    ClassDB::bind_method("global_translate", &Node2D::global_translate);
    ClassDB::bind_method("apply_scale", &Node2D::apply_scale);
    ClassDB::bind_method("set_global_position", &Node2D::set_global_position);
    ClassDB::bind_method("get_global_position", &Node2D::get_global_position);
    ClassDB::bind_method("set_global_rotation", &Node2D::set_global_rotation);
    ClassDB::bind_method("get_global_rotation", &Node2D::get_global_rotation);
    ClassDB::bind_method("set_global_rotation_degrees", &Node2D::set_global_rotation_degrees);
    ClassDB::bind_method("get_global_rotation_degrees", &Node2D::get_global_rotation_degrees);
    ClassDB::bind_method("set_global_scale", &Node2D::set_global_scale);
    ClassDB::bind_method("get_global_scale", &Node2D::get_global_scale);
    ClassDB::bind_method("set_transform", &Node2D::set_transform);
    ClassDB::bind_method("set_global_transform", &Node2D::set_global_transform);
    ClassDB::bind_method("look_at", &Node2D::look_at);
    ClassDB::bind_method("get_angle_to", &Node2D::get_angle_to);
    ClassDB::bind_method("to_local", &Node2D::to_local);
    ClassDB::bind_method("to_global", &Node2D::to_global);
    ClassDB::bind_method("set_z_index", &Node2D::set_z_index);
    ClassDB::bind_method("get_z_index", &Node2D::get_z_index);
    ClassDB::bind_method("set_z_as_relative", &Node2D::set_z_as_relative);
    ClassDB::bind_method("is_z_relative", &Node2D::is_z_relative);
    ClassDB::bind_method("get_relative_transform_to_parent", &Node2D::get_relative_transform_to_parent);

    const StringName cls = get_class_static();
    ClassDB::add_property_group(cls, "Transform", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "rotation", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NOEDITOR),
                          "set_rotation", "get_rotation");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::REAL, "rotation_degrees", PROPERTY_HINT_RANGE,
                                       "-360,360,0.1,or_lesser,or_greater", PROPERTY_USAGE_EDITOR),
                          "set_rotation_degrees", "get_rotation_degrees");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
    ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "transform", PROPERTY_HINT_NONE, "", 0),
                          "set_transform", "get_transform");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "", 0),
                          "set_global_position", "get_global_position");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "global_rotation", PROPERTY_HINT_NONE, "", 0),
                          "set_global_rotation", "get_global_rotation");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "global_rotation_degrees", PROPERTY_HINT_NONE, "", 0),
                          "set_global_rotation_degrees", "get_global_rotation_degrees");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "global_scale", PROPERTY_HINT_NONE, "", 0),
                          "set_global_scale", "get_global_scale");
    ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "global_transform", PROPERTY_HINT_NONE, "", 0),
                          "set_global_transform", "get_global_transform");

    ClassDB::add_property_group(cls, "Z Index", "");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::INT, "z_index", PROPERTY_HINT_RANGE,
                                       itos(VisualServer::CANVAS_ITEM_Z_MIN) + "," +
                                           itos(VisualServer::CANVAS_ITEM_Z_MAX) + ",1"),
                          "set_z_index", "get_z_index");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "z_as_relative"), "set_z_as_relative", "is_z_relative");
}
