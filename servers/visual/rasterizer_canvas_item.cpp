#include "core/os/memory.h"
#include "servers/visual/rasterizer.h"

namespace {

Rect2 canvas_item_points_bounds(const Vector<Point2>& p_points) {
    if (p_points.empty()) return Rect2();
    Rect2 r(p_points[0], Vector2());
    for (int i = 1; i < p_points.size(); i++) r = r.expand(p_points[i]);
    return r;
}

// Bounds of a skinned polygon: every bone's rectangle of the points it
// weighs, placed by the bone's transform. Influences naming a bone the
// skeleton does not have are skipped.
Rect2 canvas_item_skeleton_bounds(const RasterizerCanvas::Item::CommandPolygon* p_polygon, RID p_skeleton) {
    RasterizerStorage* storage = RasterizerStorage::base_singleton;
    int bone_count = storage ? storage->skeleton_get_bone_count(p_skeleton) : 0;
    if (bone_count <= 0) return Rect2();
    Vector<Rect2> bone_rects;
    bone_rects.resize(bone_count);
    Rect2* rects = bone_rects.ptrw();
    for (int i = 0; i < bone_count; i++) rects[i] = Rect2(0, 0, -1, -1);
    int point_count = p_polygon->points.size();
    const int* bones = p_polygon->bones.ptr();
    const float* weights = p_polygon->weights.ptr();
    for (int j = 0; j < point_count; j++) {
        Point2 p = p_polygon->points[j];
        for (int k = 0; k < 4; k++) {
            int b = bones[j * 4 + k];
            if (weights[j * 4 + k] == 0) continue;
            if (b < 0 || b >= bone_count) continue;
            if (rects[b].size.x < 0) {
                rects[b] = Rect2(p, Vector2(0.00001f, 0.00001f));
            } else {
                rects[b] = rects[b].expand(p);
            }
        }
    }
    Rect2 result;
    for (int i = 0; i < bone_count; i++) {
        Rect2 placed = rasterizer_xform_rect(storage->skeleton_bone_get_transform_2d(p_skeleton, i), rects[i]);
        result = i == 0 ? placed : result.merge(placed);
    }
    return result;
}

Rect2 canvas_item_command_rect(const RasterizerCanvas::Item::Command* p_command, RID p_skeleton) {
    using Item = RasterizerCanvas::Item;
    RasterizerStorage* storage = RasterizerStorage::base_singleton;
    switch (p_command->type) {
        case Item::Command::TYPE_LINE: {
            const auto* line = static_cast<const Item::CommandLine*>(p_command);
            return Rect2(line->from, Vector2()).expand(line->to);
        }
        case Item::Command::TYPE_POLYLINE: {
            const auto* pline = static_cast<const Item::CommandPolyLine*>(p_command);
            if (!pline->triangles.empty()) return canvas_item_points_bounds(pline->triangles);
            return canvas_item_points_bounds(pline->lines);
        }
        case Item::Command::TYPE_RECT:
            return static_cast<const Item::CommandRect*>(p_command)->rect;
        case Item::Command::TYPE_NINEPATCH:
            return static_cast<const Item::CommandNinePatch*>(p_command)->rect;
        case Item::Command::TYPE_PRIMITIVE:
            return canvas_item_points_bounds(static_cast<const Item::CommandPrimitive*>(p_command)->points);
        case Item::Command::TYPE_POLYGON: {
            const auto* polygon = static_cast<const Item::CommandPolygon*>(p_command);
            Rect2 r = canvas_item_points_bounds(polygon->points);
            if (p_skeleton.is_valid()) {
                int l = polygon->points.size();
                if (l > 0 && polygon->bones.size() == l * 4 && polygon->weights.size() == polygon->bones.size())
                    r = r.merge(canvas_item_skeleton_bounds(polygon, p_skeleton));
            }
            return r;
        }
        case Item::Command::TYPE_MESH:
            return storage ? storage->mesh_get_aabb_2d(static_cast<const Item::CommandMesh*>(p_command)->mesh, RID())
                           : Rect2();
        case Item::Command::TYPE_MULTIMESH:
            return storage ? storage->multimesh_get_aabb_2d(
                                 static_cast<const Item::CommandMultiMesh*>(p_command)->multimesh)
                           : Rect2();
        case Item::Command::TYPE_PARTICLES: {
            RID particles = static_cast<const Item::CommandParticles*>(p_command)->particles;
            if (storage && storage->particles_exists(particles)) return storage->particles_get_aabb_2d(particles);
            return Rect2();
        }
        case Item::Command::TYPE_CIRCLE: {
            const auto* circle = static_cast<const Item::CommandCircle*>(p_command);
            return Rect2(circle->pos - Vector2(circle->radius, circle->radius),
                         Vector2(circle->radius * 2, circle->radius * 2));
        }
        default:
            return Rect2();
    }
}

} // namespace

const Rect2& RasterizerCanvas::Item::_get_rect_refreshed() const {
    if (custom_rect) return rect;
    if (!rect_dirty && !update_when_visible) {
        if (!skeleton.is_valid()) return rect;
        RasterizerStorage* storage = RasterizerStorage::base_singleton;
        uint32_t revision = storage ? storage->skeleton_get_revision(skeleton) : 0;
        if (revision == skeleton_revision) return rect;
        skeleton_revision = revision;
    }
    if (commands.empty()) {
        rect = Rect2();
        rect_dirty = false;
        return rect;
    }
    Transform2D xf;
    bool found_xform = false;
    bool first = true;
    for (int i = 0; i < commands.size(); i++) {
        const Command* c = commands[i];
        if (c->type == Command::TYPE_TRANSFORM) {
            xf = static_cast<const CommandTransform*>(c)->xform;
            found_xform = true;
            continue;
        }
        Rect2 r = canvas_item_command_rect(c, skeleton);
        if (found_xform) r = rasterizer_xform_rect(xf, r);
        rect = first ? r : rect.merge(r);
        first = false;
    }
    rect_dirty = false;
    return rect;
}

void RasterizerCanvas::Item::clear() {
    for (int i = 0; i < commands.size(); i++) memdelete(commands[i]);
    commands.clear();
    clip = false;
    light_masked = false;
    rect_dirty = true;
    final_clip_owner = nullptr;
    material_owner = nullptr;
}

RasterizerCanvas::Item::~Item() {
    clear();
    if (copy_back_buffer) memdelete(copy_back_buffer);
}
