// Conversions between the spaces a canvas item lives in: its local space,
// the canvas, the viewport and the screen.

#include "core/os/input_event.h"
#include "scene/2d/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/viewport.h"

Transform2D CanvasItem::get_canvas_transform() const {
    ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
    if (canvas_layer) return canvas_layer->get_transform();
    if (CanvasItem* parent = Object::cast_to<CanvasItem>(get_parent())) return parent->get_canvas_transform();
    return get_viewport()->get_canvas_transform();
}

Transform2D CanvasItem::get_viewport_transform() const {
    ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
    Viewport* viewport = get_viewport();
    if (canvas_layer) {
        return viewport ? viewport->get_final_transform() * canvas_layer->get_transform()
                        : canvas_layer->get_transform();
    }
    return viewport->get_final_transform() * viewport->get_canvas_transform();
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
    const Transform2D global = get_global_transform();
    if (canvas_layer) return canvas_layer->get_transform() * global;
    if (is_inside_tree()) return get_viewport()->get_canvas_transform() * global;
    return global;
}

Rect2 CanvasItem::get_viewport_rect() const {
    ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
    return get_viewport()->get_visible_rect();
}

Vector2 CanvasItem::get_global_mouse_position() const {
    ERR_FAIL_COND_V(!get_viewport(), Vector2());
    return get_canvas_transform().affine_inverse().xform(get_viewport()->get_mouse_position());
}

Vector2 CanvasItem::get_local_mouse_position() const {
    ERR_FAIL_COND_V(!get_viewport(), Vector2());
    return get_global_transform().affine_inverse().xform(get_global_mouse_position());
}

Vector2 CanvasItem::make_canvas_position_local(const Vector2& p_pos) const {
    ERR_FAIL_COND_V(!is_inside_tree(), p_pos);
    return (get_canvas_transform() * get_global_transform()).affine_inverse().xform(p_pos);
}

Ref<InputEvent> CanvasItem::make_input_local(const Ref<InputEvent>& p_event) const {
    ERR_FAIL_COND_V(p_event.is_null(), p_event);
    ERR_FAIL_COND_V(!is_inside_tree(), p_event);
    return p_event->xformed_by((get_canvas_transform() * get_global_transform()).affine_inverse());
}
