// The walk that turns one canvas layer into draw lists, one per z level,
// and hands them to the canvas renderer in ascending z.

#include <cmath>
#include <cstring>

#include "core/math/math_funcs.h"
#include "core/sort_array.h"
#include "servers/visual/visual_server_canvas.h"
#include "servers/visual/visual_server_globals.h"
#include "servers/visual/visual_server_raster.h"

namespace {

// Overlap in which rectangles that only touch still count.
bool canvas_render_rects_touch(const Rect2& p_a, const Rect2& p_b) {
    if (p_a.position.x > p_b.position.x + p_b.size.x) return false;
    if (p_a.position.x + p_a.size.x < p_b.position.x) return false;
    if (p_a.position.y > p_b.position.y + p_b.size.y) return false;
    if (p_a.position.y + p_a.size.y < p_b.position.y) return false;
    return true;
}

// Items live apart from each other; asking for the next sibling's record
// while the current one is walked hides most of the memory latency.
inline void canvas_render_prefetch(const void* p_item) {
    const char* bytes = static_cast<const char*>(p_item);
    for (size_t offset = 0; offset < sizeof(VisualServerCanvas::Item); offset += 64) __builtin_prefetch(bytes + offset, 1);
}
// How many siblings ahead the walk asks for records.
constexpr int CANVAS_RENDER_PREFETCH_AHEAD = 6;

// The product of two transforms, the right one applied first: the same
// operations as Transform2D's product, kept inline for the walk.
inline Transform2D canvas_render_mul(const Transform2D& p_a, const Transform2D& p_b) {
    Transform2D r;
    r.elements[2] = p_a.xform(p_b.elements[2]);
    r.elements[0] = p_a.basis_xform(p_b.elements[0]);
    r.elements[1] = p_a.basis_xform(p_b.elements[1]);
    return r;
}

constexpr int CANVAS_RENDER_Z_RANGE = VisualServer::CANVAS_ITEM_Z_MAX - VisualServer::CANVAS_ITEM_Z_MIN + 1;

void canvas_render_clear_lists(RasterizerCanvas::Item** p_heads, RasterizerCanvas::Item** p_tails) {
    memset(p_heads, 0, sizeof(RasterizerCanvas::Item*) * CANVAS_RENDER_Z_RANGE);
    memset(p_tails, 0, sizeof(RasterizerCanvas::Item*) * CANVAS_RENDER_Z_RANGE);
}

} // namespace

namespace {

// Of two y-sorted entries the one with the smaller y comes first; y values
// within 0.00001 (or that fraction of the first) keep their collection order.
inline bool canvas_render_ysort_before(float p, int p_index, float q, int q_index) {
    bool approx = p == q || Math::abs(p - q) < MAX(0.00001f, 0.00001f * Math::abs(p));
    if (approx) return p_index < q_index;
    return p < q;
}

} // namespace

bool VisualServerCanvas::ItemPtrSort::operator()(const Item* p_left, const Item* p_right) const {
    return canvas_render_ysort_before(p_left->ysort_pos.y, p_left->ysort_index, p_right->ysort_pos.y,
                                      p_right->ysort_index);
}

bool VisualServerCanvas::YSortEntrySort::operator()(const YSortEntry& p_left, const YSortEntry& p_right) const {
    return canvas_render_ysort_before(p_left.y, p_left.index, p_right.y, p_right.index);
}

void VisualServerCanvas::_collect_ysort_children(Item* p_canvas_item, const Transform2D& p_transform,
                                                 Item* p_material_owner, const Color& p_modulate,
                                                 YSortEntry* r_items, int& r_index, int p_limit) {
    int child_count = p_canvas_item->children.size();
    Item* const* children = p_canvas_item->children.ptr();
    for (int i = 0; i < child_count; i++) {
        Item* child = children[i];
        if (i + CANVAS_RENDER_PREFETCH_AHEAD < child_count)
            canvas_render_prefetch(children[i + CANVAS_RENDER_PREFETCH_AHEAD]);
        if (!child->visible) continue;
        // The array is never written past its end, whatever the cached count said.
        if (r_items && r_index < p_limit) {
            child->ysort_modulate = p_modulate;
            child->ysort_xform = p_transform;
            child->material_owner = child->use_parent_material ? p_material_owner : nullptr;
            child->ysort_pos = p_transform.xform(child->xform.get_origin());
            child->ysort_index = r_index;
            r_items[r_index].y = child->ysort_pos.y;
            r_items[r_index].index = r_index;
            r_items[r_index].item = child;
        }
        r_index++;
        if (child->sort_children_by_y) {
            _collect_ysort_children(child, canvas_render_mul(p_transform, child->xform),
                                    child->use_parent_material ? p_material_owner : child,
                                    p_modulate * child->modulate, r_items, r_index, p_limit);
        }
    }
}

void VisualServerCanvas::_render_canvas_item(Item* p_canvas_item, const Transform2D& p_transform,
                                             const Rect2& p_clip_rect, const Color& p_modulate, int p_z,
                                             RasterizerCanvas::Item** p_z_list,
                                             RasterizerCanvas::Item** p_z_last_list, Item* p_canvas_clip,
                                             Item* p_material_owner) {
    Item* ci = p_canvas_item;
    if (!ci->visible) return;

    if (ci->children_order_dirty) {
        if (ci->children.size() > 1) ci->children.sort_custom<ItemIndexSort>();
        ci->children_order_dirty = false;
    }

    const Rect2& rect = ci->get_rect();
    Transform2D xform = canvas_render_mul(p_transform, ci->xform);
    Rect2 global_rect = rasterizer_xform_rect(xform, rect);
    global_rect.position += p_clip_rect.position;

    if (ci->use_parent_material && p_material_owner) {
        ci->material_owner = p_material_owner;
    } else {
        ci->material_owner = nullptr;
        p_material_owner = ci;
    }

    Color modulate = p_modulate * ci->modulate;
    if (double(modulate.a) < 0.007) return;

    if (ci->clip) {
        ci->final_clip_rect = p_canvas_clip ? p_canvas_clip->final_clip_rect.clip(global_rect) : global_rect;
        ci->final_clip_rect.position =
            Vector2(std::round(ci->final_clip_rect.position.x), std::round(ci->final_clip_rect.position.y));
        ci->final_clip_rect.size =
            Vector2(std::round(ci->final_clip_rect.size.x), std::round(ci->final_clip_rect.size.y));
        ci->final_clip_owner = ci;
    } else {
        ci->final_clip_owner = p_canvas_clip;
    }

    // The children to walk: the own list, or a slice of the y-sort scratch.
    int child_count = ci->children.size();
    int ysort_base = ysort_scratch_used;
    bool ysorted = ci->sort_children_by_y && child_count > 0;
    if (ysorted) {
        if (ci->ysort_count == -1) {
            ci->ysort_count = 0;
            _collect_ysort_children(ci, Transform2D(), p_material_owner, Color(1, 1, 1, 1), nullptr,
                                    ci->ysort_count, 0);
        }
        int wanted = ci->ysort_count;
        if (int(ysort_scratch.size()) < ysort_base + wanted) ysort_scratch.resize(ysort_base + wanted);
        int found = 0;
        _collect_ysort_children(ci, Transform2D(), p_material_owner, Color(1, 1, 1, 1),
                                ysort_scratch.ptr() + ysort_base, found, wanted);
        if (found != wanted) {
            // The cached count went stale: count again and collect into room that fits.
            ci->ysort_count = found;
            if (int(ysort_scratch.size()) < ysort_base + found) ysort_scratch.resize(ysort_base + found);
            int again = 0;
            _collect_ysort_children(ci, Transform2D(), p_material_owner, Color(1, 1, 1, 1),
                                    ysort_scratch.ptr() + ysort_base, again, found);
        }
        child_count = ci->ysort_count;
        SortArray<YSortEntry, YSortEntrySort> sorter;
        sorter.sort(ysort_scratch.ptr() + ysort_base, child_count);
        ysort_scratch_used = ysort_base + child_count;
    }

    int z;
    if (ci->z_relative) {
        z = CLAMP(p_z + ci->z_index, int(VisualServer::CANVAS_ITEM_Z_MIN), int(VisualServer::CANVAS_ITEM_Z_MAX));
    } else {
        z = ci->z_index;
    }

    auto walk_child = [&](Item* p_child) {
        if (ysorted) {
            if (p_child->sort_children_by_y) return;
            _render_canvas_item(p_child, canvas_render_mul(xform, p_child->ysort_xform), p_clip_rect, modulate * p_child->ysort_modulate,
                                z, p_z_list, p_z_last_list, static_cast<Item*>(ci->final_clip_owner), static_cast<Item*>(p_child->material_owner));
        } else {
            _render_canvas_item(p_child, xform, p_clip_rect, modulate, z, p_z_list, p_z_last_list,
                                static_cast<Item*>(ci->final_clip_owner), p_material_owner);
        }
    };
    auto child_at = [&](int p_index) -> Item* {
        return ysorted ? ysort_scratch[ysort_base + p_index].item : ci->children[p_index];
    };

    for (int i = 0; i < child_count; i++) {
        Item* child = child_at(i);
        if (i + CANVAS_RENDER_PREFETCH_AHEAD < child_count)
            canvas_render_prefetch(child_at(i + CANVAS_RENDER_PREFETCH_AHEAD));
        if (child->behind) walk_child(child);
    }

    if (ci->copy_back_buffer) {
        ci->copy_back_buffer->screen_rect = rasterizer_xform_rect(xform, ci->copy_back_buffer->rect).clip(p_clip_rect);
    }

    if (ci->update_when_visible) VisualServerRaster::changes[0]++;

    if ((!ci->commands.empty() && canvas_render_rects_touch(p_clip_rect, global_rect)) || ci->vp_render ||
        ci->copy_back_buffer) {
        ci->final_transform = xform;
        ci->final_modulate = ci->self_modulate * modulate;
        ci->global_rect_cache = global_rect;
        ci->global_rect_cache.position -= p_clip_rect.position;
        ci->light_masked = false;
        int zidx = z - VisualServer::CANVAS_ITEM_Z_MIN;
        if (p_z_last_list[zidx]) {
            p_z_last_list[zidx]->next = ci;
            p_z_last_list[zidx] = ci;
        } else {
            p_z_list[zidx] = ci;
            p_z_last_list[zidx] = ci;
        }
        ci->next = nullptr;
    }

    for (int i = 0; i < child_count; i++) {
        Item* child = child_at(i);
        if (i + 2 < child_count) canvas_render_prefetch(child_at(i + 2));
        if (!child->behind) walk_child(child);
    }

    if (ysorted) ysort_scratch_used = ysort_base;
}

void VisualServerCanvas::_light_mask_canvas_items(int p_z, RasterizerCanvas::Item* p_canvas_item,
                                                  RasterizerCanvas::Light* p_masked_lights, int p_canvas_layer_id) {
    for (RasterizerCanvas::Item* ci = p_canvas_item; ci; ci = ci->next) {
        for (RasterizerCanvas::Light* light = p_masked_lights; light; light = light->mask_next_ptr) {
            if (p_canvas_layer_id < light->layer_min || p_canvas_layer_id > light->layer_max) continue;
            if (!(ci->light_mask & light->item_mask)) continue;
            if (p_z < light->z_min || p_z > light->z_max) continue;
            if (ci->global_rect_cache.intersects_transformed(light->xform_cache, light->rect_cache))
                ci->light_masked = true;
        }
    }
}

void VisualServerCanvas::_render_canvas_item_tree(Item* p_canvas_item, const Transform2D& p_transform,
                                                  const Rect2& p_clip_rect, const Color& p_modulate,
                                                  RasterizerCanvas::Light* p_lights) {
    canvas_render_clear_lists(z_list, z_last_list);
    _render_canvas_item(p_canvas_item, p_transform, p_clip_rect, Color(1, 1, 1, 1), 0, z_list, z_last_list, nullptr,
                        nullptr);
    VSG::canvas_render->canvas_render_items_begin(p_modulate, p_lights, p_transform);
    for (int i = 0; i < Z_RANGE; i++) {
        if (!z_list[i]) continue;
        VSG::canvas_render->canvas_render_items(z_list[i], VisualServer::CANVAS_ITEM_Z_MIN + i, p_modulate, p_lights,
                                                p_transform);
    }
    VSG::canvas_render->canvas_render_items_end();
}

void VisualServerCanvas::render_canvas(Canvas* p_canvas, const Transform2D& p_transform,
                                       RasterizerCanvas::Light* p_lights, RasterizerCanvas::Light* p_masked_lights,
                                       const Rect2& p_clip_rect, int p_canvas_layer_id) {
    VSG::canvas_render->canvas_begin();

    if (p_canvas->children_order_dirty) {
        if (p_canvas->child_items.size() > 1) p_canvas->child_items.sort();
        p_canvas->children_order_dirty = false;
    }

    int count = p_canvas->child_items.size();
    const Canvas::ChildItem* entries = p_canvas->child_items.ptr();
    bool has_mirror = false;
    for (int i = 0; i < count; i++) {
        if (entries[i].mirror.x != 0 || entries[i].mirror.y != 0) {
            has_mirror = true;
            break;
        }
    }

    if (!has_mirror) {
        canvas_render_clear_lists(layer_z_list, layer_z_last_list);
        for (int i = 0; i < count; i++) {
            _render_canvas_item(entries[i].item, p_transform, p_clip_rect, Color(1, 1, 1, 1), 0, layer_z_list,
                                layer_z_last_list, nullptr, nullptr);
        }
        VSG::canvas_render->canvas_render_items_begin(p_canvas->modulate, p_lights, p_transform);
        for (int i = 0; i < Z_RANGE; i++) {
            if (!layer_z_list[i]) continue;
            int z = VisualServer::CANVAS_ITEM_Z_MIN + i;
            if (p_masked_lights) _light_mask_canvas_items(z, layer_z_list[i], p_masked_lights, p_canvas_layer_id);
            VSG::canvas_render->canvas_render_items(layer_z_list[i], z, p_canvas->modulate, p_lights, p_transform);
        }
        VSG::canvas_render->canvas_render_items_end();
    } else {
        for (int i = 0; i < count; i++) {
            const Canvas::ChildItem& ci = p_canvas->child_items[i];
            _render_canvas_item_tree(ci.item, p_transform, p_clip_rect, p_canvas->modulate, p_lights);
            if (ci.mirror.x != 0) {
                Transform2D xform2 = p_transform * Transform2D(0, Vector2(ci.mirror.x, 0));
                _render_canvas_item_tree(ci.item, xform2, p_clip_rect, p_canvas->modulate, p_lights);
            }
            if (ci.mirror.y != 0) {
                Transform2D xform2 = p_transform * Transform2D(0, Vector2(0, ci.mirror.y));
                _render_canvas_item_tree(ci.item, xform2, p_clip_rect, p_canvas->modulate, p_lights);
            }
            if (ci.mirror.y != 0 && ci.mirror.x != 0) {
                Transform2D xform2 = p_transform * Transform2D(0, ci.mirror);
                _render_canvas_item_tree(ci.item, xform2, p_clip_rect, p_canvas->modulate, p_lights);
            }
        }
    }

    VSG::canvas_render->canvas_end();
}
