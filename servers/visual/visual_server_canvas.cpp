#include "servers/visual/visual_server_canvas.h"

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "servers/visual/visual_server_globals.h"

VisualServerCanvas::VisualServerCanvas() {
    z_list = memnew_arr(RasterizerCanvas::Item*, Z_RANGE);
    z_last_list = memnew_arr(RasterizerCanvas::Item*, Z_RANGE);
    layer_z_list = memnew_arr(RasterizerCanvas::Item*, Z_RANGE);
    layer_z_last_list = memnew_arr(RasterizerCanvas::Item*, Z_RANGE);
}

VisualServerCanvas::~VisualServerCanvas() {
    memdelete_arr(z_list);
    memdelete_arr(z_last_list);
    memdelete_arr(layer_z_list);
    memdelete_arr(layer_z_last_list);
}

RID VisualServerCanvas::canvas_create() {
    return canvas_owner.make_rid(memnew(Canvas));
}

void VisualServerCanvas::canvas_set_item_mirroring(RID p_canvas, RID p_item, const Point2& p_mirroring) {
    Canvas* canvas = canvas_owner.getornull(p_canvas);
    ERR_FAIL_COND(!canvas);
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    int idx = canvas->find_item(canvas_item);
    ERR_FAIL_COND(idx == -1);
    canvas->child_items.writer[idx].mirror = p_mirroring;
}

void VisualServerCanvas::canvas_set_modulate(RID p_canvas, const Color& p_color) {
    Canvas* canvas = canvas_owner.getornull(p_canvas);
    ERR_FAIL_COND(!canvas);
    canvas->modulate = p_color;
}

void VisualServerCanvas::canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) {
    Canvas* canvas = canvas_owner.getornull(p_canvas);
    ERR_FAIL_COND(!canvas);
    canvas->parent = p_parent;
    canvas->parent_scale = p_scale;
}

RID VisualServerCanvas::canvas_item_create() {
    return canvas_item_owner.make_rid(memnew(Item));
}

void VisualServerCanvas::_mark_ysort_dirty(Item* p_item) {
    while (p_item) {
        p_item->ysort_count = -1;
        Item* parent = canvas_item_owner.getornull(p_item->parent);
        p_item = parent && parent->sort_children_by_y ? parent : nullptr;
    }
}

void VisualServerCanvas::_detach_item(Item* p_item) {
    if (!p_item->parent.is_valid()) return;
    if (Canvas* canvas = canvas_owner.getornull(p_item->parent)) {
        canvas->erase_item(p_item);
    } else if (Item* parent = canvas_item_owner.getornull(p_item->parent)) {
        parent->children.erase(p_item);
        if (parent->sort_children_by_y) _mark_ysort_dirty(parent);
    }
    p_item->parent = RID();
}

// True when p_candidate is the item itself or hangs somewhere below it: such
// a parent would close a loop that the walk would follow forever.
bool VisualServerCanvas::_is_ancestor_or_self(Item* p_item, RID p_candidate) const {
    Item* node = canvas_item_owner.getornull(p_candidate);
    while (node) {
        if (node == p_item) return true;
        node = canvas_item_owner.getornull(node->parent);
    }
    return false;
}

void VisualServerCanvas::canvas_item_set_parent(RID p_item, RID p_parent) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    _detach_item(canvas_item);
    if (!p_parent.is_valid()) return;
    if (Canvas* canvas = canvas_owner.getornull(p_parent)) {
        Canvas::ChildItem child;
        child.item = canvas_item;
        canvas->child_items.push_back(child);
        canvas->children_order_dirty = true;
    } else if (Item* parent = canvas_item_owner.getornull(p_parent); parent && !_is_ancestor_or_self(canvas_item, p_parent)) {
        parent->children.push_back(canvas_item);
        parent->children_order_dirty = true;
        if (parent->sort_children_by_y) _mark_ysort_dirty(parent);
    } else {
        ERR_FAIL_MSG("Invalid parent.");
    }
    canvas_item->parent = p_parent;
}

void VisualServerCanvas::canvas_item_set_visible(RID p_item, bool p_visible) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_item->visible = p_visible;
    _mark_ysort_dirty(canvas_item);
}

void VisualServerCanvas::canvas_item_set_sort_children_by_y(RID p_item, bool p_enable) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_item->sort_children_by_y = p_enable;
    _mark_ysort_dirty(canvas_item);
}

#define CANVAS_ITEM_STORE(m_name, m_type, m_field)                \
    void VisualServerCanvas::m_name(RID p_item, m_type p_value) { \
        Item* canvas_item = canvas_item_owner.getornull(p_item);  \
        ERR_FAIL_COND(!canvas_item);                              \
        canvas_item->m_field = p_value;                           \
    }

CANVAS_ITEM_STORE(canvas_item_set_light_mask, int, light_mask)
CANVAS_ITEM_STORE(canvas_item_set_transform, const Transform2D&, xform)
CANVAS_ITEM_STORE(canvas_item_set_clip, bool, clip)
CANVAS_ITEM_STORE(canvas_item_set_distance_field_mode, bool, distance_field)
CANVAS_ITEM_STORE(canvas_item_set_modulate, const Color&, modulate)
CANVAS_ITEM_STORE(canvas_item_set_self_modulate, const Color&, self_modulate)
CANVAS_ITEM_STORE(canvas_item_set_draw_behind_parent, bool, behind)
CANVAS_ITEM_STORE(canvas_item_set_update_when_visible, bool, update_when_visible)
CANVAS_ITEM_STORE(canvas_item_set_z_as_relative_to_parent, bool, z_relative)
CANVAS_ITEM_STORE(canvas_item_attach_skeleton, RID, skeleton)
CANVAS_ITEM_STORE(canvas_item_set_material, RID, material)
CANVAS_ITEM_STORE(canvas_item_set_use_parent_material, bool, use_parent_material)

#undef CANVAS_ITEM_STORE

void VisualServerCanvas::canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2& p_rect) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_item->custom_rect = p_custom_rect;
    canvas_item->rect = p_rect;
}

void VisualServerCanvas::canvas_item_set_z_index(RID p_item, int p_z) {
    ERR_FAIL_COND(p_z < VisualServer::CANVAS_ITEM_Z_MIN || p_z > VisualServer::CANVAS_ITEM_Z_MAX);
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_item->z_index = p_z;
}

void VisualServerCanvas::canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2& p_rect) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    if (!p_enable) {
        if (canvas_item->copy_back_buffer) {
            memdelete(canvas_item->copy_back_buffer);
            canvas_item->copy_back_buffer = nullptr;
        }
        return;
    }
    if (!canvas_item->copy_back_buffer) canvas_item->copy_back_buffer = memnew(RasterizerCanvas::Item::CopyBackBuffer);
    canvas_item->copy_back_buffer->rect = p_rect;
    canvas_item->copy_back_buffer->full = p_rect == Rect2();
}

void VisualServerCanvas::canvas_item_clear(RID p_item) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_item->clear();
}

void VisualServerCanvas::canvas_item_set_draw_index(RID p_item, int p_index) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_item->draw_index = p_index;
    if (Item* parent = canvas_item_owner.getornull(canvas_item->parent)) {
        parent->children_order_dirty = true;
    } else if (Canvas* canvas = canvas_owner.getornull(canvas_item->parent)) {
        canvas->children_order_dirty = true;
    }
}

bool VisualServerCanvas::free(RID p_rid) {
    if (Canvas* canvas = canvas_owner.getornull(p_rid)) {
        while (canvas->viewports.front()) {
            RID vp_rid = canvas->viewports.front()->get();
            VisualServerViewport::Viewport* vp = VSG::viewport->viewport_owner.getornull(vp_rid);
            ERR_FAIL_COND_V(!vp, true);
            auto* E = vp->canvas_map.find(p_rid);
            ERR_FAIL_COND_V(!E, true);
            vp->canvas_map.erase(p_rid);
            canvas->viewports.erase(vp_rid);
        }
        for (int i = 0; i < canvas->child_items.size(); i++) canvas->child_items[i].item->parent = RID();
        for (auto* E = canvas->lights.front(); E; E = E->next()) E->get()->canvas = RID();
        for (auto* E = canvas->occluders.front(); E; E = E->next()) E->get()->canvas = RID();
        canvas_owner.free(p_rid);
        memdelete(canvas);
        return true;
    }
    if (Item* canvas_item = canvas_item_owner.getornull(p_rid)) {
        _detach_item(canvas_item);
        for (int i = 0; i < canvas_item->children.size(); i++) canvas_item->children[i]->parent = RID();
        canvas_item_owner.free(p_rid);
        memdelete(canvas_item);
        return true;
    }
    if (RasterizerCanvas::Light* light = canvas_light_owner.getornull(p_rid)) {
        if (Canvas* canvas = canvas_owner.getornull(light->canvas)) canvas->lights.erase(light);
        if (light->shadow_buffer.is_valid()) VSG::storage->free(light->shadow_buffer);
        VSG::canvas_render->light_internal_free(light->light_internal);
        canvas_light_owner.free(p_rid);
        memdelete(light);
        return true;
    }
    if (RasterizerCanvas::LightOccluderInstance* occluder = canvas_light_occluder_owner.getornull(p_rid)) {
        if (LightOccluderPolygon* polygon = canvas_light_occluder_polygon_owner.getornull(occluder->polygon))
            polygon->owners.erase(occluder);
        if (Canvas* canvas = canvas_owner.getornull(occluder->canvas)) canvas->occluders.erase(occluder);
        canvas_light_occluder_owner.free(p_rid);
        memdelete(occluder);
        return true;
    }
    if (LightOccluderPolygon* polygon = canvas_light_occluder_polygon_owner.getornull(p_rid)) {
        VSG::storage->free(polygon->occluder);
        while (polygon->owners.front()) {
            RasterizerCanvas::LightOccluderInstance* owner = polygon->owners.front()->get();
            owner->polygon = RID();
            owner->polygon_buffer = RID();
            polygon->owners.erase(owner);
        }
        canvas_light_occluder_polygon_owner.free(p_rid);
        memdelete(polygon);
        return true;
    }
    return false;
}
