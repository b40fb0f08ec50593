#include "scene/2d/canvas_item.h"

#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/resources/world_2d.h"
#include "servers/visual/visual_server.h"

namespace {

VisualServer* item_server() {
    return VisualServer::get_singleton();
}

} // namespace

CanvasItem* CanvasItem::current_item_drawn = nullptr;

CanvasItem::CanvasItem() : transform_change_link(this) {
    if (VisualServer* server = item_server()) canvas_item = server->canvas_item_create();
}

CanvasItem::~CanvasItem() {
    if (VisualServer* server = item_server(); server && canvas_item.is_valid()) server->free(canvas_item);
    // The children's entries go with the list; the children stay.
    if (child_items) memdelete(child_items);
    if (transform_change_link.is_listed() && get_tree()) get_tree()->get_transform_change_list().remove(&transform_change_link);
}

// --- Placement on the canvas -------------------------------------------------------------------

void CanvasItem::_queue_toplevel_raise() {
    get_tree()->call_group_flags(SceneTree::GROUP_CALL_UNIQUE, canvas_group, "_toplevel_raise_self");
}

void CanvasItem::_enter_canvas() {
    CanvasItem* parent_item = Object::cast_to<CanvasItem>(get_parent());
    if (parent_item && !toplevel) {
        canvas_layer = parent_item->canvas_layer;
        if (item_server()) {
            item_server()->canvas_item_set_parent(canvas_item, parent_item->get_canvas_item());
            item_server()->canvas_item_set_draw_index(canvas_item, get_index());
        }
    } else {
        canvas_layer = nullptr;
        for (Node* n = this; n; n = n->get_parent()) {
            if (CanvasLayer* layer = Object::cast_to<CanvasLayer>(n)) {
                canvas_layer = layer;
                break;
            }
            if (Object::cast_to<Viewport>(n)) break;
        }
        RID canvas;
        if (canvas_layer) {
            canvas = canvas_layer->get_canvas();
        } else if (Ref<World2D> world = get_viewport()->find_world_2d(); world.is_valid()) {
            canvas = world->get_canvas();
        }
        if (item_server()) item_server()->canvas_item_set_parent(canvas_item, canvas);
        canvas_group = "root_canvas" + itos(int64_t(canvas.get_id()));
        add_to_group(canvas_group);
        if (canvas_layer) {
            canvas_layer->reset_sort_index();
        } else {
            get_viewport()->gui_reset_canvas_sort_index();
        }
        _queue_toplevel_raise();
    }
    pending_update = false;
    update();
    notification(NOTIFICATION_ENTER_CANVAS);
}

void CanvasItem::_exit_canvas() {
    notification(NOTIFICATION_EXIT_CANVAS, true);
    if (item_server()) item_server()->canvas_item_set_parent(canvas_item, RID());
    canvas_layer = nullptr;
    if (!canvas_group.empty()) {
        remove_from_group(canvas_group);
        canvas_group = String();
    }
}

void CanvasItem::_toplevel_raise_self() {
    if (!is_inside_tree()) return;
    const int index = canvas_layer ? canvas_layer->get_sort_index() : get_viewport()->gui_get_canvas_sort_index();
    if (item_server()) item_server()->canvas_item_set_draw_index(canvas_item, index);
}

void CanvasItem::_enter_tree_canvas_item() {
    ERR_FAIL_COND(!is_inside_tree());
    first_draw = true;
    if (CanvasItem* parent_item = Object::cast_to<CanvasItem>(get_parent())) {
        if (!parent_item->child_items) parent_item->child_items = memnew(List<CanvasItem*>);
        parent_link = parent_item->child_items->push_back(this);
    }
    _enter_canvas();
    if (!block_transform_notify && !transform_change_link.is_listed()) {
        get_tree()->get_transform_change_list().add(&transform_change_link);
    }
}

void CanvasItem::_exit_tree_canvas_item() {
    if (transform_change_link.is_listed()) get_tree()->get_transform_change_list().remove(&transform_change_link);
    _exit_canvas();
    if (parent_link) {
        CanvasItem* parent_item = Object::cast_to<CanvasItem>(get_parent());
        if (parent_item && parent_item->child_items) {
            parent_item->child_items->erase(parent_link);
            if (parent_item->child_items->empty()) {
                memdelete(parent_item->child_items);
                parent_item->child_items = nullptr;
            }
        }
        parent_link = nullptr;
    }
    global_transform_dirty = true;
}

void CanvasItem::_moved_in_parent() {
    if (!is_inside_tree()) return;
    if (!canvas_group.empty()) {
        _queue_toplevel_raise();
        return;
    }
    CanvasItem* parent_item = get_parent_item();
    ERR_FAIL_NULL(parent_item);
    if (item_server()) item_server()->canvas_item_set_draw_index(canvas_item, get_index());
}

void CanvasItem::_notification(int p_what) {
    switch (p_what) {
        case NOTIFICATION_ENTER_TREE:
            _enter_tree_canvas_item();
            break;
        case NOTIFICATION_MOVED_IN_PARENT:
            _moved_in_parent();
            break;
        case NOTIFICATION_EXIT_TREE:
            _exit_tree_canvas_item();
            break;
        case NOTIFICATION_VISIBILITY_CHANGED:
            emit_signal("visibility_changed");
            break;
        default:
            break;
    }
}

// --- Visibility ----------------------------------------------------------------------------------

void CanvasItem::set_visible(bool p_visible) {
    if (visible == p_visible) return;
    visible = p_visible;
    if (item_server()) item_server()->canvas_item_set_visible(canvas_item, p_visible);
    if (is_inside_tree()) _propagate_visibility_changed(p_visible);
}

void CanvasItem::_propagate_visibility_changed(bool p_visible) {
    if (p_visible && first_draw) first_draw = false;
    notification(NOTIFICATION_VISIBILITY_CHANGED);
    if (p_visible) {
        update();
    } else {
        emit_signal("hide");
    }
    _block();
    for (int i = 0; i < get_child_count(); i++) {
        CanvasItem* child = Object::cast_to<CanvasItem>(get_child(i));
        if (child && child->visible && !child->toplevel) child->_propagate_visibility_changed(p_visible);
    }
    _unblock();
}

void CanvasItem::_toplevel_visibility_changed(bool p_visible) {
    if (item_server()) item_server()->canvas_item_set_visible(canvas_item, visible && p_visible);
    if (visible) {
        _propagate_visibility_changed(p_visible);
    } else {
        notification(NOTIFICATION_VISIBILITY_CHANGED);
    }
}

bool CanvasItem::is_visible_in_tree() const {
    if (!is_inside_tree()) return false;
    for (const CanvasItem* p = this; p;) {
        if (!p->visible) return false;
        if (p->toplevel) break;
        p = Object::cast_to<CanvasItem>(p->get_parent());
    }
    return canvas_layer ? canvas_layer->is_visible() : true;
}

// --- Top level and draw order ------------------------------------------------------------------

void CanvasItem::set_as_toplevel(bool p_toplevel) {
    if (toplevel == p_toplevel) return;
    if (!is_inside_tree()) {
        toplevel = p_toplevel;
        return;
    }
    _exit_canvas();
    toplevel = p_toplevel;
    _enter_canvas();
    _notify_transform();
}

CanvasItem* CanvasItem::get_parent_item() const {
    if (toplevel) return nullptr;
    return Object::cast_to<CanvasItem>(get_parent());
}

CanvasItem* CanvasItem::get_toplevel() const {
    const CanvasItem* ci = this;
    while (!ci->toplevel) {
        CanvasItem* parent = Object::cast_to<CanvasItem>(ci->get_parent());
        if (!parent) break;
        ci = parent;
    }
    return const_cast<CanvasItem*>(ci);
}

void CanvasItem::set_draw_behind_parent(bool p_enable) {
    if (show_behind_parent == p_enable) return;
    show_behind_parent = p_enable;
    if (item_server()) item_server()->canvas_item_set_draw_behind_parent(canvas_item, p_enable);
}

// --- Appearance ------------------------------------------------------------------------------------

void CanvasItem::set_modulate(const Color& p_modulate) {
    if (modulate == p_modulate) return;
    modulate = p_modulate;
    if (item_server()) item_server()->canvas_item_set_modulate(canvas_item, modulate);
}

void CanvasItem::set_self_modulate(const Color& p_self_modulate) {
    if (self_modulate == p_self_modulate) return;
    self_modulate = p_self_modulate;
    if (item_server()) item_server()->canvas_item_set_self_modulate(canvas_item, self_modulate);
}

void CanvasItem::set_light_mask(int p_light_mask) {
    if (light_mask == p_light_mask) return;
    light_mask = p_light_mask;
    if (item_server()) item_server()->canvas_item_set_light_mask(canvas_item, p_light_mask);
}

void CanvasItem::set_material(const Ref<Material>& p_material) {
    material = p_material;
    if (item_server()) item_server()->canvas_item_set_material(canvas_item, material.is_valid() ? material->get_rid() : RID());
}

void CanvasItem::set_use_parent_material(bool p_use_parent_material) {
    use_parent_material = p_use_parent_material;
    if (item_server()) item_server()->canvas_item_set_use_parent_material(canvas_item, p_use_parent_material);
}

// --- Transform notices ---------------------------------------------------------------------------

void CanvasItem::_notify_transform(CanvasItem* p_node) {
    if (p_node->global_transform_dirty) return;
    p_node->global_transform_dirty = true;
    if (p_node->notify_transform && !p_node->transform_change_link.is_listed() && !p_node->block_transform_notify &&
        p_node->is_inside_tree()) {
        get_tree()->get_transform_change_list().add(&p_node->transform_change_link);
    }
    if (!p_node->child_items) return;
    for (List<CanvasItem*>::Element* E = p_node->child_items->front(); E; E = E->next()) {
        CanvasItem* child = E->get();
        if (!child->toplevel && !child->global_transform_dirty) _notify_transform(child);
    }
}

void CanvasItem::set_notify_transform(bool p_enable) {
    if (notify_transform == p_enable) return;
    notify_transform = p_enable;
    // Reading the transform clears the dirty mark, so that the next change
    // queues a notice.
    if (notify_transform && is_inside_tree()) get_global_transform();
}

void CanvasItem::force_update_transform() {
    ERR_FAIL_COND(!is_inside_tree());
    if (!transform_change_link.is_listed()) return;
    get_tree()->get_transform_change_list().remove(&transform_change_link);
    notification(NOTIFICATION_TRANSFORM_CHANGED);
}

Transform2D CanvasItem::get_global_transform() const {
    if (global_transform_dirty) {
        const CanvasItem* parent = get_parent_item();
        global_transform = parent ? parent->get_global_transform() * get_transform() : get_transform();
        global_transform_dirty = false;
    }
    return global_transform;
}

void CanvasItem::item_rect_changed(bool p_size_changed) {
    if (p_size_changed) update();
    emit_signal("item_rect_changed");
}

// --- Canvas queries --------------------------------------------------------------------------------

RID CanvasItem::get_canvas() const {
    ERR_FAIL_COND_V(!is_inside_tree(), RID());
    if (canvas_layer) return canvas_layer->get_canvas();
    Ref<World2D> world = get_viewport()->find_world_2d();
    return world.is_valid() ? world->get_canvas() : RID();
}

Ref<World2D> CanvasItem::get_world_2d() const {
    ERR_FAIL_COND_V(!is_inside_tree(), Ref<World2D>());
    Viewport* viewport = get_toplevel()->get_viewport();
    return viewport ? viewport->find_world_2d() : Ref<World2D>();
}

RID CanvasItem::get_viewport_rid() const {
    ERR_FAIL_COND_V(!is_inside_tree(), RID());
    return get_viewport()->get_viewport_rid();
}

int CanvasItem::get_canvas_layer() const {
    return canvas_layer ? canvas_layer->get_layer() : 0;
}

ObjectID CanvasItem::get_canvas_layer_instance_id() const {
    return canvas_layer ? canvas_layer->get_instance_id() : 0;
}
