#pragma once

// The 2D renderer's interface with the records it draws from: canvas items
// with their draw commands, 2D lights and light occluders. The canvas server
// builds and fills the records; the viewport drawing and the canvas walk
// write their per-frame fields; a renderer reads them.

#include "core/color.h"
#include "core/math/camera_matrix.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/rid.h"
#include "core/vector.h"

class RasterizerCanvas {
public:
    enum CanvasRectFlags {
        CANVAS_RECT_REGION = 1,
        CANVAS_RECT_TILE = 2,
        CANVAS_RECT_FLIP_H = 4,
        CANVAS_RECT_FLIP_V = 8,
        CANVAS_RECT_TRANSPOSE = 16,
        CANVAS_RECT_CLIP_UV = 32,
    };

    struct Light : public RID_Data {
        bool enabled = true;
        Color color = Color(1, 1, 1, 1);
        Transform2D xform;
        float height = 0;
        float energy = 1;
        float scale = 1;
        int z_min = -1024;
        int z_max = 1024;
        int layer_min = 0;
        int layer_max = 0;
        int item_mask = 1;
        int item_shadow_mask = 1;
        int mode = 0; // VisualServer::CanvasLightMode
        RID texture;
        Vector2 texture_offset;
        RID canvas;
        RID shadow_buffer;
        int shadow_buffer_size = 2048;
        float shadow_gradient_length = 0;
        int shadow_filter = 0; // VisualServer::CanvasLightShadowFilter
        Color shadow_color = Color(0, 0, 0, 0);
        float shadow_smooth = 0;

        // Working fields of each frame's viewport drawing.
        void* texture_cache = nullptr;
        Rect2 rect_cache;
        Transform2D xform_cache;
        float radius_cache = 0;
        CameraMatrix shadow_matrix_cache;
        Transform2D light_shader_xform;
        Vector2 light_shader_pos;
        Light* shadows_next_ptr = nullptr;
        Light* filter_next_ptr = nullptr;
        Light* next_ptr = nullptr;
        Light* mask_next_ptr = nullptr;

        RID light_internal;
    };

    struct Item : public RID_Data {
        struct Command {
            enum Type {
                TYPE_LINE,
                TYPE_POLYLINE,
                TYPE_RECT,
                TYPE_NINEPATCH,
                TYPE_PRIMITIVE,
                TYPE_POLYGON,
                TYPE_MESH,
                TYPE_MULTIMESH,
                TYPE_PARTICLES,
                TYPE_CIRCLE,
                TYPE_TRANSFORM,
                TYPE_CLIP_IGNORE,
            };
            int type;
            explicit Command(int p_type) : type(p_type) {}
            virtual ~Command() = default;
        };

        struct CommandLine : public Command {
            Point2 from, to;
            Color color;
            float width = 1;
            bool antialiased = false;
            CommandLine() : Command(TYPE_LINE) {}
        };
        struct CommandPolyLine : public Command {
            bool antialiased = false;
            bool multiline = false;
            Vector<Point2> triangles;
            Vector<Color> triangle_colors;
            Vector<Point2> lines;
            Vector<Color> line_colors;
            CommandPolyLine() : Command(TYPE_POLYLINE) {}
        };
        struct CommandRect : public Command {
            Rect2 rect;
            RID texture;
            RID normal_map;
            Color modulate;
            Rect2 source;
            uint8_t flags = 0;
            CommandRect() : Command(TYPE_RECT) {}
        };
        struct CommandNinePatch : public Command {
            Rect2 rect;
            Rect2 source;
            RID texture;
            RID normal_map;
            float margin[4] = {0, 0, 0, 0};
            bool draw_center = true;
            Color color;
            int axis_x = 0;
            int axis_y = 0;
            CommandNinePatch() : Command(TYPE_NINEPATCH) {}
        };
        struct CommandPrimitive : public Command {
            Vector<Point2> points;
            Vector<Point2> uvs;
            Vector<Color> colors;
            RID texture;
            RID normal_map;
            float width = 1;
            CommandPrimitive() : Command(TYPE_PRIMITIVE) {}
        };
        struct CommandPolygon : public Command {
            Vector<int> indices;
            Vector<Point2> points;
            Vector<Point2> uvs;
            Vector<Color> colors;
            Vector<int> bones;
            Vector<float> weights;
            RID texture;
            RID normal_map;
            int count = 0;
            bool antialiased = false;
            bool antialiasing_use_indices = false;
            CommandPolygon() : Command(TYPE_POLYGON) {}
        };
        struct CommandMesh : public Command {
            RID mesh;
            RID texture;
            RID normal_map;
            Transform2D transform;
            Color modulate;
            CommandMesh() : Command(TYPE_MESH) {}
        };
        struct CommandMultiMesh : public Command {
            RID multimesh;
            RID texture;
            RID normal_map;
            CommandMultiMesh() : Command(TYPE_MULTIMESH) {}
        };
        struct CommandParticles : public Command {
            RID particles;
            RID texture;
            RID normal_map;
            CommandParticles() : Command(TYPE_PARTICLES) {}
        };
        struct CommandCircle : public Command {
            Point2 pos;
            float radius = 0;
            Color color;
            CommandCircle() : Command(TYPE_CIRCLE) {}
        };
        struct CommandTransform : public Command {
            Transform2D xform;
            CommandTransform() : Command(TYPE_TRANSFORM) {}
        };
        struct CommandClipIgnore : public Command {
            bool ignore = false;
            CommandClipIgnore() : Command(TYPE_CLIP_IGNORE) {}
        };

        struct CopyBackBuffer {
            Rect2 rect;
            Rect2 screen_rect;
            bool full = false;
        };

        Transform2D xform;
        bool clip : 1;
        bool visible : 1;
        bool behind : 1;
        bool update_when_visible : 1;
        bool distance_field : 1;
        bool light_masked : 1;
        bool custom_rect : 1;
        mutable bool rect_dirty : 1;

        Vector<Command*> commands;
        mutable Rect2 rect;
        RID material;
        RID skeleton;
        int light_mask = 1;
        mutable uint32_t skeleton_revision = 0;

        Item* next = nullptr;
        CopyBackBuffer* copy_back_buffer = nullptr;
        Color final_modulate = Color(1, 1, 1, 1);
        Transform2D final_transform;
        Rect2 final_clip_rect;
        Item* final_clip_owner = nullptr;
        Item* material_owner = nullptr;
        void* vp_render = nullptr; // a renderer-side viewport record; nothing here sets it
        Rect2 global_rect_cache;

        // The bounds in local space, recomputed when stale.
        const Rect2& get_rect() const {
            if (custom_rect || (!rect_dirty && !update_when_visible && !skeleton.is_valid())) return rect;
            return _get_rect_refreshed();
        }
        const Rect2& _get_rect_refreshed() const;
        // Deletes every command; turns clip and light_masked off and marks
        // the bounds stale.
        void clear();

        Item()
            : clip(false), visible(true), behind(false), update_when_visible(false), distance_field(false),
              light_masked(false), custom_rect(false), rect_dirty(true) {}
        ~Item() override;
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
    };

    struct LightOccluderInstance : public RID_Data {
        bool enabled = true;
        RID canvas;
        RID polygon;
        RID polygon_buffer;
        Rect2 aabb_cache;
        Transform2D xform;
        Transform2D xform_cache;
        int light_mask = 1;
        int cull_cache = 0; // VisualServer::CanvasOccluderPolygonCullMode
        LightOccluderInstance* next = nullptr;
    };

    virtual RID light_internal_create() = 0;
    virtual void light_internal_update(RID p_rid, Light* p_light) = 0;
    virtual void light_internal_free(RID p_rid) = 0;

    virtual void canvas_begin() = 0;
    virtual void canvas_end() = 0;
    virtual void canvas_render_items_begin(const Color& p_modulate, Light* p_light, const Transform2D& p_base_transform) {
        (void)p_modulate;
        (void)p_light;
        (void)p_base_transform;
    }
    virtual void canvas_render_items_end() {}
    virtual void canvas_render_items(Item* p_item_list, int p_z, const Color& p_modulate, Light* p_light,
                                     const Transform2D& p_base_transform) = 0;
    virtual void canvas_debug_viewport_shadows(Light* p_lights_with_shadow) = 0;
    virtual void canvas_light_shadow_buffer_update(RID p_buffer, const Transform2D& p_light_xform, int p_light_mask,
                                                   float p_near, float p_far, LightOccluderInstance* p_occluders,
                                                   CameraMatrix* p_xform_cache) = 0;
    virtual void reset_canvas() = 0;
    virtual void draw_window_margins(int* p_margins, RID* p_margin_textures) = 0;

    virtual ~RasterizerCanvas() = default;
};

// The axis-aligned bounds of a rectangle under a transform: its placed
// corner grown by the transformed width axis, height axis and both.
inline Rect2 rasterizer_xform_rect(const Transform2D& p_xform, const Rect2& p_rect) {
    Vector2 x = p_xform.elements[0] * p_rect.size.x;
    Vector2 y = p_xform.elements[1] * p_rect.size.y;
    Vector2 pos = p_xform.xform(p_rect.position);
    Rect2 r(pos, Vector2());
    r = r.expand(pos + x);
    r = r.expand(pos + y);
    r = r.expand(pos + x + y);
    return r;
}
