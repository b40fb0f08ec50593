#pragma once

// The GL 3.3 2D renderer: draws the canvas items the canvas front end hands
// over per z level. Items are drawn one at a time, each with its clip,
// blending, transform and modulate, command by command. Joining items into
// vertex batches, canvas lights and materials grow here later.

#include "drivers/gles3/rasterizer_canvas_base_gles3.h"

class RasterizerCanvasGLES3 : public RasterizerCanvasBaseGLES3 {
public:
    // Per-group drawing state: what was set up for the previous item.
    struct RenderItemState {
        Item* clip_owner = nullptr;
        int blend_mode = -1;
        Color group_modulate;
        Transform2D group_transform;
        int group_z = 0;
    };

    void canvas_render_items(Item* p_item_list, int p_z, const Color& p_modulate, Light* p_light,
                             const Transform2D& p_base_transform) override;

    void _legacy_canvas_render_item(Item* p_item, RenderItemState& r_state);
    // Draws the commands [p_first, p_first + p_count) of an item. The clip
    // item is what a clip-ignore command re-applies; r_reclip tells the
    // caller that a command left the clip off.
    void render_commands(Item* p_item, int p_first, int p_count, Item* p_current_clip, bool& r_reclip);

private:
    void _apply_clip(Item* p_clip_owner);
    void _draw_line(const Item::CommandLine* p_line);
    void _draw_polyline(const Item::CommandPolyLine* p_polyline);
    void _draw_rect(const Item::CommandRect* p_rect);
    void _draw_ninepatch(const Item::CommandNinePatch* p_np);
    void _draw_primitive(const Item::CommandPrimitive* p_primitive);
    void _draw_polygon_command(const Item::CommandPolygon* p_polygon);
    void _draw_circle(const Item::CommandCircle* p_circle);
};
