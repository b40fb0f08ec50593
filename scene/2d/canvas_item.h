#pragma once

// CanvasItem: the base of every node drawn on a 2D canvas and of every GUI
// control. Each item owns one canvas item of the rendering server and keeps
// it placed: under its parent item, or directly under the canvas of its
// layer or of its viewport's 2D world when it is top-level or its parent is
// no canvas item. It mirrors its visibility, modulation, light mask,
// material and draw order into the server, caches its global transform,
// batches transform notices through the scene tree, and records draw
// commands when a redraw it asked for with update runs.

#include "core/color.h"
#include "core/list.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/rid.h"
#include "core/self_list.h"
#include "scene/main/node.h"
#include "scene/resources/material.h"
#include "scene/resources/mesh.h"
#include "scene/resources/texture.h"

class CanvasLayer;
class Font;
class InputEvent;
class StyleBox;
class World2D;

class CanvasItem : public Node {
    ORVCLASS(CanvasItem, Node);

public:
    enum BlendMode {
        BLEND_MODE_MIX,
        BLEND_MODE_ADD,
        BLEND_MODE_SUB,
        BLEND_MODE_MUL,
        BLEND_MODE_PREMULT_ALPHA,
        BLEND_MODE_DISABLED,
    };

    enum {
        NOTIFICATION_TRANSFORM_CHANGED = 2000,
        NOTIFICATION_DRAW = 30,
        NOTIFICATION_VISIBILITY_CHANGED = 31,
        NOTIFICATION_ENTER_CANVAS = 32,
        NOTIFICATION_EXIT_CANVAS = 33,
        NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 35,
    };

private:
    mutable SelfList<Node> transform_change_link;

    RID canvas_item;
    String canvas_group;
    CanvasLayer* canvas_layer = nullptr;

    Color modulate = Color(1, 1, 1, 1);
    Color self_modulate = Color(1, 1, 1, 1);

    List<CanvasItem*>* child_items = nullptr;
    List<CanvasItem*>::Element* parent_link = nullptr;

    int light_mask = 1;

    bool first_draw = false;
    bool visible = true;
    bool pending_update = false;
    bool toplevel = false;
    bool drawing = false;
    bool block_transform_notify = false;
    bool show_behind_parent = false;
    bool use_parent_material = false;
    bool notify_local_transform = false;
    bool notify_transform = false;

    Ref<Material> material;

    mutable Transform2D global_transform;
    mutable bool global_transform_dirty = true;

    static CanvasItem* current_item_drawn;

    // Placement (canvas_item.cpp).
    void _enter_canvas();
    void _exit_canvas();
    void _queue_toplevel_raise();
    void _enter_tree_canvas_item();
    void _exit_tree_canvas_item();
    void _moved_in_parent();

    void _propagate_visibility_changed(bool p_visible);
    void _toplevel_visibility_changed(bool p_visible);
    void _toplevel_raise_self();

    void _set_on_top(bool p_on_top) { set_draw_behind_parent(!p_on_top); }
    bool _is_on_top() const { return !show_behind_parent; }

    // Drawing (canvas_item_draw.cpp).
    void _update_callback();
    bool _drawing_allowed(const char* p_function) const;

protected:
    static void _bind_methods();
    void _notification(int p_what);

    // For subclasses, after their local transform changed.
    _FORCE_INLINE_ void _notify_transform() {
        if (!is_inside_tree()) return;
        _notify_transform(this);
        if (!block_transform_notify && notify_local_transform) notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
    }
    void _notify_transform(CanvasItem* p_node);
    void item_rect_changed(bool p_size_changed = true);

public:
    // Visibility.
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    void set_visible(bool p_visible);
    bool is_visible() const { return visible; }
    bool is_visible_in_tree() const;

    // Top level and draw order.
    void set_as_toplevel(bool p_toplevel);
    bool is_set_as_toplevel() const { return toplevel; }
    CanvasItem* get_parent_item() const;
    CanvasItem* get_toplevel() const;
    void set_draw_behind_parent(bool p_enable);
    bool is_draw_behind_parent_enabled() const { return show_behind_parent; }

    // Appearance.
    void set_modulate(const Color& p_modulate);
    Color get_modulate() const { return modulate; }
    void set_self_modulate(const Color& p_self_modulate);
    Color get_self_modulate() const { return self_modulate; }
    virtual void set_light_mask(int p_light_mask);
    int get_light_mask() const { return light_mask; }
    virtual void set_material(const Ref<Material>& p_material);
    Ref<Material> get_material() const { return material; }
    virtual void set_use_parent_material(bool p_use_parent_material);
    bool get_use_parent_material() const { return use_parent_material; }

    // Transforms and notices.
    virtual Transform2D get_transform() const = 0;
    virtual Transform2D get_global_transform() const;
    virtual Transform2D get_global_transform_with_canvas() const;
    virtual Rect2 get_anchorable_rect() const { return Rect2(); }
    void set_notify_transform(bool p_enable);
    bool is_transform_notification_enabled() const { return notify_transform; }
    void set_notify_local_transform(bool p_enable) { notify_local_transform = p_enable; }
    bool is_local_transform_notification_enabled() const { return notify_local_transform; }
    void set_block_transform_notify(bool p_enable) { block_transform_notify = p_enable; }
    bool is_block_transform_notify_enabled() const { return block_transform_notify; }
    void force_update_transform();

    // Coordinates (canvas_item_coords.cpp).
    Transform2D get_canvas_transform() const;
    Transform2D get_viewport_transform() const;
    Rect2 get_viewport_rect() const;
    Vector2 get_global_mouse_position() const;
    Vector2 get_local_mouse_position() const;
    Vector2 make_canvas_position_local(const Vector2& p_pos) const;
    Ref<InputEvent> make_input_local(const Ref<InputEvent>& p_event) const;

    // Canvas queries.
    RID get_canvas_item() const { return canvas_item; }
    RID get_canvas() const;
    Ref<World2D> get_world_2d() const;
    RID get_viewport_rid() const;
    int get_canvas_layer() const;
    ObjectID get_canvas_layer_instance_id() const;
    CanvasLayer* get_canvas_layer_node() const { return canvas_layer; }

    // Redraw (canvas_item_draw.cpp).
    void update();
    static CanvasItem* get_current_item_drawn() { return current_item_drawn; }
    bool is_pending_update() const { return pending_update; }

    void draw_line(const Point2& p_from, const Point2& p_to, const Color& p_color, float p_width = 1.0,
                   bool p_antialiased = false);
    void draw_polyline(const Vector<Point2>& p_points, const Color& p_color, float p_width = 1.0,
                       bool p_antialiased = false);
    void draw_polyline_colors(const Vector<Point2>& p_points, const Vector<Color>& p_colors, float p_width = 1.0,
                              bool p_antialiased = false);
    void draw_arc(const Vector2& p_center, float p_radius, float p_start_angle, float p_end_angle, int p_point_count,
                  const Color& p_color, float p_width = 1.0, bool p_antialiased = false);
    void draw_multiline(const Vector<Point2>& p_points, const Color& p_color, float p_width = 1.0,
                        bool p_antialiased = false);
    void draw_multiline_colors(const Vector<Point2>& p_points, const Vector<Color>& p_colors, float p_width = 1.0,
                               bool p_antialiased = false);
    void draw_rect(const Rect2& p_rect, const Color& p_color, bool p_filled = true, float p_width = 1.0,
                   bool p_antialiased = false);
    void draw_circle(const Point2& p_pos, float p_radius, const Color& p_color);
    void draw_texture(const Ref<Texture>& p_texture, const Point2& p_pos, const Color& p_modulate = Color(1, 1, 1, 1),
                      const Ref<Texture>& p_normal_map = Ref<Texture>());
    void draw_texture_rect(const Ref<Texture>& p_texture, const Rect2& p_rect, bool p_tile,
                           const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                           const Ref<Texture>& p_normal_map = Ref<Texture>());
    void draw_texture_rect_region(const Ref<Texture>& p_texture, const Rect2& p_rect, const Rect2& p_src_rect,
                                  const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                                  const Ref<Texture>& p_normal_map = Ref<Texture>(), bool p_clip_uv = true);
    void draw_style_box(const Ref<StyleBox>& p_style_box, const Rect2& p_rect);
    void draw_primitive(const Vector<Point2>& p_points, const Vector<Color>& p_colors, const Vector<Point2>& p_uvs,
                        Ref<Texture> p_texture = Ref<Texture>(), float p_width = 1,
                        const Ref<Texture>& p_normal_map = Ref<Texture>());
    void draw_polygon(const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                      const Vector<Point2>& p_uvs = Vector<Point2>(), Ref<Texture> p_texture = Ref<Texture>(),
                      const Ref<Texture>& p_normal_map = Ref<Texture>(), bool p_antialiased = false);
    void draw_colored_polygon(const Vector<Point2>& p_points, const Color& p_color,
                              const Vector<Point2>& p_uvs = Vector<Point2>(), Ref<Texture> p_texture = Ref<Texture>(),
                              const Ref<Texture>& p_normal_map = Ref<Texture>(), bool p_antialiased = false);
    void draw_mesh(const Ref<Mesh>& p_mesh, const Ref<Texture>& p_texture,
                   const Ref<Texture>& p_normal_map = Ref<Texture>(), const Transform2D& p_transform = Transform2D(),
                   const Color& p_modulate = Color(1, 1, 1));
    void draw_multimesh(const Ref<MultiMesh>& p_multimesh, const Ref<Texture>& p_texture,
                        const Ref<Texture>& p_normal_map = Ref<Texture>());
    void draw_string(const Ref<Font>& p_font, const Point2& p_pos, const String& p_text,
                     const Color& p_modulate = Color(1, 1, 1), int p_clip_w = -1);
    float draw_char(const Ref<Font>& p_font, const Point2& p_pos, const String& p_char, const String& p_next = "",
                    const Color& p_modulate = Color(1, 1, 1));
    void draw_set_transform(const Point2& p_offset, float p_rot, const Size2& p_scale);
    // The points draw_arc hands to draw_polyline.
    static Vector<Point2> make_arc_points(const Vector2& p_center, float p_radius, float p_start_angle,
                                          float p_end_angle, int p_point_count);
    void draw_set_transform_matrix(const Transform2D& p_matrix);

    CanvasItem();
    ~CanvasItem() override;
};

VARIANT_ENUM_CAST(CanvasItem::BlendMode);
