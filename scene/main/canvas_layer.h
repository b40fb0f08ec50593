#pragma once

// CanvasLayer: a node that gives the 2D items below it a canvas of their
// own, drawn in one viewport at a stacking index (its layer, then its place
// among its siblings) with its own transform. The items take their draw
// indices from the layer's sort counter and consult its visibility.

#include "core/math/transform_2d.h"
#include "core/rid.h"
#include "scene/main/node.h"

class Viewport;

class CanvasLayer : public Node {
    ORVCLASS(CanvasLayer, Node);

    mutable bool decomposition_dirty = false;
    mutable Vector2 offset;
    mutable Size2 scale = Size2(1, 1);
    mutable float rotation = 0;
    int layer = 1;
    Transform2D transform;
    RID canvas;

    // The custom viewport may be freed by others while it is chosen: it is
    // held by instance id and looked up each time it is used.
    ObjectID custom_viewport_id = 0;

    RID viewport_rid;
    // The viewport the layer registered with on entering the tree; also a
    // weak holder, looked up by id before use.
    ObjectID registered_viewport_id = 0;
    int sort_index = 0;
    bool visible = true;
    bool follow_viewport = false;
    float follow_viewport_scale = 1.0;

    void _update_xform();
    void _update_locrotscale() const;
    void _update_follow_viewport();
    Viewport* _custom_viewport() const;
    Viewport* _registered_viewport() const;
    void _attach(Viewport* p_viewport);
    void _detach();
    void _send_stacking();

protected:
    static void _bind_methods();
    void _notification(int p_what);

public:
    void set_layer(int p_layer);
    int get_layer() const { return layer; }

    void set_visible(bool p_visible);
    bool is_visible() const { return visible; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    void set_transform(const Transform2D& p_xform);
    Transform2D get_transform() const { return transform; }
    void set_offset(const Vector2& p_offset);
    Vector2 get_offset() const;
    void set_rotation(float p_radians);
    float get_rotation() const;
    void set_rotation_degrees(float p_degrees);
    float get_rotation_degrees() const;
    void set_scale(const Size2& p_scale);
    Size2 get_scale() const;

    void set_follow_viewport(bool p_enable);
    bool is_following_viewport() const { return follow_viewport; }
    void set_follow_viewport_scale(float p_ratio);
    float get_follow_viewport_scale() const { return follow_viewport_scale; }

    void set_custom_viewport(Node* p_viewport);
    Node* get_custom_viewport() const;

    RID get_canvas() const { return canvas; }
    // The server viewport the canvas is attached to; shadows the node's
    // viewport object, which the layer reaches through Node.
    RID get_viewport() const { return viewport_rid; }
    Size2 get_viewport_size() const;

    void reset_sort_index() { sort_index = 0; }
    int get_sort_index() { return sort_index++; }

    CanvasLayer();
    ~CanvasLayer() override;
};
