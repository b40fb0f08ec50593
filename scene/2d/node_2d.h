#pragma once

// Node2D: a canvas item with a 2D transform. It keeps a local position,
// rotation and scale and the matrix made from them, a z index and a
// relative-z flag, and sends each of them to the rendering server's canvas
// item on every change, inside the tree or not. The matrix is
// authoritative: a matrix set directly is stored as it is and decomposed
// into position, rotation and scale only when one of them is next read or
// written, so code that drives a node by whole matrices never pays for the
// decomposition.

#include "scene/2d/canvas_item.h"

class Node2D : public CanvasItem {
    ORVCLASS(Node2D, CanvasItem);

    Point2 pos;
    float angle = 0;
    Size2 _scale = Vector2(1, 1);
    int z_index = 0;
    bool z_relative = true;

    Transform2D _mat;
    bool _xform_dirty = false;

    // Position, rotation and scale from the stored matrix.
    void _update_xform_values();
    // The matrix from position, rotation and scale, then published.
    void _update_transform();
    // The stored matrix to the server and, inside the tree, the notices.
    void _publish_transform();
    void _ensure_values() {
        if (_xform_dirty) _update_xform_values();
    }
    void _store_scale(const Size2& p_scale);

protected:
    static void _bind_methods();

public:
    void set_position(const Point2& p_pos);
    void set_rotation(float p_radians);
    void set_rotation_degrees(float p_degrees);
    void set_scale(const Size2& p_scale);

    void rotate(float p_radians);
    void move_x(float p_delta, bool p_scaled = false);
    void move_y(float p_delta, bool p_scaled = false);
    void translate(const Vector2& p_amount);
    void global_translate(const Vector2& p_amount);
    void apply_scale(const Size2& p_amount);

    Point2 get_position() const;
    float get_rotation() const;
    float get_rotation_degrees() const;
    Size2 get_scale() const;

    Point2 get_global_position() const;
    float get_global_rotation() const;
    float get_global_rotation_degrees() const;
    Size2 get_global_scale() const;
    void set_global_position(const Point2& p_pos);
    void set_global_rotation(float p_radians);
    void set_global_rotation_degrees(float p_degrees);
    void set_global_scale(const Size2& p_scale);

    void set_transform(const Transform2D& p_transform);
    void set_global_transform(const Transform2D& p_transform);
    Transform2D get_transform() const override { return _mat; }

    void look_at(const Vector2& p_pos);
    float get_angle_to(const Vector2& p_pos) const;
    Point2 to_local(Point2 p_global) const;
    Point2 to_global(Point2 p_local) const;

    void set_z_index(int p_z);
    int get_z_index() const { return z_index; }
    void set_z_as_relative(bool p_enabled);
    bool is_z_relative() const { return z_relative; }

    // The transform from this node's space to the ancestor's: the product
    // of the transforms of the Node2D chain between them.
    Transform2D get_relative_transform_to_parent(const Node* p_parent) const;

    Node2D() = default;
};
