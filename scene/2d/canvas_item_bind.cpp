// The script interface of CanvasItem: its bound methods, properties,
// signals and constants.

#include "core/class_db.h"
#include "core/os/input_event.h"
#include "scene/2d/canvas_item.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/style_box.h"
#include "scene/resources/world_2d.h"

void CanvasItem::_bind_methods() {
    ClassDB::bind_method("_toplevel_visibility_changed", &CanvasItem::_toplevel_visibility_changed);
    ClassDB::bind_method("_toplevel_raise_self", &CanvasItem::_toplevel_raise_self);
    ClassDB::bind_method("_update_callback", &CanvasItem::_update_callback);
    ClassDB::bind_method("get_canvas_item", &CanvasItem::get_canvas_item);
    ClassDB::bind_method("set_visible", &CanvasItem::set_visible);
    ClassDB::bind_method("is_visible", &CanvasItem::is_visible);
    ClassDB::bind_method("is_visible_in_tree", &CanvasItem::is_visible_in_tree);
    ClassDB::bind_method("show", &CanvasItem::show);
    ClassDB::bind_method("hide", &CanvasItem::hide);
    ClassDB::bind_method("update", &CanvasItem::update);
    ClassDB::bind_method("set_as_toplevel", &CanvasItem::set_as_toplevel);
    ClassDB::bind_method("is_set_as_toplevel", &CanvasItem::is_set_as_toplevel);
    ClassDB::bind_method("set_light_mask", &CanvasItem::set_light_mask);
    ClassDB::bind_method("get_light_mask", &CanvasItem::get_light_mask);
    ClassDB::bind_method("set_modulate", &CanvasItem::set_modulate);
    ClassDB::bind_method("get_modulate", &CanvasItem::get_modulate);
    ClassDB::bind_method("set_self_modulate", &CanvasItem::set_self_modulate);
    ClassDB::bind_method("get_self_modulate", &CanvasItem::get_self_modulate);
    ClassDB::bind_method("set_draw_behind_parent", &CanvasItem::set_draw_behind_parent);
    ClassDB::bind_method("is_draw_behind_parent_enabled", &CanvasItem::is_draw_behind_parent_enabled);
    ClassDB::bind_method("_set_on_top", &CanvasItem::_set_on_top);
    ClassDB::bind_method("_is_on_top", &CanvasItem::_is_on_top);

    ClassDB::bind_method("draw_line", &CanvasItem::draw_line, 1.0f, false);
    ClassDB::bind_method("draw_polyline", &CanvasItem::draw_polyline, 1.0f, false);
    ClassDB::bind_method("draw_polyline_colors", &CanvasItem::draw_polyline_colors, 1.0f, false);
    ClassDB::bind_method("draw_arc", &CanvasItem::draw_arc, 1.0f, false);
    ClassDB::bind_method("draw_multiline", &CanvasItem::draw_multiline, 1.0f, false);
    ClassDB::bind_method("draw_multiline_colors", &CanvasItem::draw_multiline_colors, 1.0f, false);
    ClassDB::bind_method("draw_rect", &CanvasItem::draw_rect, true, 1.0f, false);
    ClassDB::bind_method("draw_circle", &CanvasItem::draw_circle);
    ClassDB::bind_method("draw_texture", &CanvasItem::draw_texture, Color(1, 1, 1, 1), Variant());
    ClassDB::bind_method("draw_texture_rect", &CanvasItem::draw_texture_rect, Color(1, 1, 1, 1), false, Variant());
    ClassDB::bind_method("draw_texture_rect_region", &CanvasItem::draw_texture_rect_region, Color(1, 1, 1, 1), false,
                         Variant(), true);
    ClassDB::bind_method("draw_style_box", &CanvasItem::draw_style_box);
    ClassDB::bind_method("draw_primitive", &CanvasItem::draw_primitive, Variant(), 1.0f, Variant());
    ClassDB::bind_method("draw_polygon", &CanvasItem::draw_polygon, PoolVector2Array(), Variant(), Variant(), false);
    ClassDB::bind_method("draw_colored_polygon", &CanvasItem::draw_colored_polygon, PoolVector2Array(), Variant(),
                         Variant(), false);
    ClassDB::bind_method("draw_string", &CanvasItem::draw_string, Color(1, 1, 1, 1), -1);
    ClassDB::bind_method("draw_char", &CanvasItem::draw_char, Color(1, 1, 1, 1));
    ClassDB::bind_method("draw_mesh", &CanvasItem::draw_mesh, Variant((Object*)nullptr), Transform2D(),
                         Color(1, 1, 1, 1));
    ClassDB::bind_method("draw_multimesh", &CanvasItem::draw_multimesh, Variant((Object*)nullptr));
    ClassDB::bind_method("draw_set_transform", &CanvasItem::draw_set_transform);
    ClassDB::bind_method("draw_set_transform_matrix", &CanvasItem::draw_set_transform_matrix);

    ClassDB::bind_method("get_transform", &CanvasItem::get_transform);
    ClassDB::bind_method("get_global_transform", &CanvasItem::get_global_transform);
    ClassDB::bind_method("get_global_transform_with_canvas", &CanvasItem::get_global_transform_with_canvas);
    ClassDB::bind_method("get_viewport_transform", &CanvasItem::get_viewport_transform);
    ClassDB::bind_method("get_viewport_rect", &CanvasItem::get_viewport_rect);
    ClassDB::bind_method("get_canvas_transform", &CanvasItem::get_canvas_transform);
    ClassDB::bind_method("get_local_mouse_position", &CanvasItem::get_local_mouse_position);
    ClassDB::bind_method("get_global_mouse_position", &CanvasItem::get_global_mouse_position);
    ClassDB::bind_method("get_canvas", &CanvasItem::get_canvas);
    ClassDB::bind_method("get_world_2d", &CanvasItem::get_world_2d);
    ClassDB::bind_method("set_material", &CanvasItem::set_material);
    ClassDB::bind_method("get_material", &CanvasItem::get_material);
    ClassDB::bind_method("set_use_parent_material", &CanvasItem::set_use_parent_material);
    ClassDB::bind_method("get_use_parent_material", &CanvasItem::get_use_parent_material);
    ClassDB::bind_method("set_notify_local_transform", &CanvasItem::set_notify_local_transform);
    ClassDB::bind_method("is_local_transform_notification_enabled",
                         &CanvasItem::is_local_transform_notification_enabled);
    ClassDB::bind_method("set_notify_transform", &CanvasItem::set_notify_transform);
    ClassDB::bind_method("is_transform_notification_enabled", &CanvasItem::is_transform_notification_enabled);
    ClassDB::bind_method("force_update_transform", &CanvasItem::force_update_transform);
    ClassDB::bind_method("make_canvas_position_local", &CanvasItem::make_canvas_position_local);
    ClassDB::bind_method("make_input_local", &CanvasItem::make_input_local);

    const StringName cls = "CanvasItem";
    ClassDB::add_property_group(cls, "Visibility", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
    ClassDB::add_property(cls, PropertyInfo(Variant::COLOR, "modulate"), "set_modulate", "get_modulate");
    ClassDB::add_property(cls, PropertyInfo(Variant::COLOR, "self_modulate"), "set_self_modulate",
                          "get_self_modulate");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "show_behind_parent"), "set_draw_behind_parent",
                          "is_draw_behind_parent_enabled");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "show_on_top", PROPERTY_HINT_NONE, "", 0), "_set_on_top",
                          "_is_on_top");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "light_mask", PROPERTY_HINT_LAYERS_2D_RENDER),
                          "set_light_mask", "get_light_mask");
    ClassDB::add_property_group(cls, "Material", "");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::OBJECT, "material", PROPERTY_HINT_RESOURCE_TYPE,
                                       "ShaderMaterial,CanvasItemMaterial"),
                          "set_material", "get_material");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_parent_material"), "set_use_parent_material",
                          "get_use_parent_material");

    ClassDB::add_signal(cls, MethodInfo("draw"));
    ClassDB::add_signal(cls, MethodInfo("visibility_changed"));
    ClassDB::add_signal(cls, MethodInfo("hide"));
    ClassDB::add_signal(cls, MethodInfo("item_rect_changed"));

    BIND_CONSTANT(BLEND_MODE_MIX);
    BIND_CONSTANT(BLEND_MODE_ADD);
    BIND_CONSTANT(BLEND_MODE_SUB);
    BIND_CONSTANT(BLEND_MODE_MUL);
    BIND_CONSTANT(BLEND_MODE_PREMULT_ALPHA);
    BIND_CONSTANT(BLEND_MODE_DISABLED);
    BIND_CONSTANT(NOTIFICATION_TRANSFORM_CHANGED);
    BIND_CONSTANT(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
    BIND_CONSTANT(NOTIFICATION_DRAW);
    BIND_CONSTANT(NOTIFICATION_VISIBILITY_CHANGED);
    BIND_CONSTANT(NOTIFICATION_ENTER_CANVAS);
    BIND_CONSTANT(NOTIFICATION_EXIT_CANVAS);
}
