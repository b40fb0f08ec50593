#include "scene/resources/world_2d.h"

#include "core/class_db.h"
#include "servers/visual/visual_server.h"

World2D::World2D() {
    if (VisualServer* vs = VisualServer::get_singleton()) canvas = vs->canvas_create();
}

World2D::~World2D() {
    VisualServer* vs = VisualServer::get_singleton();
    if (vs && canvas.is_valid()) vs->free(canvas);
}

void World2D::_register_viewport(Viewport* p_viewport, const Rect2& p_rect) {
    ERR_FAIL_COND(viewports.has(p_viewport));
    viewports[p_viewport] = p_rect;
    viewports_dirty = true;
}

void World2D::_remove_viewport(Viewport* p_viewport) {
    ERR_FAIL_COND(!viewports.has(p_viewport));
    viewports.erase(p_viewport);
    viewports_dirty = true;
}

void World2D::_update_viewport(Viewport* p_viewport, const Rect2& p_rect) {
    Map<Viewport*, Rect2>::Element* E = viewports.find(p_viewport);
    ERR_FAIL_COND(!E);
    if (E->get() == p_rect) return;
    E->get() = p_rect;
    viewports_dirty = true;
}

void World2D::_update() {
    viewports_dirty = false;
}

Rect2 World2D::get_viewport_rect(Viewport* p_viewport) const {
    const Map<Viewport*, Rect2>::Element* E = viewports.find(p_viewport);
    return E ? E->get() : Rect2();
}

void World2D::_bind_methods() {
    ClassDB::bind_method("get_canvas", &World2D::get_canvas);
    ClassDB::add_property("World2D", PropertyInfo(Variant::RID, "canvas", PROPERTY_HINT_NONE, "", 0), "",
                          "get_canvas");
}
